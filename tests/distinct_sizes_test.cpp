// The space scan items really free: every byte once, whether categories list one file twice
// or a file lies inside a folder item of another category.
#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "tesvane/distinct_sizes.h"

namespace tesvane {
namespace {

// One item as a case writes it: the category key it is filed under, its path text and its size in
// bytes.
struct Listed {
    const char* category;
    const char* path;
    std::uint64_t size;
};

// Items are appended per category in the order listed, so an item's index within its category is
// its position among that category's entries. The item's type repeats the category key.
ScanResults results_of(const std::vector<Listed>& listed) {
    ScanResults results;
    for (const Listed& item : listed) {
        results[item.category].push_back(
            ScanItem{.path = item.path, .size = item.size, .type = item.category});
    }
    return results;
}

// The category key must be one that category_index knows, because its result is dereferenced
// unchecked.
ItemPlace place(std::string_view category, std::uint32_t item) {
    return {static_cast<std::uint8_t>(*category_index(category)), item};
}

TEST(DistinctSizes, TotalCountsEveryByteOnce) {
    const struct {
        const char* what;
        std::vector<Listed> items;
        std::uint64_t total;
    } cases[] = {
        {"nothing", {}, 0},
        {"a file two categories list, spelt differently",
         {{"temp", "C:\\Windows\\Temp\\a.tmp", 10},
          {"installer_cache", "c:\\windows\\TEMP\\A.TMP", 10},
          {"temp", "C:\\Windows\\Temp\\b.tmp", 1}},
         11},
        {"a file inside a folder item",
         {{"downloads", "C:\\Users\\me\\Downloads", 500},
          {"large_files", "C:\\Users\\me\\Downloads\\movie.mkv", 300},
          {"large_files", "C:\\Users\\me\\Videos\\film.mkv", 200}},
         700},
        {"the folder listed after the file it holds",
         {{"temp", "C:\\Windows\\Temp\\CheckSur\\x.log", 4},
          {"disk_cleanup", "C:\\Windows\\Temp\\CheckSur", 9}},
         9},
        {"siblings that sort between a folder and its contents",
         {{"downloads", "C:\\a", 100},
          {"temp", "C:\\a b", 7},
          {"temp", "C:\\a\\b", 5},
          {"temp", "C:\\a-b\\c", 3},
          {"logs", "C:\\a\\b b", 2}},
         110},
        {"the root holds every path on its drive",
         {{"temp", "C:\\", 1000}, {"temp", "C:\\x", 5}, {"logs", "D:\\x", 5}},
         1005},
        {"items without a path count on their own",
         {{"temp", "", 3}, {"logs", "", 4}, {"temp", "C:\\a", 100}},
         107},
        {"relative paths as written",
         {{"error_reports", "Microsoft\\Windows\\WER", 5},
          {"app_crash", "microsoft/windows/wer/x", 2}},
         5},
        {"sums stop at the largest value",
         {{"temp", "C:\\a", std::numeric_limits<std::uint64_t>::max() - 1}, {"temp", "C:\\b", 2}},
         std::numeric_limits<std::uint64_t>::max()},
    };
    for (const auto& c : cases) {
        const ScanResults results = results_of(c.items);
        EXPECT_EQ(DistinctSizes(results).total(), c.total) << c.what;
        // The free function must agree with a DistinctSizes built over the same results.
        EXPECT_EQ(distinct_total(results), c.total) << c.what;
    }
}

TEST(DistinctSizes, OfASelectionCountsEachSelectedByteOnce) {
    const ScanResults results = results_of({
        {"temp", "C:\\Windows\\Temp\\a.tmp", 10},
        {"temp", "C:\\Users\\me\\Downloads\\tool.tmp", 20},
        {"logs", "C:\\WINDOWS\\Temp\\a.tmp", 10},
        {"downloads", "C:\\Users\\me\\Downloads", 500},
        {"large_files", "C:\\Users\\me\\Downloads\\movie.mkv", 300},
    });
    // Places are indices within each category as results_of filed them: tool is the second temp
    // item.
    const ItemPlace temp_file = place("temp", 0);
    const ItemPlace tool = place("temp", 1);
    const ItemPlace same_file = place("logs", 0);
    const ItemPlace folder = place("downloads", 0);
    const ItemPlace movie = place("large_files", 0);
    const DistinctSizes sizes(results);

    // "files inside an unselected folder" counts tool and movie on their own, 20 + 300 = 320,
    // since the folder holding them is not chosen. "everything" is 10 + 500 = 510: a.tmp is
    // counted once for both spellings, and tool and movie fall inside the folder.
    const struct {
        const char* what;
        std::vector<ItemPlace> places;
        std::uint64_t size;
    } cases[] = {
        {"none", {}, 0},
        {"a file inside an unselected folder", {movie}, 300},
        {"files inside an unselected folder", {tool, movie}, 320},
        {"repeats", {movie, movie, movie}, 300},
        {"a folder with a file inside it", {movie, folder}, 500},
        {"a file with its folder", {folder, movie, tool}, 500},
        {"one file from two categories", {same_file, temp_file}, 10},
        {"everything", {temp_file, tool, same_file, folder, movie}, 510},
        {"places outside the results",
         {{static_cast<std::uint8_t>(kCategoryCount), 0},
          {255, 0},
          place("temp", 2),
          place("recycle", 0)},
         0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(sizes.of(c.places), c.size) << c.what;
    }
    EXPECT_EQ(sizes.total(), 510u);
    // A default-built DistinctSizes knows no items, so any places come to zero.
    EXPECT_EQ(DistinctSizes().total(), 0u);
    EXPECT_EQ(DistinctSizes().of(std::vector<ItemPlace>{folder, movie}), 0u);
}

// Whole categories summed ahead come to what their items give one by one, whichever of them
// overlap, with or without items of other categories besides.
TEST(DistinctSizes, OfWholeCategoriesIsOfAllTheirItems) {
    // Distinct total: 10 + 7 + 3 + 500 + 200 + 40 = 760. tool.tmp and movie.mkv lie in the
    // Downloads folder, a.tmp appears twice, and a.pf lies in C:\P.
    const ScanResults results = results_of({
        {"temp", "C:\\Windows\\Temp\\a.tmp", 10},
        {"temp", "C:\\Users\\me\\Downloads\\tool.tmp", 20},
        {"temp", "C:\\Windows\\Temp\\b.tmp", 7},
        {"logs", "C:\\WINDOWS\\Temp\\a.tmp", 10},
        {"logs", "C:\\Windows\\Logs\\x.log", 3},
        {"downloads", "C:\\Users\\me\\Downloads", 500},
        {"large_files", "C:\\Users\\me\\Downloads\\movie.mkv", 300},
        {"large_files", "D:\\film.mkv", 200},
        {"prefetch", "C:\\P", 40},
        {"prefetch", "C:\\P\\a.pf", 1},
    });
    const DistinctSizes sizes(results);
    const char* const keys[] = {"temp", "logs", "downloads", "large_files", "prefetch"};
    // Extra items: none, one inside the Downloads folder, and one from large_files that may also
    // be whole.
    const std::vector<ItemPlace> besides[] = {{}, {place("temp", 1)}, {place("large_files", 0)}};
    // Each of the 32 bit masks picks a subset of the five keys. A set bit marks that category as
    // whole, and all its items are listed out explicitly for comparison.
    for (unsigned subset = 0; subset < 1u << std::size(keys); ++subset) {
        CategorySet whole;
        std::vector<ItemPlace> items;
        for (std::size_t key = 0; key < std::size(keys); ++key) {
            if (subset & (1u << key)) {
                whole.set(*category_index(keys[key]));
                for (std::uint32_t item = 0; item < results[keys[key]].size(); ++item) {
                    items.push_back(place(keys[key], item));
                }
            }
        }
        for (const std::vector<ItemPlace>& extra : besides) {
            std::vector<ItemPlace> all = items;
            all.insert(all.end(), extra.begin(), extra.end());
            // Passing categories as whole must give the same size as listing every one of their
            // items alongside the extras.
            EXPECT_EQ(sizes.of(extra, whole), sizes.of(all)) << subset << " " << extra.size();
        }
    }
    // With every category whole and no extras, the selection is the full distinct total.
    EXPECT_EQ(sizes.of({}, CategorySet().set()), sizes.total());
    EXPECT_EQ(sizes.total(), 760u);
    EXPECT_EQ(DistinctSizes().of({}, CategorySet().set()), 0u);
}

}  // namespace
}  // namespace tesvane
