// Where a saved plan's schedule is handed to the system and taken back: the one place that
// ties the Automatic cleaning page to the system's scheduler.
#pragma once

#include <QString>

#include <functional>
#include <optional>
#include <string>

#include "tesvane/clean_plan.h"
#include "tesvane/platform/platform.h"

namespace tesvane {

// How the page changes the system's schedule; each returns the text of a failure, else
// nullopt. Tests put a recorder in place of the system's.
struct PlanScheduler {
    // Makes the system run the plan, reading the settings file at the given path, as its
    // schedule says, or stop running it when it says never.
    std::function<std::optional<QString>(const CleanPlan&, const std::string&)> apply;
    // Takes the schedule of the plan of this name off the system; none there is no failure.
    std::function<std::optional<QString>(const std::string&)> withdraw;
};

// The system's own scheduler, running the tesvane-cli beside this program.
PlanScheduler system_plan_scheduler(const platform::Environment& environment);

}  // namespace tesvane
