#include "disk_usage.h"

#include <gtest/gtest.h>

TEST(DiskUsage, placeholder) { EXPECT_EQ(tesvane::round_to_tenth_half_even(12.25), 12.2); }
