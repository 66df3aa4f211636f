// The question before every real clean, and the one number that the selection line, the
// question, a simulation's summary and a real clean's summary give for the same items.
#include <QtTest/QTest>

#include "tesvane/path_text.h"
#include "window_fixture.h"

namespace tesvane {
namespace {

class Question : public testing::WindowFixture {
  protected:
    static std::size_t cleans_logged(const testing::LogCapture& log) {
        std::size_t count = 0;
        for (const std::string& message : log.messages()) {
            count += message.starts_with(testing::logged("开始清理")) ? 1 : 0;
        }
        return count;
    }
    QString selection_line() const { return named<QLabel>("lbl_selection")->text(); }

    testing::ScopedTrash trash_;  // what a real clean recycles stays out of the next scans
};

// Clean Selected, Clean All and the Delete key each ask first; No is the default, and a No
// touches nothing. A simulation asks nothing.
TEST_F(Question, NoRealCleanWithoutAYes) {
    const std::string file = layout_.file("C:\\Windows\\Temp\\old.tmp", 300);
    CleanerWindow& window = open_window();
    window.set_language("en");
    const struct {
        const char* name;
        std::function<void()> start;
    } starts[] = {
        {"Clean Selected", [&] { named<QPushButton>("btn_clean_selected")->click(); }},
        {"Clean All", [&] { named<QPushButton>("btn_clean_all")->click(); }},
        {"Delete key", [&] { QTest::keyClick(tree(), Qt::Key_Delete); }},
    };
    for (const auto& [name, start] : starts) {
        category_row("temp")->setSelected(true);
        boxes_.clear();
        boxes_.answer_with({QMessageBox::No});
        testing::LogCapture log;
        start();
        ASSERT_EQ(boxes_.shown().size(), 1u) << name;
        EXPECT_EQ(boxes_.shown()[0].icon, QMessageBox::Question) << name;
        EXPECT_EQ(boxes_.shown()[0].default_button, "&No") << name;
        EXPECT_TRUE(boxes_.shown()[0].text.startsWith("Clean 1 item for real, 300 B in all?"))
            << name;
        EXPECT_FALSE(window.cleaning()) << name;
        EXPECT_EQ(cleans_logged(log), 0u) << name;
        EXPECT_TRUE(platform::exists(file)) << name;
    }

    named<QCheckBox>("chk_simulate")->setChecked(true);
    boxes_.clear();
    clean_and_wait([&] { QTest::keyClick(tree(), Qt::Key_Delete); });
    ASSERT_FALSE(boxes_.shown().empty());
    EXPECT_EQ(boxes_.shown()[0].name, "box_clean_summary");
    EXPECT_TRUE(platform::exists(file));
}

// A scan that starts while the question is open (the first scan's timer) wins: a yes then
// starts nothing, since the rows the question named are being replaced.
TEST_F(Question, AScanStartedWhileTheQuestionIsOpenCancelsTheClean) {
    const std::string file = layout_.file("C:\\Windows\\Temp\\old.tmp", 300);
    CleanerWindow& window = open_window();
    QSignalSpy scanned(&window, &CleanerWindow::scan_ended);
    boxes_.while_open([&] { window.start_scan(); });
    boxes_.answer_with({QMessageBox::Yes});
    testing::LogCapture log;
    window.start_clean_all();
    EXPECT_FALSE(window.cleaning());
    ASSERT_TRUE(!scanned.isEmpty() || scanned.wait(30000));
    EXPECT_EQ(cleans_logged(log), 0u);
    EXPECT_TRUE(platform::exists(file));
}

// The question says what goes to the Recycle Bin, what is gone for good (the emptied bin
// among it), where copies go first, and which of it are the user's own files; in Chinese too.
TEST_F(Question, SaysWhereEveryByteGoes) {
    layout_.file("C:\\Windows\\Temp\\old.tmp", 300);
    layout_.file("C:\\Windows\\SoftwareDistribution\\Download\\x\\update.cab", 700);
    layout_.file("C:\\Users\\tester\\Downloads\\setup.exe", 4096);
    layout_.file("C:\\$Recycle.Bin\\S-1-5-21-1\\$RAB12CD.txt", 24);
    CleanerWindow& window = open_window();
    window.set_language("en");
    named<QCheckBox>("chk_backup")->setChecked(true);
    const QString store = QString::fromStdString(join_path(scratch_.path(), "bk"));
    named<QLineEdit>("edit_backup_dir")->setText(store);
    boxes_.answer_with({QMessageBox::No});
    window.start_clean_all();
    ASSERT_EQ(boxes_.shown().size(), 1u);
    EXPECT_EQ(boxes_.shown()[0].text,
              "Clean 4 items for real, 5.00 KB in all?\n\nCategories:\n"
              "Downloads (instant clean): 1 item, 4.00 KB\n"
              "Windows Update Cache: 1 item, 700 B\n"
              "Temporary Files: 1 item, 300 B\n"
              "Recycle Bin: 1 item, 24 B\n\n"
              "To the Recycle Bin, can be restored: 1 file, 300 B\n"
              "Deleted for good: everything in 2 folders, 4.68 KB\n"
              "Emptied for good: the Recycle Bin, 24 B\n"
              "Backup copies are made first, in " +
                  store + "\nYour own files, not caches: Downloads (instant clean)\n\nClean now?");

    window.set_language("zh");
    named<QCheckBox>("chk_backup")->setChecked(false);
    category_row("temp")->setSelected(true);
    boxes_.clear();
    boxes_.answer_with({QMessageBox::No});
    window.start_clean_selected();
    ASSERT_EQ(boxes_.shown().size(), 1u);
    EXPECT_EQ(boxes_.shown()[0].text,
              "确定真正清理 1 项，共 300 B 吗？\n\n类别：\n临时文件：1 项，300 B\n\n"
              "移至回收站，可以还原：1 个文件，300 B\n不创建备份副本\n\n现在清理吗？");
    EXPECT_EQ(boxes_.shown()[0].default_button, "否(&N)");
}

// One file under two categories and inside a folder a third lists, and another file only in
// that folder: the selection line, the simulation, the question that follows it and the real
// clean all count 2.50 KB, every byte once.
TEST_F(Question, TheSelectionLineTheQuestionAndBothSummariesAgree) {
    const std::string log = layout_.file("C:\\Windows\\Logs\\CBS\\CBS.log", 2048);
    const std::string other = layout_.file("C:\\Windows\\Logs\\CBS\\CbsPersist.txt", 512);
    CleanerWindow& window = open_window();
    window.set_language("en");
    ScanResults results = window.results();
    results["temp"].push_back({.path = log, .size = 2048, .type = "temp"});
    QMetaObject::invokeMethod(&window, "on_scan_finished",
                              Q_ARG(tesvane::ScanReport, make_scan_report(std::move(results))));
    for (const char* category : {"temp", "logs", "disk_cleanup"}) {
        category_row(category)->setSelected(true);
    }
    EXPECT_EQ(selection_line(), "Selected: 3 items, 2.50 KB");

    named<QCheckBox>("chk_simulate")->setChecked(true);
    boxes_.clear();
    // The simulation's summary offers the real clean, which asks again.
    boxes_.answer_with({QString("btn_clean_for_real"), QMessageBox::Yes});
    clean_and_wait([&] { window.start_clean_selected(); });
    ASSERT_GE(boxes_.shown().size(), 3u);
    EXPECT_EQ(boxes_.shown()[0].text, "Simulation completed, potential free space: 2.50 KB");
    EXPECT_TRUE(boxes_.shown()[0].buttons.contains("Clean these for real"));
    EXPECT_TRUE(boxes_.shown()[1].text.startsWith("Clean 2 items for real, 2.50 KB in all?"))
        << boxes_.shown()[1].text.toStdString();
    EXPECT_TRUE(boxes_.shown()[2].text.startsWith("Clean completed, removed: 2.50 KB\n"))
        << boxes_.shown()[2].text.toStdString();
    EXPECT_FALSE(platform::exists(log));
    EXPECT_FALSE(platform::exists(other));
    EXPECT_TRUE(named<QCheckBox>("chk_simulate")->isChecked());  // the user's choice stays
}

// The selection survives the rescan after a simulation, found again by path, so that the
// real clean needs no new choice; after a real clean nothing is selected.
TEST_F(Question, SimulationKeepsTheSelectionThroughItsRescan) {
    layout_.file("C:\\Windows\\Prefetch\\A.EXE-1.pf", 10);
    const std::string chosen = layout_.file("C:\\Windows\\Prefetch\\B.EXE-1.pf", 20);
    CleanerWindow& window = open_window();
    window.set_language("en");
    testing::Row row = category_row("prefetch")->child(0);
    ASSERT_EQ(row->text(0), "B.EXE-1.pf");
    row->setSelected(true);
    named<QCheckBox>("chk_simulate")->setChecked(true);
    clean_and_wait([&] { window.start_clean_selected(); });
    EXPECT_EQ(selection_line(), "Selected: 1 item, 20 B");
    EXPECT_TRUE(category_row("prefetch")->child(0)->isSelected());
    EXPECT_FALSE(category_row("prefetch")->child(1)->isSelected());

    named<QCheckBox>("chk_simulate")->setChecked(false);
    boxes_.answer_with({QMessageBox::Yes});
    clean_and_wait([&] { window.start_clean_selected(); });
    EXPECT_FALSE(platform::exists(chosen));
    EXPECT_EQ(category_row("prefetch")->childCount(), 1);
    EXPECT_EQ(selection_line(), "");
}

// Two spellings of one path are one path to clean, as the engine and the command line have it.
TEST_F(Question, CleanSelectedTakesAPathSpelledTwiceOnce) {
    CleanerWindow& window = open_window();
    const std::string path = "C:\\Windows\\Temp\\twice.tmp";
    ScanResults results;
    results["temp"].push_back({.path = path, .size = 1, .type = "temp"});
    results["logs"].push_back({.path = "c:/windows/TEMP/twice.tmp", .size = 1, .type = "logs"});
    results["logs"].push_back({.path = "C:\\Windows\\Temp\\twice.tmp2", .size = 1, .type = "logs"});
    QMetaObject::invokeMethod(&window, "on_scan_finished",
                              Q_ARG(tesvane::ScanReport, make_scan_report(std::move(results))));
    category_row("temp")->setSelected(true);
    category_row("logs")->setSelected(true);

    const std::vector<ScanItem> selected = window._collect_selected_items();
    ASSERT_EQ(selected.size(), 2u);
    EXPECT_EQ(selected[0].path, path);
    EXPECT_EQ(selected[1].path, "C:\\Windows\\Temp\\twice.tmp2");
}

}  // namespace
}  // namespace tesvane
