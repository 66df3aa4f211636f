// The restore's batches: more files than one batch all come back; a file whose flush or
// rename fails in the middle of a batch is an error entry, leaves no temporary, and the rest
// of the batch takes its names; a caller's sink is handed each batch's files once they are
// checked, while the restore goes on, and never a file displaced before its check.
#include <gtest/gtest.h>

#include "backup_manifest.h"
#include "report_clock.h"
#include "restore_batch.h"
#include "test_support.h"
#include "tesvane/cleaner_logic.h"
#include "tesvane/path_text.h"

namespace tesvane {
namespace {

using testing::contents_of;
using testing::names_in;

using platform::OpenFolder;
using platform::OsError;
using platform::Result;
using platform::StagedFile;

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

#ifndef _WIN32
// Renames a folder away and puts an empty one at its path once `after` files are restored, and
// keeps the count of files done at each report.
class SwapFolderAfter : public ProgressObserver {
  public:
    SwapFolderAfter(std::string folder, std::size_t after)
        : folder_(std::move(folder)), after_(after) {}
    ProgressClock report_clock() const override {
        return &testing::clock_an_interval_on_at_each_read;
    }
    void restore_progress(const RestoreProgress& progress) override {
        files_done = progress.files_done;
        if (files_done == after_ && !swapped) {
            swapped = platform::rename_replacing(folder_, folder_ + " moved").ok() &&
                      platform::create_directories(folder_).ok();
        }
    }
    std::size_t files_done = 0;
    bool swapped = false;

  private:
    std::string folder_;
    std::size_t after_;
};

// A batch a folder of its own, four of them, then one more file in the first folder: the first
// folder is swapped away once its batch is written and before its names are on the disk, so
// that batch's files are errors; the sink gets every other file, in order, the first of them
// while files are still to be restored, and the report lists none of them but counts them.
TEST_F(RestoreBatches, ASinkGetsEachBatchsCheckedFilesAndNoneDisplaced) {
    std::vector<std::string> originals;
    for (const char* folder : {"one", "two", "three", "four"}) {
        for (std::size_t index = 0; index < kRestoreBatchFiles; ++index) {
            originals.push_back(std::string(folder) + "\\" + std::to_string(index) + ".txt");
        }
    }
    originals.push_back("one\\last.txt");
    const std::string set = listed_set(originals);
    for (const bool sink : {true, false}) {
        SCOPED_TRACE(sink);
        SwapFolderAfter observer(join_path(work_, "one"), kRestoreBatchFiles + 1);
        std::vector<RestoredFile> handed;
        std::size_t done_at_first = 0;
        const RestoredSink record = [&](const RestoredFile& file) {
            done_at_first = handed.empty() ? observer.files_done : done_at_first;
            handed.push_back(file);
        };
        const RestoreReport report =
            engine_.restore_backup({.set_folder = set}, {}, &observer, sink ? record : nullptr);
        ASSERT_TRUE(observer.swapped);

        std::vector<std::string> errors;
        for (const CleanError& error : report.errors) {
            EXPECT_EQ(error.reason, ErrorReason::displaced);
            errors.push_back(error.path);
        }
        const std::vector<RestoredFile>& restored = sink ? handed : report.restored;
        std::vector<std::string> expected_errors;
        std::vector<RestoredFile> expected;
        std::uint64_t bytes = 0;
        for (const std::string& original : originals) {
            const std::string path = join_path(work_, original);
            if (original.starts_with("one\\") && original != "one\\last.txt") {
                expected_errors.push_back(path);
            } else {
                expected.push_back({path, path, original.size()});
                bytes += original.size();
            }
        }
        EXPECT_EQ(errors, expected_errors);
        EXPECT_EQ(restored, expected);
        EXPECT_EQ(report.restored_files(), expected.size());
        EXPECT_EQ(report.restored_bytes, bytes);
        if (sink) {
            EXPECT_TRUE(report.restored.empty());
            EXPECT_EQ(report.streamed_files, expected.size());
            EXPECT_LT(done_at_first, originals.size());
        }
        ASSERT_TRUE(platform::remove_tree(work_));
        ASSERT_TRUE(platform::create_directories(work_));
    }
}
#endif

}  // namespace
}  // namespace tesvane
