// Cleaning chosen items: simulation, real cleans with and without backup, refusals.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

#include "backup_manifest.h"
#include "drive_layout.h"
#include "test_support.h"
#include "tesvane/cleaner_logic.h"
#include "tesvane/path_text.h"

namespace tesvane {
namespace {

using testing::logged;

// Each test gets its own fixture. Members are built in the order they are declared: backup_dir_
// and work_ need scratch_, and engine_ needs environment_. Moving a member above one it uses would
// read it before it is built.
class CleanExecutor : public ::testing::Test {
  protected:
    // Only the backup folder is set here. The tests that never call clean_for_real depend on the
    // default options giving a simulation, as the first test shows: nothing is deleted and no set
    // folder appears.
    CleanExecutor() : engine_(environment_) { engine_.set_options({.backup_dir = backup_dir_}); }

    // The braced options form a new aggregate, and every field it does not name takes its default.
    // So backup_dir_ has to be passed again here, or the store would move elsewhere.
    void clean_for_real(bool backup) {
        engine_.set_options({.simulate = false, .backup = backup, .backup_dir = backup_dir_});
    }

    // The size given here counts only for the recycle items. For files and folders, the freed
    // space comes from disk. In the first test, a file item with size 0 still frees its 10 bytes.
    static ScanItem item(const std::string& path, std::uint64_t size = 0,
                         const std::string& type = "temp") {
        return ScanItem{.path = path, .size = size, .type = type};
    }

    // The set folders the store holds now.
    std::vector<std::string> sets() const {
        // Each set's folder path, in the order get_backup_info lists the backups.
        std::vector<std::string> names;
        for (const BackupEntry& entry : engine_.get_backup_info().backups) {
            names.push_back(entry.path);
        }
        return names;
    }

    static std::size_t entries_in(const std::string& folder) {
        // A listing that fails counts as 0 entries, so a missing folder and an empty one look
        // alike. The test that empties a folder therefore also checks that the folder still
        // exists.
        const auto listing = platform::list_directory(folder);
        return listing ? listing.value().size() : 0;
    }

    testing::ScopedTrash trash_;  // recycled files stay out of other tests' scans
    testing::ScratchFolder scratch_;
    testing::FakeEnvironment environment_{{"TMPDIR", scratch_.path()}};
    std::string backup_dir_ = join_path(scratch_.path(), "backups");
    std::string work_ = scratch_.make_folder("work");
    CleanerLogic engine_;
};

// Four items: a 10-byte file, a tree holding 1+2+3 bytes, the bin with a stated size of 99, and a
// path that does not exist.
TEST_F(CleanExecutor, SimulationCountsEverythingAndTouchesNothing) {
    const std::string file = scratch_.write_file("work\\single.log", std::string(10, 'x'));
    scratch_.write_file("work\\tree\\a.bin", "1");
    scratch_.write_file("work\\tree\\deep\\b.bin", "22");
    scratch_.write_file("work\\tree\\deep\\c.bin", "333");
    const std::string tree = join_path(work_, "tree");
    testing::LogCapture log;

    // The missing path is skipped silently and appears neither among cleaned items nor among
    // errors.
    const CleanReport report =
        engine_.clean_selected({item(file), item(tree), item("C:\\$Recycle.Bin", 99, "recycle"),
                                item(join_path(work_, "vanished.tmp"))});

    EXPECT_EQ(report.cleaned_items, (std::vector<std::string>{file, tree, "C:\\$Recycle.Bin"}));
    EXPECT_TRUE(report.errors.empty());
    // 10 + 6 + 99 = 115, the number the closing log line repeats.
    EXPECT_EQ(report.freed_space, 10u + 6u + 99u);
    EXPECT_TRUE(platform::is_regular_file(file));
    EXPECT_TRUE(platform::is_regular_file(join_path(tree, "deep\\c.bin")));
    EXPECT_TRUE(sets().empty());  // no set folder, no retention
    const auto messages = log.messages();
    // The start message counts all four items given, including the missing one that is later
    // skipped.
    EXPECT_EQ(messages.front(), logged("开始清理 4 个项目"));
    EXPECT_EQ(messages[1], logged("模拟删除文件: " + file));
    EXPECT_EQ(messages[2], logged("模拟清理目录: " + tree));
    EXPECT_EQ(messages.back(), logged("清理完成，释放空间: 115 字节，错误: 0"));
}

TEST_F(CleanExecutor, RealCleanOfAFileKeepsACopyInTheNewSet) {
    const std::string file = scratch_.write_file("work\\report.txt", "content");
    // A fixed write time lets the copy's timestamp be compared exactly, showing the backup keeps
    // it.
    testing::set_last_write(file, platform::FileTime(std::chrono::seconds(1600000000)));
    clean_for_real(true);

    const CleanReport report = engine_.clean_selected({item(file)});
    EXPECT_EQ(report.cleaned_items, std::vector<std::string>{file});
    EXPECT_EQ(report.freed_space, 7u);
    EXPECT_FALSE(platform::exists(file));
    const auto made = sets();
    ASSERT_EQ(made.size(), 1u);
    // A single file is copied to the root of the new set, under its own name.
    const auto copy = platform::status(join_path(made[0], "report.txt"));
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy.value().size, 7u);
    EXPECT_EQ(copy.value().last_write, platform::FileTime(std::chrono::seconds(1600000000)));
}

// Windows ignores letter case; a prefix's folders are often spelled in lower case, and a folder
// item named in other case ("C:\Windows\Temp" for windows/temp) must still be cleaned.
TEST_F(CleanExecutor, ItemsSpelledInAnotherLetterCaseAreCleaned) {
    scratch_.write_file("work\\lower\\inner\\a.tmp", "abc");
    const std::string file = scratch_.write_file("work\\single.tmp", "de");
    const std::string canary = scratch_.write_file("work\\canary.txt", "stay");
    clean_for_real(false);

    // On disk the names are lower case, but the items are given in upper case. The report lists
    // each item in the spelling it was given.
    const std::string folder_item = join_path(work_, "LOWER");
    const std::string file_item = join_path(work_, "SINGLE.TMP");
    const CleanReport report = engine_.clean_selected({item(folder_item), item(file_item)});
    EXPECT_TRUE(report.errors.empty());
    EXPECT_EQ(report.cleaned_items, (std::vector<std::string>{folder_item, file_item}));
    // 3 bytes from the folder's file plus 2 from the single file. The canary next to them shows
    // that only the named items go.
    EXPECT_EQ(report.freed_space, 5u);
    EXPECT_FALSE(platform::exists(join_path(work_, "lower\\inner\\a.tmp")));
    EXPECT_FALSE(platform::exists(file));
    EXPECT_TRUE(platform::exists(canary));
}

// Two files with the same name go into one set. The second copy gets " (2)" before its extension,
// and the sizes 1 and 2 tell which copy is which.
TEST_F(CleanExecutor, SameNamesInOneCleanKeepEveryCopy) {
    const std::string first = scratch_.write_file("work\\a\\same.txt", "1");
    const std::string second = scratch_.write_file("work\\b\\same.txt", "22");
    clean_for_real(true);

    EXPECT_TRUE(engine_.clean_selected({item(first), item(second)}).errors.empty());
    // at(0) throws if no set was made, so the test fails instead of reading past the end.
    const std::string set = sets().at(0);
    EXPECT_EQ(platform::status(join_path(set, "same.txt")).value().size, 1u);
    EXPECT_EQ(platform::status(join_path(set, "same (2).txt")).value().size, 2u);
}

// The folder's contents go, including the empty subfolder, but the folder itself stays. That is 1
// + 2 + 3 = 6 bytes freed.
TEST_F(CleanExecutor, FolderItemIsEmptiedBottomUpAndKept) {
    scratch_.write_file("work\\cache\\top.bin", "1");
    scratch_.write_file("work\\cache\\x\\y\\deep.bin", "22");
    scratch_.write_file("work\\cache\\x\\z.bin", "333");
    scratch_.make_folder("work\\cache\\empty");
    const std::string cache = join_path(work_, "cache");
    clean_for_real(true);
    testing::LogCapture log;

    const CleanReport report = engine_.clean_selected({item(cache)});
    EXPECT_EQ(report.cleaned_items, std::vector<std::string>{cache});
    EXPECT_EQ(report.freed_space, 6u);
    EXPECT_TRUE(platform::is_directory(cache));
    // Zero entries means the empty subfolder was removed as well, not only the files.
    EXPECT_EQ(entries_in(cache), 0u);
    // The copies keep their places below the cleaned folder.
    const std::string set = sets().at(0);
    EXPECT_TRUE(platform::is_regular_file(join_path(set, "x\\y\\deep.bin")));
    EXPECT_TRUE(platform::is_regular_file(join_path(set, "top.bin")));

    const auto messages = log.messages();
    // Gives the index of the first matching message, or the number of messages when none matches.
    const auto position = [&](const std::string& message) {
        return std::find(messages.begin(), messages.end(), logged(message)) - messages.begin();
    };
    // Deepest first: y's file and y itself go before x's own file is done with.
    EXPECT_LT(position("已删除文件: " + join_path(cache, "x\\y\\deep.bin")),
              position("已删除空目录: " + join_path(cache, "x\\y")));
    EXPECT_LT(position("已删除空目录: " + join_path(cache, "x\\y")),
              position("已删除空目录: " + join_path(cache, "x")));
}

// Enough files in one folder that their statuses are read beside the removals: each file's
// own size is what the clean reports, without and with backup.
TEST_F(CleanExecutor, FolderOfManyFilesReportsEachFilesSize) {
    // The same 300 files are written once per mode. The first round leaves the kept folder empty,
    // so the second round fills it again from scratch.
    for (const bool backup : {false, true}) {
        std::uint64_t sizes = 0;
        // Each size is index % 13. Indices 0 to 298 are 23 full cycles of 0..12, each adding 78.
        // Index 299 adds 0. The total is 1794 bytes.
        for (std::size_t index = 0; index < 300; ++index) {
            scratch_.write_file("work\\many\\f" + std::to_string(index),
                                std::string(index % 13, 'x'));
            sizes += index % 13;
        }
        const std::string many = join_path(work_, "many");
        clean_for_real(backup);

        const CleanReport report = engine_.clean_selected({item(many)});
        // Streaming the mode into the message tells which round failed.
        EXPECT_EQ(report.freed_space, sizes) << backup;
        EXPECT_EQ(entries_in(many), 0u) << backup;
    }
}

TEST_F(CleanExecutor, ProtectedAndVanishedItems) {
    const std::string file = scratch_.write_file("work\\ok.tmp", "abc");
    clean_for_real(false);
    testing::LogCapture log;

    // One protected path, one path that does not exist, and one real file. Only the protected path
    // becomes an error; the missing one is skipped without a report.
    const CleanReport report = engine_.clean_selected(
        {item("C:\\Windows\\System32\\drivers"), item(join_path(work_, "gone")), item(file)});
    const std::vector<CleanError> refused = {
        {"C:\\Windows\\System32\\drivers", "不安全的路径", ErrorReason::protected_path}};
    EXPECT_EQ(report.errors, refused);
    EXPECT_EQ(report.cleaned_items, std::vector<std::string>{file});
    EXPECT_EQ(report.freed_space, 3u);
    // Message 0 is the start line, so the skip notice for the protected path comes straight after
    // it.
    EXPECT_EQ(log.messages()[1], logged("跳过不安全路径: C:\\Windows\\System32\\drivers"));
    EXPECT_EQ(log.messages().back(), logged("清理完成，释放空间: 3 字节，错误: 1"));
}

// The two cleaners on their own check a path as the clean checks an item's: once they
// checked only its form and the keep list, and recycled a system file.
TEST_F(CleanExecutor, CleanersOnTheirOwnRefuseWhatTheCleanRefuses) {
    // The drive layout makes real files under the system and program folders, so a wrong removal
    // would be visible.
    testing::DriveLayout layout;
    const std::string dll = layout.file("C:\\Windows\\System32\\tesvane-probe.dll", 3);
    const std::string app = layout.folder("C:\\Program Files\\Tesvane Probe");
    const std::string app_file = layout.file(join_path(app, "app.exe"), 4);
    const std::string kept = scratch_.write_file("work\\kept\\a.txt", "k");
    const std::string stored = scratch_.write_file("backups\\20240101_000000\\a.txt", "s");
    // The keep entry is spelled "KEPT" while the folder on disk is "kept". The cases below show
    // the keep list is matched without regard to letter case.
    engine_.set_options({.simulate = false,
                         .backup = false,
                         .backup_dir = backup_dir_,
                         .keep = std::vector<std::string>{join_path(work_, "KEPT")}});
    // Each case gives a path, which cleaner to call (folder or file), a file that must survive,
    // and the expected failure text.
    const struct {
        std::string path;
        bool folder;
        std::string stays;
        const char* error;
    } cases[] = {
        {dll, false, dll, "不安全的路径"},
        {"c:/windows/system32/TESVANE-PROBE.DLL", false, dll, "不安全的路径"},
        {app, true, app_file, "不安全的路径"},
        {"D:\\Temp", true, app_file, "不安全的路径"},
        {stored, false, stored, "不安全的路径"},
        {lower_ascii(join_path(backup_dir_, "20240101_000000")), true, stored, "不安全的路径"},
        {join_path(work_, "Kept\\A.TXT"), false, kept, "用户保留的路径"},
        {join_path(work_, "KEPT"), true, kept, "用户保留的路径"},
        // A folder is no file: sent whole to the bin, it took the kept file or the store along.
        {work_, false, kept, "不是文件"},
        {scratch_.path(), false, stored, "不是文件"},
    };
    // Each cleaner is called directly, with std::nullopt as its second argument. A refusal must
    // arrive as an OsFailure whose text equals the case's.
    for (const auto& c : cases) {
        try {
            c.folder ? engine_._clean_directory(c.path, std::nullopt)
                     : engine_._clean_file(c.path, std::nullopt);
            // Reached only when the call returned instead of throwing.
            ADD_FAILURE() << "not refused: " << c.path;
        } catch (const platform::OsFailure& refused) {
            EXPECT_STREQ(refused.what(), c.error) << c.path;
        }
        // Checked whether or not the call threw, so a refusal that came after a removal is still
        // caught.
        EXPECT_TRUE(platform::exists(c.stays)) << c.path;
    }
}

TEST_F(CleanExecutor, LinkInsideAFolderItemLeavesItsTargetAlone) {
    testing::DriveLayout layout;
    const std::string folder = "C:\\Windows\\SoftwareDistribution\\Download";
    layout.folder(folder);
    layout.file(join_path(scratch_.path(), "outside\\canary.txt"), 6);
    const std::string link = join_path(folder, "tesvane-link");
    // Without a folder link the test has nothing to show, so it is skipped rather than failed.
    if (!layout.folder_link(join_path(scratch_.path(), "outside"), link)) {
        GTEST_SKIP() << "no link to a folder can be made here";
    }
    layout.file(join_path(folder, "update.cab"), 5);
    // The count behind the link is taken before the clean so that it can be compared after.
    const std::size_t behind_link = entries_in(link);
    ASSERT_GT(behind_link, 0u);
    clean_for_real(false);

    const CleanReport report = engine_.clean_selected({item(folder)});
    // Only the 5-byte file counts. The 6-byte canary reached through the link is neither removed
    // nor counted.
    EXPECT_EQ(report.freed_space, 5u);
    EXPECT_EQ(entries_in(link), behind_link);
}

TEST_F(CleanExecutor, EmptyListGivesAnEmptyReport) {
    testing::LogCapture log;
    const CleanReport report = engine_.clean_selected({});
    EXPECT_TRUE(report.cleaned_items.empty());
    EXPECT_TRUE(report.errors.empty());
    EXPECT_EQ(report.freed_space, 0u);
    // With no items there are exactly two log lines: the start with a count of 0, and the summary.
    EXPECT_EQ(log.messages(),
              (std::vector<std::string>{logged("开始清理 0 个项目"),
                                        logged("清理完成，释放空间: 0 字节，错误: 0")}));
}

TEST_F(CleanExecutor, FreedSpaceStopsAtTheLargestSizeInsteadOfWrapping) {
    // A real clean empties the bin once per item (a simulation counts the one bin once).
    clean_for_real(false);
    // Two items of 2^63 bytes sum to 2^64, which would wrap to 0 in 64 bits, and the file would
    // then leave the total at 3. The test expects the total to stay at the largest value instead.
    const std::uint64_t half = std::uint64_t{1} << 63;
    const std::string file = scratch_.write_file("work\\small.log", "123");
    const CleanReport report =
        engine_.clean_selected({item("C:\\$Recycle.Bin", half, "recycle"),
                                item("C:\\$Recycle.Bin", half, "recycle"), item(file)});
    EXPECT_EQ(report.cleaned_items.size(), 3u);
    EXPECT_EQ(report.freed_space, std::numeric_limits<std::uint64_t>::max());
    // The deleted-bytes total is held to the same limit.
    EXPECT_EQ(report.deleted_bytes, std::numeric_limits<std::uint64_t>::max());
}

TEST_F(CleanExecutor, SetFolderThatCannotBeMadeStopsTheCleanBeforeAnything) {
    const std::string file = scratch_.write_file("work\\keep.txt", "x");
    const std::string blocker = scratch_.write_file("blocker", "x");
    // The backup folder is given as an existing file, so no set folder can be made inside it.
    engine_.set_options({.simulate = false, .backup = true, .backup_dir = blocker});

    // The failure is thrown out of clean_selected rather than reported. Since the file still
    // exists, the set is made before any item is removed.
    EXPECT_THROW(engine_.clean_selected({item(file)}), platform::OsFailure);
    EXPECT_TRUE(platform::exists(file));
}

TEST_F(CleanExecutor, FileThatCannotBeRemovedIsLoggedAndTheRestCleaned) {
    scratch_.write_file("work\\dir\\free.bin", "12");
    const std::string stuck = scratch_.write_file("work\\dir\\locked\\stuck.bin", "345");
    const std::string locked = join_path(work_, "dir\\locked");
    // Where a folder cannot be made read-only, the locked file could be removed, so the test is
    // skipped.
    if (!testing::make_read_only_folder(locked)) {
        GTEST_SKIP() << "no folder can be made read-only here";
    }
    clean_for_real(false);
    testing::LogCapture log;

    const CleanReport report = engine_.clean_selected({item(join_path(work_, "dir"))});
    // Write access is restored right after the clean, so the stuck file and its folder can be
    // removed afterwards.
    testing::make_readable(locked);
    // Only the 2-byte file counts. The 3 bytes that stayed are not reported as freed.
    EXPECT_EQ(report.freed_space, 2u);
    EXPECT_TRUE(platform::exists(stuck));
    const auto messages = log.messages();
    EXPECT_TRUE(std::any_of(messages.begin(), messages.end(), [&](const std::string& message) {
        return message.starts_with(logged("删除文件 " + stuck + " 失败: "));
    }));
}

TEST_F(CleanExecutor, OnlyFullyQualifiedPathsOnDriveCAreCleaned) {
    clean_for_real(false);
    const std::string kept = scratch_.write_file("work\\kept.txt", "canary");
    constexpr ErrorReason unsafe_path = ErrorReason::unsafe_path;
    constexpr ErrorReason protected_path = ErrorReason::protected_path;
    // Each path is paired with the reason expected. unsafe_path covers forms that are not a plain,
    // fully qualified path on drive C, plus the drive's root. protected_path covers paths that,
    // once dots, trailing spaces and ".." are resolved, land on a protected place.
    const std::vector<std::pair<std::string, ErrorReason>> refused = {
        {"work\\kept.txt", unsafe_path},               // relative
        {"C:work\\kept.txt", unsafe_path},             // drive-relative
        {"D:\\Temp\\x.tmp", unsafe_path},              // another drive
        {"\\\\server\\share\\x.tmp", unsafe_path},     // UNC
        {"\\\\?\\C:\\Program Files\\x", unsafe_path},  // extended-length form
        {"\\\\.\\C:\\Windows", unsafe_path},           // device form
        {"C:Program Files\\x", unsafe_path},
        {"C:\\ProgramData.", protected_path},  // Windows drops the dot
        {"C:\\ProgramData \\", protected_path},
        {"/tmp/x.tmp", unsafe_path},  // a POSIX path
        {kept + std::string(1, '\0') + "x", unsafe_path},
        {kept + "\n", unsafe_path},
        {"C:\\Temp\\..\\..\\Windows\\System32\\x.dll", protected_path},
        {"c:\\windows\\SYSTEM32\\..", protected_path},  // C:\Windows itself
        {"C:/Program Files/", protected_path},
        {"C:\\Windows\\System32 .\\drivers", protected_path},
        {"C:\\Temp\\..\\..", unsafe_path},  // the drive's root
        {kept + ":stream", unsafe_path},    // a stream of the file, not an entry of its own
        {kept + "::$DATA", unsafe_path},    // the file itself, spelled as its stream
        {"C:\\", unsafe_path},
        {"", unsafe_path},
    };
    std::vector<ScanItem> items;
    for (const auto& [path, reason] : refused) {
        items.push_back(item(path));
    }
    // All paths go in one clean, and the errors must come back in the order the items were given.
    const CleanReport report = engine_.clean_selected(items);
    EXPECT_TRUE(report.cleaned_items.empty());
    ASSERT_EQ(report.errors.size(), refused.size());
    for (std::size_t i = 0; i < refused.size(); ++i) {
        const auto& [path, reason] = refused[i];
        // Every refusal carries the same message text; only the reason tells the two cases apart.
        EXPECT_EQ(report.errors[i], (CleanError{path, "不安全的路径", reason})) << path;
    }
    EXPECT_TRUE(platform::exists(kept));
}

TEST_F(CleanExecutor, SetsDatedAfterTheClockNeverMakeACleanWithBackupFail) {
    // A clock set back: six sets of the store carry later times than the new one.
    for (int second = 0; second < 6; ++second) {
        // Six set folders named later than the clock, as if the clock had been set back.
        const std::string set = join_path(backup_dir_, "20991231_23595" + std::to_string(second));
        EXPECT_TRUE(platform::create_directories(set));
        // Each one gets a manifest, so the store counts it as a real set.
        ASSERT_TRUE(BackupSetManifest::open(set, platform::FileTime{}));
    }
    const std::string file = scratch_.write_file("work\\a.log", "abc");
    clean_for_real(true);
    testing::LogCapture log;

    const CleanReport report = engine_.clean_selected({item(file, 3)});
    // The streamed text is only evaluated when the expectation fails, that is when errors is not
    // empty, so front() has an element.
    EXPECT_TRUE(report.errors.empty()) << report.errors.front().error;
    EXPECT_EQ(report.cleaned_items, std::vector<std::string>{file});
    ASSERT_FALSE(report.backup_set.empty());
    const auto record = read_backup_manifest(report.backup_set);
    ASSERT_TRUE(record);
    EXPECT_EQ(record.value().copies.size(), 1u);
    const std::vector<std::string> kept = sets();
    // Of the six older sets plus the new one, five remain, and the new one is among them.
    EXPECT_EQ(kept.size(), 5u);
    EXPECT_NE(std::find(kept.begin(), kept.end(), report.backup_set), kept.end());
    const auto messages = log.messages();
    // The warning about a set dated later than now appears exactly once, not once for each such
    // set.
    EXPECT_EQ(std::count_if(messages.begin(), messages.end(),
                            [](const std::string& message) {
                                return message.starts_with(logged("备份集的时间晚于当前时间: "));
                            }),
              1);
}

}  // namespace
}  // namespace tesvane
