// What tesvane-cli prints: records as JSON with their keys in order, and the scan summary.
#include <gtest/gtest.h>

#include "json_output.h"
#include "scan_summary.h"

namespace tesvane {
namespace {

TEST(CliOutput, DiskRecordIsWholeNumbersOnlyWhenZero) {
    EXPECT_EQ(cli::to_json(DiskUsage{}).dump(), R"({"total":0,"used":0,"free":0,"percent":0})");
    EXPECT_EQ(cli::to_json(disk_usage_from_bytes(512ull << 30, 128ull << 30)).dump(),
              R"({"total":512.0,"used":384.0,"free":128.0,"percent":75.0})");
}

TEST(CliOutput, ScanResultsKeepKeyOrderAndOptionalFields) {
    ScanResults results;
    results["downloads"].push_back(
        {.path = "C:\\Users\\me\\Downloads", .size = 5, .type = "downloads", .file_count = 2});
    results["large_files"].push_back({.path = "C:\\Users\\me\\a.iso",
                                      .size = 104857600,
                                      .type = "large_files",
                                      .modified = "2024-05-01 14:03:07",
                                      .extension = ".iso"});
    const cli::Json json = cli::to_json(results);

    ASSERT_EQ(json.size(), kCategoryCount);
    std::size_t index = 0;
    for (const auto& [key, items] : json.items()) {
        EXPECT_EQ(key, CATEGORY_KEYS[index++]);
    }
    EXPECT_EQ(json["downloads"][0].dump(),
              R"({"path":"C:\\Users\\me\\Downloads","size":5,"type":"downloads","file_count":2})");
    EXPECT_EQ(json["large_files"][0].dump(),
              R"({"path":"C:\\Users\\me\\a.iso","size":104857600,"type":"large_files",)"
              R"("modified":"2024-05-01 14:03:07","extension":".iso"})");
    EXPECT_TRUE(json["temp"].is_array() && json["temp"].empty());
}

TEST(CliOutput, SummaryListsNonEmptyCategoriesAndTheTotal) {
    ScanResults results;
    results["temp"].push_back({.path = "a", .size = 1024, .type = "temp"});
    results["temp"].push_back({.path = "b", .size = 512, .type = "temp"});
    results["logs"].push_back({.path = "c", .size = 100, .type = "logs"});
    EXPECT_EQ(cli::scan_summary(results),
              "temp                      2  1.50 KB\n"
              "logs                      1  100 B\n"
              "total                     3  1.60 KB\n");
}

}  // namespace
}  // namespace tesvane
