// AutoCleanPage's actions on the settings file: a plan checked and saved with its schedule,
// a plan deleted with its schedule after a question, and the question before unsaved changes
// are let go.
#include <QMessageBox>

#include <algorithm>

#include "auto_page.h"
#include "config.h"
#include "plan_editor.h"
#include "plan_schedule_hook.h"
#include "tesvane/cleaner_logic.h"
#include "tesvane/engine_log.h"

namespace tesvane {

std::optional<QString> AutoCleanPage::refusal(const CleanPlan& plan) const {
    if (plan.name.empty()) {
        return t("plan_no_name");
    }
    if (const auto problem = plan_name_problem(plan.name)) {
        return t("plan_bad_name", {{"reason", QString::fromStdString(*problem)}});
    }
    if (plan.categories.empty()) {
        return t("plan_no_category");
    }
    if (plan.schedule.repeat == Repeat::weekly && plan.schedule.weekdays.empty()) {
        return t("plan_no_weekday");
    }
    if (const auto problem = plan_problem(plan)) {
        return t("plan_invalid", {{"reason", QString::fromStdString(*problem)}});
    }
    return std::nullopt;
}

std::optional<LoadedSettings> AutoCleanPage::change_plans(const SettingsChange& change) {
    const auto changed =
        settings_path.empty()
            ? platform::Result<LoadedSettings>(platform::OsError{
                  platform::ErrorKind::not_found,
                  "no settings folder: APPDATA, XDG_CONFIG_HOME and HOME name none"})
            : update_settings(settings_path, change);
    if (!changed) {
        engine_log::warning("保存计划失败: " + settings_path + ", " + changed.error().description);
        show_message(
            t("plan_save_failed", {{"path", QString::fromStdString(settings_path)},
                                   {"error", QString::fromStdString(changed.error().description)}}),
            true);
        return std::nullopt;
    }
    return changed.value();
}

bool AutoCleanPage::may_leave_editor() {
    const CleanPlan* saved = editing ? stored_plan(*editing) : nullptr;
    const CleanPlan shown = editor->plan();
    if (shown == (saved != nullptr ? *saved : draft)) {
        return true;
    }
    const std::string name = editing.value_or(draft.name);
    QMessageBox box(QMessageBox::Question, APP_NAME,
                    t("confirm_discard_plan", {{"name", QString::fromStdString(name)}}),
                    QMessageBox::Yes | QMessageBox::No, this);
    box.setObjectName("box_discard_plan");
    box.setDefaultButton(QMessageBox::No);
    box.setEscapeButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

void AutoCleanPage::take_changed(const LoadedSettings& loaded) {
    show_settings(settings_path, loaded);
    emit settings_changed(loaded);
}

void AutoCleanPage::save_plan() {
    if (blocked || !settings_problem.isEmpty()) {
        return;
    }
    const CleanPlan plan = editor->plan();
    if (const auto why = refusal(plan)) {
        show_message(*why, true);
        return;
    }
    const std::optional<std::string> replaced = editing;
    const auto is_replaced = [&](const CleanPlan& other) {
        return replaced && same_plan_name(other.name, *replaced);
    };
    bool taken = false;
    // Against the file as it is now: another process may have saved a plan of that name.
    const auto saved = change_plans([&](Settings& settings) {
        std::vector<CleanPlan>& list = settings.plans;
        taken = std::any_of(list.begin(), list.end(), [&](const CleanPlan& other) {
            return same_plan_name(other.name, plan.name) && !is_replaced(other);
        });
        if (taken) {
            return false;
        }
        const auto old = std::find_if(list.begin(), list.end(), is_replaced);
        if (old != list.end()) {
            *old = plan;
        } else {
            list.push_back(plan);
        }
        return true;
    });
    if (!saved) {
        return;
    }
    if (taken) {
        show_message(t("plan_name_taken", {{"name", QString::fromStdString(plan.name)}}), true);
        return;
    }
    editing = plan.name;
    take_changed(*saved);
    // A renamed plan's schedule goes with its old name, letter case included: the system's
    // names of it may tell case apart.
    std::optional<QString> failure;
    if (replaced && *replaced != plan.name) {
        failure = scheduler.withdraw(*replaced);
    }
    if (!failure) {
        failure = scheduler.apply(plan, settings_path);
    }
    if (failure) {
        engine_log::warning("计划的运行时间无法设置: " + plan.name + ", " + failure->toStdString());
        show_message(t("plan_schedule_failed", {{"error", *failure}}), true);
        return;
    }
    show_message(t("plan_saved", {{"name", QString::fromStdString(plan.name)}}), false);
}

void AutoCleanPage::delete_plan() {
    if (blocked || !settings_problem.isEmpty() || !editing) {
        return;
    }
    const std::string name = *editing;
    QMessageBox box(QMessageBox::Question, APP_NAME,
                    t("confirm_delete_plan", {{"name", QString::fromStdString(name)}}),
                    QMessageBox::Yes | QMessageBox::No, this);
    box.setObjectName("box_confirm_delete_plan");
    box.setDefaultButton(QMessageBox::No);
    box.setEscapeButton(QMessageBox::No);
    if (box.exec() != QMessageBox::Yes || blocked) {
        return;
    }
    const auto changed = change_plans([&](Settings& settings) {
        return std::erase_if(settings.plans, [&](const CleanPlan& plan) {
                   return same_plan_name(plan.name, name);
               }) > 0;
    });
    if (!changed) {
        return;
    }
    editing.reset();
    take_changed(*changed);
    if (!plans.empty()) {
        plan_list->setCurrentRow(0);
    } else {
        new_plan();
    }
    if (const auto failure = scheduler.withdraw(name)) {
        engine_log::warning("计划的运行时间无法移除: " + name + ", " + failure->toStdString());
        show_message(t("plan_unschedule_failed", {{"error", *failure}}), true);
    }
}

}  // namespace tesvane
