// The two ways a restored file is staged on Linux: unnamed, where the file system allows, and
// under its temporary name where it refuses (forced here). Either way the file has no name of
// its own until it is placed, is never placed over a file, and leaves nothing when dropped; a
// copy its caller found a regular file is opened only as that file; a whole restore brings every
// file back with its bytes, time and read-only attribute.
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "restore_targets.h"
#include "test_support.h"
#include "tesvane/cleaner_logic.h"
#include "tesvane/path_text.h"
#include "tesvane/platform/open_folder.h"
#include "tesvane/platform/unnamed_files.h"
#include "tesvane/platform/wine_prefix.h"

namespace tesvane {
namespace {

using testing::contents_of;
using testing::names_in;

using platform::OpenFolder;
using platform::Staging;

// Probes the folder by opening an unnamed file there with O_TMPFILE. Any failing open counts as
// not allowed, so the tests learn which way staging actually takes on this file system.
bool file_system_allows_unnamed_files(const std::string& folder) {
    const int file = ::open(platform::native_path(folder).c_str(), O_TMPFILE | O_RDWR, 0600);
    if (file < 0) {
        return false;
    }
    ::close(file);
    return true;
}

// One parameter of the suite: a label and whether platform::allow_unnamed_files permits unnamed
// staging. False forces the temporary-name way even where the file system could do it unnamed.
struct Way {
    const char* what;
    bool unnamed_allowed;
};
const Way kWays[] = {{"unnamed", true}, {"under its temporary name", false}};

class RestoreStaging : public ::testing::TestWithParam<Way> {
  protected:
    RestoreStaging() : engine_(environment_) {
        engine_.set_options({.simulate = false, .backup = true, .backup_dir = backup_dir_});
        // The setting outlives this fixture, so the destructor sets it back to true for whatever
        // runs next.
        platform::allow_unnamed_files(GetParam().unnamed_allowed);
    }
    ~RestoreStaging() override { platform::allow_unnamed_files(true); }

    // Whether a staged copy lies unnamed, not at its temporary name.
    bool stages_unnamed() const {
        // Both must hold: the parameter permits it and the probe succeeds in work_. Otherwise the
        // staged copy shows in the folder under its temporary name.
        return GetParam().unnamed_allowed && file_system_allows_unnamed_files(work_);
    }

    testing::ScopedTrash trash_;
    testing::ScratchFolder scratch_;
    // environment_ reads scratch_.path(), so scratch_ must be declared above it. engine_ is
    // declared last so it is built after environment_, and the constructor body's options can use
    // backup_dir_.
    testing::FakeEnvironment environment_{{"TMPDIR", scratch_.path()}};
    std::string backup_dir_ = join_path(scratch_.path(), "backups");
    std::string work_ = scratch_.make_folder("work");
    CleanerLogic engine_;
};

// Each test name gets the suffix "Unnamed" or "TemporaryName" from its parameter.
INSTANTIATE_TEST_SUITE_P(BothWays, RestoreStaging, ::testing::ValuesIn(kWays), [](const auto& way) {
    return std::string(way.param.unnamed_allowed ? "Unnamed" : "TemporaryName");
});

TEST_P(RestoreStaging, AStagedFileTakesANameOnlyWhenPlacedAndNeverOneTaken) {
    scratch_.write_file("copies\\copy.bin", "restored bytes");
    const auto from = OpenFolder::open_beneath_drive(join_path(scratch_.path(), "copies"));
    const auto to = OpenFolder::open_beneath_drive(work_);
    ASSERT_TRUE(from && to);
    const std::string temporary = restore_temporary_name("file.txt");
    // In the unnamed way the folder lists no entry while the copy is staged; in the other way it
    // lists exactly the temporary name.
    const std::vector<std::string> while_staged =
        stages_unnamed() ? std::vector<std::string>{} : std::vector<std::string>{temporary};
    {
        // Scoped so the staged copy is dropped at the closing brace without being placed, which
        // must leave work_ empty.
        auto dropped = from.value().stage_copy("copy.bin", to.value(), temporary, Staging::unnamed);
        ASSERT_TRUE(dropped) << dropped.error().description;
        EXPECT_EQ(names_in(work_), while_staged);
    }
    EXPECT_TRUE(names_in(work_).empty());

    // A file already at the target makes place fail with already_exists instead of replacing it.
    // The same staged copy can then still be placed under another name.
    testing::write_file_at(join_path(work_, "file.txt"), "there before");
    auto staged = from.value().stage_copy("copy.bin", to.value(), temporary, Staging::unnamed);
    ASSERT_TRUE(staged) << staged.error().description;
    const auto refused = staged.value().place("file.txt");
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().kind, platform::ErrorKind::already_exists);
    const auto beside = staged.value().place("file (restored).txt");
    ASSERT_TRUE(beside) << beside.error().description;
    // place returns the identity of the entry it created, which must equal what the folder reports
    // for that name.
    EXPECT_EQ(beside.value(), to.value().entry_identity("file (restored).txt").value());
    EXPECT_EQ(names_in(work_), (std::vector<std::string>{"file (restored).txt", "file.txt"}));
    EXPECT_EQ(contents_of(join_path(work_, "file.txt")), "there before");
    EXPECT_EQ(contents_of(join_path(work_, "file (restored).txt")), "restored bytes");
}

TEST_P(RestoreStaging, ACopyItsCallerCheckedIsOpenedOnlyAsThatVeryFile) {
    scratch_.write_file("copies\\copy.bin", "restored bytes");
    scratch_.write_file("copies\\other.bin", "other bytes");
    const std::string copies = join_path(scratch_.path(), "copies");
    // link.bin is a symbolic link to copy.bin, so by name it leads to the very file that was
    // checked.
    ASSERT_EQ(::symlink("copy.bin", platform::native_path(join_path(copies, "link.bin")).c_str()),
              0);
    const auto from = OpenFolder::open_beneath_drive(copies);
    const auto to = OpenFolder::open_beneath_drive(work_);
    ASSERT_TRUE(from && to);
    // The identity recorded at check time is passed to stage_copy. Staging must then open only a
    // file matching it.
    const auto checked = from.value().entry_status("copy.bin");
    const auto other = from.value().entry_status("other.bin");
    ASSERT_TRUE(checked && other);
    const std::string temporary = restore_temporary_name("file.txt");

    auto staged = from.value().stage_copy("copy.bin", to.value(), temporary, Staging::unnamed,
                                          &checked.value().identity);
    ASSERT_TRUE(staged) << staged.error().description;
    ASSERT_TRUE(staged.value().place("file.txt"));
    EXPECT_EQ(contents_of(join_path(work_, "file.txt")), "restored bytes");

    // As though the copy had been swapped for another file, or a link, once checked.
    EXPECT_FALSE(from.value().stage_copy("other.bin", to.value(), temporary, Staging::unnamed,
                                         &checked.value().identity));
    // The link fails with not_contained even though its target is the checked file.
    const auto link = from.value().stage_copy("link.bin", to.value(), temporary, Staging::unnamed,
                                              &checked.value().identity);
    ASSERT_FALSE(link);
    EXPECT_EQ(link.error().kind, platform::ErrorKind::not_contained);
    // Neither refused staging left an entry behind; only the one placed file remains.
    EXPECT_EQ(names_in(work_), std::vector<std::string>{"file.txt"});
}

TEST_P(RestoreStaging, ARestoreBringsEveryFileBackWithItsTimeAndAttributeAndNothingElse) {
    constexpr int kFiles = 12;
    // A fixed past write time, so a restore that stamped the current time would fail the
    // comparison.
    const platform::FileTime written(std::chrono::seconds(1600000000));
    std::vector<ScanItem> items;
    // Twelve files spread by index % 3 over folders 0, 1 and 2, each holding index bytes, every
    // even index read-only. For example, index 5 goes to work\2\5.txt with five 'x' bytes and
    // stays writable.
    for (int index = 0; index < kFiles; ++index) {
        const std::string path = scratch_.write_file(
            "work\\" + std::to_string(index % 3) + "\\" + std::to_string(index) + ".txt",
            std::string(static_cast<std::size_t>(index), 'x'));
        testing::set_last_write(path, written);
        testing::set_read_only(path, index % 2 == 0);
        items.push_back({.path = path, .type = "temp"});
    }
    // A clean with backup removes the files and records the backup set that the restore then
    // reads.
    const CleanReport cleaned = engine_.clean_selected(items);
    ASSERT_TRUE(cleaned.errors.empty());

    const RestoreReport report = engine_.restore_backup({.set_folder = cleaned.backup_set});
    EXPECT_TRUE(report.errors.empty());
    EXPECT_EQ(report.restored.size(), items.size());
    for (int index = 0; index < kFiles; ++index) {
        const std::string& path = items[static_cast<std::size_t>(index)].path;
        EXPECT_EQ(contents_of(path), std::string(static_cast<std::size_t>(index), 'x')) << path;
        const auto status = platform::status(path);
        ASSERT_TRUE(status) << path;
        EXPECT_EQ(status.value().last_write, written) << path;
        EXPECT_EQ(testing::is_read_only(path), index % 2 == 0) << path;
    }
    for (const char* folder : {"0", "1", "2"}) {
        // kFiles / 3u is 4 per folder, so any extra entry, such as a leftover temporary name,
        // fails the count.
        EXPECT_EQ(names_in(join_path(work_, folder)).size(), kFiles / 3u) << folder;
    }
}

}  // namespace
}  // namespace tesvane
