// The text of an age rule's cutoff: ISO-8601 in UTC, which reads the same on every machine.
#include "tesvane/age_cutoff.h"

#include <cstdio>

namespace tesvane {

namespace {

// The number of exactly `count` digits at `at`, or -1.
int digits(std::string_view text, std::size_t at, std::size_t count) {
    // Text too short for the group gives -1 instead of a read past its end, so the caller can ask
    // for any offset on text of any length.
    if (at + count > text.size()) {
        return -1;
    }
    int value = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        if (text[i] < '0' || text[i] > '9') {
            return -1;
        }
        // At most four digits are read, so the value never overflows an int.
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

}  // namespace

// Splits the ticks into a calendar day and a time within that day. floor rounds down, so a cutoff
// before the epoch still gets a non-negative time of day: one second before the epoch gives
// 1969-12-31 and 23:59:59.
std::string age_cutoff_text(AgeCutoff cutoff) {
    using namespace std::chrono;
    const AgeTicks ticks(cutoff);
    const sys_days day = floor<days>(sys_time<AgeTicks>(ticks));
    const year_month_day date(day);
    const AgeTicks in_day = ticks - duration_cast<AgeTicks>(day.time_since_epoch());
    const hh_mm_ss<AgeTicks> clock(in_day);
    char text[48];
    std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02lld", int(date.year()),
                  unsigned(date.month()), unsigned(date.day()), int(clock.hours().count()),
                  int(clock.minutes().count()), static_cast<long long>(clock.seconds().count()));
    std::string result = text;
    // Any fraction is written with seven digits, the width parse_age_cutoff reads back, and then
    // loses its trailing zeros: ".5000000" becomes ".5". The fraction is not zero, so at least one
    // digit stays.
    if (const auto fraction = clock.subseconds().count(); fraction != 0) {
        std::snprintf(text, sizeof text, ".%07lld", static_cast<long long>(fraction));
        std::string digits_text = text;
        while (digits_text.back() == '0') {
            digits_text.pop_back();
        }
        result += digits_text;
    }
    return result + "Z";
}

std::optional<AgeCutoff> parse_age_cutoff(std::string_view text) {
    using namespace std::chrono;
    // The layout is fixed: YYYY-MM-DDTHH:MM:SS. Any group that is missing or not all digits gives
    // -1.
    const int year_number = digits(text, 0, 4);
    const int month_number = digits(text, 5, 2);
    const int day_number = digits(text, 8, 2);
    const int hour = digits(text, 11, 2);
    const int minute = digits(text, 14, 2);
    const int second = digits(text, 17, 2);
    // The digit tests come first, so the separator characters are read only once every group was
    // found. That means the text has at least 19 characters.
    if (year_number < 1601 || month_number < 0 || day_number < 0 || hour < 0 || minute < 0 ||
        second < 0 || text[4] != '-' || text[7] != '-' || text[10] != 'T' || text[13] != ':' ||
        text[16] != ':' || hour > 23 || minute > 59 || second > 59) {
        return std::nullopt;
    }
    const year_month_day date{year(year_number), month(unsigned(month_number)),
                              day(unsigned(day_number))};
    // Catches a day its month does not have, such as 2023-02-30.
    if (!date.ok()) {
        return std::nullopt;
    }
    std::int64_t fraction = 0;
    std::size_t at = 19;
    // An optional fraction of one to seven digits is padded to seven, as age_cutoff_text writes
    // it: ".5" gives 5, then 5000000.
    if (at < text.size() && text[at] == '.') {
        std::size_t count = 0;
        for (++at; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at, ++count) {
            fraction = fraction * 10 + (text[at] - '0');
        }
        if (count == 0 || count > 7) {
            return std::nullopt;
        }
        for (; count < 7; ++count) {
            fraction *= 10;
        }
    }
    // The text has to end with exactly one 'Z'. When `at` is already at the end, the first test
    // fails and text[at] is never read.
    if (at + 1 != text.size() || text[at] != 'Z') {
        return std::nullopt;
    }
    const auto time = sys_days(date) + hours(hour) + minutes(minute) + seconds(second);
    const AgeCutoff cutoff = duration_cast<AgeTicks>(time.time_since_epoch()).count() + fraction;
    // A result equal to kNoAgeCutoff is refused rather than returned as a cutoff.
    return cutoff == kNoAgeCutoff ? std::nullopt : std::optional<AgeCutoff>(cutoff);
}

}  // namespace tesvane
