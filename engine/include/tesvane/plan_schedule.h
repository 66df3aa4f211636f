// When a saved cleaning plan runs by itself: daily, weekly on chosen days or monthly at a
// time of day, and/or whenever drive C:'s free space has fallen below a share of the drive.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace tesvane {

enum class Repeat : std::uint8_t { none, daily, weekly, monthly };

struct PlanSchedule {
    Repeat repeat = Repeat::none;
    int hour = 3;    // 0-23, local time
    int minute = 0;  // 0-59
    // weekly: the days it runs, 0 = Sunday ... 6 = Saturday, sorted, without repeats.
    std::vector<int> weekdays{};
    int day_of_month = 1;  // monthly: 1-31 (a shorter month runs on its last day)
    // Run when the free space of drive C: is below this percentage (1-99), checked hourly.
    std::optional<int> free_below_percent{};

    bool operator==(const PlanSchedule&) const = default;
    bool runs_by_itself() const { return repeat != Repeat::none || free_below_percent; }
};

}  // namespace tesvane
