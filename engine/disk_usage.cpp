/*
 * Turns a drive's byte counts into gibibytes and a used percentage rounded to one decimal.
 */
#include "tesvane/disk_usage.h"

#include <charconv>
#include <cmath>

namespace tesvane {

namespace {
constexpr double kGibibyte = 1073741824.0;
}

double round_to_tenth_half_even(double value) {
    if (!std::isfinite(value)) {
        return value;
    }
    // to_chars with a precision rounds the exact value correctly, ties to even.
    char text[400];
    // Fixed notation can need over 300 digits for the largest doubles, which the 400-byte buffer
    // holds.
    const auto written =
        std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 1);
    double rounded = value;
    std::from_chars(text, written.ptr, rounded);
    return rounded;
}

DiskUsage disk_usage_from_bytes(std::uint64_t total_bytes, std::uint64_t free_bytes) {
    DiskUsage usage;
    usage.total = static_cast<double>(total_bytes) / kGibibyte;
    usage.free = static_cast<double>(free_bytes) / kGibibyte;
    usage.used = usage.total - usage.free;
    // A zero total gives 0 rather than dividing by zero. Example: 100 GiB total and 25 free give
    // used 75 and percent 75.0.
    usage.percent = usage.total > 0 ? round_to_tenth_half_even(usage.used / usage.total * 100) : 0;
    return usage;
}

}  // namespace tesvane
