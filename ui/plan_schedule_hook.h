// Where a saved plan's schedule is handed to the system and taken back: the one place that
// ties the Automatic cleaning page to the system's scheduler.
#pragma once

#include <QString>

#include <optional>
#include <string>

#include "tesvane/clean_plan.h"
#include "tesvane/platform/platform.h"

namespace tesvane {

// Makes the system run `plan` as its schedule says, or stop running it when it says never;
// the text of the failure, else nullopt.
std::optional<QString> apply_schedule(const CleanPlan& plan,
                                      const platform::Environment& environment);

// Takes the schedule of the plan named `plan_name` off the system; one that is not there is
// no failure.
std::optional<QString> withdraw_schedule(const std::string& plan_name,
                                         const platform::Environment& environment);

}  // namespace tesvane
