// The parallel walk, put in order by its positions, visits exactly what the sequential walk
// visits, in the same order.
#include "parallel_walk.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <mutex>

#include "drive_layout.h"
#include "test_support.h"
#include "tesvane/path_text.h"

namespace tesvane {
namespace {

TEST(ParallelWalk, PositionsGiveTheSequentialOrder) {
    testing::ScratchFolder scratch;
    testing::DriveLayout layout;
    // An uneven tree: files and folders mixed at every level, some folders empty.
    for (int a = 0; a < 6; ++a) {
        const std::string top = join_path(scratch.path(), "t" + std::to_string(a));
        layout.file(join_path(top, "own.txt"), 1);
        for (int b = 0; b < a; ++b) {
            const std::string middle = join_path(top, "m" + std::to_string(b));
            layout.folder(middle);
            for (int c = 0; c < b; ++c) {
                layout.file(join_path(middle, "f" + std::to_string(c)), 1);
            }
            layout.file(join_path(middle, "deep\\er\\leaf.bin"), 1);
        }
    }
    layout.file(join_path(scratch.path(), "root.txt"), 1);

    std::vector<std::string> sequential;
    walk_folder(scratch.path(),
                [&](const std::string& folder, std::vector<platform::DirEntry>& files) {
                    for (const auto& file : files) {
                        sequential.push_back(join_path(folder, file.name));
                    }
                });

    std::vector<std::pair<WalkPosition, std::string>> positioned;
    std::mutex mutex;
    auto root = platform::OpenFolder::open_beneath_drive(scratch.path());
    ASSERT_TRUE(root.ok());
    parallel_walk_folder(std::move(root.value()), 3,
                         [&](const std::string& folder, const WalkPosition& position,
                             std::vector<platform::DirEntry>& files) {
                             std::lock_guard lock(mutex);
                             for (std::uint32_t i = 0; i < files.size(); ++i) {
                                 WalkPosition file_position = position;
                                 file_position.push_back(i);
                                 positioned.emplace_back(file_position,
                                                         join_path(folder, files[i].name));
                             }
                         });
    std::sort(positioned.begin(), positioned.end());
    std::vector<std::string> parallel;
    for (const auto& [position, path] : positioned) {
        parallel.push_back(path);
    }
    EXPECT_EQ(parallel.size(), 42u);
    EXPECT_EQ(parallel, sequential);
}

TEST(ParallelWalk, ATreeDeepAndWideIsWalkedWholeBeyondTheFoldersItHoldsOpen) {
    // At each level a leaf folder made before the one that goes on and one made after it: in
    // listing order one of them waits while the other is walked to the bottom, so a walk holds
    // a folder open per level until it opens the rest by their paths.
    testing::ScratchFolder scratch;
    testing::DriveLayout layout;
    constexpr int kLevels = 80;
    std::string level = scratch.path();
    for (int depth = 0; depth < kLevels; ++depth) {
        layout.file(join_path(level, "b\\leaf" + std::to_string(depth)), 1);
        layout.folder(join_path(level, "a"));
        layout.file(join_path(level, "c\\leaf" + std::to_string(depth)), 1);
        level = join_path(level, "a");
    }
    const auto open_root = [&] {
        return std::move(platform::OpenFolder::open_beneath_drive(scratch.path()).value());
    };

    std::size_t sequential = 0;
    walk_folder(open_root(), [&](const std::string&, std::vector<platform::DirEntry>& files) {
        sequential += files.size();
    });
    std::atomic<std::size_t> parallel = 0;
    parallel_walk_folder(open_root(), 2,
                         [&](const std::string&, const WalkPosition&,
                             std::vector<platform::DirEntry>& files) { parallel += files.size(); });
    EXPECT_EQ(sequential, static_cast<std::size_t>(2 * kLevels));
    EXPECT_EQ(parallel, static_cast<std::size_t>(2 * kLevels));
}

}  // namespace
}  // namespace tesvane
