// CleanerWindow's pages: Home (the scan and its results), Kept items, Backups and Automatic
// cleaning, one shown at a time as the navigation column picks it, the busy state they share,
// and the rescan after a restore.
#include <QStackedWidget>
#include <QStyle>
#include <QVBoxLayout>

#include "accessible_text.h"
#include "auto_page.h"
#include "backups_page.h"
#include "cleaner_window.h"
#include "kept_page.h"

namespace tesvane {

QWidget* CleanerWindow::build_pages() {
    page_stack = new QStackedWidget;
    auto* home = new QWidget;
    describe(home, "page_home", "nav_home");
    auto* home_layout = new QVBoxLayout(home);
    home_layout->setContentsMargins(0, 0, 0, 0);
    home_layout->setSpacing(4);
    home_layout->addWidget(build_control_card());
    home_layout->addWidget(build_result_card(), 1);
    page_stack->addWidget(home);

    kept_page = new KeptItemsPage;
    kept_page->set_language(lang);
    connect(kept_page, &KeptItemsPage::remove_requested, this, &CleanerWindow::forget_kept);
    page_stack->addWidget(kept_page);

    backups_page = new BackupsPage(*cleaner);
    backups_page->set_language(lang);
    connect(backups_page, &BackupsPage::busy_changed, this, &CleanerWindow::on_restore_busy);
    // Home shows what a restore put back without being asked, as after a clean.
    connect(backups_page, &BackupsPage::restore_ended, this, &CleanerWindow::start_scan);
    page_stack->addWidget(backups_page);

    auto_page = new AutoCleanPage(*cleaner);
    auto_page->set_language(lang);
    // A plan saved or deleted there changed the settings file, whose keep list may have too.
    connect(auto_page, &AutoCleanPage::settings_changed, this,
            [this](const LoadedSettings& loaded) { take_user_settings(loaded); });
    connect(auto_page, &AutoCleanPage::busy_changed, this, &CleanerWindow::on_plan_busy);
    connect(auto_page, &AutoCleanPage::show_backup_set, this, [this](const std::string& set) {
        show_page(2);
        backups_page->show_set(set);
    });
    page_stack->addWidget(auto_page);
    return page_stack;
}

QPushButton* CleanerWindow::add_nav_btn(const QString& key, int page) {
    auto* button = new QPushButton(t(key));
    button->setProperty("class", "nav");
    button->setProperty("current", page == 0 ? "true" : "false");
    describe(button, key.toUtf8().constData());
    button->setCursor(Qt::PointingHandCursor);
    button->setMinimumHeight(36);
    connect(button, &QPushButton::clicked, this, [this, page] { show_page(page); });
    nav_buttons.append(button);
    return button;
}

void CleanerWindow::show_page(int index) {
    if (index < 0 || index >= page_stack->count()) {
        return;
    }
    if (page_stack->widget(index) == backups_page && !is_restoring) {
        backups_page->refresh();  // a clean may have made a set since
    }
    if (page_stack->widget(index) == auto_page) {
        auto_page->refresh_history();  // another process may have cleaned since
    }
    page_stack->setCurrentIndex(index);
    for (qsizetype button = 0; button < nav_buttons.size(); ++button) {
        nav_buttons[button]->setProperty("current", button == index ? "true" : "false");
        // The style sheet picks the look by the property: apply it again.
        nav_buttons[button]->style()->unpolish(nav_buttons[button]);
        nav_buttons[button]->style()->polish(nav_buttons[button]);
    }
}

void CleanerWindow::on_restore_busy(bool busy) {
    is_restoring = busy;
    update_button_states();
    if (!busy) {
        close_if_pending();
    }
}

void CleanerWindow::on_plan_busy(bool busy) {
    is_running_plan = busy;
    update_button_states();
    if (!busy) {
        close_if_pending();
    }
}

}  // namespace tesvane
