// A real clean attacked as a hostile user would: odd names, links swapped in after the scan,
// pipes, devices, a full backup disk, a very deep tree. Each case keeps a canary outside the
// selection and checks it is still there afterwards. Linux makes these cases on the test
// prefix; the Windows build checks the same rules through its own tests.
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>

#include "backup_manifest.h"
#include "test_support.h"
#include "tesvane/cleaner_logic.h"
#include "tesvane/path_text.h"
#include "tesvane/platform/wine_prefix.h"

namespace tesvane {
namespace {

namespace fs = std::filesystem;
using testing::logged;

class CleanAttack : public ::testing::Test {
  protected:
    CleanAttack() : engine_(environment_) {
        engine_.set_options({.simulate = false, .backup = false, .backup_dir = backup_dir_});
        fs::create_directories(outside_);
        std::ofstream(outside_ / "canary.txt") << "still here";
    }
    ~CleanAttack() override { fs::remove_all(outside_); }

    fs::path native(const std::string& windows_path) const {
        return platform::native_path(windows_path);
    }
    bool canary_alive() const { return fs::exists(outside_ / "canary.txt"); }

    CleanReport clean(const std::string& path, const std::string& type = "temp") {
        return engine_.clean_selected({ScanItem{.path = path, .size = 0, .type = type}});
    }

    testing::ScopedTrash trash_;  // recycled files stay out of other tests' scans
    testing::ScratchFolder scratch_;
    testing::FakeEnvironment environment_{{"TMPDIR", scratch_.path()}};
    std::string backup_dir_ = join_path(scratch_.path(), "backups");
    std::string temp_ = scratch_.make_folder("Temp");
    // A host folder outside the prefix's drives.
    fs::path outside_ = fs::path(platform::wine_prefix()).parent_path() /
                        ("tesvane-outside-" + std::to_string(::getpid()));
    CleanerLogic engine_;
};

TEST_F(CleanAttack, NamesHoldingBackslashesStayNamesInTheirFolder) {
    // "..\..\x" on Linux is one name; read as a Windows path it would climb out of Temp.
    scratch_.write_file("victim.txt", "keep");
    const std::string weird = "..\\..\\victim.txt";
    std::ofstream(native(temp_) / weird) << "temp file";
    const auto listing = platform::list_directory(temp_);
    ASSERT_TRUE(listing);
    ASSERT_EQ(listing.value().size(), 1u);
    const std::string listed = join_path(temp_, listing.value()[0].name);

    const CleanReport report = clean(listed);
    EXPECT_EQ(report.cleaned_items, std::vector<std::string>{listed});
    EXPECT_TRUE(report.errors.empty());
    EXPECT_FALSE(fs::exists(native(temp_) / weird));
    EXPECT_TRUE(platform::exists(join_path(scratch_.path(), "victim.txt")));

    // Inside a folder item the same name is emptied with its folder, and nothing else.
    const std::string downloads = scratch_.make_folder("Downloads");
    std::ofstream(native(downloads) / weird) << "download";
    const CleanReport folder = clean(downloads, "downloads");
    EXPECT_EQ(folder.cleaned_items, std::vector<std::string>{downloads});
    EXPECT_TRUE(folder.errors.empty());
    EXPECT_TRUE(fs::is_empty(native(downloads)));
    EXPECT_TRUE(platform::exists(join_path(scratch_.path(), "victim.txt")));
}

TEST_F(CleanAttack, NamesThatAreNotUtf8AreCleanedAsListed) {
    const std::string name = "bad\xff\xfe name.tmp.";
    std::ofstream(native(temp_) / name) << "x";
    std::ofstream(native(temp_) / "bad") << "neighbour";
    const auto listing = platform::list_directory(temp_);
    ASSERT_TRUE(listing);
    std::string listed;
    for (const auto& entry : listing.value()) {
        if (entry.name != "bad") {
            listed = join_path(temp_, entry.name);
        }
    }
    const CleanReport report = clean(listed);
    EXPECT_TRUE(report.errors.empty());
    EXPECT_FALSE(fs::exists(native(temp_) / name));
    EXPECT_TRUE(fs::exists(native(temp_) / "bad"));
}

TEST_F(CleanAttack, EscapedBytesSpellNoWayIntoAProtectedFolder) {
    // U+F020 stands for a space in a Linux name: hand-written, it spells "Program Files".
    const std::string app = "C:\\Program Files\\App" + std::to_string(::getpid());
    fs::create_directories(native(app));
    std::ofstream(native(app) / "app.exe") << "program";
    const std::string spelled =
        "C:\\Program\xEF\x80\xA0"
        "Files\\App" +
        std::to_string(::getpid());

    const CleanReport report = clean(spelled);
    const bool kept = fs::exists(native(app) / "app.exe");
    fs::remove_all(native(app));
    std::error_code ignored;
    fs::remove(native("C:\\Program Files"), ignored);  // only when it is empty
    EXPECT_TRUE(report.cleaned_items.empty());
    EXPECT_EQ(report.errors.size(), 1u);
    EXPECT_TRUE(kept);
}

TEST_F(CleanAttack, FolderSwappedForALinkAfterTheScanIsNotEntered) {
    const std::string cache = scratch_.make_folder("Temp\\cache");
    scratch_.write_file("Temp\\cache\\old.tmp", "x");
    const std::string file_in_cache = join_path(cache, "canary.txt");
    // Between scan and clean the folder becomes a link to a host folder.
    fs::remove_all(native(cache));
    fs::create_directory_symlink(outside_, native(temp_) / "cache");

    for (const std::string& item : {cache, file_in_cache}) {
        const CleanReport report = clean(item);
        EXPECT_TRUE(report.cleaned_items.empty()) << item;
        ASSERT_EQ(report.errors.size(), 1u) << item;
        EXPECT_EQ(report.errors[0].path, item);
    }
    // The cleaners on their own meet the link as the clean does.
    EXPECT_EQ(engine_._clean_directory(cache, std::nullopt), 0u);
    EXPECT_EQ(engine_._clean_file(file_in_cache, std::nullopt), 0u);
    // As a folder item's parent, too: Temp itself is the item.
    const CleanReport whole = clean(temp_);
    EXPECT_EQ(whole.cleaned_items, std::vector<std::string>{temp_});
    ASSERT_EQ(whole.errors.size(), 1u);
    EXPECT_EQ(whole.errors[0].path, cache);
    EXPECT_TRUE(canary_alive());
    EXPECT_TRUE(fs::is_symlink(native(temp_) / "cache"));
}

TEST_F(CleanAttack, PipesAndDevicesInsideAFolderItemAreNeitherReadNorRemoved) {
    engine_.set_options({.simulate = false, .backup = true, .backup_dir = backup_dir_});
    const fs::path folder = native(scratch_.make_folder("Temp\\odd"));
    ASSERT_EQ(::mkfifo((folder / "pipe").c_str(), 0600), 0);
    fs::create_symlink("/dev/zero", folder / "zero");
    std::ofstream(folder / "plain.tmp") << "copied, then removed";

    const CleanReport report = clean(join_path(temp_, "odd"));
    EXPECT_EQ(report.freed_space, 20u);
    EXPECT_TRUE(fs::exists(folder / "pipe"));
    EXPECT_TRUE(fs::is_symlink(folder / "zero"));
    EXPECT_FALSE(fs::exists(folder / "plain.tmp"));
}

TEST_F(CleanAttack, FileWhoseCopyFailsIsKeptWithoutAHalfCopy) {
    engine_.set_options({.simulate = false, .backup = true, .backup_dir = backup_dir_});
    const std::string big = scratch_.write_file("Temp\\big.tmp", std::string(64 * 1024, 'b'));
    scratch_.write_file("Temp\\folder\\big.tmp", std::string(64 * 1024, 'b'));
    // A disk that fills up after 16 KiB: writes past it fail with EFBIG.
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit saved;
    ::getrlimit(RLIMIT_FSIZE, &saved);
    const struct rlimit small { 16 * 1024, saved.rlim_max };
    ::setrlimit(RLIMIT_FSIZE, &small);
    testing::LogCapture log;
    const CleanReport report =
        engine_.clean_selected({ScanItem{.path = big, .size = 0, .type = "temp"},
                                ScanItem{.path = join_path(temp_, "folder"), .type = "temp"}});
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);

    EXPECT_EQ(report.errors.size(), 2u);
    // The failed copy is logged, and no removal that was never tried.
    const std::string in_folder = join_path(temp_, "folder\\big.tmp");
    const std::vector<std::string> messages = log.messages();
    for (const std::string& path : {big, in_folder}) {
        EXPECT_EQ(
            std::count_if(messages.begin(), messages.end(),
                          [&](const std::string& message) {
                              return message.starts_with(logged("备份文件 " + path + " 失败"));
                          }),
            1)
            << path;
    }
    for (const std::string& message : messages) {
        EXPECT_EQ(message.find(logged("删除文件")), std::string::npos) << message;
    }
    EXPECT_TRUE(platform::exists(big));
    EXPECT_TRUE(platform::exists(join_path(temp_, "folder\\big.tmp")));
    for (const BackupEntry& set : engine_.get_backup_info().backups) {
        EXPECT_FALSE(platform::exists(join_path(set.path, "big.tmp"))) << set.path;  // no half copy
    }
}

TEST_F(CleanAttack, LinkItemsAreRefusedAndTheirTargetsKept) {
    fs::create_symlink(outside_ / "canary.txt", native(temp_) / "link.txt");
    const CleanReport report = clean(join_path(temp_, "link.txt"));
    ASSERT_EQ(report.errors.size(), 1u);
    EXPECT_TRUE(canary_alive());
}

TEST_F(CleanAttack, TheBackupStoreInsideACleanedFolderIsLeftAlone) {
    const std::string store = scratch_.make_folder("Temp\\store");
    engine_.set_options({.simulate = false, .backup = true, .backup_dir = store});
    scratch_.write_file("Temp\\store\\20200101_000000\\kept.txt", "old copy");
    scratch_.write_file("Temp\\junk.tmp", "junk");

    EXPECT_EQ(clean(join_path(store, "20200101_000000\\kept.txt")).errors.size(), 1u);
    const CleanReport report = clean(temp_);
    EXPECT_EQ(report.cleaned_items, std::vector<std::string>{temp_});
    EXPECT_TRUE(platform::exists(join_path(store, "20200101_000000\\kept.txt")));
    EXPECT_FALSE(platform::exists(join_path(temp_, "junk.tmp")));
}

TEST_F(CleanAttack, TheBackupStoreSpelledAnotherWayIsLeftAlone) {
    // "café" spelled with the escapes of its bytes, with a trailing separator, through a link
    // to it, and the store given as a host path.
    const std::string store = scratch_.make_folder("Temp\\caf\xC3\xA9");
    const std::string kept = scratch_.write_file("Temp\\caf\xC3\xA9\\20200101_000000\\kept.txt");
    const std::string escaped = join_path(temp_, "caf\xEF\x83\x83\xEF\x82\xA9");
    const std::string link = join_path(scratch_.path(), "store link");
    fs::create_directory_symlink(native(store), native(link));
    const struct {
        std::string backup_dir;
        std::string item;
    } cases[] = {
        {store, escaped},
        {escaped, store},
        {store, store + "\\"},
        {link, store},
        {fs::canonical(native(store)).string(), store},
    };
    for (const auto& [backup_dir, item] : cases) {
        engine_.set_options({.simulate = false, .backup = true, .backup_dir = backup_dir});
        for (const std::string& path : {join_path(item, "20200101_000000\\kept.txt"), item}) {
            const CleanReport report = clean(path);
            EXPECT_TRUE(report.cleaned_items.empty()) << backup_dir << " " << path;
            EXPECT_EQ(report.errors.at(0).reason, ErrorReason::backup_store) << path;
            EXPECT_TRUE(platform::exists(kept)) << backup_dir << " " << path;
        }
        EXPECT_THROW(engine_._clean_file(join_path(item, "20200101_000000\\kept.txt"), {}),
                     platform::OsFailure);
        EXPECT_THROW(engine_._clean_directory(item, {}), platform::OsFailure);
        EXPECT_TRUE(platform::exists(kept)) << backup_dir;
    }
}

// Emptying the bin takes everything in it: a backup store chosen inside it, in any spelling,
// refuses the recycle item, and the bin keeps what it holds.
TEST_F(CleanAttack, TheBackupStoreInsideTheRecycleBinKeepsTheBinFromBeingEmptied) {
    const std::string store = "C:\\$Recycle.Bin\\tesvane-store-" + std::to_string(::getpid());
    const std::string copy = join_path(store, "20200101_000000\\a.txt");
    const std::string junk = "C:\\$Recycle.Bin\\junk-" + std::to_string(::getpid());
    fs::create_directories(native(copy).parent_path());
    std::ofstream(native(copy)) << "copy";
    std::ofstream(native(junk)) << "junk";
    const std::string link = join_path(scratch_.path(), "store link");
    fs::create_directory_symlink(native(store), native(link));
    for (const std::string& backup_dir : {store, lower_ascii(store) + "\\", link}) {
        engine_.set_options({.simulate = false, .backup = false, .backup_dir = backup_dir});
        const CleanReport report = clean("C:\\$Recycle.Bin", "recycle");
        EXPECT_EQ(report.errors, (std::vector<CleanError>{{"C:\\$Recycle.Bin", "不安全的路径",
                                                           ErrorReason::backup_store}}))
            << backup_dir;
        EXPECT_TRUE(report.cleaned_items.empty()) << backup_dir;
    }
    const bool kept = fs::exists(native(copy)) && fs::exists(native(junk));
    fs::remove_all(native(store));
    fs::remove(native(junk));
    EXPECT_TRUE(kept);
}

TEST_F(CleanAttack, AFolderTenThousandLevelsDeepIsCleanedCompletely) {
    fs::path deep = native(temp_);
    int descriptor = ::open(deep.c_str(), O_RDONLY | O_DIRECTORY);
    for (int level = 0; level < 10000; ++level) {
        ASSERT_EQ(::mkdirat(descriptor, "d", 0700), 0);
        const int next = ::openat(descriptor, "d", O_RDONLY | O_DIRECTORY);
        ::close(descriptor);
        descriptor = next;
    }
    ::close(::openat(descriptor, "bottom.tmp", O_WRONLY | O_CREAT, 0600));
    ::close(descriptor);

    const testing::LogCapture log;  // a line per folder, the deepest 20,000 characters long
    const CleanReport report = clean(temp_);
    EXPECT_TRUE(report.errors.empty());
    EXPECT_TRUE(fs::is_empty(native(temp_)));
}

TEST_F(CleanAttack, AMountInsideDownloadsIsNeitherEnteredNorEmptied) {
    const std::string downloads = scratch_.make_folder("Downloads");
    scratch_.write_file("Downloads\\setup.exe", "installer");
    const fs::path mounted = native(scratch_.make_folder("Downloads\\usb"));
    if (::mount("tesvane-test", mounted.c_str(), "tmpfs", 0, "size=1m") != 0) {
        GTEST_SKIP() << "this test cannot mount a file system here";
    }
    std::ofstream(mounted / "canary.txt") << "on another file system";

    const CleanReport inside = clean(join_path(downloads, "usb\\canary.txt"));
    const CleanReport report = clean(downloads);
    const bool canary = fs::exists(mounted / "canary.txt");
    ::umount2(mounted.c_str(), MNT_DETACH);

    EXPECT_TRUE(inside.cleaned_items.empty());
    ASSERT_EQ(inside.errors.size(), 1u);
    EXPECT_EQ(report.cleaned_items, std::vector<std::string>{downloads});
    ASSERT_EQ(report.errors.size(), 1u);
    EXPECT_EQ(report.errors[0].path, join_path(downloads, "usb"));
    EXPECT_EQ(inside.errors[0].reason, ErrorReason::mount);
    EXPECT_EQ(report.errors[0].reason, ErrorReason::mount);
    EXPECT_TRUE(canary);
    EXPECT_FALSE(platform::exists(join_path(downloads, "setup.exe")));
}

TEST_F(CleanAttack, RetentionRemovesASetThatIsALinkAsTheLinkOnly) {
    // A set folder replaced by a link to a host folder that looks like a set of ours.
    const fs::path lookalike = outside_ / "set";
    fs::create_directories(lookalike);
    ASSERT_TRUE(BackupSetManifest::open(lookalike.string(), std::chrono::system_clock::now()));
    std::ofstream(lookalike / "photo.jpg") << "kept";
    scratch_.make_folder("backups");
    fs::create_directory_symlink(lookalike, native(backup_dir_) / "20200101_000000");
    engine_.set_options({.max_backups = 0});

    EXPECT_NO_THROW(engine_.clean_old_backups());
    EXPECT_FALSE(fs::is_symlink(native(backup_dir_) / "20200101_000000"));
    EXPECT_TRUE(fs::exists(lookalike / "photo.jpg"));
    EXPECT_TRUE(canary_alive());
}

// Folders of the user's in a backup folder they chose, named as Windows cannot spell: the
// listing still shows every set, so the Backups page can restore them, and retention still
// applies to the store's own sets.
TEST_F(CleanAttack, FoldersWithNamesWindowsCannotSpellHideNoSet) {
    const fs::path store = outside_ / "backups";
    fs::create_directory(store);
    engine_.set_options({.backup_dir = store.string()});
    for (const char* name : {"notes.", "trailing ", "a\\b"}) {
        fs::create_directory(store / name);
    }
    for (const char* name : {"20240101_000000", "20240102_000000"}) {
        fs::create_directory(store / name);
        auto manifest = BackupSetManifest::open((store / name).string(), platform::FileTime{});
        ASSERT_TRUE(manifest && manifest.value().save());
    }
    EXPECT_EQ(engine_.get_backup_info().backup_count, 5u);

    engine_.set_options({.backup_dir = store.string(), .max_backups = 1});
    EXPECT_NO_THROW(engine_.clean_old_backups());
    EXPECT_FALSE(fs::exists(store / "20240101_000000"));
    EXPECT_TRUE(fs::exists(store / "20240102_000000"));
    EXPECT_EQ(engine_.get_backup_info().backup_count, 4u);
}

}  // namespace
}  // namespace tesvane
