// The main window: its widgets, the language switch, the drive line, dragging and styles.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMouseEvent>
#include <QScreen>

#include "config.h"
#include "window_fixture.h"

namespace tesvane {
namespace {

using testing::WindowFixture;

class Window : public WindowFixture {};

TEST_F(Window, HasEveryNamedControl) {
    CleanerWindow& window = open_window();
    EXPECT_EQ(control_id(window), "win_main");
    EXPECT_EQ(window.accessibleName(), window.t("title"));
    EXPECT_EQ(window.windowTitle(), APP_NAME + " (Qt) v1.0.0");
    EXPECT_EQ(window.size(), QSize(1150, 720));
    EXPECT_TRUE(window.windowFlags() & Qt::FramelessWindowHint);
    for (const char* name :
         {"combo_language",     "lbl_disk",     "lbl_status",         "btn_minimize",
          "btn_close",          "btn_scan",     "btn_clean_selected", "btn_clean_all",
          "chk_simulate",       "chk_backup",   "edit_backup_dir",    "btn_browse",
          "btn_backup_manager", "tree_results", "nav_home",           "nav_kept",
          "nav_backups",        "page_home",    "page_kept",          "page_backups",
          "nav_auto",           "page_auto"}) {
        EXPECT_NE(named(name), nullptr) << name;
    }
    for (const char* object :
         {"central", "bodyFrame", "nav", "navTitle", "navSubtitle", "navFooterLink", "heroTitle",
          "heroSubtitle", "cardTitle", "mutedText"}) {
        EXPECT_NE(window.findChild<QWidget*>(object), nullptr) << object;
    }
    // The top card above the pages; Home's controls and results, Kept items' list,
    // Backups' sets and files, and Automatic cleaning's plans, editor and history.
    EXPECT_EQ(window.findChildren<QFrame*>("card").size(), 9);
    EXPECT_EQ(named("page_home")->findChildren<QFrame*>("card").size(), 2);
    EXPECT_EQ(named<QLineEdit>("edit_backup_dir")->text(),
              QString::fromStdString(window.engine().backup_dir()));
    EXPECT_FALSE(named<QCheckBox>("chk_simulate")->isChecked());
}

TEST_F(Window, LanguageSwitchRetranslatesEverythingOnce) {
    layout_.file("C:\\Windows\\Prefetch\\APP.EXE-1.pf", 10);
    CleanerWindow& window = open_window();
    window.set_language("zh");
    auto* combo = named<QComboBox>("combo_language");
    auto* title = window.findChild<QLabel*>("navTitle");
    EXPECT_EQ(combo->currentData().toString(), "zh");
    EXPECT_EQ(title->styleSheet(), "");
    EXPECT_EQ(named<QPushButton>("btn_scan")->text(), "扫描系统");
    EXPECT_EQ(category_row("prefetch")->text(0), "预读取文件");
    EXPECT_TRUE(named<QLabel>("lbl_disk")->text().startsWith("C盘总空间: "));

    QSignalSpy switches(combo, &QComboBox::currentIndexChanged);
    combo->setCurrentIndex(combo->findData("en"));
    EXPECT_EQ(switches.size(), 1);
    EXPECT_EQ(window.language(), "en");
    EXPECT_EQ(title->styleSheet(), "font-size: 15px; font-weight: 600;");
    EXPECT_EQ(named<QPushButton>("btn_scan")->text(), "Scan System");
    EXPECT_EQ(named<QPushButton>("btn_backup_manager")->text(), "Open backup folder");
    EXPECT_EQ(window.findChild<QLabel*>("heroSubtitle")->text(), "Smart clean, safe & efficient");
    // Each language in its own name, whatever the window's.
    EXPECT_EQ(combo->itemText(0), "简体中文");
    EXPECT_EQ(combo->itemText(1), "English");
    EXPECT_EQ(header_text(2), "Path");
    EXPECT_EQ(category_row("prefetch")->text(0), "Prefetch Files");
    EXPECT_EQ(category_row("prefetch")->child(0)->text(0), "APP.EXE-1.pf");
    // The status line keeps the scan's total, in the new language.
    EXPECT_EQ(named<QLabel>("lbl_status")->text(), "Scan complete, space can be freed: 10 B");
    EXPECT_TRUE(named<QLabel>("lbl_disk")->text().startsWith("C drive total: "));
    EXPECT_EQ(named<QLabel>("lbl_disk")->accessibleDescription(),
              named<QLabel>("lbl_disk")->text());

    window.set_language("fr");
    EXPECT_EQ(window.language(), "en");
}

TEST_F(Window, DraggingTheTopCardMovesTheWindowWithTheLeftButtonOnly) {
    CleanerWindow& window = open_window();
    window.move(100, 100);
    QWidget* handle = window.findChild<QLabel*>("heroTitle");
    const QPoint start = window.frameGeometry().topLeft() + QPoint(300, 30);
    const auto send = [&](QEvent::Type type, QPoint global, Qt::MouseButton button,
                          Qt::MouseButtons held) {
        QMouseEvent event(type, QPointF(handle->mapFromGlobal(global)), QPointF(global), button,
                          held, Qt::NoModifier);
        QApplication::sendEvent(handle, &event);
    };

    send(QEvent::MouseButtonPress, start, Qt::RightButton, Qt::RightButton);
    send(QEvent::MouseMove, start + QPoint(40, 25), Qt::NoButton, Qt::RightButton);
    send(QEvent::MouseButtonRelease, start + QPoint(40, 25), Qt::RightButton, Qt::NoButton);
    EXPECT_EQ(window.pos(), QPoint(100, 100));

    send(QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
    send(QEvent::MouseMove, start + QPoint(40, 25), Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, start + QPoint(40, 25), Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(window.pos(), QPoint(140, 125));

    // After the release nothing follows the cursor.
    send(QEvent::MouseMove, start + QPoint(90, 90), Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(window.pos(), QPoint(140, 125));
}

TEST_F(Window, FitsASmallScreenAndResizesFromItsEdges) {
    CleanerWindow& window = open_window();
    QScreen* small = nullptr;
    for (QScreen* screen : QGuiApplication::screens()) {
        small = screen->name() == "small" ? screen : small;
    }
    ASSERT_NE(small, nullptr) << "the tests' screens are missing";
    window.setScreen(small);
    window.fit_to_screen();
    // 1280 by 800 pixels at 125 %: the window takes the whole available area, centred.
    const QRect available = small->availableGeometry();
    EXPECT_EQ(window.frameGeometry(), available);
    // Every control still shows there: the layout's least size fits.
    EXPECT_LE(window.minimumSizeHint().width(), available.width());
    EXPECT_LE(window.minimumSizeHint().height(), available.height());
    EXPECT_EQ(window.minimumSize(), window.minimumSizeHint());
    window.show();

    // At an edge the cursor offers the resize; inside the window it is the plain one again.
    QWidget* tree = named("tree_results");
    const auto move_to = [&](QPoint in_window) {
        const QPoint global = window.mapToGlobal(in_window);
        QMouseEvent move(QEvent::MouseMove, QPointF(tree->mapFromGlobal(global)), QPointF(global),
                         Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(tree, &move);
    };
    move_to(QPoint(window.width() - 2, window.height() / 2));
    EXPECT_EQ(window.cursor().shape(), Qt::SizeHorCursor);
    move_to(QPoint(window.width() - 2, window.height() - 2));
    EXPECT_EQ(window.cursor().shape(), Qt::SizeFDiagCursor);
    move_to(QPoint(window.width() / 2, window.height() / 2));
    EXPECT_EQ(window.cursor().shape(), Qt::ArrowCursor);
}

TEST_F(Window, DoubleClickOnTheTitleAreaMaximisesAndRestores) {
    CleanerWindow& window = open_window();
    window.show();
    QWidget* handle = window.findChild<QLabel*>("heroTitle");
    const auto double_click = [&] {
        QMouseEvent click(QEvent::MouseButtonDblClick, QPointF(5, 5),
                          QPointF(handle->mapToGlobal(QPoint(5, 5))), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(handle, &click);
    };
    double_click();
    EXPECT_TRUE(window.isMaximized());
    double_click();
    EXPECT_FALSE(window.isMaximized());
}

#ifndef _WIN32
// Only a Wine prefix can lose its drive C: while the window runs.
TEST_F(Window, ZeroDriveShowsAWholeZeroPercent) {
    const std::string saved = platform::wine_prefix();
    // The backup folder stays in the scratch folder, named natively while C: is gone.
    environment_.set("TMPDIR", platform::native_path(scratch_.path()));
    platform::set_wine_prefix(saved + "-no-such-prefix");
    CleanerWindow& window = open_window();
    EXPECT_EQ(named<QLabel>("lbl_disk")->text().toStdString(),
              window.language() == "en"
                  ? "C drive total: 0.00 GB | Used: 0.00 GB (0%) | Free: 0.00 GB"
                  : "C盘总空间: 0.00 GB | 已用: 0.00 GB (0%) | 可用: 0.00 GB");
    platform::set_wine_prefix(saved);
}
#endif

TEST(Styles, MissingIsSilentAndUnreadableIsLoggedOnce) {
    const QString path = QCoreApplication::applicationDirPath() + "/styles.qss";
    QFile::remove(path);
    QDir().rmdir(path);
    {
        testing::LogCapture log;
        load_styles(*qApp);
        EXPECT_TRUE(log.records().empty());
    }
    ASSERT_TRUE(QDir().mkdir(path));  // a folder of that name cannot be read as a file
    {
        testing::LogCapture log;
        load_styles(*qApp);
        const auto records = log.records();
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0].level, "ERROR");
        EXPECT_TRUE(records[0].message.starts_with("Failed to load styles.qss: "));
    }
    QDir().rmdir(path);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("QLabel { color: red; }");
    file.close();
    load_styles(*qApp);
    EXPECT_EQ(qApp->styleSheet(), "QLabel { color: red; }");
    qApp->setStyleSheet("");
    QFile::remove(path);
}

}  // namespace
}  // namespace tesvane
