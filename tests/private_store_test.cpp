// The backup store is the user's own (POSIX): the default lies in the user's state folder and
// is made 0700, and a store another user owns or can write is refused before anything is
// written into it or read from it.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "backup_manifest.h"
#include "test_support.h"
#include "tesvane/cleaner_logic.h"
#include "tesvane/path_text.h"
#include "tesvane/platform/wine_prefix.h"

namespace tesvane {
namespace {

constexpr uid_t kNobody = 65534;

mode_t mode_of(const std::string& path) {
    struct stat info {};
    return ::lstat(platform::native_path(path).c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

TEST(PrivateStore, DefaultStoreIsTheUsersStateFolderMadePrivate) {
    testing::ScratchFolder scratch;
    const std::string host = platform::native_path(scratch.path());
    const struct {
        testing::FakeEnvironment environment;
        std::string expected;
        std::string first_made;  // the highest folder the engine makes
    } cases[] = {
        {{{"XDG_STATE_HOME", host + "/state"}, {"HOME", host + "/home"}},
         host + "/state/tesvane/backups",
         host + "/state"},
        {{{"XDG_STATE_HOME", "relative/state"}, {"HOME", host + "/home"}},
         host + "/home/.local/state/tesvane/backups",
         host + "/home"},
    };
    for (const auto& c : cases) {
        const CleanerLogic engine(c.environment);
        engine.create_backup_dir_if_missing();
        EXPECT_EQ(engine.backup_dir(), c.expected);
        for (std::string folder = c.expected; folder.size() >= c.first_made.size();
             folder = folder.substr(0, folder.rfind('/'))) {
            EXPECT_EQ(mode_of(folder), 0700u) << folder;
        }
    }
}

class PrivateStoreRefusal : public ::testing::Test {
  protected:
    PrivateStoreRefusal() : engine_(environment_) {
        EXPECT_TRUE(platform::create_directories(store_));
        ::chmod(platform::native_path(store_).c_str(), 0700);
        engine_.set_options({.simulate = false, .backup = true, .backup_dir = store_});
        // A set planted in the store: retention would remove it, a restore would read it.
        EXPECT_TRUE(platform::create_directories(set_));
        EXPECT_TRUE(BackupSetManifest::open(set_, platform::FileTime{}));
        engine_.set_options({.max_backups = 0});
    }

    void expect_refused(const std::string& reason) {
        SCOPED_TRACE(reason);
        const std::string file = scratch_.write_file("work\\a.log", "precious");
        try {
            const CleanReport report =
                engine_.clean_selected({ScanItem{.path = file, .size = 8, .type = "temp"}});
            ADD_FAILURE() << "a clean with backup into the store went ahead: "
                          << report.cleaned_items.size() << " items";
        } catch (const std::exception& failure) {
            EXPECT_NE(std::string(failure.what()).find(reason), std::string::npos)
                << failure.what();
        }
        EXPECT_TRUE(platform::is_regular_file(file));  // the canary
        EXPECT_THROW(engine_.restore_backup({.set_folder = set_}), std::exception);
        EXPECT_THROW(engine_.clean_old_backups(), platform::OsFailure);
        EXPECT_THROW(engine_.get_backup_info(), platform::OsFailure);
        // Nothing was written into the store nor taken out of it.
        const auto listing = platform::list_directory(store_);
        ASSERT_TRUE(listing);
        ASSERT_EQ(listing.value().size(), 1u);
        EXPECT_EQ(listing.value()[0].name, "20240101_120000");
    }

    testing::ScopedTrash trash_;
    testing::ScratchFolder scratch_;
    testing::FakeEnvironment environment_{{"TMPDIR", scratch_.path()}};
    std::string store_ = join_path(scratch_.path(), "store");
    std::string set_ = join_path(store_, "20240101_120000");
    CleanerLogic engine_;
};

TEST_F(PrivateStoreRefusal, StoreThatOthersCanWriteIsRefused) {
    for (const mode_t mode : {0777, 0770, 0720, 0702, 01777}) {
        ::chmod(platform::native_path(store_).c_str(), mode);
        expect_refused("can be written by other users");
    }
    // The canary's counterpart: the same store made private again is used.
    ::chmod(platform::native_path(store_).c_str(), 0700);
    engine_.set_options({.max_backups = 5});
    const std::string file = scratch_.write_file("work\\b.log", "copied");
    const CleanReport report =
        engine_.clean_selected({ScanItem{.path = file, .size = 6, .type = "temp"}});
    EXPECT_TRUE(report.errors.empty());
    EXPECT_FALSE(report.backup_set.empty());
    EXPECT_EQ(mode_of(store_), 0700u);
}

TEST_F(PrivateStoreRefusal, StoreOrLinkToItThatAnotherUserOwnsIsRefused) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "only root can give a folder to another user";
    }
    const std::string native = platform::native_path(store_);
    ASSERT_EQ(::chown(native.c_str(), kNobody, kNobody), 0);
    expect_refused("belongs to another user");

    // A link planted where the store should be, leading to a folder of the user's own: its
    // owner could point it anywhere at any time.
    ASSERT_EQ(::chown(native.c_str(), 0, 0), 0);
    const std::string link = join_path(scratch_.path(), "store-link");
    ASSERT_TRUE(testing::make_directory_link(store_, link));
    ASSERT_EQ(::lchown(platform::native_path(link).c_str(), kNobody, kNobody), 0);
    engine_.set_options({.backup_dir = link});
    set_ = join_path(link, "20240101_120000");
    expect_refused("is a link that another user owns");
}

}  // namespace
}  // namespace tesvane
