// A report clock for test observers that want every report the engine offers: each read is a
// whole report interval after the one before, so the relay never holds a report back.
#pragma once

#include <atomic>
#include <chrono>

#include "progress_relay.h"

namespace tesvane::testing {

inline std::chrono::steady_clock::time_point clock_an_interval_on_at_each_read() {
    static std::atomic<std::int64_t> reads{0};
    return std::chrono::steady_clock::time_point(ProgressRelay::kInterval * ++reads);
}

}  // namespace tesvane::testing
