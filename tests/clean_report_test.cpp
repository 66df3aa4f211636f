// What a clean's report says: a simulation counts each byte once as the selection line does,
// a real clean tells deleted, recycled and backed-up bytes apart, and a link inside a folder
// item goes as a link, its target's bytes counted nowhere.
#include <gtest/gtest.h>

#include <algorithm>

#include "test_support.h"
#include "tesvane/cleaner_logic.h"
#include "tesvane/distinct_sizes.h"
#include "tesvane/path_text.h"
#include "tesvane/platform/wine_prefix.h"

namespace tesvane {
namespace {

using testing::logged;

class CleanReportParts : public ::testing::Test {
  protected:
    CleanReportParts() : engine_(environment_) { engine_.set_options({.backup_dir = backup_dir_}); }

    static ScanItem item(const std::string& path, std::uint64_t size, const std::string& type) {
        return ScanItem{.path = path, .size = size, .type = type};
    }

    testing::ScopedTrash trash_;  // recycled files stay out of other tests' scans
    testing::ScratchFolder scratch_;
    testing::FakeEnvironment environment_{{"TMPDIR", scratch_.path()}};
    std::string backup_dir_ = join_path(scratch_.path(), "backups");
    CleanerLogic engine_;
};

TEST_F(CleanReportParts, SimulationFreesEachByteOnceAsTheSelectionLineSumsIt) {
    // The archive is in Downloads and in Large Files; the log lies in a folder item of one
    // category and is an item of another, spelled in other letter case.
    const std::string zip = scratch_.write_file("Downloads\\setup.zip", std::string(100, 'z'));
    const std::string logs = scratch_.make_folder("Logs\\CBS");
    const std::string log = scratch_.write_file("Logs\\CBS\\CBS.log", std::string(30, 'l'));
    const std::string other = scratch_.write_file("Logs\\other.log", std::string(7, 'o'));
    ScanResults results;
    results["downloads"] = {item(zip, 100, "downloads")};
    results["large_files"] = {item(zip, 100, "large_files")};
    results["logs"] = {item(logs, 30, "logs"), item(other, 7, "logs")};
    results["disk_cleanup"] = {item(lower_ascii(log), 30, "disk_cleanup")};
    std::vector<ScanItem> selected;
    for (std::size_t index = 0; index < kCategoryCount; ++index) {
        selected.insert(selected.end(), results.list(index).begin(), results.list(index).end());
    }

    const CleanReport report = engine_.clean_selected(selected);
    EXPECT_EQ(report.cleaned_items.size(), selected.size());
    EXPECT_EQ(report.freed_space, distinct_total(results));
    EXPECT_EQ(report.freed_space, 137u);
    EXPECT_EQ(report.deleted_bytes + report.recycled_bytes + report.backed_up_bytes, 0u);
    EXPECT_TRUE(platform::is_regular_file(zip));  // a simulation touches nothing
    EXPECT_TRUE(platform::is_regular_file(log));
}

TEST_F(CleanReportParts, RealCleanTellsDeletedRecycledAndBackedUpBytesApart) {
    engine_.set_options({.simulate = false, .backup = true, .backup_dir = backup_dir_});
    const std::string single = scratch_.write_file("Temp\\single.tmp", std::string(10, 's'));
    const std::string tree = scratch_.make_folder("Temp\\tree");
    scratch_.write_file("Temp\\tree\\a.tmp", std::string(20, 'a'));
    scratch_.write_file("Temp\\tree\\deep\\b.tmp", std::string(40, 'b'));
    const std::string canary = scratch_.write_file("Temp\\canary.tmp", "not selected");

    const CleanReport report =
        engine_.clean_selected({item(tree, 60, "temp"), item(single, 10, "temp")});
    EXPECT_TRUE(report.errors.empty());
    EXPECT_EQ(report.deleted_bytes, 60u);   // a folder item's files go for good
    EXPECT_EQ(report.recycled_bytes, 10u);  // a single file goes to the bin
    EXPECT_EQ(report.backed_up_bytes, 70u);
    EXPECT_EQ(report.freed_space, report.deleted_bytes + report.recycled_bytes);
    EXPECT_FALSE(platform::exists(single));
    EXPECT_TRUE(platform::is_regular_file(canary));
}

TEST_F(CleanReportParts, LinkInsideAFolderItemGoesAsALinkAndFreesNothing) {
    const std::string target =
        scratch_.write_file("Outside\\target.bin", std::string(1000, 't'));  // the canary
    const std::string folder = scratch_.make_folder("Temp\\cache");
    scratch_.write_file("Temp\\cache\\plain.tmp", std::string(5, 'p'));
    const std::string link = join_path(folder, "link.bin");
    if (!testing::make_file_link(target, link)) {
        GTEST_SKIP() << "no file links here";
    }
    const struct {
        bool simulate;
        bool backup;
        bool link_stays;
        std::vector<CleanError> errors;
    } modes[] = {
        {true, false, true, {}},
        {false, false, false, {}},
        // No copy of a link could be restored: with backup it stays, and the report says why.
        {false, true, true, {{link, "链接，未复制", ErrorReason::link}}},
    };
    for (const auto& mode : modes) {
        scratch_.write_file("Temp\\cache\\plain.tmp", std::string(5, 'p'));
        if (!platform::exists(link)) {
            ASSERT_TRUE(testing::make_file_link(target, link));
        }
        engine_.set_options(
            {.simulate = mode.simulate, .backup = mode.backup, .backup_dir = backup_dir_});
        const CleanReport report = engine_.clean_selected({item(folder, 1005, "temp")});
        EXPECT_EQ(report.freed_space, 5u) << mode.simulate << mode.backup;
        EXPECT_EQ(report.deleted_bytes, mode.simulate ? 0u : 5u);
        EXPECT_EQ(report.errors, mode.errors);
        EXPECT_EQ(platform::status(link).ok(), mode.link_stays);
        EXPECT_EQ(platform::status(target).value().size, 1000u);
    }
}

TEST_F(CleanReportParts, LogNamesItemsAsTheListSpellsThemAndCopiesWithOneSeparator) {
    std::string store = backup_dir_;
#ifndef _WIN32
    store = platform::native_path(backup_dir_);  // a host folder, as the default store is
#endif
    engine_.set_options({.simulate = false, .backup = true, .backup_dir = store});
    const std::string file = scratch_.write_file("Temp\\Spelled.tmp", "x");
    std::string spelled = lower_ascii(file);
    std::replace(spelled.begin(), spelled.end(), '\\', '/');
    testing::LogCapture log;

    const CleanReport report = engine_.clean_selected({item(spelled, 1, "temp")});
    ASSERT_TRUE(report.errors.empty()) << report.errors[0].error;
    EXPECT_EQ(report.cleaned_items, std::vector<std::string>{spelled});
    const std::string copied = logged("已备份文件: " + spelled + " -> ");
    const auto messages = log.messages();
    const auto line = std::find_if(messages.begin(), messages.end(),
                                   [&](const std::string& m) { return m.starts_with(copied); });
    ASSERT_NE(line, messages.end());
    const std::string copy = line->substr(copied.size());
    EXPECT_TRUE(copy.starts_with(logged(store))) << copy;
    EXPECT_EQ(copy.find(store.front() == '/' ? '\\' : '/'), std::string::npos) << copy;
    EXPECT_NE(std::find(messages.begin(), messages.end(), logged("已删除文件到回收站: " + spelled)),
              messages.end());
}

}  // namespace
}  // namespace tesvane
