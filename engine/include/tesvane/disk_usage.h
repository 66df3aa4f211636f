// The drive usage record of the system drive: sizes in gibibytes and the used percentage.
#pragma once

#include <cstdint>

namespace tesvane {

struct DiskUsage {
    double total = 0;  // GiB, not rounded
    double used = 0;   // total less free
    double free = 0;
    double percent = 0;  // used / total * 100 to one decimal; 0 when total is 0

    // The zero record stands for a drive that cannot be measured; printed as whole numbers.
    bool is_zero() const { return total == 0 && used == 0 && free == 0; }
};

DiskUsage disk_usage_from_bytes(std::uint64_t total_bytes, std::uint64_t free_bytes);

// Rounds to one decimal place by the exact binary value, exact halves going to the even
// digit: 12.25 gives 12.2, 12.75 gives 12.8, and 0.35 (stored as 0.3499…) gives 0.3.
double round_to_tenth_half_even(double value);

}  // namespace tesvane
