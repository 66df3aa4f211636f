// Windows: a plan's schedule as the triggers of a Task Scheduler task, and read back from
// them: daily, weekly on chosen days, monthly on a day (the last one for a short month), and
// for the low-space check a daily trigger repeated every hour.
#pragma once

#include "windows_com.h"
// windows_com.h first: it brings windows.h as the layer configures it.
#include <taskschd.h>

#include "tesvane/plan_schedule.h"
#include "tesvane/platform/os_error.h"

namespace tesvane::platform::windows {

Result<void> add_triggers(ITaskDefinition& task, const PlanSchedule& schedule);
Result<PlanSchedule> read_triggers(ITaskDefinition& task);

}  // namespace tesvane::platform::windows
