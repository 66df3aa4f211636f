// Windows: a scheduled run as a task of Task Scheduler, read back through the same COM
// interface: its trigger, time and command line; registered again it is updated, removed it
// is gone. Wine's Task Scheduler keeps a task but neither its triggers nor its program, and
// makes no weekly, monthly or repeating trigger: there only what it keeps is checked.
#include <gtest/gtest.h>

#include "platform/windows_support.h"
// windows_support.h before shellapi.h: it brings windows.h as the engine configures it.
#include <shellapi.h>

#include "platform/scheduled_task_text.h"
#include "tesvane/platform/scheduled_task.h"

namespace tesvane::platform {
namespace {

constexpr int kNotImplemented = static_cast<int>(0x80004001);  // E_NOTIMPL

// Names of the test's own, so that nothing of a real plan is touched.
std::string task(std::string_view name) {
    return "tesvane-test-" + std::to_string(::GetCurrentProcessId()) + " " + std::string(name);
}

const std::string kCli = "C:\\Program Files\\Tesvane\\tesvane-cli.exe";

class TaskScheduler : public ::testing::Test {
  protected:
    void TearDown() override {
        for (const std::string& name : made_) {
            EXPECT_TRUE(remove_scheduled_run(name));
        }
    }

    // Registers the run and reads it back: the same run where the scheduler can tell it.
    // False when the scheduler cannot make such a task at all (Wine).
    bool round_trip(const std::string& name, const ScheduledRun& run) {
        made_.push_back(name);
        auto registered = register_scheduled_run(name, run);
        if (!registered && registered.error().code == kNotImplemented) {
            return false;
        }
        EXPECT_TRUE(registered) << registered.error().description;
        EXPECT_TRUE(exists(name)) << name;
        if (auto read = read_scheduled_run(name); read || read.error().code != kNotImplemented) {
            EXPECT_TRUE(read && read.value() == run) << name;
        }
        return true;
    }

    // Whether the task is there, also where the scheduler cannot read its contents back.
    static bool exists(const std::string& name) {
        auto read = read_scheduled_run(name);
        if (!read) {
            EXPECT_EQ(read.error().code, kNotImplemented) << read.error().description;
            return true;
        }
        return read.value().has_value();
    }

    std::vector<std::string> made_;
};

TEST_F(TaskScheduler, ADailyTaskIsRegisteredUpdatedAndRemoved) {
    const std::string name = task("daily");
    EXPECT_FALSE(exists(name));
    EXPECT_TRUE(remove_scheduled_run(name)) << "nothing there";
    ASSERT_TRUE(round_trip(name, {kCli,
                                  {"--settings", "C:\\Users\\me\\my \"settings\".json", "clean",
                                   "--plan", "Täglich 清理", "trailing\\", ""},
                                  {.repeat = Repeat::daily, .hour = 4, .minute = 5}}));
    ASSERT_TRUE(
        round_trip(name, {kCli, {"clean"}, {.repeat = Repeat::daily, .hour = 23, .minute = 59}}));
    ASSERT_TRUE(remove_scheduled_run(name));
    EXPECT_FALSE(exists(name));
}

TEST_F(TaskScheduler, WeeklyMonthlyAndLowSpaceTasksKeepTheirTriggers) {
    const std::vector<PlanSchedule> schedules = {
        {.repeat = Repeat::weekly, .hour = 1, .weekdays = {0, 3, 6}},
        {.repeat = Repeat::monthly, .day_of_month = 15},
        {.repeat = Repeat::monthly, .day_of_month = 30},
        {.repeat = Repeat::monthly, .day_of_month = 31},
        {.free_below_percent = 12},
    };
    for (const PlanSchedule& schedule : schedules) {
        if (!round_trip(task("calendar"), {kCli, {"clean"}, schedule})) {
            GTEST_SKIP() << "this Task Scheduler makes no weekly, monthly or repeating trigger";
        }
    }
}

TEST_F(TaskScheduler, AnyNameIsOneTaskInTesvanesFolder) {
    for (const std::string name :
         {"a\\b", "..", "\"quoted\"", "100%", "with spaces ", "Säubern", "a/../../b", "x:y*z?"}) {
        ASSERT_TRUE(round_trip(task(name), {kCli, {"clean"}, {.repeat = Repeat::daily}}));
    }
    for (const std::string& name : made_) {
        ASSERT_TRUE(remove_scheduled_run(name));
        EXPECT_FALSE(exists(name)) << name;
    }
}

TEST_F(TaskScheduler, WhatTaskSchedulerWouldChangeIsRefused) {
    const std::vector<ScheduledRun> refused = {
        {"tesvane-cli.exe", {"clean"}, {.repeat = Repeat::daily}},
        {kCli, {"--settings", "C:\\%USERNAME%\\s.json"}, {.repeat = Repeat::daily}},
        {kCli, {"clean"}, {}},
    };
    for (const ScheduledRun& run : refused) {
        EXPECT_FALSE(register_scheduled_run(task("refused"), run));
    }
    EXPECT_FALSE(exists(task("refused")));
}

TEST(TaskCommandLine, CommandLineToArgvWSplitsItBackIntoTheArguments) {
    const std::vector<std::vector<std::string>> cases = {
        {"clean", "--plan", "Weekly"},
        {"a b", "", "  ", "\t"},
        {"C:\\Program Files\\x\\", "\\\\server\\share\\", "a\\\\b"},
        {"say \"hi\"", "\"", "\\\"", "a\\\"b\\\\\"c"},
        {"Säubern 清理", "--settings", "C:\\Users\\me\\s.json"},
    };
    for (const auto& arguments : cases) {
        const std::wstring line =
            L"x " + windows::to_wide(schedule_text::windows_command_line(arguments));
        int count = 0;
        LPWSTR* words = ::CommandLineToArgvW(line.c_str(), &count);
        ASSERT_NE(words, nullptr);
        std::vector<std::string> split;
        for (int word = 1; word < count; ++word) {
            split.push_back(windows::to_utf8(words[word]));
        }
        ::LocalFree(words);
        EXPECT_EQ(split, arguments);
    }
}

}  // namespace
}  // namespace tesvane::platform
