// The lock that lets one real clean run at a time: held until let go, refused to a second
// holder without waiting, and never taken through a link or on anything but a file.
#include <gtest/gtest.h>

#include "test_support.h"
#include "tesvane/clean_lock.h"
#include "tesvane/path_text.h"

namespace tesvane {
namespace {

TEST(CleanLockTest, ASecondHolderIsToldAtOnceUntilTheFirstLetsGo) {
    testing::ScratchFolder scratch;
    const std::string settings = join_path(scratch.path(), "new folder\\settings.json");
    auto first = CleanLock::try_acquire(settings);
    ASSERT_TRUE(first) << first.error().description;
    ASSERT_TRUE(first.value().has_value());
    EXPECT_EQ(CleanLock::path_for(settings), join_path(scratch.path(), "new folder\\clean.lock"));
    EXPECT_TRUE(platform::exists(CleanLock::path_for(settings)));

    auto second = CleanLock::try_acquire(settings);
    ASSERT_TRUE(second) << second.error().description;
    EXPECT_FALSE(second.value().has_value());

    first.value().reset();
    auto third = CleanLock::try_acquire(settings);
    ASSERT_TRUE(third) << third.error().description;
    EXPECT_TRUE(third.value().has_value());
}

TEST(CleanLockTest, AFolderOrALinkAtTheLockIsRefused) {
    testing::ScratchFolder scratch;
    const std::string settings = join_path(scratch.path(), "settings.json");
    scratch.make_folder("clean.lock");
    EXPECT_FALSE(CleanLock::try_acquire(settings));

    const std::string elsewhere = join_path(scratch.path(), "other\\settings.json");
    const std::string target = scratch.write_file("target.txt", "x");
    scratch.make_folder("other");
    if (testing::make_file_link(target, CleanLock::path_for(elsewhere))) {
        const auto linked = CleanLock::try_acquire(elsewhere);
        ASSERT_FALSE(linked);
        EXPECT_EQ(platform::read_small_file(target, 16).value(), "x");
    }
}

}  // namespace
}  // namespace tesvane
