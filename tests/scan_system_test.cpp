// The scan as a whole: all 33 categories on the pool, its log lines, and a failing scanner.
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

#include "scan_fixture.h"
#include "scan_tasks.h"

namespace tesvane {
namespace {

class ScanSystem : public testing::ScanFixture {
  protected:
    testing::ScopedTrash trash_;  // what other tests recycled is no part of this drive
};

std::size_t count_messages(const std::vector<std::string>& messages, std::string_view prefix) {
    return std::count_if(messages.begin(), messages.end(),
                         [&](const std::string& message) { return message.starts_with(prefix); });
}

TEST_F(ScanSystem, TaskListFollowsTheFixedCategoryOrder) {
    const auto& tasks = scan_task_list();
    ASSERT_EQ(tasks.size(), kCategoryCount);
    for (std::size_t index = 0; index < kCategoryCount; ++index) {
        EXPECT_EQ(tasks[index].key, CATEGORY_KEYS[index]);
        EXPECT_TRUE(tasks[index].name.starts_with("_scan_"));
    }
    EXPECT_EQ(tasks.front().name, "_scan_temp_files");
    EXPECT_EQ(tasks[29].name, "_scan_downloads_immediate");
    EXPECT_EQ(tasks.back().name, "_scan_large_files");
}

TEST_F(ScanSystem, EmptySystemGivesAllCategoriesEmpty) {
    const CleanerLogic engine(environment_);
    testing::LogCapture log;
    const ScanResults results = engine.scan_system();

    for (std::size_t index = 0; index < kCategoryCount; ++index) {
        EXPECT_TRUE(results.list(index).empty()) << CATEGORY_KEYS[index];
    }
    const auto messages = log.messages();
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.front(), testing::logged("开始扫描系统"));
    EXPECT_EQ(count_messages(messages, "Task "), kCategoryCount);
    EXPECT_EQ(messages.back(), testing::logged("扫描完成，找到 0 个可清理项目"));
}

TEST_F(ScanSystem, FoundItemsLandInTheirOwnCategories) {
    layout_.file("C:\\Windows\\Prefetch\\APP.EXE-1.pf", 10);
    layout_.file("C:\\Windows\\Logs\\cbs.log", 20);
    const CleanerLogic engine(environment_);
    testing::LogCapture log;
    const ScanResults results = engine.scan_system();

    EXPECT_EQ(results["prefetch"].size(), 1u);
    EXPECT_EQ(results["logs"].size(), 1u);
    EXPECT_EQ(results.total_items(), 2u);
    for (std::size_t index = 0; index < kCategoryCount; ++index) {
        for (const ScanItem& item : results.list(index)) {
            EXPECT_EQ(item.type, CATEGORY_KEYS[index]);
        }
    }
    EXPECT_EQ(log.messages().back(), testing::logged("扫描完成，找到 2 个可清理项目"));
}

TEST_F(ScanSystem, LargeFilesInFoldersOtherScannersListAreFoundAsByTheirOwnWalk) {
    constexpr std::uint64_t kLarge = 104857600;
    // Equal sizes, so the ranking falls back to the walk order across shared and own folders.
    layout_.file(std::string(kTemp) + "\\setup.iso", kLarge);
    layout_.file(std::string(kTemp) + "\\nested\\disk.vhd", kLarge + 1);
    layout_.file(std::string(kProfile) + "\\Downloads\\movie.mkv", kLarge);
    layout_.file(std::string(kProfile) + "\\Videos\\holiday.mp4", kLarge);
    layout_.file(std::string(kLocalAppData) + "\\Microsoft\\Windows\\INetCache\\IE\\x.bin", kLarge);
    CleanerLogic engine(environment_);
    engine.set_clock([this] { return now_; });

    ScanResults alone;
    engine._scan_large_files(alone);
    ASSERT_EQ(alone["large_files"].size(), 5u);
    const ScanResults results = engine.scan_system();

    EXPECT_EQ(results["large_files"], alone["large_files"]);
    EXPECT_EQ(results["temp"].size(), 2u);  // the scanners that shared their listings still list
    EXPECT_EQ(results.shared_listings(), nullptr);
}

TEST_F(ScanSystem, FailingScannerIsLoggedAndKeepsWhatItFound) {
    layout_.file("C:\\Windows\\Logs\\cbs.log", 20);
    std::vector<ScanTask> tasks = scan_task_list();
    tasks[6].scanner = [](const CleanerLogic&, ScanResults& results) {
        results["prefetch"].push_back(
            ScanItem{.path = "C:\\kept.pf", .size = 1, .type = "prefetch"});
        throw std::runtime_error("disk on fire");
    };
    const CleanerLogic engine(environment_);
    testing::LogCapture log;
    const ScanResults results = run_scan_tasks(engine, tasks);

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
    EXPECT_EQ(completions, kCategoryCount - 1);
    EXPECT_EQ(records.back().message, testing::logged("扫描完成，找到 2 个可清理项目"));
}

}  // namespace
}  // namespace tesvane
