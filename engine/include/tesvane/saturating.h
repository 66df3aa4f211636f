// Addition of byte counts that stops at the largest value instead of wrapping around, so
// that a total of sizes handed in from outside can never come out smaller than its parts.
#pragma once

#include <cstdint>
#include <limits>

namespace tesvane {

constexpr std::uint64_t saturating_add(std::uint64_t sum, std::uint64_t addend) {
    constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
    return addend > kMax - sum ? kMax : sum + addend;
}

}  // namespace tesvane
