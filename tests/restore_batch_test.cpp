// The restore's batches: more files than one batch all come back; a file whose flush or
// rename fails in the middle of a batch is an error entry, leaves no temporary, and the rest
// of the batch takes its names.
#include <gtest/gtest.h>

#include <algorithm>

#include "backup_manifest.h"
#include "restore_batch.h"
#include "test_support.h"
#include "tesvane/cleaner_logic.h"
#include "tesvane/path_text.h"

namespace tesvane {
namespace {

using platform::OpenFolder;
using platform::OsError;
using platform::Result;
using platform::StagedFile;

std::vector<std::string> names_in(const std::string& folder) {
    std::vector<std::string> names;
    if (const auto listed = platform::list_directory(folder)) {
        for (const auto& entry : listed.value()) {
            names.push_back(entry.name);
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::string contents_of(const std::string& path) {
    auto read = platform::read_small_file(path, 1 << 20);
    return read ? read.value() : "<unreadable>";
}

class RestoreBatches : public ::testing::Test {
  protected:
    RestoreBatches() : engine_(environment_) {
        engine_.set_options({.simulate = false, .backup = true, .backup_dir = backup_dir_});
    }

    // A set whose manifest lists `originals` (relative to work), each copy holding its name.
    std::string listed_set(const std::vector<std::string>& originals) {
        const std::string set = join_path(backup_dir_, "20240101_120000");
        EXPECT_TRUE(platform::create_directories(set));
        auto manifest = BackupSetManifest::open(set, platform::FileTime{});
        EXPECT_TRUE(manifest);
        for (std::size_t index = 0; index < originals.size(); ++index) {
            const std::string copy = "copy" + std::to_string(index) + ".bin";
            testing::write_file_at(join_path(set, copy), originals[index]);
            EXPECT_TRUE(manifest.value().add(join_path(work_, originals[index]), copy));
        }
        EXPECT_TRUE(manifest.value().save());
        return set;
    }

    testing::ScopedTrash trash_;
    testing::ScratchFolder scratch_;
    testing::FakeEnvironment environment_{{"TMPDIR", scratch_.path()}};
    std::string backup_dir_ = join_path(scratch_.path(), "backups");
    std::string work_ = scratch_.make_folder("work");
    CleanerLogic engine_;
};

// More files in one folder than a batch holds, then files that change folder each time,
// more often than a batch takes: each batch ends by either bound, and spans folders that the
// restore has left by the time it is finished.
TEST_F(RestoreBatches, MoreFilesThanOneBatchAllComeBackWhole) {
    std::vector<std::string> originals;
    for (std::size_t index = 0; index < kRestoreBatchFiles + 7; ++index) {
        originals.push_back("f0\\" + std::to_string(index) + ".txt");
    }
    for (std::size_t index = 0; index < kRestoreBatchFolders * 2 + 7; ++index) {
        originals.push_back("f" + std::to_string(index % 3) + "\\" + std::to_string(index) +
                            "b.txt");
    }
    const RestoreReport report = engine_.restore_backup({.set_folder = listed_set(originals)});
    EXPECT_TRUE(report.errors.empty());
    ASSERT_EQ(report.restored.size(), originals.size());
    for (std::size_t index = 0; index < originals.size(); ++index) {
        const std::string path = join_path(work_, originals[index]);
        EXPECT_EQ(report.restored[index].restored_to, path);
        EXPECT_EQ(contents_of(path), originals[index]);
    }
    std::size_t files = 0;
    for (const char* folder : {"f0", "f1", "f2"}) {
        for (const std::string& name : names_in(join_path(work_, folder))) {
            EXPECT_FALSE(is_restore_temporary_name(name)) << name;
            ++files;
        }
    }
    EXPECT_EQ(files, originals.size());
}

#ifndef _WIN32
// A name longer than the file system takes: written under its temporary, refused at the rename.
TEST_F(RestoreBatches, ARenameFailingInTheMiddleOfABatchIsThatFilesError) {
    std::string long_name;
    for (int index = 0; index < 100; ++index) {
        long_name += "名";  // three bytes a character: past 255 bytes, within Windows' 255 units
    }
    long_name += ".txt";
    const std::vector<std::string> originals = {"a.txt", long_name, "c.txt"};
    const RestoreReport report = engine_.restore_backup({.set_folder = listed_set(originals)});
    ASSERT_EQ(report.errors.size(), 1u);
    EXPECT_EQ(report.errors[0].path, join_path(work_, long_name));
    ASSERT_EQ(report.restored.size(), 2u);
    EXPECT_EQ(report.restored[0].original, join_path(work_, "a.txt"));
    EXPECT_EQ(report.restored[1].original, join_path(work_, "c.txt"));
    EXPECT_EQ(names_in(work_), (std::vector<std::string>{"a.txt", "c.txt"}));
}
#endif

// A flush that fails for one file of a batch: that file is an error entry and its temporary
// goes; the files before and after it take their names.
TEST_F(RestoreBatches, AFlushFailingForOneFileOfABatchIsThatFilesError) {
    const std::string from_path = scratch_.make_folder("copies");
    const auto from = OpenFolder::open_beneath_drive(from_path);
    auto to = OpenFolder::open_beneath_drive(work_);
    ASSERT_TRUE(from && to);
    auto target = std::make_shared<OpenFolder>(std::move(to.value()));
    RestoreReport report;
    std::vector<PlacedFile> placed;
    const auto fail_second = [](std::span<StagedFile* const> files,
                                std::span<const OpenFolder* const>) {
        StagedFile::Durable durable{std::vector<Result<void>>(files.size()), {}};
        if (files.size() > 1) {
            durable.files[1] = OsError{platform::ErrorKind::other, "the disk failed"};
        }
        return durable;
    };
    RestoreBatch batch(ExistingFile::restore_beside, report, placed, fail_second);
    const std::vector<std::string> names = {"a.txt", "b.txt", "c.txt"};
    for (const std::string& name : names) {
        scratch_.write_file("copies\\" + name, name);
        auto staged = from.value().stage_copy(name, *target, restore_temporary_name(name));
        ASSERT_TRUE(staged) << staged.error().description;
        batch.add({std::move(staged.value()), target, work_, name, 0, join_path(work_, name),
                   join_path(from_path, name), name.size()});
    }
    batch.close();
    ASSERT_EQ(report.errors.size(), 1u);
    EXPECT_EQ(report.errors[0].path, join_path(work_, "b.txt"));
    EXPECT_EQ(report.restored, (std::vector<RestoredFile>{
                                   {join_path(work_, "a.txt"), join_path(work_, "a.txt"), 5},
                                   {join_path(work_, "c.txt"), join_path(work_, "c.txt"), 5}}));
    EXPECT_EQ(placed.size(), 2u);
    EXPECT_EQ(names_in(work_), (std::vector<std::string>{"a.txt", "c.txt"}));
    EXPECT_EQ(contents_of(join_path(work_, "c.txt")), "c.txt");
}

}  // namespace
}  // namespace tesvane
