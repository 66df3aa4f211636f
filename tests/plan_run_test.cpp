// A saved plan's run: only its categories are scanned and cleaned, with its own backup choice
// and folder, leaving the engine's options as they were; a stopped or bad plan cleans nothing.
#include <gtest/gtest.h>

#include <algorithm>

#include "scan_fixture.h"
#include "tesvane/path_text.h"

namespace tesvane {
namespace {

class PlanRun : public testing::ScanFixture {
  protected:
    void SetUp() override {
        layout_.file(kPrefetch, 10);
        layout_.file(kLog, 20);
        layout_.file(kDump, 40);
    }

    static constexpr const char* kPrefetch = "C:\\Windows\\Prefetch\\APP.EXE-1.pf";
    static constexpr const char* kLog = "C:\\Windows\\Logs\\cbs.log";
    static constexpr const char* kDump = "C:\\Windows\\MEMORY.DMP";
    testing::ScopedTrash trash_;
    CleanPlan plan_{.name = "night",
                    .categories = {{Category::logs, {}}, {Category::prefetch, {}}},
                    .backup = true};
};

TEST_F(PlanRun, ASimulationAddsUpThePlansCategoriesAlone) {
    const CleanerLogic engine(environment_);
    const CleanReport report = engine.run_plan(plan_, true);
    EXPECT_EQ(report.cleaned_items, (std::vector<std::string>{kLog, kPrefetch}));
    EXPECT_EQ(report.freed_space, 30u);
    EXPECT_TRUE(report.backup_set.empty());
    for (const char* file : {kPrefetch, kLog, kDump}) {
        EXPECT_TRUE(platform::exists(file)) << file;
    }
}

TEST_F(PlanRun, ARealRunUsesThePlansBackupFolderAndLeavesTheEnginesOptions) {
    CleanerLogic engine(environment_);
    const std::string engine_folder = engine.backup_dir();
    plan_.backup_dir = join_path(scratch_.path(), "plan backups");
    const CleanReport report = engine.run_plan(plan_, false);
    EXPECT_TRUE(report.errors.empty()) << report.errors[0].error;
    EXPECT_EQ(report.cleaned_items.size(), 2u);
    EXPECT_EQ(report.backed_up_bytes, 30u);
    EXPECT_EQ(parent_of(report.backup_set), *plan_.backup_dir);
    EXPECT_FALSE(platform::exists(kPrefetch));
    EXPECT_FALSE(platform::exists(kLog));
    EXPECT_TRUE(platform::exists(kDump));
    EXPECT_EQ(engine.backup_dir(), engine_folder);
    EXPECT_TRUE(engine.options().simulate);

    layout_.file(kLog, 20);
    plan_.backup = false;
    const CleanReport without_backup = engine.run_plan(plan_, false);
    EXPECT_EQ(without_backup.cleaned_items, (std::vector<std::string>{kLog}));
    EXPECT_TRUE(without_backup.backup_set.empty());
    EXPECT_EQ(without_backup.backed_up_bytes, 0u);
}

// The plan's age rule reaches the scan and so the clean: of two logs only the one untouched
// for the rule's days goes, and the bytes freed are those the simulation measured.
TEST_F(PlanRun, APlansAgeRuleKeepsTheYoungerFiles) {
    CleanerLogic engine(environment_);
    engine.set_clock([this] { return now_; });
    constexpr const char* kOldLog = "C:\\Windows\\Logs\\old.log";
    layout_.file(kOldLog, 300, days_ago(31));
    layout_.file(kLog, 20, days_ago(29));
    plan_.categories = {{Category::logs, 30}};
    plan_.backup = false;
    const CleanReport simulated = engine.run_plan(plan_, true);
    EXPECT_EQ(simulated.freed_space, 300u);
    const CleanReport report = engine.run_plan(plan_, false);
    EXPECT_TRUE(report.errors.empty()) << report.errors[0].error;
    EXPECT_EQ(report.freed_space, 300u);
    EXPECT_FALSE(platform::exists(kOldLog));
    EXPECT_TRUE(platform::exists(kLog));
}

// A plan with a backup folder of its own still spares the engine's: the copies made by
// earlier cleans stay, wherever the user put them.
TEST_F(PlanRun, APlansOwnBackupFolderLeavesTheEnginesStore) {
    CleanerLogic engine(environment_);
    const std::string store = join_path(kTemp, "Tesvane_Backup");
    engine.set_options({.simulate = false, .backup_dir = store});
    const std::string canary = layout_.file(join_path(store, "20240101_000000\\copy.tmp"), 5);
    const std::string temp_file = layout_.file(join_path(kTemp, "a.tmp"), 3);
    plan_.categories = {{Category::temp, {}}};
    plan_.backup = false;
    plan_.backup_dir = join_path(scratch_.path(), "plan backups");
    const CleanReport report = engine.run_plan(plan_, false);
    EXPECT_TRUE(report.errors.empty()) << report.errors[0].error;
    EXPECT_EQ(report.freed_space, 3u);
    EXPECT_FALSE(platform::exists(temp_file));
    EXPECT_TRUE(platform::exists(canary));
}

TEST_F(PlanRun, AStoppedOrBadPlanCleansNothing) {
    const CleanerLogic engine(environment_);
    std::stop_source stop;
    stop.request_stop();
    const CleanReport stopped = engine.run_plan(plan_, false, stop.get_token());
    EXPECT_TRUE(stopped.cancelled);
    EXPECT_TRUE(stopped.cleaned_items.empty());

    CleanPlan bad = plan_;
    bad.name = "a|b";
    EXPECT_THROW((void)engine.run_plan(bad, false), platform::OsFailure);
    bad = plan_;
    bad.categories = {{Category::prefetch, 3}};
    EXPECT_THROW((void)engine.run_plan(bad, false), platform::OsFailure);
    for (const char* file : {kPrefetch, kLog, kDump}) {
        EXPECT_TRUE(platform::exists(file)) << file;
    }
}

}  // namespace
}  // namespace tesvane
