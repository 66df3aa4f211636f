// Cleaning plans in the settings file: a round trip of every field, keys a later version
// wrote surviving a save, and entries that cannot be plans skipped while staying in the file.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "test_support.h"
#include "tesvane/path_text.h"
#include "tesvane/settings_file.h"

namespace tesvane {
namespace {

using Json = nlohmann::json;

// Fixture giving each test a scratch folder and a settings.json path inside it. Nothing is written
// there until the test writes or saves.
class PlanSettings : public ::testing::Test {
  protected:
    // Reads the file whole, up to 1 << 20 = 1048576 bytes, and parses it. If the read fails it
    // returns a null Json, so a check such as contains("plans") gives false instead of throwing.
    // Text that is not valid JSON still makes Json::parse throw.
    Json file_json() const {
        const auto text = platform::read_small_file(path_, 1 << 20);
        return text ? Json::parse(text.value()) : Json();
    }

    // A save whose change touches only the keep list. Tests use it to see what a save writes back
    // for plans and for keys it never changed.
    platform::Result<LoadedSettings> add_keep_entry() const {
        return update_settings(path_, [](Settings& settings) {
            settings.keep.push_back("C:\\kept");
            return true;
        });
    }

    testing::ScratchFolder scratch_;
    // Members are built in declaration order, so scratch_ exists before this initializer asks it
    // for its path.
    std::string path_ = join_path(scratch_.path(), "settings.json");
};

// One plan with every field set. Cache carries an empty age while temp and recycle carry 7 and 30
// days. Tests sort the categories before relying on the plan being valid.
CleanPlan weekly_plan() {
    return {.name = "Weekly tidy-up",
            .categories = {{Category::temp, 7}, {Category::cache, {}}, {Category::recycle, 30}},
            .backup = false,
            .backup_dir = "C:\\Backups",
            .schedule = {.repeat = Repeat::weekly,
                         .hour = 22,
                         .minute = 5,
                         .weekdays = {0, 6},
                         .free_below_percent = 15}};
}

TEST(PlanCheck, APlanBuiltInCodeIsCheckedAsOneReadFromTheFile) {
    CleanPlan plan = weekly_plan();
    // Sorting by category gives the order plan_problem requires. After sorting, index 2 holds the
    // cache entry and index 0 holds an entry that takes an age rule, which the cases below depend
    // on.
    std::sort(plan.categories.begin(), plan.categories.end(),
              [](const auto& a, const auto& b) { return a.category < b.category; });
    EXPECT_EQ(plan_problem(plan), std::nullopt);
    // Each case pairs a one-fault change with a fragment the message must contain. The lambdas
    // capture nothing, so they convert to plain function pointers.
    const std::vector<std::pair<void (*)(CleanPlan&), std::string>> cases = {
        {[](CleanPlan& p) { p.name = "a:b"; }, "none of"},
        {[](CleanPlan& p) { p.categories.clear(); }, "at least one category"},
        {[](CleanPlan& p) { std::swap(p.categories[0], p.categories[1]); }, "fixed order"},
        {[](CleanPlan& p) { p.categories.push_back(p.categories.back()); }, "each once"},
        {[](CleanPlan& p) { p.categories[2].min_age_days = 1; }, "cache takes no age rule"},
        {[](CleanPlan& p) { p.categories[0].min_age_days = 0; }, "from 1 to 36500 days"},
        {[](CleanPlan& p) { p.backup_dir = ""; }, "backup folder is a full path"},
        {[](CleanPlan& p) { p.backup_dir = "backups"; }, "backup folder is a full path"},
        {[](CleanPlan& p) { p.backup_dir = "C:backups"; }, "backup folder is a full path"},
        {[](CleanPlan& p) { p.schedule.minute = 60; }, "00:00 to 23:59"},
        {[](CleanPlan& p) {
             // Both days are valid on their own; only their order breaks the rule.
             p.schedule.weekdays = {6, 0};
         },
         "sorted, each once"},
        {[](CleanPlan& p) { p.schedule.weekdays.clear(); }, "at least one weekday"},
        {[](CleanPlan& p) { p.schedule.day_of_month = 0; }, "1 to 31"},
        {[](CleanPlan& p) { p.schedule.free_below_percent = 100; }, "1 to 99 percent"},
    };
    // Each change is applied to a fresh copy of the valid plan, so exactly one fault is present.
    // ASSERT_TRUE stops the case before found is dereferenced.
    for (const auto& [change, problem] : cases) {
        CleanPlan bad = plan;
        change(bad);
        const auto found = plan_problem(bad);
        ASSERT_TRUE(found) << problem;
        EXPECT_NE(found->find(problem), std::string::npos) << *found;
    }
    // A drive letter with a backslash, a lowercase drive with forward slashes, a UNC share and a
    // POSIX absolute path all pass as full paths. "C:backups" above is refused because it has no
    // separator after the drive.
    for (const char* folder : {"C:\\Backups", "d:/b", "\\\\server\\share", "/home/me/b"}) {
        plan.backup_dir = folder;
        EXPECT_EQ(plan_problem(plan), std::nullopt) << folder;
    }
    // Names compare without regard to case, including non-ASCII letters, but trailing spaces still
    // make them differ.
    EXPECT_TRUE(same_plan_name("Ärger Plan", "ärger plan"));
    EXPECT_FALSE(same_plan_name("plan", "plan "));
}

TEST_F(PlanSettings, PlansRoundTripBesideTheKeepList) {
    CleanPlan weekly = weekly_plan();
    // Sorted so the saved plan is valid and the loaded value can equal it field for field.
    std::sort(weekly.categories.begin(), weekly.categories.end(),
              [](const auto& a, const auto& b) { return a.category < b.category; });
    // Three plans: a fully filled weekly one, a non-ASCII name with every other field left at its
    // default, and a monthly one at 00:00 on day 31.
    const Settings saved{
        .keep = {"C:\\kept"},
        .plans = {
            weekly,
            {.name = "月末 Ünïcode", .categories = {{Category::logs, {}}}},
            {.name = "monthly",
             .categories = {{Category::large_files, 365}},
             .schedule = {.repeat = Repeat::monthly, .hour = 0, .minute = 0, .day_of_month = 31}}}};
    // The change replaces the whole Settings value rather than merging into what was loaded.
    const auto written = update_settings(path_, [&](Settings& settings) {
        settings = saved;
        return true;
    });
    ASSERT_TRUE(written) << written.error().description;
    const LoadedSettings loaded = load_settings(path_);
    // An empty problem means the file loaded whole, not just partly.
    EXPECT_EQ(loaded.problem, "");
    EXPECT_TRUE(loaded.skipped_plans.empty());
    EXPECT_EQ(loaded.settings, saved);
    // On disk, hour 22 and minute 5 become "time":"22:05". day_of_month is written even for a
    // weekly plan, here as 1.
    EXPECT_EQ(file_json()["plans"][0]["schedule"],
              Json::parse(R"({"repeat":"weekly","time":"22:05","weekdays":[0,6],
                              "day_of_month":1,"free_below_percent":15})"));
}

// A file written by hand or by a later version: categories in any order, absent optional
// fields, and keys this version does not know at every level, which a save writes back.
TEST_F(PlanSettings, HandWrittenPlansAreReadAndUnknownKeysSurviveASave) {
    // Unknown keys appear at every level: theme at top level, colour on the plan, jitter in the
    // schedule and note on a category. Categories are listed logs before temp.
    testing::write_file_at(path_, R"({"theme": "dark", "plans": [
        {"name": "night", "colour": "blue",
         "categories": [{"category": "logs", "note": "x"}, {"category": "temp", "min_age_days": 3}],
         "schedule": {"repeat": "daily", "time": "03:30", "jitter": 5}}]})");
    const LoadedSettings loaded = load_settings(path_);
    // If the plan was skipped, the message shows why.
    ASSERT_EQ(loaded.settings.plans.size(), 1u) << loaded.skipped_plans[0];
    const CleanPlan& plan = loaded.settings.plans[0];
    // Loading puts temp before logs, the reverse of the file. A category without min_age_days gets
    // an empty age.
    EXPECT_EQ(plan.categories,
              (std::vector<PlanCategory>{{Category::temp, 3}, {Category::logs, {}}}));
    // An absent backup reads as true, and an absent backup_dir as no folder.
    EXPECT_TRUE(plan.backup);
    EXPECT_EQ(plan.backup_dir, std::nullopt);
    EXPECT_EQ(plan.schedule, (PlanSchedule{.repeat = Repeat::daily, .hour = 3, .minute = 30}));

    // A save that changes only the keep list, so any plan keys in the file afterwards were carried
    // through by the save.
    ASSERT_TRUE(add_keep_entry());
    const Json saved = file_json();
    EXPECT_EQ(saved["theme"], "dark");
    EXPECT_EQ(saved["plans"][0]["colour"], "blue");
    EXPECT_EQ(saved["plans"][0]["schedule"]["jitter"], 5);
    // The logs entry was first in the file and now sits second, in the fixed order, with its
    // unknown note key still attached.
    EXPECT_EQ(saved["plans"][0]["categories"][1], Json::parse(R"({"category":"logs","note":"x"})"));
    // The written-back file loads to the same plans, so the unknown keys did not disturb reading.
    EXPECT_EQ(load_settings(path_).settings.plans, loaded.settings.plans);
}

// Each bad entry is skipped with a line naming why, the good plan beside it stays in force,
// and a save writes the bad entry back as it was.
TEST_F(PlanSettings, ABadPlanEntryIsSkippedAndWrittenBackAsItWas) {
    // The good plan is named "weekly", so the "WEEKLY" case below tests duplicate names without
    // regard to case.
    const std::string good = R"({"name": "weekly", "categories": [{"category": "temp"}]})";
    // Each pair is a bad second plan entry and a fragment its skip reason must contain. Ages
    // beyond what fits a whole number (1e30, 99999999999) report "whole number" rather than the
    // range.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {R"(7)", "plan entry 7: not an object"},
        {R"({"categories": [{"category": "temp"}]})", "no \"name\""},
        {R"({"name": 5, "categories": [{"category": "temp"}]})", "\"name\" must be a text"},
        {R"({"name": "..\\x", "categories": [{"category": "temp"}]})", "none of"},
        {R"({"name": "a/b", "categories": [{"category": "temp"}]})", "none of"},
        {R"({"name": " x", "categories": [{"category": "temp"}]})", "space or a dot"},
        {R"({"name": "..", "categories": [{"category": "temp"}]})", "space or a dot"},
        {R"j({"name": "x (Low Space)", "categories": [{"category": "temp"}]})j", "another plan's"},
        {R"({"name": "", "categories": [{"category": "temp"}]})", "1 to 64 characters"},
        {R"({"name": "x\t", "categories": [{"category": "temp"}]})", "control characters"},
        {R"({"name": "WEEKLY", "categories": [{"category": "logs"}]})", "an earlier plan"},
        {R"({"name": "n"})", "\"categories\" must be an array"},
        {R"({"name": "n", "categories": []})", "\"categories\" must be an array"},
        {R"({"name": "n", "categories": ["temp"]})", "with a \"category\" key"},
        {R"({"name": "n", "categories": [{"category": "nope"}]})", "unknown category: nope"},
        {R"({"name": "n", "categories": [{"category": "temp"}, {"category": "temp"}]})",
         "each once"},
        {R"({"name": "n", "categories": [{"category": "cache", "min_age_days": 3}]})",
         "cache takes no age rule"},
        {R"({"name": "n", "categories": [{"category": "temp", "min_age_days": 0}]})",
         "from 1 to 36500"},
        {R"({"name": "n", "categories": [{"category": "temp", "min_age_days": 36501}]})",
         "from 1 to 36500"},
        {R"({"name": "n", "categories": [{"category": "temp", "min_age_days": -1}]})",
         "from 1 to 36500"},
        {R"({"name": "n", "categories": [{"category": "temp", "min_age_days": 1.5}]})",
         "whole number"},
        {R"({"name": "n", "categories": [{"category": "temp", "min_age_days": 1e30}]})",
         "whole number"},
        {R"({"name": "n", "categories": [{"category": "temp", "min_age_days": 99999999999}]})",
         "whole number"},
        {R"({"name": "n", "categories": [{"category": "temp"}], "backup": "yes"})",
         "true or false"},
        {R"({"name": "n", "categories": [{"category": "temp"}], "backup_dir": ""})",
         "must name a folder"},
        {R"({"name": "n", "categories": [{"category": "temp"}], "schedule": []})",
         "\"schedule\" must be an object"},
        {R"({"name": "n", "categories": [{"category": "temp"}], "schedule": {"repeat": "hourly"}})",
         "none, daily, weekly or monthly"},
        {R"({"name": "n", "categories": [{"category": "temp"}], "schedule": {"time": "24:00"}})",
         "HH:MM"},
        {R"({"name": "n", "categories": [{"category": "temp"}], "schedule": {"time": "3:00"}})",
         "HH:MM"},
        {R"({"name": "n", "categories": [{"category": "temp"}],
             "schedule": {"repeat": "weekly", "weekdays": []}})",
         "at least one weekday"},
        {R"({"name": "n", "categories": [{"category": "temp"}], "schedule": {"weekdays": [7]}})",
         "0 (Sunday) to 6"},
        {R"({"name": "n", "categories": [{"category": "temp"}], "schedule": {"weekdays": [1, 1]}})",
         "each once"},
        {R"({"name": "n", "categories": [{"category": "temp"}], "schedule": {"day_of_month": 32}})",
         "1 to 31"},
        {R"({"name": "n", "categories": [{"category": "temp"}],
             "schedule": {"free_below_percent": 0}})",
         "1 to 99 percent"},
    };
    // The whole file is rewritten for each case: the good plan first, then the bad entry.
    for (const auto& [entry, problem] : cases) {
        testing::write_file_at(path_, R"({"plans": [)" + good + ", " + entry + "]}");
        // The capture starts before the load so the skip line written during loading is caught.
        testing::LogCapture log;
        const LoadedSettings loaded = load_settings(path_);
        EXPECT_EQ(loaded.problem, "") << entry;
        // Exactly one plan survives, the good one. The bad entry never takes its place or stops
        // the load.
        ASSERT_EQ(loaded.settings.plans.size(), 1u) << entry;
        EXPECT_EQ(loaded.settings.plans[0].name, "weekly");
        ASSERT_EQ(loaded.skipped_plans.size(), 1u) << entry;
        EXPECT_NE(loaded.skipped_plans[0].find(problem), std::string::npos)
            << loaded.skipped_plans[0];
        // The same reason goes to the log as well as into skipped_plans.
        EXPECT_NE(log.text().find(problem), std::string::npos) << log.text();

        ASSERT_TRUE(add_keep_entry()) << entry;
        // After a save the bad entry still sits at index 1 and equals the original entry parsed as
        // JSON.
        EXPECT_EQ(file_json()["plans"][1], Json::parse(entry));
    }
}

// A "plans" value that is no array ruins the whole file rather than one entry. Loading reports it,
// saving is refused and the file stays byte for byte.
TEST_F(PlanSettings, PlansThatAreNoArrayMakeTheFileUnusable) {
    for (const char* text : {R"({"plans": {}})", R"({"plans": "weekly"})"}) {
        testing::write_file_at(path_, text);
        const LoadedSettings loaded = load_settings(path_);
        EXPECT_NE(loaded.problem.find("\"plans\" is not an array"), std::string::npos)
            << loaded.problem;
        EXPECT_FALSE(add_keep_entry());
        // Compares the raw text, so not even the formatting of the refused file changed.
        EXPECT_EQ(platform::read_small_file(path_, 1 << 20).value(), text);
    }
}

// A file that never held plans gains no "plans" key from a change of the keep list.
TEST_F(PlanSettings, AKeepChangeAddsNoPlansKey) {
    // The file does not exist before this save, so it is created holding only the keep list.
    ASSERT_TRUE(add_keep_entry());
    EXPECT_FALSE(file_json().contains("plans"));
}

}  // namespace
}  // namespace tesvane
