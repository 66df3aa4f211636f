// POSIX: a clean with backup of folders of more files than a batch holds, its copies made
// durable by one syncfs a batch or, where that fails, by an fsync of each copy and folder;
// either way every original goes only with its copy on record, and the restore brings each
// back byte for byte.
#include <gtest/gtest.h>

#include <map>

#include "test_support.h"
#include "tesvane/cleaner_logic.h"
#include "tesvane/path_text.h"
#include "tesvane/platform/file_system_syncs.h"

namespace tesvane {
namespace {

using testing::contents_of;

class BatchFlush : public ::testing::TestWithParam<bool> {
  protected:
    BatchFlush() : engine_(environment_) {
        platform::allow_file_system_syncs(GetParam());
        engine_.set_options({.simulate = false, .backup = true, .backup_dir = backup_dir_});
    }
    ~BatchFlush() override { platform::allow_file_system_syncs(true); }

    testing::ScopedTrash trash_;
    testing::ScratchFolder scratch_;
    testing::FakeEnvironment environment_{{"TMPDIR", scratch_.path()}};
    std::string backup_dir_ = join_path(scratch_.path(), "backups");
    CleanerLogic engine_;
};

TEST_P(BatchFlush, EveryOriginalGoesWithItsCopyAndComesBackWhole) {
    // 300 files beside a subfolder of 20: a folder of more than one batch, and one of less.
    std::map<std::string, std::string> originals;
    for (int index = 0; index < 320; ++index) {
        const std::string name =
            (index < 300 ? "tree\\f" : "tree\\sub\\g") + std::to_string(index) + ".tmp";
        const std::string contents = name + std::string(static_cast<std::size_t>(index), 'x');
        originals[scratch_.write_file(name, contents)] = contents;
    }
    const std::string tree = join_path(scratch_.path(), "tree");

    const CleanReport cleaned = engine_.clean_selected({{.path = tree, .type = "temp"}});
    EXPECT_TRUE(cleaned.errors.empty());
    EXPECT_EQ(cleaned.cleaned_items, std::vector<std::string>{tree});
    EXPECT_FALSE(platform::exists(join_path(tree, "sub")));
    for (const auto& [path, contents] : originals) {
        EXPECT_FALSE(platform::exists(path)) << path;
    }

    const RestoreReport restored = engine_.restore_backup({.set_folder = cleaned.backup_set});
    EXPECT_TRUE(restored.errors.empty());
    EXPECT_EQ(restored.restored.size(), originals.size());
    for (const auto& [path, contents] : originals) {
        EXPECT_EQ(contents_of(path), contents) << path;
    }
}

INSTANTIATE_TEST_SUITE_P(Flushes, BatchFlush, ::testing::Values(true, false), [](const auto& info) {
    return info.param ? "OneSyncfsABatch" : "AnFsyncOfEach";
});

}  // namespace
}  // namespace tesvane
