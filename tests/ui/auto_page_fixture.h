// The window on its Automatic cleaning page, with the settings file it writes and the page's
// controls by their ids.
#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSpinBox>
#include <QTreeWidget>

#include "auto_page.h"
#include "tesvane/path_text.h"
#include "window_fixture.h"

namespace tesvane::testing {

class AutoPageFixture : public WindowFixture {
  protected:
    std::string settings_file() const {
#ifdef _WIN32
        return scratch_.path() + "\\Roaming\\Tesvane\\settings.json";
#else
        return platform::native_path(scratch_.path()) + "/config/tesvane/settings.json";
#endif
    }
    void write_settings(const std::string& text) const {
        ASSERT_TRUE(platform::create_directories(std::string(parent_of(settings_file()))));
        write_file_at(settings_file(), text);
    }
    std::vector<CleanPlan> saved_plans() const {
        return load_settings(settings_file()).settings.plans;
    }

    // The window, idle on its Automatic cleaning page, in English; what the page asks of the
    // system's scheduler goes into schedule_calls instead, answered with schedule_failure.
    void open_page() {
        build_window().set_language("en");
        page()->set_scheduler({
            .apply =
                [this](const CleanPlan& plan, const std::string& settings_path) {
                    schedule_calls.push_back("apply " + plan.name + " reading " + settings_path);
                    return schedule_failure;
                },
            .withdraw =
                [this](const std::string& name) {
                    schedule_calls.push_back("withdraw " + name);
                    return schedule_failure;
                },
        });
        window_->show_page(3);
    }

    // Ticks a category of the editor, with an age rule when given one.
    void tick(const QString& key, int days = 0) const {
        auto* rows = named<QTreeWidget>("tree_plan_categories");
        for (int row = 0; row < rows->topLevelItemCount(); ++row) {
            if (rows->topLevelItem(row)->data(0, Qt::UserRole).toString() == key) {
                rows->topLevelItem(row)->setCheckState(0, Qt::Checked);
            }
        }
        if (days > 0) {
            named<QSpinBox>("spin_age_" + key)->setValue(days);
        }
    }
    void untick_all() const {
        auto* rows = named<QTreeWidget>("tree_plan_categories");
        for (int row = 0; row < rows->topLevelItemCount(); ++row) {
            rows->topLevelItem(row)->setCheckState(0, Qt::Unchecked);
        }
    }
    void set_name(const QString& name) const {
        named<QLineEdit>("edit_plan_name")->setText(name);
    }
    void save() const {
        named<QPushButton>("btn_plan_save")->click();
    }
    QString message() const {
        return named<QLabel>("lbl_plan_message")->text();
    }
    AutoCleanPage* page() const {
        return window_->findChild<AutoCleanPage*>();
    }
    QTreeWidget* history() const {
        return named<QTreeWidget>("tree_history");
    }
    QStringList listed() const {
        QStringList names;
        auto* list = named<QListWidget>("list_plans");
        for (int row = 0; row < list->count(); ++row) {
            names << list->item(row)->text();
        }
        return names;
    }

    std::vector<std::string> schedule_calls;
    std::optional<QString> schedule_failure;
    ScopedTrash trash_;  // what a clean recycles stays out of the next tests' scans
};

}  // namespace tesvane::testing
