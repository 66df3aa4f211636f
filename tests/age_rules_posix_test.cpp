// POSIX only: links under an age rule. The listing gives a link its target's time, never its
// own, so a folder item cleaned with a rule leaves every link where it is.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "test_support.h"
#include "tesvane/age_cutoff.h"
#include "tesvane/cleaner_logic.h"
#include "tesvane/path_text.h"
#include "tesvane/platform/wine_prefix.h"

namespace tesvane {
namespace {

namespace fs = std::filesystem;

TEST(AgeRuleLinks, ALinkToAnOldFileStaysWithItsFolder) {
    testing::ScratchFolder scratch;  // on drive C:
    testing::ScratchFolder elsewhere;
    testing::FakeEnvironment environment{{"TMPDIR", scratch.path()}};
    CleanerLogic engine(environment);
    engine.set_options({.simulate = false, .backup = false});
    const auto now = std::chrono::system_clock::now();

    const std::string folder = scratch.make_folder("Aged");
    const std::string old_file = scratch.write_file("Aged\\links\\old.bin", "old");
    const std::string canary = elsewhere.write_file("canary.txt", "keep");
    testing::set_last_write(old_file, now - std::chrono::days(100));
    testing::set_last_write(canary, now - std::chrono::days(100));
    const fs::path link = platform::native_path(join_path(folder, "links\\to-canary"));
    fs::create_symlink(platform::native_path(canary), link);

    const CleanReport report = engine.clean_selected(
        {ScanItem{.path = folder, .type = "downloads", .older_than = age_cutoff(now, 30)}});
    EXPECT_TRUE(report.errors.empty());
    EXPECT_EQ(report.freed_space, 3u);
    EXPECT_FALSE(platform::exists(old_file));
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_TRUE(platform::is_regular_file(canary));
}

}  // namespace
}  // namespace tesvane
