// The category table: one row per category in the fixed order, with the keys items files and
// JSON carry, and a scanner for each.
#include <gtest/gtest.h>

#include <string_view>
#include <vector>

#include "tesvane/category_table.h"

namespace tesvane {
namespace {

// The key list and the table are checked against each other both ways, so adding, dropping or
// reordering a category without updating the other fails here.
TEST(CategoryTable, RowsFollowTheFixedOrderWithTheirKeys) {
    const std::vector<std::string_view> keys = {
        "temp",
        "recycle",
        "cache",
        "logs",
        "updates",
        "thumbnails",
        "prefetch",
        "old_windows",
        "error_reports",
        "service_packs",
        "memory_dumps",
        "font_cache",
        "disk_cleanup",
        "app_cache",
        "media_cache",
        "search_index",
        "backup_temp",
        "update_temp",
        "driver_backup",
        "app_crash",
        "app_logs",
        "recent_items",
        "notification",
        "dns_cache",
        "printer_temp",
        "device_temp",
        "windows_defender",
        "store_cache",
        "onedrive_cache",
        "downloads",
        "installer_cache",
        "delivery_opt",
        "large_files",
    };
    // Must hold before the loop, which reads keys[index] for every index below kCategoryCount; a
    // shorter list would be read past its end.
    ASSERT_EQ(keys.size(), kCategoryCount);
    for (std::size_t index = 0; index < kCategoryCount; ++index) {
        const CategoryRow& row = category_rows()[index];
        // A row's position must equal its category's index, so category_rows()[index_of(c)] finds
        // c's row.
        EXPECT_EQ(index_of(row.category), index) << row.key;
        EXPECT_EQ(row.key, keys[index]);
        EXPECT_EQ(CATEGORY_KEYS[index], keys[index]);
        EXPECT_EQ(category_of(row.key), row.category);
        // A row passes with a custom scanner or with at least one location to scan; a row with
        // neither would never report anything.
        EXPECT_TRUE(row.custom_scan != nullptr || !row.location_scan.locations.empty())
            << row.key << " has no scanner";
    }
    // An unknown key gives no category rather than a default one.
    EXPECT_EQ(category_of("never_scanned"), std::nullopt);
    EXPECT_EQ(category_key(Category::installer_cache), "installer_cache");
}

}  // namespace
}  // namespace tesvane
