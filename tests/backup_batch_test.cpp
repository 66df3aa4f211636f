// A backup set filled a batch of one folder's files at a time: the batch's copies are on
// record only once committed, and a batch dropped, refused by its set or taken back leaves
// no copy in the set once it is saved, its originals in place.
#include <gtest/gtest.h>

#include "backup_copies.h"
#include "test_support.h"
#include "tesvane/path_text.h"

namespace tesvane {
namespace {

using platform::OpenFolder;
using testing::ScratchFolder;

class BackupBatch : public ::testing::Test {
  protected:
    BackupBatch() {
        for (int index = 0; index < 3; ++index) {
            originals_.push_back(
                scratch_.write_file("cache\\f" + std::to_string(index) + ".tmp", contents(index)));
        }
    }

    static std::string contents(int index) {
        return "file " + std::to_string(index) + std::string(100 * index, 'x');
    }

    BackupCopies open_set() const {
        auto manifest = BackupSetManifest::open(
            set_, std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now()));
        EXPECT_TRUE(manifest) << manifest.error().description;
        auto copies = BackupCopies::open(set_, std::move(manifest.value()));
        EXPECT_TRUE(copies) << copies.error().description;
        return std::move(copies.value());
    }

    // Copies the three files of "cache" into the batch, under "cache" in the set.
    void copy_all(BackupCopies& copies) const {
        auto source = OpenFolder::open_beneath_drive(join_path(scratch_.path(), "cache"));
        ASSERT_TRUE(source) << source.error().description;
        for (int index = 0; index < 3; ++index) {
            const std::string name = "f" + std::to_string(index) + ".tmp";
            const auto copied =
                copies.copy_into_batch(source.value(), name, originals_[index], {"cache"});
            ASSERT_TRUE(copied) << copied.error().description;
        }
    }

    std::vector<BackupCopy> recorded() const {
        auto record = read_backup_manifest(set_);
        EXPECT_TRUE(record) << record.error().description;
        return record ? record.value().copies : std::vector<BackupCopy>{};
    }

    std::size_t copies_in_set() const {
        const auto listing = platform::list_directory(join_path(set_, "cache"));
        return listing ? listing.value().size() : 0;
    }

    ScratchFolder scratch_;
    std::string set_ = scratch_.make_folder("set");
    std::vector<std::string> originals_;
};

TEST_F(BackupBatch, CopiesAreOnRecordOnlyOnceTheirBatchIsCommitted) {
    BackupCopies copies = open_set();
    copy_all(copies);
    // Written, but nothing names them yet: a clean killed now leaves its originals alone.
    EXPECT_EQ(copies_in_set(), 3u);
    EXPECT_TRUE(recorded().empty());
    // A batch holds one folder's files.
    auto root = OpenFolder::open_beneath_drive(scratch_.path());
    ASSERT_TRUE(root);
    scratch_.write_file("g.tmp", "g");
    EXPECT_FALSE(copies.copy_into_batch(root.value(), "g.tmp", "C:\\g.tmp", {}));

    const auto committed = copies.commit_batch();
    ASSERT_EQ(committed.size(), 3u);
    std::vector<BackupCopy> expected;
    for (int index = 0; index < 3; ++index) {
        EXPECT_TRUE(committed[index]) << committed[index].error().description;
        const std::string copy = "cache\\f" + std::to_string(index) + ".tmp";
        expected.push_back({originals_[index], copy});
        auto read = platform::read_small_file(join_path(set_, copy), 1 << 20);
        ASSERT_TRUE(read);
        EXPECT_EQ(read.value(), contents(index));
    }
    EXPECT_EQ(recorded(), expected);
    ASSERT_TRUE(copies.save_manifest());
    EXPECT_EQ(recorded(), expected);
}

TEST_F(BackupBatch, BatchThatDoesNotGoLeavesNoCopyOnceTheSetIsSaved) {
    enum class End { dropped, refused_by_the_set, taken_back };
    for (const End end : {End::dropped, End::refused_by_the_set, End::taken_back}) {
        SCOPED_TRACE(static_cast<int>(end));
        ASSERT_TRUE(platform::remove_tree(set_));
        ASSERT_TRUE(platform::create_directories(set_));
        BackupCopies copies = open_set();
        if (end == End::refused_by_the_set) {
            ASSERT_TRUE(copies.save_manifest());  // a saved set takes no more copies
        }
        copy_all(copies);
        std::size_t kept = 0;
        switch (end) {
            case End::dropped:
                copies.drop_batch();
                EXPECT_EQ(copies_in_set(), 0u);
                break;
            case End::refused_by_the_set:
                for (const auto& result : copies.commit_batch()) {
                    EXPECT_FALSE(result);
                }
                EXPECT_EQ(copies_in_set(), 0u);
                break;
            case End::taken_back:
                for (const auto& result : copies.commit_batch()) {
                    EXPECT_TRUE(result);
                }
                copies.take_back(2);
                kept = 1;
                // Until the save the journal names all three, and all three are whole.
                EXPECT_EQ(recorded().size(), 3u);
                EXPECT_EQ(copies_in_set(), 3u);
                break;
        }
        ASSERT_TRUE(copies.save_manifest());
        EXPECT_EQ(recorded().size(), kept);
        EXPECT_EQ(copies_in_set(), kept);
        for (const std::string& original : originals_) {
            EXPECT_TRUE(platform::is_regular_file(original));
        }
    }
}

}  // namespace
}  // namespace tesvane
