// The backup listing and retention.
#include <gtest/gtest.h>

#include <algorithm>

#include "backup_store.h"
#include "cleaner_logic.h"
#include "path_text.h"
#include "test_support.h"

namespace tesvane {
namespace {

using testing::logged;

constexpr std::uint64_t kMiB = 1048576;

class BackupStore : public ::testing::Test {
  protected:
    BackupStore() : engine_(environment_) {
        backup_dir_ = join_path(scratch_.path(), "store");
        engine_.set_options({.backup_dir = backup_dir_});
    }

    // A set folder holding one file of `size` bytes (sparse, so large sets cost nothing).
    void add_set(const std::string& name, std::uint64_t size) {
        const std::string folder = join_path(backup_dir_, name);
        platform::create_directories(join_path(folder, "nested"));
        testing::write_sized_file(join_path(folder, "nested\\data.bin"), size);
    }

    std::vector<std::string> names() const {
        std::vector<std::string> found;
        for (const BackupEntry& entry : engine_.get_backup_info().backups) {
            found.push_back(entry.name);
        }
        return found;
    }

    testing::ScratchFolder scratch_;
    testing::FakeEnvironment environment_{{"TMPDIR", scratch_.path()}};
    CleanerLogic engine_;
    std::string backup_dir_;
};

TEST(BackupSetNames, OnlyValidDatesInTheExactPatternAreSetNames) {
    EXPECT_TRUE(backup_set_time("20240501_140307"));
    EXPECT_TRUE(backup_set_time("20240229_235959"));   // a leap day
    EXPECT_FALSE(backup_set_time("20230229_120000"));  // not a leap year
    EXPECT_FALSE(backup_set_time("20241301_120000"));
    EXPECT_FALSE(backup_set_time("20240501_240000"));
    EXPECT_FALSE(backup_set_time("20240501-140307"));
    EXPECT_FALSE(backup_set_time("20240501_14030"));
    EXPECT_FALSE(backup_set_time("2024050a_140307"));
    EXPECT_FALSE(backup_set_time("My Documents"));
    const auto time = backup_set_time("20240501_140307");
    EXPECT_EQ(backup_set_name(*time), "20240501_140307");
}

TEST_F(BackupStore, MissingFolderIsAnEmptyListingWithoutALogLine) {
    ASSERT_TRUE(platform::remove_tree(backup_dir_));
    testing::LogCapture log;

    const BackupListing listing = engine_.get_backup_info();
    EXPECT_EQ(listing.backup_dir, backup_dir_);
    EXPECT_EQ(listing.backup_count, 0u);
    EXPECT_EQ(listing.total_size, 0u);
    EXPECT_TRUE(listing.backups.empty());
    EXPECT_TRUE(engine_.clean_old_backups());
    EXPECT_TRUE(log.records().empty());
}

TEST_F(BackupStore, ListsEverySubfolderNewestFirst) {
    add_set("20240101_080000", 10);
    add_set("20240301_080000", 30);
    add_set("20240201_080000", 20);
    platform::create_directories(join_path(backup_dir_, "photos"));  // dated by creation
    testing::write_file_at(join_path(backup_dir_, "notes.txt"), "not a set");

    const BackupListing listing = engine_.get_backup_info();
    EXPECT_EQ(listing.backup_count, 4u);
    EXPECT_EQ(listing.total_size, 60u);
    EXPECT_EQ(names(), (std::vector<std::string>{"photos", "20240301_080000", "20240201_080000",
                                                 "20240101_080000"}));
    const BackupEntry& march = listing.backups[1];
    EXPECT_EQ(march.path, join_path(backup_dir_, "20240301_080000"));
    EXPECT_EQ(march.size, 30u);
    EXPECT_EQ(march.time, "2024-03-01 08:00:00");
}

TEST_F(BackupStore, RetentionByCountThenBySizeKeepsForeignFolders) {
    for (int day = 1; day <= 6; ++day) {
        add_set("2024010" + std::to_string(day) + "_120000", 300 * kMiB);
    }
    platform::create_directories(join_path(backup_dir_, "20240201_120000"));  // the new set
    platform::create_directories(join_path(backup_dir_, "user data"));
    testing::write_sized_file(join_path(backup_dir_, "user data\\big.iso"), 2000 * kMiB);
    testing::LogCapture log;

    EXPECT_TRUE(engine_.clean_old_backups());
    EXPECT_EQ(log.messages(), (std::vector<std::string>{logged("删除旧备份: 20240102_120000"),
                                                        logged("删除旧备份: 20240101_120000"),
                                                        logged("删除超大备份: 20240103_120000")}));
    EXPECT_EQ(names(), (std::vector<std::string>{"user data", "20240201_120000", "20240106_120000",
                                                 "20240105_120000", "20240104_120000"}));
}

TEST_F(BackupStore, StoreExactlyAtTheLimitsIsLeftAlone) {
    add_set("20240101_120000", 512 * kMiB);
    add_set("20240102_120000", 512 * kMiB);
    engine_.set_options({.max_backups = 2});
    testing::LogCapture log;

    EXPECT_TRUE(engine_.clean_old_backups());
    EXPECT_TRUE(log.records().empty());
    EXPECT_EQ(names().size(), 2u);
}

}  // namespace
}  // namespace tesvane
