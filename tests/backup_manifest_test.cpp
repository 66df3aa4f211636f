// The record that marks a backup set as the store's own and maps its copies to their
// originals: writing it as copies are made, reading it back after a kill, and refusing what is
// not a manifest or journal of a set.
#include "backup_manifest.h"
#include "backup_record_reader.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "test_support.h"
#include "tesvane/backup_store.h"
#include "tesvane/cleaner_logic.h"
#include "tesvane/local_time.h"
#include "tesvane/path_text.h"

namespace tesvane {
namespace {

using testing::ScratchFolder;

std::vector<BackupCopy> copies_in(const std::string& set) {
    auto record = read_backup_manifest(set);
    EXPECT_TRUE(record) << record.error().description;
    return record ? record.value().copies : std::vector<BackupCopy>{};
}

TEST(BackupManifest, WrittenAtOnceThenEveryCopyIsOnRecordAsItIsMadeAndNeverShared) {
    ScratchFolder scratch;
    const std::string set = scratch.make_folder("20261215_093107");
    const std::string journal = join_path(set, kBackupJournalName);
    const platform::FileTime created =
        std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());

    auto manifest = BackupSetManifest::open(set, created);
    ASSERT_TRUE(manifest) << manifest.error().description;
    auto record = read_backup_manifest(set);
    ASSERT_TRUE(record) << record.error().description;
    EXPECT_EQ(record.value().created, format_local_time(created, "%Y-%m-%dT%H:%M:%S"));
    EXPECT_TRUE(record.value().copies.empty());
    // Held from the start, so that no retention takes the set while its clean runs.
    EXPECT_TRUE(platform::append_file_in_use(journal));

    ASSERT_TRUE(manifest.value().add("C:\\Temp\\a.tmp", "a.tmp"));
    ASSERT_TRUE(
        manifest.value().add_copy_at("C:\\Logs\\app\\b \"q\".log", set + "\\app\\b \"q\".log"));
    EXPECT_FALSE(manifest.value().add_copy_at("C:\\Other\\c.tmp", set + "x\\c.tmp"));  // not in it
    const std::vector<BackupCopy> recorded = {{"C:\\Temp\\a.tmp", "a.tmp"},
                                              {"C:\\Logs\\app\\b \"q\".log", "app\\b \"q\".log"}};
    // On record before the manifest is rewritten: a clean killed now loses none.
    EXPECT_EQ(copies_in(set), recorded);
    EXPECT_TRUE(platform::is_regular_file(journal));

    // The end of the clean folds the journal into the manifest.
    ASSERT_TRUE(manifest.value().save());
    EXPECT_FALSE(platform::exists(journal));
    EXPECT_FALSE(platform::append_file_in_use(journal));
    EXPECT_FALSE(manifest.value().add("C:\\Temp\\late.tmp", "late.tmp"));
    EXPECT_EQ(copies_in(set), recorded);

    // A second clean within the same second never continues this set.
    EXPECT_FALSE(BackupSetManifest::open(set, created));
    EXPECT_EQ(copies_in(set), recorded);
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

TEST(BackupManifest, ASetWhoseCleanWasKilledBeforeTheManifestWasRewrittenHasEveryCopy) {
    ScratchFolder scratch;
    const std::string set = scratch.make_folder("set");
    {
        auto manifest = BackupSetManifest::open(set, {});
        ASSERT_TRUE(manifest);
        for (int index = 0; index < 600; ++index) {
            ASSERT_TRUE(
                manifest.value().add("C:\\Temp\\" + std::to_string(index), std::to_string(index)));
        }
    }  // gone without save(), as a killed clean goes
    const std::vector<BackupCopy> copies = copies_in(set);
    ASSERT_EQ(copies.size(), 600u);
    EXPECT_EQ(copies.back(), (BackupCopy{"C:\\Temp\\599", "599"}));
}

// The journal as a kill or a hand leaves it, after a manifest that lists "C:\a" as a.tmp.
TEST(BackupManifest, JournalLinesCountUpToOneCutShortAndEachOriginalOnce) {
    const std::string a = R"({"original": "C:\\a", "copy": "a.tmp"})";
    const std::string b = R"({"original": "C:\\b", "copy": "b.tmp"})";
    const std::string again = R"({"original": "C:\\a", "copy": "a (2).tmp"})";
    // Another file where letter case tells names apart, never a repetition of "C:\a".
    const std::string upper = R"({"original": "C:\\A", "copy": "A.tmp"})";
    const std::string deep = std::string(100, '[') + std::string(100, ']');
    const std::string long_path =
        R"({"original": "C:\\)" + std::string(300 << 10, 'x') + R"(", "copy": "x"})";
    const struct {
        std::string journal;
        std::vector<std::string> copies;  // nothing for a set that is not readable
        bool valid;
    } cases[] = {
        {"", {"a.tmp"}, true},
        {b + "\n", {"a.tmp", "b.tmp"}, true},
        {b + "\n" + R"({"original": "C:\\c", "co)", {"a.tmp", "b.tmp"}, true},  // cut short
        {b + "\n" + b, {"a.tmp", "b.tmp"}, true},  // its line break never written
        {a + "\n" + again + "\n" + b + "\n" + b + "\n", {"a.tmp", "b.tmp"}, true},
        {upper + "\n" + again + "\n", {"a.tmp", "A.tmp"}, true},
        {"not json\n" + b + "\n", {}, false},
        {b + "\n\n", {}, false},
        {deep + "\n", {}, false},
        {R"({"original": "C:\\d", "copy": "..\\d"})" + std::string("\n"), {}, false},
        {R"({"copy": "d"})" + std::string("\n"), {}, false},
        {long_path + "\n", {}, false},
        {b + "\n" + long_path, {"a.tmp", "b.tmp"}, true},  // too long, but never ended
    };
    ScratchFolder scratch;
    const std::string set = scratch.make_folder("set");
    testing::write_file_at(
        join_path(set, kBackupManifestName),
        R"({"format": 1, "created": "2026-12-15T09:31:07", "copies": [)" + a + "," + again + "]}");
    for (const auto& c : cases) {
        testing::write_file_at(join_path(set, kBackupJournalName), c.journal);
        const auto record = read_backup_manifest(set);
        ASSERT_EQ(record.ok(), c.valid) << c.journal.substr(0, 200);
        if (!record) {
            EXPECT_NE(record.error().description.find("journal line"), std::string::npos)
                << record.error().description;
            continue;
        }
        std::vector<std::string> copies;
        for (const BackupCopy& copy : record.value().copies) {
            copies.push_back(copy.copy);
        }
        EXPECT_EQ(copies, c.copies) << c.journal.substr(0, 200);
    }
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
        {manifest("2026-12-15T09:31:07", R"(["C:\\a", "a"])"), false},
        // Members beside the two, however nested, are left alone; of a member named twice the
        // last counts, as of the "copies" lists.
        {manifest("2026-12-15T09:31:07",
                  R"({"original": "C:\\a", "note": {"copy": [1, {"original": 2}]}, "copy": "a"})"),
         true},
        {manifest("2026-12-15T09:31:07", R"({"original": "C:\\a", "copy": "a", "original": 5})"),
         false},
        {manifest("2026-12-15T09:31:07", R"({"original": {"x": "C:\\a"}, "copy": "a"})"), false},
        {R"({"format": 1, "created": "2026-12-15T09:31:07", "copies": ["bad"], "copies": []})",
         true},
        {R"({"format": 1, "created": "2026-12-15T09:31:07", "copies": [], "copies": {}})", false},
        {R"({"format": 2, "created": "2026-12-15T09:31:07", "copies": [], "format": 1})", true},
        {manifest("2026-12-15T09:31:07", good_copy) + " trailing", false},
        {manifest("2026-12-15T09:31:07", R"({"original": "C:\\a", "copy": "a", "deep": )" +
                                             std::string(70, '[') + std::string(70, ']') + "}"),
         false},
    };
    ScratchFolder scratch;
    const std::string set = scratch.make_folder("set");
    const std::string file = join_path(set, kBackupManifestName);
    EXPECT_FALSE(read_backup_manifest(set));  // none there
    for (const auto& c : cases) {
        testing::write_file_at(file, c.text);
        EXPECT_EQ(read_backup_manifest(set).ok(), c.valid) << c.text;
    }
    EXPECT_TRUE(platform::remove_file(file));
    EXPECT_TRUE(platform::create_directories(file));
    EXPECT_FALSE(read_backup_manifest(set));  // a folder of that name
}

// The record is read copy by copy, as often as asked, from the files that were checked: a
// manifest put in its place meanwhile and journal lines appended after are not read.
TEST(BackupManifest, AReaderReadsTheRecordItCheckedAgainAndAgain) {
    const auto line = [](const char* name) {
        return R"({"original": "C:\\)" + std::string(name) + R"(", "copy": ")" + name + R"("})";
    };
    ScratchFolder scratch;
    const std::string set = scratch.make_folder("set");
    const std::string manifest = join_path(set, kBackupManifestName);
    const std::string journal = join_path(set, kBackupJournalName);
    const std::string head = R"({"format": 1, "created": "2026-12-15T09:31:07", "copies": [)";
    testing::write_file_at(manifest, head + line("a") + "," + line("b") + "," + line("a") + "]}");
    testing::write_file_at(journal, line("c") + "\n" + line("b") + "\n");
    auto reader = BackupRecordReader::open(set);
    ASSERT_TRUE(reader) << reader.error().description;
    EXPECT_EQ(reader.value().created(), "2026-12-15T09:31:07");
    EXPECT_EQ(reader.value().size(), 3u);

    ASSERT_TRUE(platform::replace_file_atomically(manifest, head + line("z") + "]}"));
    testing::write_file_at(journal, line("c") + "\n" + line("b") + "\n" + line("y") + "\n");
    for (const std::size_t stop_after : {std::size_t{3}, std::size_t{2}}) {
        std::vector<std::string> copies;
        ASSERT_TRUE(reader.value().for_each([&](const BackupCopy& copy) {
            copies.push_back(copy.copy);
            return copies.size() < stop_after;
        }));
        const std::vector<std::string> all = {"a", "b", "c"};
        EXPECT_EQ(copies, std::vector<std::string>(all.begin(), all.begin() + stop_after));
    }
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
