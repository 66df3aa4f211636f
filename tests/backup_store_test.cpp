// The backup listing and retention.
#include <gtest/gtest.h>

#include <algorithm>

#include "backup_manifest.h"
#include "backup_set_folder.h"
#include "test_support.h"
#include "tesvane/backup_store.h"
#include "tesvane/cleaner_logic.h"
#include "tesvane/path_text.h"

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

    // A folder holding one file of `size` bytes (sparse, so large sets cost nothing).
    void add_folder(const std::string& name, std::uint64_t size) {
        const std::string folder = join_path(backup_dir_, name);
        EXPECT_TRUE(platform::create_directories(join_path(folder, "nested")));
        testing::write_sized_file(join_path(folder, "nested\\data.bin"), size);
    }

    // A set the store made: a folder with its manifest and one file of `size` bytes.
    void add_set(const std::string& name, std::uint64_t size) {
        const std::string folder = join_path(backup_dir_, name);
        EXPECT_TRUE(platform::create_directories(folder));
        ASSERT_TRUE(BackupSetManifest::open(folder, platform::FileTime{}));
        add_folder(name, size);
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

TEST(BackupSetNames, OnlyRealDatesAndTimesInTheExactPatternAreSetNames) {
    const struct {
        const char* name;
        bool is_set;
    } cases[] = {
        {"20240501_140307", true},
        {"20240229_235959", true},  // a leap day
        {"19700101_000000", true},
        {"99991231_235959", true},
        {"20230229_120000", false},  // not a leap year
        {"20241301_120000", false},
        {"20240501_240000", false},
        {"20240501_126000", false},
        {"20240501_120060", false},
        {"20240501_120061", false},
        {"19691231_235959", false},
        {"00000101_000000", false},
        {"10000101_000000", false},
        {"100000101_000000", false},
        {"20240501-140307", false},
        {"20240501_14030", false},
        {"2024050a_140307", false},
        {"+2024051_140307", false},
        {"My Documents", false},
        // Later sets of one second.
        {"20240501_140307_2", true},
        {"20240501_140307_9999", true},
        {"20240501_140307_1", false},
        {"20240501_140307_02", false},
        {"20240501_140307_", false},
        {"20240501_140307_10000", false},
        {"20240501_140307-2", false},
        {"20240501_140307_2x", false},
        {"20240230_140307_2", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(backup_set_time(c.name).has_value(), c.is_set) << c.name;
    }
    const auto time = backup_set_time("20240501_140307");
    EXPECT_EQ(backup_set_name(*time), "20240501_140307");
}

// Cleans started within one second: each gets a folder of its own, the next free name, and
// the listing and retention date and count every one.
TEST_F(BackupStore, SetsOfOneSecondEachGetAFolderOfTheirOwn) {
    const platform::FileTime started = *backup_set_time("20240501_140307");
    testing::write_file_at(join_path(backup_dir_, "20240501_140307_3"), "not a folder");
    std::vector<std::string> made;
    for (int clean = 0; clean < 3; ++clean) {
        const auto set = create_backup_set(backup_dir_, started);
        ASSERT_TRUE(set) << set.error().description;
        ASSERT_TRUE(BackupSetManifest::open(set.value(), started));
        made.push_back(std::string(file_name_of(set.value())));
    }
    EXPECT_EQ(made, (std::vector<std::string>{"20240501_140307", "20240501_140307_2",
                                              "20240501_140307_4"}));
    const BackupListing listing = engine_.get_backup_info();
    ASSERT_EQ(listing.backup_count, 3u);
    for (const BackupEntry& entry : listing.backups) {
        EXPECT_EQ(entry.time, "2024-05-01 14:03:07") << entry.name;
        EXPECT_TRUE(entry.restorable) << entry.name;
    }
    // The later sets of the second are the newer: retention keeps the last one made.
    EXPECT_EQ(names(), (std::vector<std::string>{"20240501_140307_4", "20240501_140307_2",
                                                 "20240501_140307"}));
    engine_.set_options({.max_backups = 1});
    ASSERT_NO_THROW(engine_.clean_old_backups());
    EXPECT_EQ(names(), std::vector<std::string>{"20240501_140307_4"});
}

TEST_F(BackupStore, MissingFolderIsAnEmptyListingWithoutALogLine) {
    ASSERT_TRUE(platform::remove_tree(backup_dir_));
    testing::LogCapture log;

    const BackupListing listing = engine_.get_backup_info();
    EXPECT_EQ(listing.backup_dir, backup_dir_);
    EXPECT_EQ(listing.backup_count, 0u);
    EXPECT_EQ(listing.total_size, 0u);
    EXPECT_TRUE(listing.backups.empty());
    EXPECT_NO_THROW(engine_.clean_old_backups());
    EXPECT_TRUE(log.records().empty());
}

TEST_F(BackupStore, ListsEverySubfolderNewestFirst) {
    add_folder("20240101_080000", 10);
    add_folder("20240301_080000", 30);
    add_folder("20240201_080000", 20);
    EXPECT_TRUE(
        platform::create_directories(join_path(backup_dir_, "photos")));  // dated by creation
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
    add_set("20240201_120000", 0);  // the new set
    EXPECT_TRUE(platform::create_directories(join_path(backup_dir_, "user data")));
    testing::write_sized_file(join_path(backup_dir_, "user data\\big.iso"), 2000 * kMiB);
    testing::LogCapture log;

    EXPECT_NO_THROW(engine_.clean_old_backups());
    EXPECT_EQ(log.messages(), (std::vector<std::string>{logged("删除旧备份: 20240102_120000"),
                                                        logged("删除旧备份: 20240101_120000"),
                                                        logged("删除超大备份: 20240103_120000")}));
    EXPECT_EQ(names(), (std::vector<std::string>{"user data", "20240201_120000", "20240106_120000",
                                                 "20240105_120000", "20240104_120000"}));
}

TEST_F(BackupStore, StoreExactlyAtTheLimitsIsLeftAlone) {
    add_set("20240101_120000", 512 * kMiB);
    add_set("20240102_120000", 512 * kMiB);
    const auto total = static_cast<std::int64_t>(engine_.get_backup_info().total_size);
    engine_.set_options({.max_backups = 2, .max_backup_size = total});
    testing::LogCapture log;

    EXPECT_NO_THROW(engine_.clean_old_backups());
    EXPECT_TRUE(log.records().empty());
    EXPECT_EQ(names().size(), 2u);
}

// A folder of the user's that merely looks like a set is never removed and takes no part in
// the limits; only sets with a manifest do.
TEST_F(BackupStore, RetentionLeavesFoldersWithoutAManifestAlone) {
    add_set("20180101_120000", 10);
    add_folder("20190704_093000", 2000 * kMiB);  // photos, named by the camera's clock
    add_set("20240101_120000", 10);
    engine_.set_options({.max_backups = 1});
    testing::LogCapture log;

    EXPECT_NO_THROW(engine_.clean_old_backups());
    EXPECT_EQ(log.messages(), (std::vector<std::string>{logged("删除旧备份: 20180101_120000")}));
    EXPECT_EQ(names(), (std::vector<std::string>{"20240101_120000", "20190704_093000"}));
    EXPECT_TRUE(
        platform::is_regular_file(join_path(backup_dir_, "20190704_093000\\nested\\data.bin")));
}

// A link inside a set counts as nothing, whatever it leads to: measured through it, a set
// holding a link to a large file outside the store pushed real sets out by size.
TEST_F(BackupStore, LinksInsideASetCountNothingAndPushNoSetOut) {
    const std::string outside = scratch_.make_folder("outside");
    testing::write_sized_file(join_path(outside, "big.iso"), 2048 * kMiB);
    add_set("20240101_120000", 10);
    add_set("20240102_120000", 10);
    add_set("20240103_120000", 10);
    const std::string linked = join_path(backup_dir_, "20240103_120000");
    if (!testing::make_file_link(join_path(outside, "big.iso"), join_path(linked, "big.iso")) ||
        !testing::make_directory_link(outside, join_path(linked, "outside"))) {
        GTEST_SKIP() << "no links on this platform";
    }
    engine_.set_options({.max_backup_size = static_cast<std::int64_t>(kMiB)});

    const BackupListing listing = engine_.get_backup_info();
    ASSERT_EQ(listing.backup_count, 3u);
    EXPECT_EQ(listing.backups[0].size, listing.backups[1].size);  // the link adds nothing
    EXPECT_EQ(listing.backups[0].file_count, 1u);
    EXPECT_LT(listing.total_size, kMiB);
    EXPECT_NO_THROW(engine_.clean_old_backups());
    EXPECT_EQ(names(),
              (std::vector<std::string>{"20240103_120000", "20240102_120000", "20240101_120000"}));
    EXPECT_TRUE(platform::is_regular_file(join_path(outside, "big.iso")));  // the canary
}

// A manifest that is there but cannot be judged may be the only record of the only copies:
// retention never removes its set, however old or large, and the listing and a restore say it
// is damaged.
TEST_F(BackupStore, DamagedManifestsAreListedAsDamagedAndNeverRemoved) {
    const struct {
        const char* name;
        const char* manifest;
    } damaged[] = {
        {"20200101_120000", "{\"format\": 1, \"created\": "},  // cut short
        {"20200102_120000", ""},
        {"20200103_120000", "[]"},
        {"20200104_120000",
         "{\"format\": 99, \"created\": \"2020-01-04T12:00:00\", \"copies\": []}"},
    };
    for (const auto& set : damaged) {
        add_folder(set.name, 300 * kMiB);
        testing::write_file_at(join_path(join_path(backup_dir_, set.name), kBackupManifestName),
                               set.manifest);
    }
    add_folder("20190101_120000", 10);  // no manifest at all: not the store's, not damaged
    add_set("20240101_120000", 10);
    add_set("20240102_120000", 10);
    engine_.set_options({.max_backups = 1, .max_backup_size = 0});
    testing::LogCapture log;

    EXPECT_NO_THROW(engine_.clean_old_backups());
    EXPECT_EQ(log.messages(), (std::vector<std::string>{logged("删除旧备份: 20240101_120000"),
                                                        logged("删除超大备份: 20240102_120000")}));
    const BackupListing listing = engine_.get_backup_info();
    ASSERT_EQ(listing.backup_count, 5u);
    for (const BackupEntry& entry : listing.backups) {
        const bool is_damaged = entry.name != "20190101_120000";
        EXPECT_EQ(entry.damaged, is_damaged) << entry.name;
        EXPECT_FALSE(entry.restorable) << entry.name;
        EXPECT_EQ(entry.file_count, 1u) << entry.name;  // the manifest left out
        // A restore says what is wrong, not that the set is none of the store's.
        try {
            const auto files = engine_.backup_set_files(entry.path);
            ADD_FAILURE() << entry.name << " lists " << files.size() << " copies";
        } catch (const platform::OsFailure& failure) {
            EXPECT_TRUE(std::string(failure.what())
                            .starts_with(is_damaged ? "not restorable: not a backup set manifest ("
                                                    : "not restorable: no backup manifest"))
                << failure.what();
        }
    }
}

// Set times up to the year 9999 date and sort without overflowing.
TEST_F(BackupStore, FarFutureSetsSortNewestAndCount) {
    add_set("99991231_235959", 1);
    add_set("19700102_000000", 1);
    add_set("22620412_000000", 1);  // past where nanoseconds since 1970 fit 64 bits
    engine_.set_options({.max_backups = 2});

    const BackupListing listing = engine_.get_backup_info();
    ASSERT_EQ(listing.backup_count, 3u);
    EXPECT_EQ(listing.backups[0].time, "9999-12-31 23:59:59");
    EXPECT_GT(listing.backups[0].timestamp, 2.5e11);
    EXPECT_GT(listing.backups[1].timestamp, 9.2e9);
    EXPECT_NO_THROW(engine_.clean_old_backups());
    EXPECT_EQ(names(), (std::vector<std::string>{"99991231_235959", "22620412_000000"}));
}

TEST_F(BackupStore, ASetWhoseCleanStillRunsIsNeverRemovedAndCountsAsTheNewest) {
    // The oldest name of all: a clean that started before the clock was set forward, or one
    // of two cleans running at once, is still filling it.
    const std::string running = join_path(backup_dir_, "20200101_000000");
    EXPECT_TRUE(platform::create_directories(running));
    auto held = BackupSetManifest::open(running, platform::FileTime{});
    ASSERT_TRUE(held);
    testing::write_sized_file(join_path(running, "copy.bin"), 2 * kMiB);  // the canary
    for (const char* name : {"20240101_000001", "20240101_000002", "20240101_000003"}) {
        add_set(name, 1);
    }

    engine_.set_options({.max_backups = 2, .max_backup_size = 0});
    EXPECT_NO_THROW(engine_.clean_old_backups());
    EXPECT_EQ(names(), std::vector<std::string>{"20200101_000000"});
    EXPECT_TRUE(platform::is_regular_file(join_path(running, "copy.bin")));

    // Its clean has ended: the set is judged like any other.
    add_set("20240101_000004", 1);
    // Nor is it deleted by hand while its clean runs: the next copy would go with it.
    EXPECT_THROW(engine_.delete_backup_set(running), platform::OsFailure);
    EXPECT_TRUE(platform::is_regular_file(join_path(running, "copy.bin")));
    ASSERT_TRUE(held.value().save());
    engine_.set_options({.max_backups = 1, .max_backup_size = 100 * kMiB});
    EXPECT_NO_THROW(engine_.clean_old_backups());
    EXPECT_EQ(names(), std::vector<std::string>{"20240101_000004"});
}

}  // namespace
}  // namespace tesvane
