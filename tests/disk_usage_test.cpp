// Drive usage figures and the rounding of the used percentage.
#include "tesvane/disk_usage.h"

#include <gtest/gtest.h>

namespace tesvane {
namespace {

// Bytes in one gibibyte. Whole multiples of it come back as whole figures: 512 * kGiB reads as
// 512.0.
constexpr std::uint64_t kGiB = 1073741824;

TEST(DiskUsage, RoundsToOneDecimalWithHalvesToEven) {
    const struct {
        double value;
        double expected;
    } cases[] = {
        {12.25, 12.2}, {12.75, 12.8},  {0.05, 0.1},  // 0.05 is stored as 0.05000000000000000277
        {0.35, 0.3},                                 // stored as 0.34999999999999997780
        {75.0, 75.0},  {99.96, 100.0}, {0.0, 0.0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(round_to_tenth_half_even(c.value), c.expected) << c.value;
    }
}

TEST(DiskUsage, ComputesGibibytesAndPercent) {
    const DiskUsage usage = disk_usage_from_bytes(512 * kGiB, 128 * kGiB);
    EXPECT_EQ(usage.total, 512.0);
    EXPECT_EQ(usage.used, 384.0);
    EXPECT_EQ(usage.free, 128.0);
    EXPECT_EQ(usage.percent, 75.0);
    EXPECT_FALSE(usage.is_zero());

    // Three gibibytes with half a gibibyte free gives 2.5 used, and 2.5 / 3 = 83.33 rounds to
    // 83.3.
    const DiskUsage odd = disk_usage_from_bytes(3 * kGiB, kGiB / 2);
    EXPECT_DOUBLE_EQ(odd.used, 2.5);
    EXPECT_EQ(odd.percent, 83.3);
}

TEST(DiskUsage, ZeroDriveGivesZeroRecordWithoutDividing) {
    // A zero total would make the percentage a division by zero, so an all-zero record is expected
    // instead.
    const DiskUsage usage = disk_usage_from_bytes(0, 0);
    EXPECT_TRUE(usage.is_zero());
    EXPECT_EQ(usage.percent, 0);
}

}  // namespace
}  // namespace tesvane
