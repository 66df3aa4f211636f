// Finished scan results after "Always keep": kept items leave every category, and items that
// hold them shrink by their size, so that the totals follow without a new scan.
#include <gtest/gtest.h>

#include "tesvane/kept_results.h"

namespace tesvane {
namespace {

ScanItem item(const std::string& key, const std::string& path, std::uint64_t size) {
    return {.path = path, .size = size, .type = key};
}

TEST(KeptResults, KeptItemsLeaveEveryCategoryAndTheirHoldersShrinkOnce) {
    ScanResults results;
    results["downloads"] = {item("downloads", "C:\\Users\\me\\Downloads\\a.txt", 10),
                            item("downloads", "C:\\Users\\me\\Downloads\\iso", 1500),
                            item("downloads", "C:\\Users\\me\\Downloads\\z.txt", 20)};
    results["large_files"] = {item("large_files", "C:\\Users\\me\\Downloads\\iso\\big.iso", 1000),
                              item("large_files", "C:\\Users\\me\\Videos\\film.mp4", 2000)};
    results["temp"] = {item("temp", "C:\\Users\\me\\AppData\\Local\\Temp\\iso b", 7)};

    // Kept by two rows at once (two categories list it), it counts once against its folder.
    const ScanItem big = results["large_files"][0];
    const std::vector<ScanItem> newly_kept = {big, big};
    const KeepList keep({big.path});
    const ItemMoves moves = remove_kept_items(results, keep, newly_kept);

    ASSERT_EQ(results["large_files"].size(), 1u);
    EXPECT_EQ(results["large_files"][0].path, "C:\\Users\\me\\Videos\\film.mp4");
    EXPECT_EQ(moves[*category_index("large_files")], (std::vector<std::uint32_t>{kLeftOut, 0}));
    ASSERT_EQ(results["downloads"].size(), 3u);
    EXPECT_EQ(results["downloads"][1].size, 500u);  // the folder holding big.iso
    EXPECT_EQ(results["downloads"][0].size, 10u);
    EXPECT_EQ(results["temp"][0].size, 7u);  // "iso b" only starts like the folder
}

TEST(KeptResults, AKeptFolderTakesWhatLiesBeneathItAndItsOwnSizeOnly) {
    ScanResults results;
    results["temp"] = {item("temp", "C:\\Temp\\keep", 300), item("temp", "C:\\Temp\\other", 5)};
    results["large_files"] = {item("large_files", "C:\\Temp\\KEEP\\inner.bin", 200)};
    results["app_cache"] = {item("app_cache", "C:\\Temp", 305)};
    const std::vector<ScanItem> newly_kept = {results["temp"][0], results["large_files"][0]};
    const ItemMoves moves = remove_kept_items(results, KeepList({"C:\\Temp\\keep"}), newly_kept);

    EXPECT_TRUE(results["large_files"].empty());  // beneath the kept folder, letter case aside
    ASSERT_EQ(results["temp"].size(), 1u);
    EXPECT_EQ(moves[*category_index("temp")], (std::vector<std::uint32_t>{kLeftOut, 0}));
    // The holder loses the kept folder's size once, not the folder's and its file's too.
    EXPECT_EQ(results["app_cache"][0].size, 5u);
}

}  // namespace
}  // namespace tesvane
