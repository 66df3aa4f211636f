// Local wall-clock time as the engine compares and prints it: calendar date and clock time
// where the file or the clock is, without a time zone.
#pragma once

#include <chrono>
#include <string>

#include "tesvane/platform/platform.h"

namespace tesvane {

// Microseconds since 1970-01-01 00:00 of the local wall clock (as if the wall clock were UTC).
// Two of these differ by whole calendar days exactly when their dates do at the same time.
using WallClock = std::chrono::microseconds;

WallClock local_wall_clock(platform::FileTime time);

// The local time formatted with strftime, e.g. "%Y-%m-%d %H:%M:%S".
std::string format_local_time(platform::FileTime time, const char* pattern);

}  // namespace tesvane
