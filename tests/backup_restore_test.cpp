// Restoring backup sets: a clean's copies put back, existing files never overwritten,
// manifest entries that point where no clean may write refused, chosen files, cancel, and
// removing a set.
#include <gtest/gtest.h>

#include <algorithm>
#include <stop_token>

#include "backup_manifest.h"
#include "restore_targets.h"
#include "test_support.h"
#include "tesvane/cleaner_logic.h"
#include "tesvane/path_text.h"

namespace tesvane {

// Defined beside RestoredFile in namespace tesvane, so googletest finds it by argument-dependent
// lookup and prints a failing RestoredFile as original, target and size.
void PrintTo(const RestoredFile& file, std::ostream* out) {
    *out << file.original << " -> " << file.restored_to << " (" << file.size << ")";
}

namespace {

using testing::contents_of;

using testing::logged;

// Every test gets its own scratch folder with TMPDIR pointed at it, a store named backups, a work
// folder, and an engine that cleans for real with backup on.
class RestoreBackup : public ::testing::Test {
  protected:
    RestoreBackup() : engine_(environment_) {
        engine_.set_options({.simulate = false, .backup = true, .backup_dir = backup_dir_});
    }

    // A set written as a clean writes one: a copy per original, with a manifest.
    std::string hand_made_set(const std::string& name,
                              const std::vector<std::pair<std::string, std::string>>& copies,
                              const std::string& store = {}) {
        // An empty store puts the set in the fixture's backup folder. Another store lets a test
        // place a set that the engine's backup folder does not hold.
        const std::string set = join_path(store.empty() ? backup_dir_ : store, name);
        EXPECT_TRUE(platform::create_directories(set));
        auto manifest = BackupSetManifest::open(set, platform::FileTime{});
        EXPECT_TRUE(manifest);
        for (std::size_t index = 0; index < copies.size(); ++index) {
            // Copies are named copy0.bin, copy1.bin and so on in the order given, so tests can
            // find the copy of the n-th original.
            const std::string copy = "copy" + std::to_string(index) + ".bin";
            testing::write_file_at(join_path(set, copy), copies[index].second);
            EXPECT_TRUE(manifest.value().add(copies[index].first, copy));
        }
        // save folds the copies recorded so far into the manifest, as the end of a clean does.
        EXPECT_TRUE(manifest.value().save());
        return set;
    }

    // By default every original of the set is restored, for real, and a file already at the
    // original's place gets its copy written beside it.
    RestoreReport restore(const std::string& set, std::vector<std::string> originals = {},
                          bool simulate = false,
                          ExistingFile existing = ExistingFile::restore_beside) {
        return engine_.restore_backup({.set_folder = set,
                                       .originals = std::move(originals),
                                       .simulate = simulate,
                                       .existing = existing});
    }

    testing::ScopedTrash trash_;  // recycled files stay out of other tests' scans
    testing::ScratchFolder scratch_;
    testing::FakeEnvironment environment_{{"TMPDIR", scratch_.path()}};
    std::string backup_dir_ = join_path(scratch_.path(), "backups");
    std::string work_ = scratch_.make_folder("work");
    // Members are built in declaration order, so engine_ must stay last. It takes environment_,
    // which takes scratch_'s path, and its options name backup_dir_.
    CleanerLogic engine_;
};

TEST_F(RestoreBackup, CleanWithBackupThenRestoreBringsEveryFileBack) {
    // Every file gets the same last-write time, which the check after the restore expects each
    // restored file to carry again.
    const platform::FileTime written(std::chrono::seconds(1600000000));
    const std::string single = scratch_.write_file("work\\single.log", "single file");
    const std::string a = scratch_.write_file("work\\tree\\a.bin", "aaa");
    const std::string b = scratch_.write_file("work\\tree\\deep\\er\\b.bin", "bbbb");
    for (const std::string& file : {single, a, b}) {
        testing::set_last_write(file, written);
    }
    const std::string tree = join_path(work_, "tree");
    const CleanReport cleaned =
        engine_.clean_selected({{.path = single, .type = "logs"}, {.path = tree, .type = "temp"}});
    ASSERT_TRUE(cleaned.errors.empty());
    // Cleaning the tree item removes its subfolders too, so deep\er has to be made again by the
    // restore.
    ASSERT_FALSE(platform::exists(join_path(tree, "deep")));
    // The copy of a.bin is read-only, as the file it stands for was.
    const std::string a_copy = join_path(cleaned.backup_set, "a.bin");
    testing::set_read_only(a_copy, true);

    const BackupListing listing = engine_.get_backup_info();
    ASSERT_EQ(listing.backup_count, 1u);
    EXPECT_TRUE(listing.backups[0].restorable);
    EXPECT_EQ(listing.backups[0].file_count, 3u);

    testing::LogCapture log;
    const RestoreReport report = restore(cleaned.backup_set);
    // The flags are cleared right after the restore, and whether a came back read-only is kept
    // first for the check below.
    testing::set_read_only(a_copy, false);
    const bool a_read_only = testing::is_read_only(a);
    testing::set_read_only(a, false);

    EXPECT_TRUE(report.errors.empty());
    EXPECT_TRUE(report.skipped.empty());
    EXPECT_FALSE(report.simulated);
    EXPECT_FALSE(report.cancelled);
    // 18 bytes: 11 of "single file", 3 of "aaa" and 4 of "bbbb".
    EXPECT_EQ(report.restored_bytes, 18u);
    std::vector<std::string> restored;
    for (const RestoredFile& file : report.restored) {
        EXPECT_EQ(file.restored_to, file.original);
        restored.push_back(file.original);
    }
    std::sort(restored.begin(), restored.end());
    EXPECT_EQ(restored, (std::vector<std::string>{single, a, b}));
    EXPECT_EQ(contents_of(single), "single file");
    EXPECT_EQ(contents_of(a), "aaa");
    EXPECT_EQ(contents_of(b), "bbbb");
    for (const std::string& file : {single, a, b}) {
        const auto status = platform::status(file);
        ASSERT_TRUE(status) << file;
        EXPECT_EQ(status.value().last_write, written) << file;
    }
    EXPECT_TRUE(a_read_only);
    const auto messages = log.messages();
    // The first message states the count of 3 files, and the last reports 18 bytes restored and 0
    // errors.
    EXPECT_EQ(messages.front(), logged("开始恢复 3 个文件"));
    const std::string b_copy = join_path(cleaned.backup_set, "deep\\er\\b.bin");
    // Each file is logged as its original, then its copy, which keeps deep\er\b.bin below the set.
    EXPECT_NE(
        std::find(messages.begin(), messages.end(), logged("已恢复文件: " + b + " <- " + b_copy)),
        messages.end());
    EXPECT_EQ(messages.back(), logged("恢复完成，恢复: 18 字节，错误: 0"));
}

// Whatever the policy, the file that is there stays as it is; a simulation reports what the
// restore then does, and writes nothing.
TEST_F(RestoreBackup, ExistingFilesAreNeverOverwritten) {
    const std::string a = join_path(work_, "a.txt");
    const std::string b = join_path(work_, "b.txt");
    const std::string set = hand_made_set("20240101_120000", {{a, "copy of a"}, {b, "copy of b"}});
    testing::write_file_at(a, "current a");
    // "a (restored).txt" is already taken, so restore_beside moves on to the name with 2. Both
    // expected sizes are 9, the length of "copy of a" and of "copy of b".
    const std::string taken = scratch_.write_file("work\\a (restored).txt", "taken");
    const std::string a_beside = join_path(work_, "a (restored 2).txt");
    const std::vector<RestoredFile> expected = {{a, a_beside, 9}, {b, b, 9}};

    // A simulated run reports the same outcome as the real one but creates neither file.
    const RestoreReport simulated = restore(set, {}, true);
    EXPECT_TRUE(simulated.simulated);
    EXPECT_EQ(simulated.restored, expected);
    EXPECT_EQ(simulated.restored_bytes, 18u);
    EXPECT_FALSE(platform::exists(a_beside));
    EXPECT_FALSE(platform::exists(b));

    const RestoreReport beside = restore(set);
    EXPECT_EQ(beside.restored, expected);
    EXPECT_TRUE(beside.skipped.empty());
    EXPECT_EQ(contents_of(a_beside), "copy of a");
    EXPECT_EQ(contents_of(b), "copy of b");

    // After the first real run b exists too, so under skip both entries are reported as existing
    // and neither counts as an error.
    const RestoreReport skipped = restore(set, {}, false, ExistingFile::skip);
    EXPECT_TRUE(skipped.restored.empty());
    EXPECT_EQ(skipped.skipped, (std::vector<CleanError>{{a, "文件已存在", ErrorReason::exists},
                                                        {b, "文件已存在", ErrorReason::exists}}));
    EXPECT_TRUE(skipped.errors.empty());

    EXPECT_EQ(contents_of(a), "current a");
    EXPECT_EQ(contents_of(taken), "taken");
    // No third name shows that the skip run wrote nothing beside a.
    EXPECT_FALSE(platform::exists(join_path(work_, "a (restored 3).txt")));
}

// Entries a hostile hand could write into a manifest: each is an error entry and writes
// nothing, while the good entry beside them is restored.
TEST_F(RestoreBackup, EntriesPointingWhereNoCleanMayWriteAreRefused) {
    const std::string scratch_name(file_name_of(scratch_.path()));
    const std::string good = join_path(work_, "good.txt");
    using enum ErrorReason;
    const std::vector<std::pair<std::string, ErrorReason>> refused = {
        {"D:\\planted.txt", unsafe_path},
        {"/tmp/tesvane-planted.txt", unsafe_path},
        {"work\\planted.txt", unsafe_path},
        {"\\\\server\\share\\planted.txt", unsafe_path},
        // Names C:\scratch\dotdot.txt, spelled so.
        {"C:\\..\\" + scratch_name + "\\dotdot.txt", unsafe_path},
        {"C:\\", unsafe_path},
        {join_path(work_, "victim.txt:planted"), unsafe_path},  // a stream of a file that is there
        {"C:\\Windows\\System32\\tesvane-planted.dll", protected_path},
        {"C:\\Program Files\\Tesvane Planted\\planted.txt", protected_path},
        {join_path(backup_dir_, "planted.txt"), backup_store},
        {"C:" + lower_ascii(join_path(backup_dir_, "other case.txt").substr(2)), backup_store},
        {join_path(backup_dir_, "20240101_120000\\copy0.bin"), backup_store},
        // Where good.txt is written.
        {join_path(work_, restore_temporary_name("good.txt")), unsafe_path},
    };
    // The good entry comes first and the refused ones follow in their listed order, so the
    // report's errors can be compared index by index.
    std::vector<std::pair<std::string, std::string>> copies = {{good, "good"}};
    for (const auto& [original, reason] : refused) {
        copies.emplace_back(original, "planted");
    }
    const std::string set = hand_made_set("20240101_120000", copies);
    // victim.txt is written only after the set is made, so the stream entry names a stream of a
    // file that exists at restore time.
    const std::string victim = scratch_.write_file("work\\victim.txt", "victim");

    // A simulation must refuse exactly what the real run refuses. Both runs restore good.txt and
    // report the same errors, each with its own reason.
    for (const bool simulate : {true, false}) {
        const RestoreReport report = restore(set, {}, simulate);
        EXPECT_EQ(report.restored, (std::vector<RestoredFile>{{good, good, 4}}));
        ASSERT_EQ(report.errors.size(), refused.size());
        for (std::size_t index = 0; index < refused.size(); ++index) {
            EXPECT_EQ(report.errors[index],
                      (CleanError{refused[index].first, "不安全的路径", refused[index].second}));
        }
    }
    EXPECT_FALSE(platform::exists(join_path(scratch_.path(), "dotdot.txt")));
    EXPECT_EQ(contents_of(victim), "victim");
    EXPECT_FALSE(platform::exists(victim + ":planted"));
    EXPECT_FALSE(platform::exists("C:\\Windows\\System32\\tesvane-planted.dll"));
    EXPECT_FALSE(platform::exists("C:\\Program Files\\Tesvane Planted"));
    EXPECT_FALSE(platform::exists(join_path(backup_dir_, "planted.txt")));
    // The copy stays in the set after the restore.
    EXPECT_EQ(contents_of(join_path(set, "copy0.bin")), "good");
}

// A folder without a manifest is listed as not restorable and is not restored; nor is a set
// that does not lie in the backup folder.
TEST_F(RestoreBackup, OnlySetsWithAManifestInTheBackupFolderAreRestored) {
    const std::string foreign = join_path(backup_dir_, "20240101_120000");
    // A folder in the backup folder with a file but no manifest, named like a set.
    testing::write_file_at(join_path(scratch_.make_folder("backups\\20240101_120000"), "x.txt"),
                           "x");
    const std::string set = hand_made_set("20240102_120000", {{join_path(work_, "a.txt"), "a"}});
    const std::string elsewhere_store = scratch_.make_folder("elsewhere");
    const std::string elsewhere =
        hand_made_set("20240103_120000", {{join_path(work_, "e"), "e"}}, elsewhere_store);

    const BackupListing listing = engine_.get_backup_info();
    // The set outside the backup folder is not listed. Of the two listed, the 20240102 set comes
    // first and the foreign folder second, counted by its one file.
    ASSERT_EQ(listing.backup_count, 2u);
    EXPECT_EQ(listing.backups[1].path, foreign);
    EXPECT_FALSE(listing.backups[1].restorable);
    EXPECT_EQ(listing.backups[1].file_count, 1u);
    EXPECT_TRUE(listing.backups[0].restorable);

    // Neither restoring nor listing accepts the foreign folder, the set in another store, the
    // backup folder itself or the work folder, and each throws OsFailure.
    for (const std::string& refused : {foreign, elsewhere, backup_dir_, work_}) {
        EXPECT_THROW(restore(refused), platform::OsFailure) << refused;
        EXPECT_THROW(engine_.backup_set_files(refused), platform::OsFailure) << refused;
    }
    try {
        const RestoreReport report = restore(foreign);
        ADD_FAILURE() << "restored " << report.restored.size() << " files without a manifest";
    } catch (const platform::OsFailure& failure) {
        EXPECT_TRUE(std::string(failure.what()).starts_with("not restorable: no backup manifest"))
            << failure.what();
    }
    // The refused restore of the other store's set wrote nothing at its original.
    EXPECT_FALSE(platform::exists(join_path(work_, "e")));
    EXPECT_NO_THROW(engine_.backup_set_files(set + "\\"));  // a trailing separator names it too
}

TEST_F(RestoreBackup, ChosenOriginalsOnlyAndAnOriginalTheSetLacksIsAnError) {
    const std::string a = join_path(work_, "a.txt");
    const std::string b = join_path(work_, "sub\\b.txt");
    const std::string c = join_path(work_, "c.txt");
    const std::string missing = join_path(work_, "never backed up.txt");
    const std::string set = hand_made_set("20240101_120000", {{a, "a"}, {b, "bb"}, {c, "ccc"}});
    // Removing the copy of c leaves its manifest entry pointing at nothing.
    ASSERT_TRUE(platform::remove_file(join_path(set, "copy2.bin")));

    std::vector<BackupSetFile> files;
    ASSERT_NO_THROW(files = engine_.backup_set_files(set));
    ASSERT_EQ(files.size(), 3u);
    EXPECT_EQ(files[1].original, b);
    // Files come back in manifest order, each with the full path of its copy and the copy's size.
    EXPECT_EQ(files[1].copy_path, join_path(set, "copy1.bin"));
    EXPECT_EQ(files[1].size, 2u);
    EXPECT_EQ(files[2].size, 0u);  // the copy is missing: still listed

    // Only the chosen originals are tried, in the order given. b restores, the never-backed-up
    // path is not in the set, and c fails because its copy is missing, while a stays absent.
    const RestoreReport report = restore(set, {b, missing, c});
    EXPECT_EQ(report.restored, (std::vector<RestoredFile>{{b, b, 2}}));
    ASSERT_EQ(report.errors.size(), 2u);
    EXPECT_EQ(report.errors[0],
              (CleanError{missing, "备份集中没有此文件", ErrorReason::not_in_set}));
    EXPECT_EQ(report.errors[1].path, c);  // its copy is gone
    EXPECT_EQ(contents_of(b), "bb");
    EXPECT_FALSE(platform::exists(a));
    EXPECT_FALSE(platform::exists(c));
}

// Asks for a stop as soon as the first file is reported done, and keeps every report for the
// checks that follow.
class CancelAfterFirstFile : public ProgressObserver {
  public:
    explicit CancelAfterFirstFile(std::stop_source& stop) : stop_(stop) {}
    void restore_progress(const RestoreProgress& progress) override {
        reports.push_back(progress);
        if (progress.files_done == 1) {
            stop_.request_stop();
        }
    }
    std::vector<RestoreProgress> reports;

  private:
    std::stop_source& stop_;
};

TEST_F(RestoreBackup, CancelledRestoreStopsBetweenTwoFiles) {
    const std::string a = join_path(work_, "a.txt");
    const std::string b = join_path(work_, "b.txt");
    const std::string set = hand_made_set("20240101_120000", {{a, "a"}, {b, "b"}});
    std::stop_source stop;
    CancelAfterFirstFile observer(stop);
    // The stop is seen before the second file, so the last report shows 1 of 2 files and its 1
    // byte.
    const RestoreReport report =
        engine_.restore_backup({.set_folder = set}, stop.get_token(), &observer);

    EXPECT_TRUE(report.cancelled);
    EXPECT_EQ(report.restored, (std::vector<RestoredFile>{{a, a, 1}}));
    EXPECT_FALSE(platform::exists(b));
    ASSERT_FALSE(observer.reports.empty());
    EXPECT_EQ(observer.reports.back().files_done, 1u);
    EXPECT_EQ(observer.reports.back().files_total, 2u);
    EXPECT_EQ(observer.reports.back().bytes_restored, 1u);
}

TEST_F(RestoreBackup, DeleteRemovesOneSetOfTheBackupFolderOnly) {
    const std::string set = hand_made_set("20240101_120000", {{join_path(work_, "a"), "a"}});
    // The set gets a sub folder with a file, so delete must remove a set that is not empty, while
    // a folder of the same name under work must survive.
    testing::write_file_at(join_path(scratch_.make_folder("backups\\20240101_120000\\sub"), "x"),
                           "x");
    const std::string outside = scratch_.make_folder("work\\20240101_120000");
    // A folder of the user's in the backup folder, with no manifest: never the store's to remove.
    const std::string theirs = scratch_.make_folder("backups\\20240102_120000");
    testing::write_file_at(join_path(theirs, "mine.txt"), "mine");
    testing::LogCapture log;

    // Refused here: the same name outside the store, a folder inside it with no manifest, the
    // store itself, the work folder, the store's parent spelled with "..", and a folder within the
    // set.
    for (const std::string& refused : {outside, theirs, backup_dir_, work_,
                                       join_path(backup_dir_, ".."), join_path(set, "sub")}) {
        EXPECT_THROW(engine_.delete_backup_set(refused), platform::OsFailure) << refused;
    }
    // Only the set is removed, and the store folder it sat in remains.
    EXPECT_NO_THROW(engine_.delete_backup_set(set));
    EXPECT_FALSE(platform::exists(set));
    EXPECT_TRUE(platform::is_directory(outside));
    EXPECT_EQ(contents_of(join_path(theirs, "mine.txt")), "mine");
    EXPECT_TRUE(platform::is_directory(backup_dir_));
    EXPECT_EQ(log.messages().back(), logged("已删除备份: " + set));
}

// A hand-written manifest naming one original 20,000 times puts it back once, and at once:
// each repetition would otherwise look for a free name beside the last.
TEST_F(RestoreBackup, AnOriginalNamedAgainAndAgainIsRestoredOnce) {
    // The manifest is written by hand so that it can name one original 20,000 times.
    const std::string set = join_path(backup_dir_, "20240101_120000");
    EXPECT_TRUE(platform::create_directories(set));
    testing::write_file_at(join_path(set, "a.bin"), "copy");
    const std::string original = join_path(work_, "a.log");
    std::string escaped;
    // Backslashes and quotes in the path are escaped so that the path survives as a JSON string.
    for (char c : original) {
        escaped += c == '\\' || c == '"' ? std::string{'\\', c} : std::string{c};
    }
    const std::string entry = R"({"original": ")" + escaped + R"(", "copy": "a.bin"})";
    std::string copies = entry;
    for (int repeat = 1; repeat < 20000; ++repeat) {
        copies += "," + entry;
    }
    testing::write_file_at(
        join_path(set, kBackupManifestName),
        R"({"format": 1, "created": "2024-01-01T12:00:00", "copies": [)" + copies + "]}");

    // The original's place is free, so its one restore goes to the original path itself.
    const RestoreReport report = restore(set);
    EXPECT_TRUE(report.errors.empty());
    ASSERT_EQ(report.restored.size(), 1u);
    EXPECT_EQ(report.restored[0].restored_to, original);
    EXPECT_EQ(contents_of(original), "copy");
}

}  // namespace
}  // namespace tesvane
