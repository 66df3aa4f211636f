// The scan as a whole: all 33 categories on the pool, its log lines, and a failing scanner.
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

#include "scan_fixture.h"
#include "tesvane/scan_tasks.h"

namespace tesvane {
namespace {

// Each test builds its drive through the fixture's layout_ and environment_ (and now_ for the
// clock), and the ScopedTrash member lives for the whole test.
class ScanSystem : public testing::ScanFixture {
  protected:
    testing::ScopedTrash trash_;  // what other tests recycled is no part of this drive
};

// Counts the log lines that start with prefix. With "Task " it counts one line per task a scan
// ran, so a task that is skipped or logged twice changes the number.
std::size_t count_messages(const std::vector<std::string>& messages, std::string_view prefix) {
    return std::count_if(messages.begin(), messages.end(),
                         [&](const std::string& message) { return message.starts_with(prefix); });
}

TEST_F(ScanSystem, TaskListFollowsTheFixedCategoryOrder) {
    // The fixed list that scan_system runs: one task per category, at the index of that category's
    // key in CATEGORY_KEYS.
    const auto& tasks = scan_task_list();
    ASSERT_EQ(tasks.size(), kCategoryCount);
    for (std::size_t index = 0; index < kCategoryCount; ++index) {
        EXPECT_EQ(tasks[index].key, CATEGORY_KEYS[index]);
        EXPECT_TRUE(tasks[index].name.starts_with("_scan_"));
    }
    EXPECT_EQ(tasks.front().name, "_scan_temp_files");
    // Besides the first and last entries, index 29 pins one in the middle, so a category moved
    // inside the list is caught even when both ends stay put.
    EXPECT_EQ(tasks[29].name, "_scan_downloads_immediate");
    EXPECT_EQ(tasks.back().name, "_scan_large_files");
}

TEST_F(ScanSystem, EmptySystemGivesAllCategoriesEmpty) {
    const CleanerLogic engine(environment_);
    testing::LogCapture log;
    // The drive holds no files, so every scanner finds nothing but still runs and logs.
    const ScanResults results = engine.scan_system();

    for (std::size_t index = 0; index < kCategoryCount; ++index) {
        EXPECT_TRUE(results.list(index).empty()) << CATEGORY_KEYS[index];
    }
    const auto messages = log.messages();
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.front(), testing::logged("开始扫描系统"));
    // An empty scan still logs one "Task " line for each of the kCategoryCount tasks.
    EXPECT_EQ(count_messages(messages, "Task "), kCategoryCount);
    EXPECT_EQ(messages.back(), testing::logged("扫描完成，找到 0 个可清理项目"));
}

TEST_F(ScanSystem, FoundItemsLandInTheirOwnCategories) {
    // One file in a prefetch location and one in a log location, so exactly two categories get one
    // item each.
    layout_.file("C:\\Windows\\Prefetch\\APP.EXE-1.pf", 10);
    layout_.file("C:\\Windows\\Logs\\cbs.log", 20);
    const CleanerLogic engine(environment_);
    testing::LogCapture log;
    const ScanResults results = engine.scan_system();

    EXPECT_EQ(results["prefetch"].size(), 1u);
    EXPECT_EQ(results["logs"].size(), 1u);
    EXPECT_EQ(results.total_items(), 2u);
    // Each item's type must equal the key of the list it sits in, so no scanner files its items
    // under another category.
    for (std::size_t index = 0; index < kCategoryCount; ++index) {
        for (const ScanItem& item : results.list(index)) {
            EXPECT_EQ(item.type, CATEGORY_KEYS[index]);
        }
    }
    // The closing count is the total over all categories: 1 prefetch item plus 1 log item gives 2.
    EXPECT_EQ(log.messages().back(), testing::logged("扫描完成，找到 2 个可清理项目"));
}

TEST_F(ScanSystem, LargeFilesInFoldersOtherScannersListAreFoundAsByTheirOwnWalk) {
    // 104857600 is 100 × 1024 × 1024 bytes. Each file here has that size, except disk.vhd, which
    // is one byte larger.
    constexpr std::uint64_t kLarge = 104857600;
    // Equal sizes, so the ranking falls back to the walk order across shared and own folders.
    layout_.file(std::string(kTemp) + "\\setup.iso", kLarge);
    layout_.file(std::string(kTemp) + "\\nested\\disk.vhd", kLarge + 1);
    layout_.file(std::string(kProfile) + "\\Downloads\\movie.mkv", kLarge);
    layout_.file(std::string(kProfile) + "\\Videos\\holiday.mp4", kLarge);
    layout_.file(std::string(kLocalAppData) + "\\Microsoft\\Windows\\INetCache\\IE\\x.bin", kLarge);
    CleanerLogic engine(environment_);
    // Both scans read the same fixed clock, so any time-based choices come out alike and the two
    // lists can be compared item for item.
    engine.set_clock([this] { return now_; });

    ScanResults alone;
    // Scanning the one category by itself makes the large-file scanner walk every folder on its
    // own, which gives the reference list for the full scan.
    engine.scan_category(Category::large_files, alone);
    ASSERT_EQ(alone["large_files"].size(), 5u);
    const ScanResults results = engine.scan_system();

    // In the full scan, folders that other scanners already listed are handed over rather than
    // read again, and the outcome must still match the lone walk exactly.
    EXPECT_EQ(results["large_files"], alone["large_files"]);
    EXPECT_EQ(results["temp"].size(), 2u);  // the scanners that shared their listings still list
    // The results handed back to the caller no longer carry the listings that were shared during
    // the scan.
    EXPECT_EQ(results.shared_listings(), nullptr);
}

// The whole scan reads a category's locations side by side; its items still come in the order
// of the locations, as the category's scanner alone gives them.
TEST_F(ScanSystem, LocationsReadSideBySideKeepTheirOrder) {
    // 40 files in each of the two temp locations, with sizes 1 to 40, for 80 items in all.
    for (int index = 0; index < 40; ++index) {
        layout_.file(std::string(kTemp) + "\\user-" + std::to_string(index) + ".tmp", 1 + index);
        layout_.file("C:\\Windows\\Temp\\system-" + std::to_string(index) + ".tmp", 1 + index);
    }
    layout_.file("C:\\Windows\\Logs\\cbs.log", 3);
    layout_.file("C:\\Windows\\debug\\setup.log", 4);
    CleanerLogic engine(environment_);
    engine.set_clock([this] { return now_; });
    const ScanResults results = engine.scan_system();

    // Each category is scanned again by itself to get the reference order, and the side-by-side
    // reading in the full scan must reproduce it.
    for (const Category category : {Category::temp, Category::logs}) {
        ScanResults alone;
        engine.scan_category(category, alone);
        EXPECT_EQ(results.list(category), alone.list(category)) << category_key(category);
    }
    ASSERT_EQ(results["temp"].size(), 80u);
    // The user's temp location comes before the Windows one, so the first item is the user's and
    // the last is the system's.
    EXPECT_TRUE(results["temp"].front().path.starts_with(kTemp));
    EXPECT_TRUE(results["temp"].back().path.starts_with("C:\\Windows\\Temp\\"));
}

// The usual profile, with the user name spelt in another letter case: the two Downloads
// locations, the two thumbnail folders and two error-report locations each name one folder.
TEST_F(ScanSystem, LocationsOfOneCategoryNamingOneFolderGiveOneItem) {
    // The profile paths expected below spell the user name as TESTER, while the files were made
    // under kProfile. Locations are compared without regard to letter case, so each folder still
    // yields only one item.
    environment_.set("USERNAME", "TESTER");
    layout_.file(std::string(kProfile) + "\\Downloads\\setup.exe", 300);
    const std::string explorer = std::string(kLocalAppData) + "\\Microsoft\\Windows\\Explorer";
    layout_.file(explorer + "\\thumbcache_32.db", 7);
    layout_.file(std::string(kLocalAppData) + "\\Microsoft\\Windows\\WER\\report.wer", 9);
    const CleanerLogic engine(environment_);
    testing::LogCapture log;
    const ScanResults results = engine.scan_system();

    using testing::PathAndSize;
    using Items = std::vector<PathAndSize>;
    // For downloads, the folder itself is the item and carries the 300 bytes of the file inside
    // it.
    EXPECT_EQ(testing::paths_and_sizes(results["downloads"]),
              Items({{"C:\\Users\\TESTER\\Downloads", 300}}));
    // For thumbnails, the item is the cache file itself, not its folder.
    EXPECT_EQ(testing::paths_and_sizes(results["thumbnails"]),
              Items({{explorer + "\\thumbcache_32.db", 7}}));
    EXPECT_EQ(testing::paths_and_sizes(results["error_reports"]),
              Items({{"C:\\Users\\TESTER\\AppData\\Local\\Microsoft\\Windows\\WER", 9}}));
    // 3 is one downloads item, one thumbnails item and one error-reports item.
    EXPECT_EQ(log.messages().back(), testing::logged("扫描完成，找到 3 个可清理项目"));
}

// Whatever the scanners hand in: spellings of one path are one item, the first, also where
// the scanner fails afterwards; another category may list the same path again.
TEST_F(ScanSystem, RepeatedPathsWithinACategoryKeepTheFirst) {
    // Builds a ScanItem and sets a subtype only when one is passed, so the items without one keep
    // it empty.
    const auto item = [](const char* path, std::uint64_t size, const char* type,
                         const char* subtype = nullptr) {
        ScanItem made{.path = path, .size = size, .type = type};
        if (subtype != nullptr) {
            made.subtype = subtype;
        }
        return made;
    };
    std::vector<ScanTask> tasks = {
        {"installer_cache", "_scan_installer_cache_safe",
         [&](const EngineContext&, ScanResults& results) {
             // A.TMP and c:/windows/installer/temp/b.tmp are other spellings of the first two
             // paths. Only the first spellings are kept, and their temp_installer subtype comes
             // with them.
             results["installer_cache"] = {
                 item("C:\\Windows\\Installer\\Temp\\a.tmp", 1, "installer_cache",
                      "temp_installer"),
                 item("C:\\Windows\\Installer\\Temp\\b.tmp", 2, "installer_cache",
                      "temp_installer"),
                 item("C:\\Windows\\Installer\\Temp\\A.TMP", 1, "installer_cache",
                      "windows_installer_cache"),
                 item("c:/windows/installer/temp/b.tmp", 2, "installer_cache",
                      "windows_installer_cache"),
             };
         }},
        {"memory_dumps", "_scan_memory_dumps",
         [&](const EngineContext&, ScanResults& results) {
             // MEMORY.DMP and memory.dmp are one path, so only the first is kept. The two empty
             // paths are both kept, as the expected list shows.
             results["memory_dumps"] = {item("C:\\Windows\\MEMORY.DMP", 5, "memory_dumps"),
                                        item("C:\\Windows\\memory.dmp", 5, "memory_dumps"),
                                        item("", 1, "memory_dumps"), item("", 1, "memory_dumps")};
             // The throw comes after the list is filled, and the items found before it still
             // appear in the results.
             throw std::runtime_error("after the dumps");
         }},
        {"temp", "_scan_temp_files",
         [&](const EngineContext&, ScanResults& results) {
             // Ä.TMP folds onto ä.tmp and is dropped, so case folding reaches beyond ASCII. Plain
             // a.tmp stays, because ä and a are different letters.
             results["temp"] = {item("C:\\Windows\\Temp\\ä.tmp", 3, "temp"),
                                item("C:\\Windows\\Temp\\Ä.TMP", 3, "temp"),
                                item("C:\\Windows\\Temp\\a.tmp", 3, "temp")};
         }},
        {"logs", "_scan_system_logs",
         [&](const EngineContext&, ScanResults& results) {
             // This is the same path as an item under temp. Repeats are removed only within a
             // category, so logs keeps it.
             results["logs"] = {item("C:\\Windows\\Temp\\a.tmp", 3, "logs")};
         }},
    };
    const CleanerLogic engine(environment_);
    // run_scan_tasks runs this hand-made list in place of the fixed category list.
    const ScanResults results = run_scan_tasks(engine.context(), tasks);

    std::vector<std::pair<std::string, std::string>> installer;
    for (const ScanItem& kept : results["installer_cache"]) {
        // value_or("?") makes an item without a subtype show up as "?" instead of matching by
        // accident.
        installer.emplace_back(kept.path, kept.subtype.value_or("?"));
    }
    EXPECT_EQ(installer, (std::vector<std::pair<std::string, std::string>>{
                             {"C:\\Windows\\Installer\\Temp\\a.tmp", "temp_installer"},
                             {"C:\\Windows\\Installer\\Temp\\b.tmp", "temp_installer"}}));
    using Items = std::vector<testing::PathAndSize>;
    EXPECT_EQ(testing::paths_and_sizes(results["memory_dumps"]),
              Items({{"C:\\Windows\\MEMORY.DMP", 5}, {"", 1}, {"", 1}}));
    EXPECT_EQ(testing::paths_and_sizes(results["temp"]),
              Items({{"C:\\Windows\\Temp\\ä.tmp", 3}, {"C:\\Windows\\Temp\\a.tmp", 3}}));
    EXPECT_EQ(results["logs"].size(), 1u);
}

TEST_F(ScanSystem, CategoryGivenTwiceIsScannedOnce) {
    layout_.file("C:\\Windows\\Temp\\once.tmp", 4);
    const std::vector<ScanTask>& all = scan_task_list();
    // all[0] is the temp task, and it is given twice with another task between the two copies.
    const std::vector<ScanTask> tasks = {all[0], all[3], all[0]};
    const CleanerLogic engine(environment_);
    testing::LogCapture log;
    const ScanResults results = run_scan_tasks(engine.context(), tasks);

    EXPECT_EQ(testing::paths_and_sizes(results["temp"]),
              std::vector<testing::PathAndSize>({{"C:\\Windows\\Temp\\once.tmp", 4}}));
    // Temp is scanned and logged once, so the file is not listed twice.
    EXPECT_EQ(count_messages(log.messages(), "Task _scan_temp_files "), 1u);
}

TEST_F(ScanSystem, FailingScannerIsLoggedAndKeepsWhatItFound) {
    layout_.file("C:\\Windows\\Logs\\cbs.log", 20);
    std::vector<ScanTask> tasks = scan_task_list();
    // Entry 6 is the prefetch task, as its name in the expected error shows. Its scanner is
    // swapped for one that adds an item and then throws.
    tasks[6].scanner = [](const EngineContext&, ScanResults& results) {
        results["prefetch"].push_back(
            ScanItem{.path = "C:\\kept.pf", .size = 1, .type = "prefetch"});
        throw std::runtime_error("disk on fire");
    };
    const CleanerLogic engine(environment_);
    testing::LogCapture log;
    const ScanResults results = run_scan_tasks(engine.context(), tasks);

    // The item added before the throw is kept, and the logs scanner is untouched by the failure.
    EXPECT_EQ(results["prefetch"].size(), 1u);
    EXPECT_EQ(results["logs"].size(), 1u);
    const auto records = log.records();
    std::vector<std::string> errors;
    std::size_t completions = 0;
    for (const auto& record : records) {
        if (record.level == "ERROR") {
            errors.push_back(record.message);
        } else if (record.message.ends_with(" completed successfully.")) {
            ++completions;
        }
    }
    EXPECT_EQ(errors,
              std::vector<std::string>{"Task _scan_prefetch generated an exception: disk on fire"});
    // Every task except the failing one logs its completion.
    EXPECT_EQ(completions, kCategoryCount - 1);
    // 2 counts kept.pf from the failing scanner plus cbs.log.
    EXPECT_EQ(records.back().message, testing::logged("扫描完成，找到 2 个可清理项目"));
}

}  // namespace
}  // namespace tesvane
