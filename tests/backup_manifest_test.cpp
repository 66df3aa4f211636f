// The manifest that marks a backup set as the store's own and maps its copies to their
// originals: writing, continuing, reading back and refusing what is not a manifest.
#include "backup_manifest.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "backup_store.h"
#include "cleaner_logic.h"
#include "local_time.h"
#include "path_text.h"
#include "test_support.h"

namespace tesvane {
namespace {

using testing::ScratchFolder;

std::vector<BackupCopy> copies_in(const std::string& set) {
    auto record = read_backup_manifest(set);
    EXPECT_TRUE(record) << record.error().description;
    return record ? record.value().copies : std::vector<BackupCopy>{};
}

TEST(BackupManifest, WrittenAtOnceThenListsEveryCopyAndIsContinued) {
    ScratchFolder scratch;
    const std::string set = scratch.make_folder("20261215_093107");
    const platform::FileTime created =
        std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());

    auto manifest = BackupSetManifest::open(set, created);
    ASSERT_TRUE(manifest) << manifest.error().description;
    auto record = read_backup_manifest(set);
    ASSERT_TRUE(record) << record.error().description;
    EXPECT_EQ(record.value().created, format_local_time(created, "%Y-%m-%dT%H:%M:%S"));
    EXPECT_TRUE(record.value().copies.empty());

    manifest.value().add("C:\\Temp\\a.tmp", "a.tmp");
    manifest.value().add_copy_at("C:\\Logs\\app\\b \"q\".log", set + "\\app\\b \"q\".log");
    manifest.value().add_copy_at("C:\\Other\\c.tmp", set + "x\\c.tmp");  // not in this set
    ASSERT_TRUE(manifest.value().save());
    const std::vector<BackupCopy> first = {{"C:\\Temp\\a.tmp", "a.tmp"},
                                           {"C:\\Logs\\app\\b \"q\".log", "app\\b \"q\".log"}};
    EXPECT_EQ(copies_in(set), first);

    // A second clean within the same second goes on with the same set and manifest.
    auto again = BackupSetManifest::open(set, created + std::chrono::hours(1));
    ASSERT_TRUE(again);
    again.value().add("C:\\Temp\\d.tmp", "d.tmp");
    ASSERT_TRUE(again.value().save());
    record = read_backup_manifest(set);
    ASSERT_TRUE(record);
    EXPECT_EQ(record.value().created, format_local_time(created, "%Y-%m-%dT%H:%M:%S"));
    EXPECT_EQ(record.value().copies.size(), 3u);
    EXPECT_EQ(record.value().copies.back(), (BackupCopy{"C:\\Temp\\d.tmp", "d.tmp"}));
}

TEST(BackupManifest, AFolderWithContentsButNoManifestIsNotTakenOver) {
    ScratchFolder scratch;
    const std::string photos = scratch.make_folder("20190704_093000");
    scratch.write_file("20190704_093000\\beach.jpg", "jpeg");

    const auto refused = BackupSetManifest::open(photos, std::chrono::system_clock::now());
    EXPECT_FALSE(refused);
    EXPECT_FALSE(platform::exists(join_path(photos, kBackupManifestName)));
    EXPECT_TRUE(BackupSetManifest::open(scratch.make_folder("empty"), {}));
}

TEST(BackupManifest, CopiesAreSavedAlongTheWayButNotOnEachOne) {
    ScratchFolder scratch;
    const std::string set = scratch.make_folder("set");
    auto manifest = BackupSetManifest::open(set, {});
    ASSERT_TRUE(manifest);
    for (int index = 0; index < 600; ++index) {
        manifest.value().add("C:\\Temp\\" + std::to_string(index), std::to_string(index));
    }
    const std::size_t on_disk = copies_in(set).size();
    EXPECT_GT(on_disk, 0u);  // a crash now loses only the last few
    EXPECT_LT(on_disk, 600u);
    ASSERT_TRUE(manifest.value().save());
    EXPECT_EQ(copies_in(set).size(), 600u);
}

TEST(BackupManifest, AnythingButAValidManifestMeansNotASet) {
    const std::string good_copy = R"({"original": "C:\\a.tmp", "copy": "a.tmp"})";
    const auto manifest = [](const std::string& created, const std::string& copy) {
        return R"({"format": 1, "created": ")" + created + R"(", "copies": [)" + copy + "]}";
    };
    const struct {
        std::string text;
        bool valid;
    } cases[] = {
        {manifest("2026-12-15T09:31:07", good_copy), true},
        {manifest("2026-12-15T09:31:07", ""), true},
        {"not json", false},
        {"[]", false},
        {R"({"format": 2, "created": "2026-12-15T09:31:07", "copies": []})", false},
        {R"({"format": "1", "created": "2026-12-15T09:31:07", "copies": []})", false},
        {R"({"format": 1, "created": "2026-12-15T09:31:07", "copies": {}})", false},
        {R"({"format": 1, "copies": []})", false},
        {manifest("2026-02-30T09:31:07", ""), false},
        {manifest("2026-12-15T09:31:60", ""), false},
        {manifest("2026-12-15 09:31:07", ""), false},
        {manifest("2026-12-15T09:31:07", R"({"original": "C:\\a", "copy": "..\\a"})"), false},
        {manifest("2026-12-15T09:31:07", R"({"original": "C:\\a", "copy": "x\\..\\..\\a"})"),
         false},
        {manifest("2026-12-15T09:31:07", R"({"original": "C:\\a", "copy": "C:\\a"})"), false},
        {manifest("2026-12-15T09:31:07", R"({"original": "C:\\a", "copy": "\\a"})"), false},
        {manifest("2026-12-15T09:31:07", R"({"original": "C:\\a", "copy": "x\\\\a"})"), false},
        {manifest("2026-12-15T09:31:07", R"({"original": "C:\\a", "copy": ""})"), false},
        {manifest("2026-12-15T09:31:07", R"({"original": "", "copy": "a"})"), false},
        {manifest("2026-12-15T09:31:07", R"({"copy": "a"})"), false},
        {manifest("2026-12-15T09:31:07", R"("a")"), false},
    };
    ScratchFolder scratch;
    const std::string set = scratch.make_folder("set");
    const std::string file = join_path(set, kBackupManifestName);
    EXPECT_FALSE(read_backup_manifest(set));  // none there
    for (const auto& c : cases) {
        testing::write_file_at(file, c.text);
        EXPECT_EQ(read_backup_manifest(set).ok(), c.valid) << c.text;
    }
    platform::remove_file(file);
    platform::create_directories(file);
    EXPECT_FALSE(read_backup_manifest(set));  // a folder of that name
}

// A real clean with backup: the set's manifest lists the single file under its name and the
// folder item's files under their paths below the folder.
TEST(BackupManifest, RealCleanRecordsEveryCopyWithItsOriginal) {
    ScratchFolder scratch;
    testing::FakeEnvironment environment{{"TMPDIR", scratch.path()}};
    CleanerLogic engine(environment);
    engine.set_options(
        {.simulate = false, .backup = true, .backup_dir = join_path(scratch.path(), "store")});
    const std::string file = scratch.write_file("work\\single.log", "single");
    const std::string a = scratch.write_file("work\\tree\\a.bin", "a");
    const std::string b = scratch.write_file("work\\tree\\deep\\b.bin", "b");
    const std::string tree = join_path(scratch.path(), "work\\tree");

    const CleanReport report = engine.clean_selected(
        {ScanItem{.path = file, .type = "logs"}, ScanItem{.path = tree, .type = "temp"}});
    ASSERT_TRUE(report.errors.empty());

    const BackupListing listing = engine.get_backup_info();
    ASSERT_EQ(listing.backup_count, 1u);
    const std::string set = listing.backups[0].path;
    std::vector<BackupCopy> copies = copies_in(set);
    std::sort(copies.begin(), copies.end(),
              [](const BackupCopy& x, const BackupCopy& y) { return x.original < y.original; });
    EXPECT_EQ(copies,
              (std::vector<BackupCopy>{{file, "single.log"}, {a, "a.bin"}, {b, "deep\\b.bin"}}));
    for (const BackupCopy& copy : copies) {
        EXPECT_TRUE(platform::is_regular_file(join_path(set, copy.copy))) << copy.copy;
    }
}

}  // namespace
}  // namespace tesvane
