// CleanerWindow: construction of the frameless window, its widget tree with the names a screen
// reader hears, and the order in which Tab reaches its controls.
#include <QApplication>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QTranslator>
#include <QVBoxLayout>

#include "accessible_text.h"
#include "auto_page.h"
#include "backups_page.h"
#include "config.h"
#include "frame_resizer.h"
#include "kept_page.h"
#include "qt_app.h"
#include "tesvane/size_text.h"

namespace tesvane {

namespace {

// The logo file, read once however many labels show it.
const QPixmap& logo() {
    // A function-local static, loaded on the first call from the icons folder beside the
    // executable. A missing file leaves a null pixmap, and logo_label then shows an empty label.
    static const QPixmap image(QCoreApplication::applicationDirPath() + "/icons/cleaner.png");
    return image;
}

// At the finest scale of the screens, so that the logo stays sharp at 150 % and 200 %.
QLabel* logo_label(int size) {
    auto* label = new QLabel;
    if (!logo().isNull()) {
        // The application ratio is the highest of the screens. For example, size 54 at a ratio of
        // 1.5 scales to 81 pixels, and setting the ratio back to 1.5 lays the label out at 54
        // logical pixels.
        const qreal scale = qApp->devicePixelRatio();
        const int pixels = qRound(size * scale);
        QPixmap image =
            logo().scaled(pixels, pixels, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        image.setDevicePixelRatio(scale);
        label->setPixmap(image);
    }
    return label;
}

// Every card carries the same object name "card", so one name covers the top card and the control
// card.
QFrame* card() {
    auto* frame = new QFrame;
    frame->setObjectName("card");
    return frame;
}

// One of the frameless window's own title-bar buttons, named for a screen reader.
QPushButton* title_button(const QString& icon, const QString& icon_color, const char* id,
                          const char* name_key) {
    // The "class" property of "titleBtn" sets these apart from the window's other buttons. The
    // icons are kept at 12 by 12.
    auto* button = new QPushButton;
    button->setProperty("class", "titleBtn");
    button->setIcon(build_window_icon(icon, icon_color));
    button->setIconSize(QSize(12, 12));
    describe(button, id, name_key);
    return button;
}

}  // namespace

// Delegates with the running process's environment. The other constructor accepts any environment
// for the engine.
CleanerWindow::CleanerWindow() : CleanerWindow(platform::process_environment()) {}

// The language is detected before anything is built, since t() reads it. The engine must exist
// before _build_ui, which fills the backup folder field from it.
CleanerWindow::CleanerWindow(const platform::Environment& environment)
    : lang(detect_language()), cleaner(std::make_unique<CleanerLogic>(environment)) {
    // The window shows the backup folder and opens it from the start.
    cleaner->create_backup_dir_if_missing();
    // Registered before any worker exists. The workers' signals reach the window through queued
    // connections, which carry these types across threads.
    qRegisterMetaType<ScanReport>();
    qRegisterMetaType<CleanReport>();
    qRegisterMetaType<ScanProgress>();
    qRegisterMetaType<CleanProgress>();
    qRegisterMetaType<RestoreReport>();
    qRegisterMetaType<RestoreProgress>();
    load_qt_translations();
    _build_ui();
    load_user_settings(environment);
    // Last, because it writes into the disk label that _build_ui created.
    update_disk_info();
}

// The first scan starts 300 ms later, from the event loop. Because the timer is bound to this
// window, it does not fire if the window is destroyed first.
void CleanerWindow::start() {
    QTimer::singleShot(300, this, &CleanerWindow::start_scan);
}

// No worker is destroyed while its thread runs: the window waits for it first.
CleanerWindow::~CleanerWindow() {
    // The pages go first, while the engine still exists. The engine is a member, destroyed only
    // after this body returns, so every thread using it has ended by then.
    delete backups_page;  // stops and waits for a restore, which uses the engine
    backups_page = nullptr;
    delete auto_page;  // and for a simulation of a plan
    auto_page = nullptr;
    for (QThread* worker :
         {static_cast<QThread*>(scan_worker), static_cast<QThread*>(clean_worker)}) {
        if (worker != nullptr) {
            // wait blocks until run returns; a worker that was never started does not block. Only
            // then is it deleted.
            worker->wait();
            delete worker;
        }
    }
    // Uninstalled from the application before deletion, so Qt keeps no pointer to a deleted
    // translator.
    if (qt_translator != nullptr) {
        QCoreApplication::removeTranslator(qt_translator);
        delete qt_translator;
    }
}

QString CleanerWindow::t(const QString& key, NamedValues values) const {
    return translate(lang, key, values);
}

// Wraps the engine's formatter; an empty optional is passed through to it.
QString CleanerWindow::format_size(std::optional<double> bytes) {
    return QString::fromStdString(tesvane::format_size(bytes));
}

// ---- Building ------------------------------------------------------------------------------

void CleanerWindow::_build_ui() {
    // Frameless with a translucent background, so the window draws its own title buttons. The
    // window also filters its own events.
    setWindowTitle(APP_NAME + " (Qt) v" + VERSION);
    setWindowFlags(Qt::FramelessWindowHint | Qt::Window);
    setAttribute(Qt::WA_TranslucentBackground);
    describe(this, "win_main", "title");
    installEventFilter(this);

    auto* central = new QWidget;
    central->setObjectName("central");
    auto* central_layout = new QVBoxLayout(central);
    central_layout->setContentsMargins(0, 0, 0, 0);
    central_layout->setSpacing(0);

    auto* body = new QFrame;
    body->setObjectName("bodyFrame");
    auto* body_layout = new QHBoxLayout(body);
    body_layout->setContentsMargins(0, 0, 0, 0);
    body_layout->setSpacing(12);
    // The navigation column has a fixed width of 210, and the content takes the rest of the width
    // through stretch 1.
    body_layout->addWidget(build_navigation());

    auto* content = new QWidget;
    auto* content_layout = new QVBoxLayout(content);
    content_layout->setContentsMargins(0, 0, 0, 0);
    content_layout->setSpacing(4);
    content_layout->addWidget(build_top_card());
    // The pages take every height the top card leaves over.
    content_layout->addWidget(build_pages(), 1);
    body_layout->addWidget(content, 1);

    central_layout->addWidget(body, 1);
    setCentralWidget(central);
    // Comes after every page exists, because the chain includes each page's widgets. The
    // accessible texts are translated once all named widgets exist.
    set_tab_order();
    translate_accessible_texts(*this, lang);
    update_button_states();
    new FrameResizer(*this);  // a child of the window
    // Last, when the layout is complete and the window's needed size is known.
    fit_to_screen();
}

QWidget* CleanerWindow::build_navigation() {
    auto* nav_frame = new QFrame;
    nav_frame->setObjectName("nav");
    nav_frame->setFixedWidth(210);
    auto* layout = new QVBoxLayout(nav_frame);
    layout->setContentsMargins(14, 14, 14, 14);
    layout->setSpacing(10);

    auto* logo_box = new QHBoxLayout;
    logo_box->addWidget(logo_label(54));
    auto* title_col = new QVBoxLayout;
    title_label = new QLabel(t("title"));
    title_label->setObjectName("navTitle");
    version_label = new QLabel(t("version_label", {{"version", VERSION}}));
    version_label->setObjectName("navSubtitle");
    title_col->addWidget(title_label);
    title_col->addWidget(version_label);
    logo_box->addLayout(title_col);
    logo_box->addStretch();
    layout->addLayout(logo_box);
    apply_title_style();

    // Each button gets its index, the page number it shows.
    for (qsizetype index = 0; index < nav_item_keys.size(); ++index) {
        layout->addWidget(add_nav_btn(nav_item_keys[index], static_cast<int>(index)));
    }
    layout->addStretch(1);

    auto* footer_link = new QLabel(WEB_ADDRESS);
    footer_link->setObjectName("navFooterLink");
    footer_link->setAlignment(Qt::AlignCenter);
    // Plain text, so the address is never read as rich text or a link.
    footer_link->setTextFormat(Qt::PlainText);
    layout->addWidget(footer_link);
    return nav_frame;
}

QWidget* CleanerWindow::build_top_card() {
    top_card = card();
    auto* layout = new QVBoxLayout(top_card);
    layout->setContentsMargins(18, 16, 18, 16);
    layout->setSpacing(12);

    auto* header_row = new QHBoxLayout;
    header_row->setSpacing(12);
    auto* hero_col = new QVBoxLayout;
    hero_col->setSpacing(2);
    auto* hero_header = new QHBoxLayout;
    hero_header->setSpacing(8);
    hero_icon = logo_label(22);
    hero_title = new QLabel(t("title"));
    hero_title->setObjectName("heroTitle");
    hero_header->addWidget(hero_icon);
    hero_header->addWidget(hero_title);
    hero_header->addStretch();
    hero_col->addLayout(hero_header);
    tagline_label = new QLabel(t("tagline"));
    tagline_label->setObjectName("heroSubtitle");
    hero_col->addWidget(tagline_label);
    hero_col->addStretch();
    header_row->addLayout(hero_col);
    header_row->addStretch(1);

    auto* top_actions = new QHBoxLayout;
    top_actions->setSpacing(8);
    min_button = title_button("minus", "#2B2F3A", "btn_minimize", "a11y_minimize");
    connect(min_button, &QPushButton::clicked, this, &QWidget::showMinimized);
    close_button = title_button("close", "#FFFFFF", "btn_close", "a11y_close");
    close_button->setProperty("role", "close");
    connect(close_button, &QPushButton::clicked, this, &QWidget::close);
    top_actions->addWidget(min_button);
    top_actions->addWidget(close_button);
    header_row->addLayout(top_actions);
    header_row->setAlignment(top_actions, Qt::AlignRight | Qt::AlignTop);
    layout->addLayout(header_row);

    auto* info_row = new QHBoxLayout;
    info_row->setSpacing(8);
    auto* info_col = new QVBoxLayout;
    info_col->setSpacing(6);
    auto* lang_row = new QHBoxLayout;
    lang_row->setSpacing(8);
    language_label = new QLabel(t("language"));
    language_combo = new QComboBox;
    describe(language_combo, "combo_language", "language");
    language_label->setBuddy(language_combo);
    // Each entry shows its translated name and carries its language code as data. If the detected
    // code is missing, findData returns -1 and the first entry stays selected.
    for (const auto& [key, code] : _lang_items) {
        language_combo->addItem(t(key), code);
    }
    if (const int current = language_combo->findData(lang); current >= 0) {
        language_combo->setCurrentIndex(current);
    }
    // Connected only after the current index is set, so choosing the detected language while
    // building does not call set_language.
    connect(language_combo, &QComboBox::currentIndexChanged, this,
            [this](int index) { set_language(language_combo->itemData(index).toString()); });
    lang_row->addWidget(language_label);
    lang_row->addWidget(language_combo);
    lang_row->addStretch();
    info_col->addLayout(lang_row);
    disk_label = new QLabel(t("disk_loading"));
    describe(disk_label, "lbl_disk", "a11y_disk");
    // The description starts as the loading text that update_disk_info later replaces.
    disk_label->setAccessibleDescription(disk_label->text());
    info_col->addWidget(disk_label);
    info_row->addLayout(info_col);
    info_row->addStretch(1);
    layout->addLayout(info_row);

    // The card and its header widgets pass their events to the window's eventFilter, as the window
    // itself does.
    for (QWidget* handle :
         {top_card, static_cast<QWidget*>(hero_icon), static_cast<QWidget*>(hero_title),
          static_cast<QWidget*>(tagline_label)}) {
        handle->installEventFilter(this);
    }
    return top_card;
}

QWidget* CleanerWindow::build_control_card() {
    auto* control_card = card();
    auto* grid = new QGridLayout(control_card);
    grid->setContentsMargins(18, 12, 18, 12);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(10);

    scan_button = new QPushButton(t("scan"));
    scan_button->setProperty("class", "primary");
    describe(scan_button, "btn_scan");
    connect(scan_button, &QPushButton::clicked, this, &CleanerWindow::start_scan);
    clean_selected_button = new QPushButton(t("clean_selected"));
    describe(clean_selected_button, "btn_clean_selected", "", "a11y_clean");
    connect(clean_selected_button, &QPushButton::clicked, this,
            &CleanerWindow::start_clean_selected);
    clean_all_button = new QPushButton(t("clean_all"));
    describe(clean_all_button, "btn_clean_all", "", "a11y_clean");
    connect(clean_all_button, &QPushButton::clicked, this, &CleanerWindow::start_clean_all);
    // The three actions share row 0 with equal stretch, so each takes a third of the width.
    int column = 0;
    for (QPushButton* action : {scan_button, clean_selected_button, clean_all_button}) {
        action->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        grid->addWidget(action, 0, column);
        grid->setColumnStretch(column++, 1);
    }

    simulate_checkbox = new QCheckBox(t("simulate"));
    describe(simulate_checkbox, "chk_simulate", "", "a11y_simulate");
    // Simulate spans two columns, so the backup checkbox sits in the third column, under "clean
    // all".
    grid->addWidget(simulate_checkbox, 1, 0, 1, 2);
    backup_checkbox = new QCheckBox(t("backup_before_delete"));
    describe(backup_checkbox, "chk_backup", "", "a11y_backup");
    grid->addWidget(backup_checkbox, 1, 2);

    auto* backup_row = new QHBoxLayout;
    backup_row->setSpacing(10);
    backup_dir_label = new QLabel(t("backup_dir"));
    // Starts with the engine's folder. An emptied field falls back to that folder when asking the
    // question and when opening the folder.
    backup_dir_edit = new QLineEdit(QString::fromStdString(cleaner->backup_dir()));
    backup_dir_edit->setMinimumWidth(320);
    describe(backup_dir_edit, "edit_backup_dir", "backup_dir");
    backup_dir_label->setBuddy(backup_dir_edit);
    browse_button = new QPushButton(t("browse"));
    describe(browse_button, "btn_browse");
    connect(browse_button, &QPushButton::clicked, this, &CleanerWindow::choose_backup_dir);
    backup_manager_button = new QPushButton(t("backup_manager"));
    describe(backup_manager_button, "btn_backup_manager");
    connect(backup_manager_button, &QPushButton::clicked, this, &CleanerWindow::open_backup_dir);
    backup_row->addWidget(backup_dir_label);
    backup_row->addWidget(backup_dir_edit, 1);
    backup_row->addWidget(browse_button);
    backup_row->addWidget(backup_manager_button);
    grid->addLayout(backup_row, 2, 0, 1, 3);
    return control_card;
}

// Tab follows the screen: the navigation column, then the content from top to bottom and left to
// right. Widgets of hidden pages are passed over.
void CleanerWindow::set_tab_order() {
    // The chain is built in screen order, and each widget is linked to the next.
    QList<QWidget*> chain(nav_buttons.begin(), nav_buttons.end());
    chain << min_button << close_button << language_combo << scan_button << clean_selected_button
          << clean_all_button << simulate_checkbox << backup_checkbox << backup_dir_edit
          << browse_button << backup_manager_button << result_tree << cancel_button;
    chain << kept_page->tab_chain() << backups_page->tab_chain() << auto_page->tab_chain();
    // Starts at 1 to pair each widget with the one before. A chain of zero or one widget sets
    // nothing.
    for (qsizetype index = 1; index < chain.size(); ++index) {
        QWidget::setTabOrder(chain[index - 1], chain[index]);
    }
}

}  // namespace tesvane
