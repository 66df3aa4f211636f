// A plan's schedule as the tasks that run tesvane-cli: which tasks a schedule asks for, with
// what command lines, and that registering follows the plan as it changes.
#include <gtest/gtest.h>

#include <filesystem>

#include "test_support.h"
#include "tesvane/plan_schedule_registration.h"

namespace tesvane {
namespace {

using platform::ScheduledRun;

#ifdef _WIN32
// The program path is only passed through: every expected task below carries it unchanged, so any
// path works as long as the expectations use the same string.
const std::string kCli = "C:\\Program Files\\Tesvane\\tesvane-cli.exe";
#else
const std::string kCli = "/opt/tesvane/tesvane-cli";
#endif

// One name for every plan, with non-ASCII letters, quotes, a dollar sign and a semicolon, so the
// expected arguments show the name handed over as a single argument exactly as written.
CleanPlan plan_with(PlanSchedule schedule) {
    return CleanPlan{.name = "Wöchentlich 'groß' $HOME;x", .schedule = std::move(schedule)};
}

// An empty schedule gives no task; the calendar part gives a task under the plan's name running
// clean --plan; a free-space threshold gives a second task, named with " (low space)", that adds
// --if-free-below and the percent; a schedule with both gives both, calendar first.
TEST(PlanTasks, TheCalendarAndTheLowSpaceTriggerEachGetATask) {
    const std::vector<std::string> clean = {"clean", "--plan", "Wöchentlich 'groß' $HOME;x"};
    const std::vector<std::string> low = {"clean", "--plan", "Wöchentlich 'groß' $HOME;x",
                                          "--if-free-below", "15"};
    const PlanSchedule daily{.repeat = Repeat::daily, .hour = 2};
    const PlanSchedule hourly{.free_below_percent = 15};
    // Although both holds the calendar and the threshold, the cases expect its calendar task to
    // carry daily and its low-space task hourly, so each task's run keeps only its own part of the
    // schedule.
    PlanSchedule both = daily;
    both.free_below_percent = 15;
    const std::vector<std::pair<PlanSchedule, std::vector<PlanTask>>> cases = {
        {{}, {}},
        {daily, {{"Wöchentlich 'groß' $HOME;x", {kCli, clean, daily}}}},
        {hourly, {{"Wöchentlich 'groß' $HOME;x (low space)", {kCli, low, hourly}}}},
        {both,
         {{"Wöchentlich 'groß' $HOME;x", {kCli, clean, daily}},
          {"Wöchentlich 'groß' $HOME;x (low space)", {kCli, low, hourly}}}},
    };
    for (const auto& [schedule, tasks] : cases) {
        EXPECT_EQ(plan_tasks(plan_with(schedule), kCli, std::nullopt), tasks);
    }
    // A settings file puts --settings and its path ahead of the clean command.
    const auto with_settings = plan_tasks(plan_with(daily), kCli, "C:\\my settings.json");
    ASSERT_EQ(with_settings.size(), 1u);
    EXPECT_EQ(with_settings.front().run.arguments,
              (std::vector<std::string>{"--settings", "C:\\my settings.json", "clean", "--plan",
                                        "Wöchentlich 'groß' $HOME;x"}));
}

#ifndef _WIN32
// Registering through the platform's own units, in a folder of the test's own.
class PlanRegistration : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp replaces the trailing XXXXXX in place, so the array must be writable; pointing
        // XDG_CONFIG_HOME at the new folder keeps every unit the tests write beneath it.
        char config[] = "/tmp/tesvane-plan-units-XXXXXX";
        root_ = ::mkdtemp(config);
        environment_.set("XDG_CONFIG_HOME", root_);
    }
    void TearDown() override { std::filesystem::remove_all(root_); }

    // The read itself must succeed; a task that is not registered reads back as nullopt, which the
    // tests compare against to show removal.
    std::optional<ScheduledRun> read(const std::string& task) {
        auto run = platform::read_scheduled_run(task, environment_);
        EXPECT_TRUE(run);
        return run ? run.value() : std::nullopt;
    }

    std::string root_;
    testing::FakeEnvironment environment_;
};

TEST_F(PlanRegistration, TheTasksFollowThePlanAsItChanges) {
    CleanPlan plan =
        plan_with({.repeat = Repeat::weekly, .weekdays = {3}, .free_below_percent = 5});
    const std::string calendar = plan_task_name(plan.name);
    const std::string low_space = plan_low_space_task_name(plan.name);
    // Each task read back must equal what plan_tasks builds from the same plan, program and
    // settings path.
    ASSERT_TRUE(register_plan_schedule(plan, kCli, "/home/me/settings.json", environment_));
    for (const PlanTask& task : plan_tasks(plan, kCli, "/home/me/settings.json")) {
        EXPECT_EQ(read(task.name), task.run) << task.name;
    }
    // Without the threshold, registering again rewrites the calendar task and removes the
    // low-space one.
    plan.schedule.free_below_percent.reset();
    ASSERT_TRUE(register_plan_schedule(plan, kCli, std::nullopt, environment_));
    EXPECT_EQ(read(calendar), plan_tasks(plan, kCli, std::nullopt).front().run);
    EXPECT_EQ(read(low_space), std::nullopt);
    plan.schedule = {};
    ASSERT_TRUE(register_plan_schedule(plan, kCli, std::nullopt, environment_));
    EXPECT_EQ(read(calendar), std::nullopt);

    plan.schedule = {.repeat = Repeat::daily, .free_below_percent = 50};
    ASSERT_TRUE(register_plan_schedule(plan, kCli, std::nullopt, environment_));
    // Removing clears both tasks, and removing again when none are left still reports success.
    ASSERT_TRUE(remove_plan_schedule(plan.name, environment_));
    EXPECT_EQ(read(calendar), std::nullopt);
    EXPECT_EQ(read(low_space), std::nullopt);
    EXPECT_TRUE(remove_plan_schedule(plan.name, environment_));
}

TEST_F(PlanRegistration, ANameAPlanCannotHaveIsRefusedWithNothingWritten) {
    // Refused: empty, a separator, "..", a leading space, a percent sign, 65 characters, and names
    // ending in the low-space suffix in any letter case, which would equal the low-space task name
    // of a plan called Daily.
    for (const std::string& name :
         std::vector<std::string>{"", "a/b", "..", " x", "100%", std::string(65, 'x'),
                                  "Daily (low space)", "Daily (LOW Space)"}) {
        CleanPlan plan = plan_with({.repeat = Repeat::daily});
        plan.name = name;
        EXPECT_FALSE(register_plan_schedule(plan, kCli, std::nullopt, environment_)) << name;
    }
    // The folder stays empty, so refusal comes before anything is written.
    EXPECT_TRUE(std::filesystem::is_empty(root_));
}
#endif

TEST(CliProgram, IsFoundBesideTheRunningProgramOrNotAtAll) {
    testing::ScratchFolder scratch;
#ifdef _WIN32
    const std::string cli = scratch.write_file("bin\\tesvane-cli.exe");
#else
    const std::string cli = scratch.write_file("bin\\tesvane-cli");
#endif
    // Only the folder of this path is searched; the window program itself is never created.
    const std::string window = scratch.path() + "\\bin\\tesvane.exe";
    auto found = cli_program_beside(window);
    ASSERT_TRUE(found);
    EXPECT_EQ(found.value(), cli);
    // The scratch folder holds no command-line program, so the lookup fails with not_found instead
    // of returning a path.
    auto missing = cli_program_beside(scratch.path() + "\\tesvane.exe");
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().kind, platform::ErrorKind::not_found);
    EXPECT_TRUE(platform::running_program_path());
}

}  // namespace
}  // namespace tesvane
