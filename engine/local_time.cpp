#include "tesvane/local_time.h"

namespace tesvane {

WallClock local_wall_clock(platform::FileTime time) {
    const auto since_epoch = std::chrono::duration_cast<WallClock>(time.time_since_epoch());
    const auto whole_seconds = std::chrono::floor<std::chrono::seconds>(since_epoch);
    const std::tm local = platform::to_local_tm(platform::FileTime(whole_seconds));
    const std::chrono::year_month_day date{std::chrono::year(local.tm_year + 1900),
                                           std::chrono::month(local.tm_mon + 1),
                                           std::chrono::day(local.tm_mday)};
    const auto wall = std::chrono::sys_days(date).time_since_epoch() +
                      std::chrono::hours(local.tm_hour) + std::chrono::minutes(local.tm_min) +
                      std::chrono::seconds(local.tm_sec);
    return std::chrono::duration_cast<WallClock>(wall) + (since_epoch - whole_seconds);
}

std::string format_local_time(platform::FileTime time, const char* pattern) {
    const std::tm local = platform::to_local_tm(std::chrono::floor<std::chrono::seconds>(time));
    char text[64];
    const std::size_t length = std::strftime(text, sizeof text, pattern, &local);
    return std::string(text, length);
}

}  // namespace tesvane
