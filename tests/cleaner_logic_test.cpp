// The engine's state after construction, option merging and the protected-path check.
#include "tesvane/cleaner_logic.h"

#include <gtest/gtest.h>

#include "backup_location.h"
#include "test_support.h"
#include "tesvane/path_text.h"

namespace tesvane {
namespace {

using testing::FakeEnvironment;
using testing::LogCapture;
using testing::ScratchFolder;

struct PathCase {
    const char* path;
    bool safe;
};

// One engine, with TEMP pointing at a scratch folder, classifies every case; a mismatch prints the
// offending path.
void expect_classified(const std::vector<PathCase>& cases) {
    ScratchFolder scratch;
    const FakeEnvironment environment({{"TEMP", scratch.path()}});
    const CleanerLogic engine(environment);
    for (const PathCase& c : cases) {
        EXPECT_EQ(engine._is_safe_path(c.path), c.safe) << c.path;
    }
}

// Case by case: a path is refused when its text begins with a protected folder, with no separator
// needed, so Program FilesX is refused too. C:\Windows and C:\ProgramData are refused only as
// written, so their subfolders Temp, Prefetch and WER pass. Another drive passes, and a path with
// no drive letter is refused.
TEST(CleanerLogic, SafePathRefusesProtectedFoldersAsWritten) {
    expect_classified({
        {"C:\\Windows\\System32", false},
        {"C:\\Windows\\System32\\spool\\PRINTERS", false},
        {"C:\\Windows\\SysWOW64\\x.dll", false},
        {"C:\\Program Files\\App\\log.txt", false},
        {"C:\\Program Files (x86)", false},
        {"C:\\Program FilesX", false},  // a prefix needs no separator
        {"C:\\Windows", false},
        {"C:\\ProgramData", false},
        {"C:\\Windows\\Temp", true},
        {"C:\\Windows\\Prefetch", true},
        {"C:\\ProgramData\\Microsoft\\Windows\\WER", true},
        {"C:\\Users", true},
        {"D:\\Program Files", true},
        {"Microsoft\\Windows\\WER", false},  // not a path on a drive
    });
}

// Case, slash direction, trailing separators and . or .. segments do not slip past the check. A
// path that goes through a protected folder is refused even when .. leads back out:
// System32\..\Temp lands on C:\Windows\Temp, which passes on its own. The drive root is refused in
// every spelling.
TEST(CleanerLogic, SafePathRefusesOtherSpellingsOfProtectedFolders) {
    expect_classified({
        {"c:\\windows\\system32\\drivers", false},
        {"C:/Windows/System32", false},
        {"C:\\PROGRAM FILES (X86)\\App", false},
        {"C:\\Windows\\", false},
        {"C:\\ProgramData\\\\", false},
        {"c:/programdata/", false},
        {"C:\\Windows\\.", false},
        {"C:\\Windows\\Temp\\..", false},
        {"C:\\Users\\..\\Windows\\System32\\x.dll", false},
        {"C:\\.\\Program Files", false},
        {"C:\\Windows\\System32\\..\\Temp", false},
        {"C:\\", false},
        {"C:", false},
        {"C:/", false},
        {"c:\\", false},
        {"C:\\Windows\\Temp\\.\\x", true},
        {"C:\\Users\\..\\Users\\me", true},
        {"C:\\Windows.old", true},
    });
}

TEST(CleanerLogic, StartsWithDefaultStateAndCreatesBackupFolderWhenAsked) {
    ScratchFolder scratch;
    const std::string temp = scratch.make_folder("temp");
    const FakeEnvironment environment({{"TEMP", temp}});
    const CleanerLogic engine(environment);
    engine.create_backup_dir_if_missing();

    EXPECT_TRUE(engine.options().simulate);
    EXPECT_TRUE(engine.options().backup);
    // The options keep no backup_dir while backup_dir() still reports the default folder in use,
    // which the next-but-one check finds on disk.
    EXPECT_FALSE(engine.options().backup_dir.has_value());
    // The protected prefixes come back in this order: System32, SysWOW64, then both Program Files
    // folders.
    EXPECT_EQ(engine.safe_paths(),
              (std::vector<std::string>{"C:\\Windows\\System32", "C:\\Windows\\SysWOW64",
                                        "C:\\Program Files", "C:\\Program Files (x86)"}));
    EXPECT_EQ(engine.max_backups(), 5);
    EXPECT_EQ(engine.max_backup_size(), 1073741824);
    EXPECT_TRUE(platform::is_directory(engine.backup_dir())) << engine.backup_dir();
}

// Fields left out of a set_options call keep their values: simulate, set to false in the first
// call, is still false after the third.
TEST(CleanerLogic, SetOptionsMergesWhatIsGiven) {
    ScratchFolder scratch;
    const FakeEnvironment environment({{"TEMP", scratch.path()}});
    CleanerLogic engine(environment);
    const std::string original_backup_dir = engine.backup_dir();

    engine.set_options({.simulate = false});
    EXPECT_FALSE(engine.options().simulate);
    EXPECT_TRUE(engine.options().backup);

    // An empty folder name is kept in the options as given, yet the folder in use stays the one
    // chosen at construction.
    engine.set_options({.backup_dir = ""});
    EXPECT_EQ(engine.backup_dir(), original_backup_dir);
    EXPECT_EQ(engine.options().backup_dir, std::optional<std::string>(""));

    const std::string chosen = join_path(scratch.path(), "chosen\\nested");
    // A chosen folder is created together with its missing parents, nested included.
    engine.set_options(
        {.backup = false, .backup_dir = chosen, .max_backups = 2, .max_backup_size = 10});
    EXPECT_FALSE(engine.options().simulate);
    EXPECT_FALSE(engine.options().backup);
    EXPECT_EQ(engine.backup_dir(), chosen);
    EXPECT_TRUE(platform::is_directory(chosen));
    EXPECT_EQ(engine.max_backups(), 2);
    EXPECT_EQ(engine.max_backup_size(), 10);

    // An existing entry is taken as it stands, even a file.
    const std::string file = scratch.write_file("plain.txt", "x");
    engine.set_options({.backup_dir = file});
    EXPECT_EQ(engine.backup_dir(), file);
    EXPECT_TRUE(platform::is_regular_file(file));
}

// With create_backup_dir false the engine takes the folder by name and never makes it.
TEST(CleanerLogic, BackupFolderIsLeftMissingWhenTheCallerOnlyReadsTheStore) {
    ScratchFolder scratch;
    const std::string temp = scratch.make_folder("temp");
    const FakeEnvironment environment({{"TEMP", temp}, {"TMPDIR", temp}});
    // On Linux the default lies in the host's /tmp, where another engine may have made it.
    const bool existed = platform::exists(default_backup_dir(environment));
    CleanerLogic engine(environment);
    EXPECT_EQ(platform::exists(engine.backup_dir()), existed) << engine.backup_dir();

    const std::string chosen = join_path(scratch.path(), "chosen");
    engine.set_options({.backup_dir = chosen, .create_backup_dir = false});
    EXPECT_EQ(engine.backup_dir(), chosen);
    EXPECT_FALSE(platform::exists(chosen));
}

// A folder that cannot be made still becomes the backup folder; the failure yields a single
// WARNING record naming the folder, followed by the system's reason.
TEST(CleanerLogic, BackupFolderThatCannotBeCreatedIsLoggedAndKept) {
    ScratchFolder scratch;
    const FakeEnvironment environment({{"TEMP", scratch.path()}});
    CleanerLogic engine(environment);
    // A folder beneath a plain file can never be created.
    const std::string impossible = join_path(scratch.write_file("file.txt", "x"), "backup");

    LogCapture log;
    engine.set_options({.backup_dir = impossible});

    EXPECT_EQ(engine.backup_dir(), impossible);
    const auto records = log.records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].level, "WARNING");
    EXPECT_TRUE(
        records[0].message.starts_with(testing::logged("无法创建备份目录: " + impossible + ": ")))
        << records[0].message;
}

TEST(CleanerLogic, DiskInfoIsConsistent) {
    ScratchFolder scratch;
    const FakeEnvironment environment({{"TEMP", scratch.path()}});
    const CleanerLogic engine(environment);
    const DiskUsage usage = engine.get_disk_info();
    EXPECT_GT(usage.total, 0);  // the test machine has a drive C:
    // used must equal total minus free exactly, and percent must lie between 0 and 100.
    EXPECT_DOUBLE_EQ(usage.used, usage.total - usage.free);
    EXPECT_GE(usage.percent, 0);
    EXPECT_LE(usage.percent, 100);
}

}  // namespace
}  // namespace tesvane
