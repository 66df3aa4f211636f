// tesvane-cli's plans end to end: plan add/show/list/remove, refused plans that leave nothing
// behind, `clean --plan` with and without enough free space, the clean lock held elsewhere,
// the exit codes of a clean and the history its real runs leave.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>

#include "cli_run_fixture.h"
#include "json_output.h"
#include "tesvane/clean_lock.h"

namespace tesvane {
namespace {

using Json = nlohmann::json;  // plans compared as objects, whatever the order of their keys

// Runs tesvane-cli inside the fixture's scratch_ folder. Settings live under config/tesvane there,
// and C:\Windows\Temp is the lowercase windows/temp folder of the prefix's drive_c.
class CliPlan : public CliRun {
  protected:
    fs::path settings_folder() const { return scratch_ / "config" / "tesvane"; }
    std::string settings() const { return (settings_folder() / "settings.json").string(); }
    fs::path temp() const { return scratch_ / "prefix" / "drive_c" / "windows" / "temp"; }

    // Reads the run records through the history command itself, checking that it exits 0 and
    // parsing its output as JSON.
    Json history() const {
        const CliResult listed = run({"history"});
        EXPECT_EQ(listed.exit_code, 0) << listed.error;
        return Json::parse(listed.output);
    }

    // The plan most later tests use: temp only, no backup, daily at 03:00, with a non-ASCII name.
    // A failing ASSERT inside ends only this helper, not the test that calls it.
    void add_temp_plan() const {
        const CliResult added = run({"plan", "add", "Temp \u00e9t\u00e9", "--category", "temp",
                                     "--no-backup", "--daily", "03:00"});
        ASSERT_EQ(added.exit_code, 0) << added.error;
    }
};

TEST_F(CliPlan, PlansAreSavedShownReplacedAndRemoved) {
    // The categories are saved as temp then logs, not in the order they were given. "Sat,sun"
    // becomes weekdays [0,6], so day names match in any case and Sunday is 0. A weekly plan still
    // stores day_of_month 1, and --backup-dir alone means backup true.
    const CliResult added =
        run({"plan", "add", "Weekly", "--category", "logs", "--category", "temp:30", "--backup-dir",
             "/b", "--weekly", "Sat,sun@22:15", "--if-free-below", "10"});
    ASSERT_EQ(added.exit_code, 0) << added.error;
    const Json weekly = Json::parse(R"({"name":"Weekly","backup":true,"backup_dir":"/b",
        "categories":[{"category":"temp","min_age_days":30},{"category":"logs"}],
        "schedule":{"repeat":"weekly","time":"22:15","weekdays":[0,6],"day_of_month":1,
                    "free_below_percent":10}})");
    // plan add answers with the whole list of plans, here only the new one.
    EXPECT_EQ(Json::parse(added.output), Json::array({weekly}));
    // Plans are found by name in any letter case.
    const CliResult shown = run({"plan", "show", "WEEKLY"});
    ASSERT_EQ(shown.exit_code, 0) << shown.error;
    EXPECT_EQ(Json::parse(shown.output), weekly);

    // "31@0:05" gives time 00:05. With no --if-free-below, the schedule has no free_below_percent
    // key.
    ASSERT_EQ(run({"plan", "add", "monthly", "--category", "recycle:3", "--monthly", "31@0:05"})
                  .exit_code,
              0);
    // "weekly" matches "Weekly", so it replaces that plan rather than adding a third. The new plan
    // takes the new spelling, gets repeat none since no schedule option was given, and stays first
    // in the list, ahead of monthly.
    const CliResult replaced = run({"plan", "add", "weekly", "--category", "cache"});
    ASSERT_EQ(replaced.exit_code, 0) << replaced.error;
    const Json plans = Json::parse(run({"plan", "list"}).output);
    ASSERT_EQ(plans.size(), 2u) << plans;
    EXPECT_EQ(plans[0]["name"], "weekly");
    EXPECT_EQ(plans[0]["schedule"]["repeat"], "none");
    EXPECT_EQ(plans[1]["schedule"], Json::parse(R"({"repeat":"monthly","time":"00:05","weekdays":[],
                                   "day_of_month":31})"));

    // remove also matches in any case. Afterwards, show and remove of the removed plan both exit 1
    // with the same message.
    ASSERT_EQ(run({"plan", "remove", "Weekly"}).exit_code, 0);
    EXPECT_EQ(Json::parse(run({"plan", "list"}).output).size(), 1u);
    for (const char* command : {"show", "remove"}) {
        const CliResult missing = run({"plan", command, "weekly"});
        EXPECT_EQ(missing.exit_code, 1) << command;
        EXPECT_NE(missing.error.find("no plan is named weekly"), std::string::npos);
    }
}

// The system's schedule follows each change: the units of a plan that runs by itself appear,
// a plan renamed in another letter case or no longer scheduled loses its own, and so does a
// removed one.
TEST_F(CliPlan, TheScheduleFollowsThePlans) {
    // Units are written to the systemd user folder under the scratch config folder. The lambda
    // returns their file names sorted, or an empty list if the folder is missing.
    const fs::path units = scratch_ / "config" / "systemd" / "user";
    const auto unit_names = [&] {
        std::vector<std::string> names;
        if (fs::exists(units)) {
            for (const auto& entry : fs::directory_iterator(units)) {
                names.push_back(entry.path().filename().string());
            }
        }
        std::sort(names.begin(), names.end());
        return names;
    };
    // A plan with --if-free-below gets a second service and timer pair, named low_space here,
    // besides the pair named after the plan.
    const std::string weekly = "tesvane-plan-Weekly";
    const std::string low_space = "tesvane-plan-Weekly_20_28low_20space_29";
    ASSERT_EQ(run({"plan", "add", "Weekly", "--category", "temp", "--weekly", "sat@22:15",
                   "--if-free-below", "10"})
                  .exit_code,
              0);
    EXPECT_EQ(unit_names(),
              (std::vector<std::string>{weekly + ".service", weekly + ".timer",
                                        low_space + ".service", low_space + ".timer"}));
    // The service passes --settings and runs clean --plan with each argument in double quotes.
    std::ifstream unit(units / (weekly + ".service"));
    const std::string service(std::istreambuf_iterator<char>(unit), {});
    EXPECT_NE(service.find("--settings"), std::string::npos) << service;
    EXPECT_NE(service.find(R"("clean" "--plan" "Weekly")"), std::string::npos) << service;

    // Re-adding the plan as "weekly", daily and without --if-free-below, removes all four old
    // units, the low-space pair included, and leaves only the lowercase pair.
    ASSERT_EQ(run({"plan", "add", "weekly", "--category", "temp", "--daily", "03:00"}).exit_code,
              0);
    EXPECT_EQ(unit_names(), (std::vector<std::string>{"tesvane-plan-weekly.service",
                                                      "tesvane-plan-weekly.timer"}));
    // Removing the plan removes its units.
    ASSERT_EQ(run({"plan", "remove", "WEEKLY"}).exit_code, 0);
    EXPECT_EQ(unit_names(), std::vector<std::string>{});
}

// Each refused before anything is touched: no settings file, no log.
TEST_F(CliPlan, RefusedPlansExitWithTwoAndWriteNothing) {
    // Each case pairs arguments with part of the expected error. The cases cover names with
    // forbidden characters, a leading space, a trailing dot, a control character or over 64
    // characters, unknown or repeated categories and bad age rules, times and days out of range,
    // two schedules at once, a relative backup folder, and clean options that clash with --plan.
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{"plan", "add", "..\\x", "--category", "temp"}, "none of \\ / :"},
        {{"plan", "add", "a\"b", "--category", "temp"}, "none of"},
        {{"plan", "add", "50%", "--category", "temp"}, "none of"},
        {{"plan", "add", "x.", "--category", "temp"}, "space or a dot"},
        {{"plan", "add", " x", "--category", "temp"}, "space or a dot"},
        {{"plan", "add", std::string(65, 'x'), "--category", "temp"}, "1 to 64"},
        {{"plan", "add", "x\x1b[2J", "--category", "temp"}, "control characters"},
        {{"plan", "add", "x"}, "--category is required"},
        {{"plan", "add", "x", "--category", "nope"}, "unknown category: nope"},
        {{"plan", "add", "x", "--category", "temp", "--category", "temp:3"}, "named twice"},
        {{"plan", "add", "x", "--category", "cache:3"}, "cache takes no age rule"},
        {{"plan", "add", "x", "--category", "temp:0"}, "from 1 to 36500"},
        {{"plan", "add", "x", "--category", "temp:-3"}, "not a number of days"},
        {{"plan", "add", "x", "--category", "temp", "--daily", "24:00"}, "00:00 to 23:59"},
        {{"plan", "add", "x", "--category", "temp", "--daily", "3pm"}, "HH:MM"},
        {{"plan", "add", "x", "--category", "temp", "--weekly", "mon"}, "no @HH:MM"},
        {{"plan", "add", "x", "--category", "temp", "--weekly", "funday@03:00"}, "not a weekday"},
        {{"plan", "add", "x", "--category", "temp", "--monthly", "32@03:00"}, "1 to 31"},
        {{"plan", "add", "x", "--category", "temp", "--daily", "1:00", "--weekly", "mon@1:00"},
         "excludes"},
        {{"plan", "add", "x", "--category", "temp", "--if-free-below", "100"}, "100"},
        {{"plan", "add", "x", "--category", "temp", "--backup-dir", "rel"}, "a full path"},
        {{"plan", "show", "a/b"}, "none of"},
        {{"plan", "remove", ""}, "1 to 64"},
        {{"clean", "--plan", "a|b"}, "none of"},
        {{"clean", "--plan", "x", "--all"}, "exactly one of"},
        {{"clean", "--plan", "x", "--backup-dir", "/b"}, "excludes"},
        {{"clean", "--plan", "x", "--no-backup"}, "excludes"},
        {{"clean", "--all", "--if-free-below", "10"}, "requires --plan"},
        {{"clean", "--plan", "x", "--if-free-below", "0"}, "0"},
    };
    // Every refusal exits 2 with its message on stderr and nothing on stdout. Stderr never carries
    // a raw ESC, even for the name that holds one.
    for (const auto& [arguments, message] : cases) {
        const CliResult result = run(arguments);
        EXPECT_EQ(result.exit_code, 2) << arguments[2] << " " << message;
        EXPECT_NE(result.error.find(message), std::string::npos) << result.error;
        EXPECT_EQ(result.error.find('\x1b'), std::string::npos) << result.error;
        EXPECT_EQ(result.output, "");
    }
    // No settings folder or log exists afterwards, so every refusal came before anything was
    // written.
    EXPECT_FALSE(fs::exists(settings_folder()));
    EXPECT_FALSE(fs::exists(scratch_ / "cleaner.log"));
}

// A plan's run is real unless a simulation is asked for; the real one is in the history.
TEST_F(CliPlan, APlanRunsForRealAndIsInTheHistory) {
    add_temp_plan();
    // Names match in any case beyond ASCII, so "temp ÉTÉ" finds "Temp été". A simulated run
    // removes nothing and adds no history record.
    const CliResult simulated = run({"clean", "--plan", "temp \u00c9T\u00c9", "--simulate"});
    ASSERT_EQ(simulated.exit_code, 0) << simulated.error;
    EXPECT_TRUE(fs::exists(temp() / "a.tmp"));
    EXPECT_EQ(history(), Json::array());

    // Without --simulate, a plan's run is real: a.tmp is reported as cleaned and is gone.
    const CliResult ran = run({"clean", "--plan", "temp \u00c9T\u00c9"});
    ASSERT_EQ(ran.exit_code, 0) << ran.error;
    EXPECT_EQ(Json::parse(ran.output)["cleaned_items"],
              Json::parse(R"(["C:\\Windows\\Temp\\a.tmp"])"));
    EXPECT_FALSE(fs::exists(temp() / "a.tmp"));

    // A clean of items named by hand is recorded too, with plan null.
    std::ofstream(temp() / "b.tmp") << "by hand";
    const std::string items = write("items.json", R"([{"path":"C:\\Windows\\Temp\\b.tmp"}])");
    ASSERT_EQ(run({"clean", "--items", items, "--no-simulate", "--no-backup"}).exit_code, 0);
    // The by-hand clean ran last and is records[0], so history lists the newest record first. The
    // plan's record names the plan as it was saved, counts one item and no errors, and has no
    // backup set because the plan uses --no-backup.
    const Json records = history();
    ASSERT_EQ(records.size(), 2u) << records;
    EXPECT_EQ(records[0]["plan"], nullptr);
    EXPECT_EQ(records[1]["plan"], "Temp \u00e9t\u00e9");
    EXPECT_EQ(records[1]["items"], 1);
    EXPECT_EQ(records[1]["recycled_bytes"], 5);
    EXPECT_EQ(records[1]["errors"], 0);
    EXPECT_EQ(records[1]["backup_set"], nullptr);
    // --limit 1 keeps a single record.
    EXPECT_EQ(Json::parse(run({"history", "--limit", "1"}).output).size(), 1u);

    // An unknown plan name exits 1, not 2: the name is well-formed, there is just no plan by it.
    const CliResult unknown = run({"clean", "--plan", "other"});
    EXPECT_EQ(unknown.exit_code, 1);
    EXPECT_NE(unknown.error.find("no plan is named other"), std::string::npos) << unknown.error;
}

// The free share as the program measures it, with a point of margin either way.
TEST_F(CliPlan, WithEnoughFreeSpaceAPlanDoesNotRun) {
    add_temp_plan();
    const Json disk = Json::parse(run({"disk"}).output);
    ASSERT_GT(disk["total"].get<double>(), 0) << disk;
    // The free share comes from the disk command's own totals, so the thresholds match what the
    // program compares. For 42.3% free, below is 41 and above is 44. Each check runs only when its
    // threshold is from 1 to 99, since 0 and 100 are refused.
    const double free_percent = disk["free"].get<double>() / disk["total"].get<double>() * 100;
    const int below = static_cast<int>(std::floor(free_percent)) - 1;
    const int above = static_cast<int>(std::ceil(free_percent)) + 1;
    if (below >= 1) {
        // With free space at or above the threshold, the plan exits 0 with nothing on stdout and a
        // note on stderr. The file stays and no history record is added.
        const CliResult skipped = run(
            {"clean", "--plan", "Temp \u00e9t\u00e9", "--if-free-below", std::to_string(below)});
        ASSERT_EQ(skipped.exit_code, 0) << skipped.error;
        EXPECT_EQ(skipped.output, "");
        EXPECT_NE(skipped.error.find("the plan does not run"), std::string::npos) << skipped.error;
        EXPECT_TRUE(fs::exists(temp() / "a.tmp"));
        EXPECT_EQ(history(), Json::array());
    }
    if (above <= 99) {
        // With free space below the threshold, the plan runs for real and leaves one record.
        const CliResult ran = run(
            {"clean", "--plan", "Temp \u00e9t\u00e9", "--if-free-below", std::to_string(above)});
        ASSERT_EQ(ran.exit_code, 0) << ran.error;
        EXPECT_FALSE(fs::exists(temp() / "a.tmp"));
        EXPECT_EQ(history().size(), 1u);
    }
}

// While another clean holds the lock, a real clean touches nothing: no item, no backup
// folder, no history; a simulation still runs.
TEST_F(CliPlan, ARealCleanWhileTheLockIsHeldExitsWithOne) {
    add_temp_plan();
    // The test takes the same lock a clean uses, found through the settings path. held is true
    // only if the lock was taken here; otherwise the message says whether it was held elsewhere or
    // could not be taken.
    auto held = CleanLock::try_acquire(settings());
    ASSERT_TRUE(held && held.value()) << (held ? "held elsewhere" : held.error().description);
    const std::string items = write("items.json", R"([{"path":"C:\\Windows\\Temp\\a.tmp"}])");
    // A plan's run, a real clean of items and a real clean of all categories are each refused with
    // exit 1 and nothing on stdout.
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"clean", "--plan", "Temp \u00e9t\u00e9"},
          std::vector<std::string>{"clean", "--items", items, "--no-simulate"},
          std::vector<std::string>{"clean", "--all", "--no-simulate"}}) {
        const CliResult refused = run(arguments);
        EXPECT_EQ(refused.exit_code, 1) << arguments[1];
        EXPECT_NE(refused.error.find("another clean of this machine is running"), std::string::npos)
            << refused.error;
        EXPECT_EQ(refused.output, "");
    }
    EXPECT_TRUE(fs::exists(temp() / "a.tmp"));
    EXPECT_TRUE(no_default_backup_folder());
    EXPECT_FALSE(fs::exists(settings_folder() / "history.jsonl"));
    // A simulation of the same items still runs and exits 0 while the lock is held.
    EXPECT_EQ(run({"clean", "--items", items}).exit_code, 0);

    // Resetting the held lock releases it, after which the same real clean succeeds.
    held.value().reset();
    EXPECT_EQ(run({"clean", "--items", items, "--no-simulate", "--no-backup"}).exit_code, 0);
    EXPECT_FALSE(fs::exists(temp() / "a.tmp"));
}

// 0 when every item is cleaned, 3 when one is left (and the report says which), for a plan's
// run as for items named by hand.
TEST_F(CliPlan, ACleanThatLeavesAnItemExitsWithThree) {
    fs::create_directories(temp() / "kept");
    std::ofstream(temp() / "kept" / "b.tmp") << "kept";
    // The folder is put on the keep list. A real clean naming it together with a.tmp exits 3,
    // lists the folder first in errors, and records one error in the history.
    ASSERT_EQ(run({"keep", "add", "C:\\Windows\\Temp\\kept"}).exit_code, 0);
    const std::string items = write("items.json", R"([{"path":"C:\\Windows\\Temp\\kept"},
                                                      {"path":"C:\\Windows\\Temp\\a.tmp"}])");
    const CliResult left = run({"clean", "--items", items, "--no-simulate", "--no-backup"});
    EXPECT_EQ(left.exit_code, 3) << left.error;
    EXPECT_EQ(Json::parse(left.output)["errors"][0]["path"], "C:\\Windows\\Temp\\kept");
    EXPECT_EQ(history()[0]["errors"], 1);
    EXPECT_EQ(run({"clean", "--items", items}).exit_code, 3);  // a simulation says so too

    std::ofstream(temp() / "c.tmp") << "c";
    add_temp_plan();
    // The plan's run of the temp category removes c.tmp and leaves the kept folder without
    // counting it as an item left, so it exits 0.
    const CliResult plan = run({"clean", "--plan", "Temp \u00e9t\u00e9"});
    EXPECT_EQ(plan.exit_code, 0) << plan.output;
    EXPECT_FALSE(fs::exists(temp() / "c.tmp"));
    EXPECT_TRUE(fs::exists(temp() / "kept" / "b.tmp"));
}

// A history that cannot take the record (a folder at its place here, as a full disk would
// refuse it too) is warned about; the clean it tells of stands, with its exit code.
TEST_F(CliPlan, AHistoryThatCannotBeWrittenIsWarnedAboutAndTheCleanStands) {
    // A folder where history.jsonl belongs makes the record fail to write. The clean still exits
    // 0, removes a.tmp and warns on stderr, while history lists nothing and the folder stays.
    fs::create_directories(settings_folder() / "history.jsonl");
    const std::string items = write("items.json", R"([{"path":"C:\\Windows\\Temp\\a.tmp"}])");
    const CliResult cleaned = run({"clean", "--items", items, "--no-simulate", "--no-backup"});
    EXPECT_EQ(cleaned.exit_code, 0) << cleaned.error;
    EXPECT_NE(cleaned.error.find("the clean is not in the history"), std::string::npos)
        << cleaned.error;
    EXPECT_FALSE(fs::exists(temp() / "a.tmp"));
    EXPECT_EQ(history(), Json::array());
    EXPECT_TRUE(fs::is_directory(settings_folder() / "history.jsonl"));
}

}  // namespace
}  // namespace tesvane
