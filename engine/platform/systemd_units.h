// The text of the systemd user units a scheduled run is written as, and the run read back
// from them: a oneshot service running the program and a timer starting it on the schedule.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "tesvane/platform/scheduled_task.h"

namespace tesvane::platform::systemd_units {

std::string service_text(std::string_view stem, const ScheduledRun& run);
std::string timer_text(std::string_view stem, const PlanSchedule& schedule);

// The run the two texts were written for; the reason when they are not units of Tesvane's.
Result<ScheduledRun> read_run(std::string_view service, std::string_view timer);

}  // namespace tesvane::platform::systemd_units
