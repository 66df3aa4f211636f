// A program the system starts by itself on a plan's schedule: a Task Scheduler task in the
// "\Tesvane" folder on Windows, a systemd user timer with its service elsewhere.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tesvane/plan_schedule.h"
#include "tesvane/platform/os_error.h"
#include "tesvane/platform/platform.h"

namespace tesvane::platform {

struct ScheduledRun {
    std::string program;                 // an absolute path
    std::vector<std::string> arguments;  // passed as they are, whatever they hold
    // `repeat` gives the calendar trigger; `free_below_percent` an hourly one, the percentage
    // itself being kept beside it (the task's description, a key of the timer that systemd
    // passes over) only so that it reads back.
    PlanSchedule schedule;
    bool operator==(const ScheduledRun&) const = default;
};

// Creates the task, or replaces the one of that name. A run whose schedule never starts it,
// whose values are out of range or whose program is not an absolute path is refused, and on
// Windows one with a "%" anywhere in its command line, which Task Scheduler would expand.
// `environment` names the user's folders on POSIX (where the unit files go); Windows asks
// the system.
Result<void> register_scheduled_run(std::string_view task_name, const ScheduledRun& run,
                                    const Environment& environment = process_environment());

// Removes the task; a task that is not there is no error.
Result<void> remove_scheduled_run(std::string_view task_name,
                                  const Environment& environment = process_environment());

// The task as the system holds it, read back through the same interface; nullopt when there
// is none.
Result<std::optional<ScheduledRun>> read_scheduled_run(
    std::string_view task_name, const Environment& environment = process_environment());

// POSIX: the folder of the user's systemd units, "$XDG_CONFIG_HOME/systemd/user" for an
// absolute XDG_CONFIG_HOME, else "$HOME/.config/systemd/user"; empty when neither is known.
std::string systemd_user_unit_folder(const Environment& environment);

// The units' common name for a task: "tesvane-plan-" and the name with every character but
// ASCII letters and digits written as "_" and two hex digits, a long one shortened and told
// apart by a hash. Add ".timer" or ".service".
std::string systemd_unit_stem(std::string_view task_name);

}  // namespace tesvane::platform
