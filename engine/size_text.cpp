/*
 * Turns an optional byte count into text: no value gives "0 B", counts under 1024 print as whole
 * bytes, and larger ones are divided by 1024 until they drop under 1024 or reach PB, then print
 * with two decimals.
 */
#include "tesvane/size_text.h"

#include <array>
#include <charconv>

namespace tesvane {

namespace {

// Correctly rounded, ties to even, like printf with a precision.
std::string fixed(double value, int decimals) {
    char text[400];
    const auto written =
        std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals);
    return std::string(text, written.ptr);
}

}  // namespace

std::string format_size(std::optional<double> bytes) {
    if (!bytes) {
        return "0 B";
    }
    double value = *bytes;
    if (value < 1024) {
        return fixed(value, 0) + " B";
    }
    static constexpr std::array<const char*, 5> kUnits = {"KB", "MB", "GB", "TB", "PB"};
    std::size_t unit = 0;
    value /= 1024;
    // 1048576 bytes is 1024 KB after the first division, so one more step gives "1.00 MB"; past PB
    // the number simply grows.
    while (value >= 1024 && unit + 1 < kUnits.size()) {
        value /= 1024;
        ++unit;
    }
    return fixed(value, 2) + " " + kUnits[unit];
}

}  // namespace tesvane
