// The time an age rule cuts at, as a scan item carries it to the clean: "only what was last
// written (the recycle bin: deleted) before this time". Kept as one integer so that an item
// stays small, and written as ISO-8601 UTC text where items leave the program.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tesvane {

// 100-nanosecond ticks since 1970-01-01 00:00 UTC, the finest step Windows keeps file times in.
using AgeTicks = std::chrono::duration<std::int64_t, std::ratio<1, 10'000'000>>;

// An item's cutoff in AgeTicks; 0 stands for none (everything the category found).
using AgeCutoff = std::int64_t;
inline constexpr AgeCutoff kNoAgeCutoff = 0;

// The cutoff of a rule of `days` at `now`: `days` days before it, at the whole second before,
// so that its text names it exactly.
inline AgeCutoff age_cutoff(std::chrono::system_clock::time_point now, std::uint32_t days) {
    const auto cut = std::chrono::floor<std::chrono::seconds>(now - std::chrono::days(days));
    return std::chrono::duration_cast<AgeTicks>(cut.time_since_epoch()).count();
}

// Whether a time lies before the cutoff; every time does when there is none. Compared in
// whole ticks, so a time the file system keeps finer is never taken as older than it is.
inline bool before_cutoff(std::chrono::system_clock::time_point time, AgeCutoff cutoff) {
    return cutoff == kNoAgeCutoff ||
           std::chrono::floor<AgeTicks>(time.time_since_epoch()).count() < cutoff;
}

// The cutoff as a point of the system clock, the nearest it holds: a clock counting in
// nanoseconds ends in 2262 and begins in 1677, the cutoffs a text names do not.
inline std::chrono::system_clock::time_point cutoff_time(AgeCutoff cutoff) {
    using Clock = std::chrono::system_clock;
    const AgeTicks ticks(cutoff);
    if (ticks >= std::chrono::floor<AgeTicks>(Clock::time_point::max().time_since_epoch())) {
        return Clock::time_point::max();
    }
    if (ticks <= std::chrono::ceil<AgeTicks>(Clock::time_point::min().time_since_epoch())) {
        return Clock::time_point::min();
    }
    return Clock::time_point(std::chrono::duration_cast<Clock::duration>(ticks));
}

// "YYYY-MM-DDThh:mm:ssZ", with a fraction of the second when the cutoff has one.
std::string age_cutoff_text(AgeCutoff cutoff);
// The cutoff a text of that form names, "Z" required, the fraction up to seven digits;
// nullopt for any other text, for a year before 1601 and for the one time that means none.
std::optional<AgeCutoff> parse_age_cutoff(std::string_view text);

}  // namespace tesvane
