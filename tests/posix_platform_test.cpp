// POSIX only: how the platform layer maps a Wine prefix onto the Windows machine.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "drive_layout.h"
#include "recycle_bin.h"
#include "test_support.h"
#include "tesvane/cleaner_logic.h"
#include "tesvane/platform/platform.h"
#include "tesvane/platform/wine_prefix.h"

namespace tesvane {
namespace {

namespace fs = std::filesystem;
using testing::FakeEnvironment;

// A Wine prefix built for one test, made current for its lifetime.
class PrefixFixture : public ::testing::Test {
  protected:
    // Remembers the current prefix and creates a unique folder with mkdtemp, which rewrites the
    // XXXXXX in place and so needs a writable array. It then adds an empty dosdevices folder and
    // makes that prefix current.
    void SetUp() override {
        saved_prefix_ = platform::wine_prefix();
        char pattern[] = "/tmp/tesvane-drives-XXXXXX";
        prefix_ = ::mkdtemp(pattern);
        fs::create_directories(prefix_ / "dosdevices");
        platform::set_wine_prefix(prefix_.string());
    }
    // The earlier prefix is restored before the folder is removed, so nothing later sees a deleted
    // prefix.
    void TearDown() override {
        platform::set_wine_prefix(saved_prefix_);
        fs::remove_all(prefix_);
    }

    // Adds a dosdevices link named "<letter>:" that points to drive_<letter>. When ready is false
    // the folder is never created and the link dangles.
    fs::path add_drive(char letter, bool ready = true) {
        const fs::path folder = prefix_ / (std::string("drive_") + letter);
        if (ready) {
            fs::create_directories(folder);
        }
        fs::create_directory_symlink(folder,
                                     prefix_ / "dosdevices" / (std::string(1, letter) + ":"));
        return folder;
    }

    fs::path prefix_;
    std::string saved_prefix_;
};

TEST_F(PrefixFixture, DrivesAreTheDosdevicesEntries) {
    add_drive('a');
    add_drive('c');
    add_drive('d', false);  // dangling, like an optical drive without a disc
    add_drive('e');
    fs::create_directory_symlink("/", prefix_ / "dosdevices" / "z:");
    fs::create_directory_symlink("/dev/ttyS0", prefix_ / "dosdevices" / "com1");

    // Bits are counted from 'a' as 0: a=0, c=2, d=3, e=4 and z=25, giving 1+4+8+16+33554432 =
    // 33554461. The dangling d still counts, while com1 is not a drive and stays out.
    EXPECT_EQ(platform::logical_drive_mask(), 1u << 0 | 1u << 2 | 1u << 3 | 1u << 4 | 1u << 25);
    // Letters match in either case. A drive counts as ready only when its link reaches an existing
    // folder.
    EXPECT_TRUE(platform::drive_ready('A'));
    EXPECT_TRUE(platform::drive_ready('c'));
    EXPECT_FALSE(platform::drive_ready('D'));
    EXPECT_FALSE(platform::drive_ready('Z'));  // the host's root never counts
    EXPECT_FALSE(platform::drive_ready('Q'));
}

TEST_F(PrefixFixture, BackupFolderGoesToFirstReadyDriveOtherThanC) {
    const fs::path drive_a = add_drive('a');
    const fs::path drive_c = add_drive('c');
    add_drive('d', false);
    add_drive('e');
    fs::create_directories(drive_c / "temp");
    // TEMP points into drive C, at a folder that exists.
    const FakeEnvironment environment({{"TEMP", "C:\\temp"}});

    const CleanerLogic engine(environment);
    engine.create_backup_dir_if_missing();
    // C is passed over, and A is the first ready drive ahead of the dangling D and of E. The
    // folder is created inside A's folder in the prefix.
    EXPECT_EQ(engine.backup_dir(), "A:\\Tesvane_Backup");
    EXPECT_TRUE(fs::is_directory(drive_a / "Tesvane_Backup"));
}

// Without another drive the backup folder goes to the host's temporary folder, never into
// the prefix, whose Temp (Wine's TEMP) the scanners read.
TEST_F(PrefixFixture, BackupFolderWithOnlyDriveCIsInTheHostTempFolder) {
    const fs::path drive_c = add_drive('c');
    fs::create_directories(drive_c / "temp");
    char pattern[] = "/tmp/tesvane-host-tmp-XXXXXX";
    const std::string host_tmp = ::mkdtemp(pattern);
    const std::string in_drive_c = (drive_c / "temp").string();
    const std::string in_prefix = (prefix_ / "tmp").string();
    fs::create_directories(in_prefix);

    // The host temporary folder is used only when TMPDIR names an existing host folder outside
    // drive C and the prefix. A trailing slash is not doubled. A missing folder, a folder inside C
    // or the prefix, and a Windows path all fall back to /tmp.
    const struct {
        std::optional<std::string> tmpdir;
        std::string expected;
    } cases[] = {
        {std::nullopt, "/tmp/Tesvane_Backup"},
        {host_tmp, host_tmp + "/Tesvane_Backup"},
        {host_tmp + "/", host_tmp + "/Tesvane_Backup"},
        {in_drive_c, "/tmp/Tesvane_Backup"},
        {in_prefix, "/tmp/Tesvane_Backup"},
        {"C:\\temp", "/tmp/Tesvane_Backup"},  // a Windows path is not the host's
        {host_tmp + "/missing", "/tmp/Tesvane_Backup"},
    };
    for (const auto& c : cases) {
        // A new environment per case, with TEMP and TMP both inside drive C so they are never
        // picked.
        FakeEnvironment environment({{"TEMP", "C:\\temp"}, {"TMP", "C:\\temp"}});
        if (c.tmpdir) {
            environment.set("TMPDIR", *c.tmpdir);
        }
        const CleanerLogic engine(environment);
        engine.create_backup_dir_if_missing();
        EXPECT_EQ(engine.backup_dir(), c.expected) << c.tmpdir.value_or("(unset)");
    }
    // The backup folder was created in the host folder, and nothing was left in drive C's temp or
    // the prefix's tmp.
    EXPECT_TRUE(fs::is_directory(host_tmp + "/Tesvane_Backup"));
    EXPECT_FALSE(fs::exists(drive_c / "temp" / "Tesvane_Backup"));
    EXPECT_FALSE(fs::exists(in_prefix + "/Tesvane_Backup"));
    fs::remove_all(host_tmp);
}

TEST_F(PrefixFixture, NoPrefixMeansNoDrivesAndAZeroDisk) {
    // The prefix points at a folder that does not exist.
    platform::set_wine_prefix((prefix_ / "absent").string());
    EXPECT_EQ(platform::logical_drive_mask(), 0u);
    // TMPDIR is set to the existing prefix folder.
    const FakeEnvironment environment({{"TMPDIR", prefix_.string()}});
    const DiskUsage usage = CleanerLogic(environment).get_disk_info();
    // Without drives, disk usage is all zero rather than a failure.
    EXPECT_TRUE(usage.is_zero());
}

TEST_F(PrefixFixture, PathTextsMapIntoThePrefixIgnoringCase) {
    const fs::path drive_c = add_drive('c');
    fs::create_directories(drive_c / "windows" / "inf");
    fs::create_directories(drive_c / "users" / "me");
    const std::string c = (prefix_ / "dosdevices" / "c:").string();

    const struct {
        const char* text;
        std::string expected;
    } cases[] = {
        {"C:\\Windows\\INF", c + "/windows/inf"},
        {"c:/WINDOWS/inf", c + "/windows/inf"},
        {"C:\\Users\\me\\Missing\\Deeper", c + "/users/me/Missing/Deeper"},
        {"C:\\", c},
        {"C:", c},
        {"/tmp\\Tesvane_Backup", "/tmp/Tesvane_Backup"},
        {"Microsoft\\Windows\\WER", "Microsoft/Windows/WER"},
    };
    for (const auto& mapping : cases) {
        EXPECT_EQ(platform::native_path(mapping.text), mapping.expected) << mapping.text;
    }
    // Lookups through the mapping ignore case too.
    EXPECT_TRUE(platform::is_directory("C:\\WINDOWS\\Inf"));
    // The system's spelling of a path has the disk's letter case where the path exists.
    EXPECT_EQ(platform::system_full_path("C:\\WINDOWS\\Inf"), "C:\\windows\\inf");
    // Existing parts take the disk's case, and the missing last part keeps its own.
    EXPECT_EQ(platform::system_full_path("C:\\Users\\ME\\Missing"), "C:\\users\\me\\Missing");
    EXPECT_EQ(platform::system_full_path("C:\\"), "C:\\");
}

TEST(PosixPlatform, EnvironmentFallsBackToWhatWineGives) {
    const platform::Environment& environment = platform::process_environment();
    for (const char* name : {"USERNAME", "USERPROFILE", "APPDATA", "LOCALAPPDATA", "TEMP"}) {
        // Any of these set in the process would be returned as set, so the fallback cannot be
        // checked.
        if (std::getenv(name) != nullptr) {
            GTEST_SKIP() << name << " is set in this process";
        }
    }
    const std::string user = *environment.get("USERNAME");
    EXPECT_FALSE(user.empty());
    EXPECT_EQ(environment.get("USERPROFILE"), "C:\\users\\" + user);
    EXPECT_EQ(environment.get("APPDATA"), "C:\\users\\" + user + "\\AppData\\Roaming");
    EXPECT_EQ(environment.get("LOCALAPPDATA"), "C:\\users\\" + user + "\\AppData\\Local");
    EXPECT_EQ(environment.get("TEMP"), "C:\\users\\" + user + "\\AppData\\Local\\Temp");
    EXPECT_EQ(environment.get("TMP"), environment.get("TEMP"));
    // A variable with no fallback and no value gives nullopt.
    EXPECT_EQ(environment.get("TESVANE_SURELY_UNSET"), std::nullopt);
}

TEST(PosixPlatform, ProcessOutputAndExitCodeAreCaptured) {
    // Standard output and standard error are captured apart from each other, together with exit
    // code 3.
    const auto run = platform::run_process("sh", {"-c", "echo out; echo 'err text' >&2; exit 3"},
                                           testing::kChildTimeLimit);
    ASSERT_TRUE(run) << run.error().description;
    EXPECT_EQ(run.value().exit_code, 3);
    EXPECT_EQ(run.value().standard_output, "out\n");
    EXPECT_EQ(run.value().standard_error, "err text\n");
    EXPECT_FALSE(run.value().timed_out);
}

TEST(PosixPlatform, ProcessPastItsTimeLimitIsKilledWithWhatItWroteKept) {
    // The child leaves a grandchild holding the pipes open: the limit ends the wait anyway.
    const auto run = platform::run_process("sh", {"-c", "echo started; sleep 3 & sleep 300"},
                                           std::chrono::milliseconds(200));
    ASSERT_TRUE(run) << run.error().description;
    EXPECT_TRUE(run.value().timed_out);
    // What was written before the kill is still returned.
    EXPECT_EQ(run.value().standard_output, "started\n");
}

TEST(PosixPlatform, RecycledFilesGoToTheTrashWithARecord) {
    testing::ScratchFolder scratch;
    // Two files with the same base name from different folders.
    const std::string first = scratch.write_file("a\\same.txt", "1");
    const std::string second = scratch.write_file("b\\same.txt", "22");
    ASSERT_TRUE(platform::shell_recycle_file(first));
    ASSERT_TRUE(platform::shell_recycle_file(second));

    const fs::path trash = fs::path(std::getenv("XDG_DATA_HOME")) / "Trash";
    EXPECT_TRUE(fs::exists(trash / "files" / "same.txt"));
    // The second gets ".1" added, in files and in its info record alike.
    EXPECT_TRUE(fs::exists(trash / "files" / "same.txt.1"));
    std::ifstream record(trash / "info" / "same.txt.1.trashinfo");
    const std::string contents((std::istreambuf_iterator<char>(record)), {});
    // canonical resolves links, so the record's Path is compared against the real host folder.
    const fs::path real_folder =
        fs::canonical(fs::path(platform::native_path(second)).parent_path());
    EXPECT_NE(contents.find("Path=" + (real_folder / "same.txt").string()), std::string::npos)
        << contents << real_folder;
    EXPECT_NE(contents.find("DeletionDate="), std::string::npos);

    // Emptying returns 0 and leaves both the files and the info folders empty.
    const auto emptied = platform::shell_empty_recycle_bin();
    ASSERT_TRUE(emptied);
    EXPECT_EQ(emptied.value(), 0);
    EXPECT_TRUE(fs::is_empty(trash / "files"));
    EXPECT_TRUE(fs::is_empty(trash / "info"));
}

}  // namespace
}  // namespace tesvane

namespace tesvane {
namespace {

// With a trash that cannot be read, the shell step fails too: the direct removal decides, and
// when it fails as well the user sees the PowerShell step's message.
class BrokenShellRecycleBin : public ::testing::Test {
  protected:
    // A plain file stands where Trash/files should be, so the trash cannot be used.
    void SetUp() override {
        fs::create_directories(fs::path(xdg_.path()) / "Trash");
        std::ofstream(fs::path(xdg_.path()) / "Trash" / "files") << "not a folder";
    }
    testing::ScratchFolder scratch_;
    // A host-side folder made with mkdtemp and removed on destruction. Members are built in
    // declaration order, so it exists before data_home_ points XDG_DATA_HOME at it.
    struct NativeScratch {
        NativeScratch() {
            char pattern[] = "/tmp/tesvane-xdg-XXXXXX";
            folder = ::mkdtemp(pattern);
        }
        ~NativeScratch() { fs::remove_all(folder); }
        const std::string& path() const { return folder; }
        std::string folder;
    } xdg_;
    testing::ScopedProcessVariable data_home_{"XDG_DATA_HOME", xdg_.path()};
    // PATH names only an empty folder, so no powershell.exe or other program can be found.
    testing::ScopedProcessVariable path_{"PATH", scratch_.make_folder("no-programs")};
};

TEST_F(BrokenShellRecycleBin, AllStepsFailingGiveThePowerShellMessage) {
    testing::LogCapture log;

    // Every step fails here: the shell step, the PowerShell step and the direct removal, since the
    // test lays out no recycle-bin folder.
    const RecycleBinResult result = empty_recycle_bin();
    EXPECT_FALSE(result.success);
    // The result carries the PowerShell step's message, while the shell step's error code only
    // reaches the log.
    EXPECT_EQ(result.error, "powershell.exe 不可用，尝试使用 WinAPI 清空回收站");
    const auto messages = log.messages();
    EXPECT_NE(
        std::find(messages.begin(), messages.end(), "SHEmptyRecycleBinW 返回错误码: 0x80004005"),
        messages.end());
}

TEST_F(BrokenShellRecycleBin, DirectRemovalEmptiesTheRecycleBinFolder) {
    testing::DriveLayout layout;
    // A layout that gives drive C a recycle-bin folder with a per-user subfolder and a
    // desktop.ini, so the direct removal has something to work on.
    layout.file("C:\\$Recycle.Bin\\S-1-5-21-1\\$RABC.txt", 10);
    layout.file("C:\\$Recycle.Bin\\desktop.ini", 1);
    testing::LogCapture log;

    // The shell and PowerShell steps still fail, and the direct removal alone decides success.
    EXPECT_TRUE(empty_recycle_bin().success);
    EXPECT_EQ(log.messages().back(), "使用文件删除方式清空回收站成功");
    const auto left = platform::list_directory("C:\\$Recycle.Bin");
    ASSERT_TRUE(left);
    // The recycle-bin folder itself stays, since listing it succeeds, but everything in it,
    // desktop.ini included, is gone.
    EXPECT_TRUE(left.value().empty());
}

}  // namespace
}  // namespace tesvane
