// The page's schedule hook: a plan that runs by itself becomes the system's tasks (Task
// Scheduler on Windows, systemd user units elsewhere) running the tesvane-cli shipped beside
// the window.
#include "plan_schedule_hook.h"

#include "tesvane/plan_schedule_registration.h"

namespace tesvane {

namespace {

QString failure_text(const platform::OsError& error) {
    return QString::fromStdString(error.description);
}

}  // namespace

PlanScheduler system_plan_scheduler(const platform::Environment& environment) {
    return {
        .apply = [&environment](const CleanPlan& plan,
                                const std::string& settings_path) -> std::optional<QString> {
            std::string program;
            if (plan.schedule.runs_by_itself()) {
                const auto found = cli_program_beside_running_program();
                if (!found) {
                    return failure_text(found.error());
                }
                program = found.value();
            }
            const auto registered =
                register_plan_schedule(plan, program, settings_path, environment);
            return registered ? std::nullopt : std::optional(failure_text(registered.error()));
        },
        .withdraw = [&environment](const std::string& plan_name) -> std::optional<QString> {
            const auto removed = remove_plan_schedule(plan_name, environment);
            return removed ? std::nullopt : std::optional(failure_text(removed.error()));
        },
    };
}

}  // namespace tesvane
