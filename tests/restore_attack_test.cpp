// A restore attacked through links: a folder on the way to an original, the original itself,
// the name a restored file is written under or the set folder swapped for a link to a canary
// outside drive C:, which stays untouched; and a copy planted by another account, whose mode
// bits and owner never reach the restored file. Linux makes these on the test prefix; Wine
// cannot.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "backup_manifest.h"
#include "restore_targets.h"
#include "test_support.h"
#include "tesvane/cleaner_logic.h"
#include "tesvane/path_text.h"
#include "tesvane/platform/wine_prefix.h"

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
            EXPECT_TRUE(manifest.value().add(copy.original, copy.copy));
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
        EXPECT_EQ(report.errors[0].reason, ErrorReason::link);
        EXPECT_EQ(report.errors[1].reason, ErrorReason::link);
        if (existing == ExistingFile::skip) {
            EXPECT_EQ(report.skipped,
                      (std::vector<CleanError>{{onto_link, "文件已存在", ErrorReason::exists}}));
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
    EXPECT_THROW(engine_.backup_set_files(set), platform::OsFailure);
    EXPECT_THROW(engine_.delete_backup_set(set), platform::OsFailure);
    EXPECT_TRUE(fs::is_symlink(native(set)));
    EXPECT_TRUE(fs::exists(lookalike / kBackupManifestName));
}

// A set planted by another account (as root: copies owned by nobody) with set-user-ID,
// set-group-ID and sticky bits: the restored files get the permission bits alone, never more
// executable bits than the copy, and belong to whoever restores.
TEST_F(RestoreAttack, ACopyNeverGivesTheRestoredFileSpecialBitsOrItsOwner) {
    struct Case {
        mode_t copy;
        mode_t restored;
    };
    const std::vector<Case> cases = {{04755, 0755}, {02711, 0711}, {01666, 0666},
                                     {07777, 0777}, {04444, 0444}, {0640, 0640}};
    std::vector<BackupCopy> copies;
    for (std::size_t index = 0; index < cases.size(); ++index) {
        copies.push_back(
            {join_path(work_, "tool" + std::to_string(index)), "copy" + std::to_string(index)});
    }
    const std::string set = set_listing(copies);
    const bool root = ::geteuid() == 0;
    for (std::size_t index = 0; index < cases.size(); ++index) {
        const fs::path copy = native(set) / copies[index].copy;
        std::ofstream(copy) << "#!/bin/sh\n";
        // The owner first: a change of owner clears the set-user-ID bit.
        ASSERT_TRUE(!root || ::chown(copy.c_str(), 65534, 65534) == 0);
        ASSERT_EQ(::chmod(copy.c_str(), cases[index].copy), 0);
    }

    const RestoreReport report = restore(set);
    EXPECT_TRUE(report.errors.empty());
    ASSERT_EQ(report.restored.size(), cases.size());
    for (std::size_t index = 0; index < cases.size(); ++index) {
        struct stat info {};
        ASSERT_EQ(::stat(native(copies[index].original).c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, cases[index].restored) << std::oct << cases[index].copy;
        EXPECT_EQ(info.st_uid, ::geteuid());
        EXPECT_EQ(info.st_gid, ::getegid());
    }
}

// What lies at the name a restored file is written under and is no leftover of a restore of
// this user: a link to the canary, or (as root) a cut copy of another account. It stays as it
// is, the file is an error entry, and nothing is written through the link.
TEST_F(RestoreAttack, WhatIsNoRestoresLeftoverAtTheTemporaryNameStays) {
    const std::string victim = join_path(work_, "victim.txt");
    const std::string set = set_listing({{victim, "a.bin"}});
    std::ofstream(native(set) / "a.bin") << "planted by the set";
    const fs::path temporary = native(work_) / restore_temporary_name("victim.txt");
    std::vector<std::string> cases = {"link"};
    if (::geteuid() == 0) {
        cases.push_back("another account's cut copy");
    }
    for (const std::string& planted : cases) {
        SCOPED_TRACE(planted);
        if (planted == "link") {
            fs::create_symlink(outside_ / "canary.txt", temporary);
        } else {
            std::ofstream(temporary) << "planted";
            ASSERT_EQ(::chown(temporary.c_str(), 65534, 65534), 0);
        }
        const RestoreReport report = restore(set);
        EXPECT_TRUE(report.restored.empty());
        ASSERT_EQ(report.errors.size(), 1u);
        EXPECT_EQ(report.errors[0].path, victim);
        EXPECT_FALSE(fs::exists(native(victim)));
        EXPECT_EQ(fs::is_symlink(temporary), planted == "link");
        EXPECT_TRUE(fs::exists(fs::symlink_status(temporary)));
        EXPECT_TRUE(canary_untouched());
        fs::remove(temporary);
    }
}

// A folder that tells letter case apart holds "Report.txt" and "report.txt" as two files; a
// clean with backup removes both, so its set must give both back, each with its own bytes: the
// second beside the first, as Wine takes the two names for one.
TEST_F(RestoreAttack, OriginalsThatDifferInLetterCaseAreEachRestored) {
    const fs::path folder = native(work_) / "cases";
    fs::create_directories(folder);
    std::ofstream(folder / "Report.txt") << "upper";
    std::ofstream(folder / "report.txt") << "lower";
    const std::string item = join_path(work_, "cases");
    const CleanReport cleaned = engine_.clean_selected({{.path = item, .type = "temp"}});
    ASSERT_TRUE(cleaned.errors.empty());
    ASSERT_FALSE(fs::exists(folder / "Report.txt"));
    ASSERT_FALSE(fs::exists(folder / "report.txt"));

    const RestoreReport report = restore(cleaned.backup_set);
    EXPECT_TRUE(report.errors.empty());
    std::vector<std::string> contents;
    for (const RestoredFile& file : report.restored) {
        std::ifstream restored(native(file.restored_to));
        contents.emplace_back(std::istreambuf_iterator<char>(restored),
                              std::istreambuf_iterator<char>());
    }
    std::sort(contents.begin(), contents.end());
    EXPECT_EQ(contents, (std::vector<std::string>{"lower", "upper"}));
}
}  // namespace
}  // namespace tesvane
