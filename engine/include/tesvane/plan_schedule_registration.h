// A saved plan's schedule handed to the system, which then runs "tesvane-cli clean --plan
// NAME" by itself: one task for the plan's calendar, one hourly for its low-space trigger.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tesvane/clean_plan.h"
#include "tesvane/platform/scheduled_task.h"

namespace tesvane {

// The task of a plan's calendar is named as the plan; its low-space task adds " (low space)".
std::string plan_task_name(std::string_view plan_name);
std::string plan_low_space_task_name(std::string_view plan_name);

struct PlanTask {
    std::string name;
    platform::ScheduledRun run;
    bool operator==(const PlanTask&) const = default;
};

// The tasks the plan's schedule asks for: none, one or both.
std::vector<PlanTask> plan_tasks(const CleanPlan& plan, const std::string& cli_program,
                                 const std::optional<std::string>& settings_path);

// Registers the tasks the plan asks for and removes those it no longer does, so a plan that
// does not run by itself is left with none. A name plan_name_problem refuses is refused, and
// so is one ending in " (low space)" (in any letter case): its task would be another's.
platform::Result<void> register_plan_schedule(
    const CleanPlan& plan, const std::string& cli_program,
    const std::optional<std::string>& settings_path,
    const platform::Environment& environment = platform::process_environment());

// Removes both of the plan's tasks; those that are not there are no error.
platform::Result<void> remove_plan_schedule(
    std::string_view plan_name,
    const platform::Environment& environment = platform::process_environment());

// tesvane-cli in the folder of `program` (the window and the command line ship side by side);
// ErrorKind::not_found when it is not there as a file.
platform::Result<std::string> cli_program_beside(const std::string& program);
// The same beside the running program.
platform::Result<std::string> cli_program_beside_running_program();

}  // namespace tesvane
