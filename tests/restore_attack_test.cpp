// A restore attacked through links: a folder on the way to an original, the original itself
// or the set folder swapped for a link to a canary outside drive C:, which stays untouched.
// Linux makes these links on the test prefix; Wine cannot.
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "backup_manifest.h"
#include "cleaner_logic.h"
#include "path_text.h"
#include "platform/wine_prefix.h"
#include "test_support.h"

namespace tesvane {
namespace {

namespace fs = std::filesystem;

class RestoreAttack : public ::testing::Test {
  protected:
    RestoreAttack() : engine_(environment_) {
        engine_.set_options({.simulate = false, .backup = true, .backup_dir = backup_dir_});
        fs::create_directories(outside_);
        std::ofstream(outside_ / "canary.txt") << "still here";
    }
    ~RestoreAttack() override { fs::remove_all(outside_); }

    fs::path native(const std::string& windows_path) const {
        return platform::native_path(windows_path);
    }
    // The canary folder holds its canary, unchanged, and nothing else.
    bool canary_untouched() const {
        std::ifstream canary(outside_ / "canary.txt");
        const std::string text((std::istreambuf_iterator<char>(canary)), {});
        return text == "still here" &&
               std::distance(fs::directory_iterator(outside_), fs::directory_iterator()) == 1;
    }

    // A set of the store whose manifest lists `copies` (original, copy path in the set).
    std::string set_listing(const std::vector<BackupCopy>& copies) {
        const std::string set = join_path(backup_dir_, "20240101_120000");
        fs::create_directories(native(set));
        auto manifest = BackupSetManifest::open(set, platform::FileTime{});
        EXPECT_TRUE(manifest);
        for (const BackupCopy& copy : copies) {
            manifest.value().add(copy.original, copy.copy);
        }
        EXPECT_TRUE(manifest.value().save());
        return set;
    }

    RestoreReport restore(const std::string& set,
                          ExistingFile existing = ExistingFile::restore_beside) {
        return engine_.restore_backup({.set_folder = set, .existing = existing});
    }

    testing::ScopedTrash trash_;
    testing::ScratchFolder scratch_;
    testing::FakeEnvironment environment_{{"TMPDIR", scratch_.path()}};
    std::string backup_dir_ = join_path(scratch_.path(), "backups");
    std::string work_ = scratch_.make_folder("work");
    fs::path outside_ = fs::path(platform::wine_prefix()).parent_path() /
                        ("tesvane-restore-outside-" + std::to_string(::getpid()));
    CleanerLogic engine_;
};

TEST_F(RestoreAttack, LinksOnTheWayToAnOriginalAreNeverFollowed) {
    fs::create_directory_symlink(outside_, native(work_) / "linked");
    fs::create_symlink(outside_ / "canary.txt", native(work_) / "canary.txt");
    const std::string through_link = join_path(work_, "linked\\evil.txt");
    const std::string beneath_link = join_path(work_, "linked\\new\\deeper\\evil.txt");
    const std::string onto_link = join_path(work_, "canary.txt");
    const std::string set =
        set_listing({{through_link, "a.bin"}, {beneath_link, "a.bin"}, {onto_link, "a.bin"}});
    std::ofstream(native(set) / "a.bin") << "planted";

    for (const ExistingFile existing : {ExistingFile::skip, ExistingFile::restore_beside}) {
        const RestoreReport report = restore(set, existing);
        ASSERT_EQ(report.errors.size(), 2u);
        EXPECT_EQ(report.errors[0].path, through_link);
        EXPECT_EQ(report.errors[1].path, beneath_link);
        if (existing == ExistingFile::skip) {
            EXPECT_EQ(report.skipped, (std::vector<CleanError>{{onto_link, "文件已存在"}}));
        } else {
            // The link stays a link; the copy goes beside it.
            EXPECT_EQ(report.restored,
                      (std::vector<RestoredFile>{
                          {onto_link, join_path(work_, "canary (restored).txt"), 7}}));
        }
    }
    EXPECT_TRUE(fs::is_symlink(native(work_) / "canary.txt"));
    EXPECT_TRUE(canary_untouched());
}

TEST_F(RestoreAttack, ASetThatIsALinkIsNeitherRestoredNorDeletedThrough) {
    const fs::path lookalike = outside_ / "set";
    fs::create_directories(lookalike);
    ASSERT_TRUE(BackupSetManifest::open(lookalike.string(), platform::FileTime{}));
    fs::create_directories(native(backup_dir_));
    const std::string set = join_path(backup_dir_, "20200101_000000");
    fs::create_directory_symlink(lookalike, native(set));

    EXPECT_THROW(restore(set), platform::OsFailure);
    EXPECT_FALSE(engine_.backup_set_files(set));
    EXPECT_FALSE(engine_.delete_backup_set(set));
    EXPECT_TRUE(fs::is_symlink(native(set)));
    EXPECT_TRUE(fs::exists(lookalike / kBackupManifestName));
}

}  // namespace
}  // namespace tesvane
