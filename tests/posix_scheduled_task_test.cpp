// POSIX: a scheduled run as systemd user units, in a unit folder of the test's own: written,
// read back, rewritten and removed, whatever the task is called, and never through a link.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <thread>

#include "test_support.h"
#include "tesvane/platform/scheduled_task.h"

namespace tesvane::platform {
namespace {

namespace fs = std::filesystem;

// Reads the whole file as raw bytes. A file that cannot be opened gives an empty string, because
// the stream's buffer yields no characters.
std::string contents_of(const fs::path& file) {
    std::ifstream stream(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(stream), {});
}

// Each test gets a fresh folder made by mkdtemp. XDG_CONFIG_HOME points into it through the fake
// environment, so every unit lands under root/config/systemd/user and TearDown deletes the whole
// tree.
class SystemdUnits : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp replaces the trailing XXXXXX in place, so it needs a writable char array rather
        // than a string literal.
        char config[] = "/tmp/tesvane-units-XXXXXX";
        root_ = ::mkdtemp(config);
        environment_.set("XDG_CONFIG_HOME", (root_ / "config").string());
        // This only computes the unit folder and does not create it. Tests that need it before add
        // must call create_directories themselves.
        units_ = root_ / "config" / "systemd" / "user";
    }
    void TearDown() override { fs::remove_all(root_); }

    Result<void> add(std::string_view name, const ScheduledRun& run) {
        return register_scheduled_run(name, run, environment_);
    }
    // Success with an empty optional means nothing is registered. An error fails the current test
    // and also comes back as nullopt.
    std::optional<ScheduledRun> read(std::string_view name) {
        auto run = read_scheduled_run(name, environment_);
        EXPECT_TRUE(run) << (run ? "" : run.error().description);
        return run ? run.value() : std::nullopt;
    }
    // Lists only the unit folder's direct entries, and each must be a regular file.
    // directory_iterator throws if the folder is missing, so this runs only after add or
    // create_directories.
    std::set<std::string> unit_files() const {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(units_)) {
            EXPECT_TRUE(entry.is_regular_file()) << entry.path();
            names.insert(entry.path().filename().string());
        }
        return names;
    }

    fs::path root_;
    fs::path units_;
    testing::FakeEnvironment environment_;
};

// Weekdays {0, 6} are written as "Sun,Sat" in the timer, so 0 stands for Sunday.
const ScheduledRun kWeekly{"/opt/tesvane/tesvane-cli",
                           {"clean", "--plan", "Weekly"},
                           {.repeat = Repeat::weekly, .hour = 4, .minute = 30, .weekdays = {0, 6}}};

TEST_F(SystemdUnits, ATimerAndItsServiceRunTheProgramOnTheSchedule) {
    ASSERT_TRUE(add("Weekly", kWeekly));
    const std::string stem = systemd_unit_stem("Weekly");
    EXPECT_EQ(unit_files(), (std::set<std::string>{stem + ".service", stem + ".timer"}));
    const std::string service = contents_of(units_ / (stem + ".service"));
    // Each word of the command line, the program included, is wrapped in double quotes on one
    // ExecStart line.
    EXPECT_NE(service.find("\nType=oneshot\n"), std::string::npos) << service;
    EXPECT_NE(service.find("\nExecStart=\"/opt/tesvane/tesvane-cli\" \"clean\" \"--plan\" "
                           "\"Weekly\"\n"),
              std::string::npos)
        << service;
    const std::string timer = contents_of(units_ / (stem + ".timer"));
    EXPECT_NE(timer.find("\nOnCalendar=Sun,Sat *-*-* 04:30:00\n"), std::string::npos) << timer;
    EXPECT_NE(timer.find("\nUnit=" + stem + ".service\n"), std::string::npos) << timer;
    EXPECT_NE(timer.find("\nWantedBy=timers.target\n"), std::string::npos) << timer;
    EXPECT_EQ(read("Weekly"), kWeekly);
}

// Each schedule is paired with the OnCalendar lines it must produce, in order. A monthly schedule
// without an hour comes out at 03:00:00. Days 29 and 30 add "*-02~01", the last day of February.
// Day 31 becomes "~01", the last day of every month. A free-space threshold adds "hourly".
TEST_F(SystemdUnits, EveryScheduleReadsBackAsWritten) {
    const std::vector<std::pair<PlanSchedule, std::vector<std::string>>> cases = {
        {{.repeat = Repeat::daily, .hour = 0, .minute = 5}, {"*-*-* 00:05:00"}},
        {{.repeat = Repeat::weekly, .hour = 23, .minute = 59, .weekdays = {1, 2, 3, 4, 5}},
         {"Mon,Tue,Wed,Thu,Fri *-*-* 23:59:00"}},
        {{.repeat = Repeat::monthly, .day_of_month = 1}, {"*-*-01 03:00:00"}},
        {{.repeat = Repeat::monthly, .day_of_month = 28}, {"*-*-28 03:00:00"}},
        {{.repeat = Repeat::monthly, .day_of_month = 29}, {"*-*-29 03:00:00", "*-02~01 03:00:00"}},
        {{.repeat = Repeat::monthly, .day_of_month = 30}, {"*-*-30 03:00:00", "*-02~01 03:00:00"}},
        {{.repeat = Repeat::monthly, .day_of_month = 31}, {"*-*~01 03:00:00"}},
        {{.free_below_percent = 10}, {"hourly"}},
        {{.repeat = Repeat::daily, .free_below_percent = 99}, {"*-*-* 03:00:00", "hourly"}},
    };
    for (const auto& [schedule, calendar] : cases) {
        const ScheduledRun run{"/usr/bin/tesvane-cli", {"clean"}, schedule};
        // Every case reuses the name "Plan", so each add must overwrite the previous round's
        // units.
        ASSERT_TRUE(add("Plan", run));
        EXPECT_EQ(read("Plan"), run) << calendar.front();
        std::string expected;
        for (const std::string& line : calendar) {
            expected += "OnCalendar=" + line + "\n";
        }
        const std::string timer = contents_of(units_ / (systemd_unit_stem("Plan") + ".timer"));
        // The expected lines are joined and searched right after a newline, so they must be
        // consecutive, complete lines in this exact order.
        EXPECT_NE(timer.find("\n" + expected), std::string::npos) << timer;
    }
}

TEST_F(SystemdUnits, ARegisteredRunIsRewrittenOnChangeAndRemovedWithNothingLeft) {
    // Before anything is registered, reading yields no run and removing still succeeds.
    EXPECT_EQ(read("Weekly"), std::nullopt);
    EXPECT_TRUE(remove_scheduled_run("Weekly", environment_)) << "nothing there";
    ASSERT_TRUE(add("Weekly", kWeekly));
    ScheduledRun changed = kWeekly;
    changed.arguments.push_back("--if-free-below");
    changed.schedule = {.repeat = Repeat::daily, .hour = 1};
    ASSERT_TRUE(add("Weekly", changed));
    EXPECT_EQ(read("Weekly"), changed);
    // Registering again replaces both units in place instead of adding files.
    EXPECT_EQ(unit_files().size(), 2u);
    ASSERT_TRUE(remove_scheduled_run("Weekly", environment_));
    EXPECT_EQ(read("Weekly"), std::nullopt);
    EXPECT_TRUE(unit_files().empty());
    // A second removal, with nothing left to remove, still succeeds.
    EXPECT_TRUE(remove_scheduled_run("Weekly", environment_));
}

TEST_F(SystemdUnits, AnyNameStaysOneFileNameInTheUnitFolder) {
    // The names contain path separators, dot names, quotes, systemd-style % and $ sequences,
    // trailing space, non-ASCII text, a newline and a 64-character run. Each must map to its own
    // file stem.
    std::vector<std::string> names = {"a\\b",        "a/../../b",           "..",
                                      ".hidden",     "\"quoted\" 'single'", "100%",
                                      "%h$HOME${X}", "with spaces ",        "Säubern 清理",
                                      "semi;colon",  "line\nbreak",         std::string(64, 'n')};
    for (const std::string& name : names) {
        ScheduledRun run = kWeekly;
        // The program path and arguments also carry spaces, %, $, ; and backslashes, and must
        // still round-trip through ExecStart.
        run.program = "/opt/Tes vane/100% $cli;";
        run.arguments = {"clean", "--plan", name, "--settings", "/home/x/$HOME/%n\\y"};
        ASSERT_TRUE(add(name, run)) << name;
        EXPECT_EQ(read(name), run) << name;
    }
    // Exactly two files per name proves that no two names collapsed onto one stem.
    EXPECT_EQ(unit_files().size(), 2 * names.size());
    // Every path under the root must be the unit folder, one of its direct entries, or one of its
    // ancestors. So no name such as "a/../../b" wrote elsewhere. Appending "/" keeps a sibling
    // like "config2" from passing as a prefix match.
    for (const auto& entry : fs::recursive_directory_iterator(root_)) {
        EXPECT_TRUE(entry.path().parent_path() == units_ || entry.path() == units_ ||
                    units_.string().starts_with(entry.path().string() + "/"))
            << entry.path();
    }
    for (const std::string& name : names) {
        ASSERT_TRUE(remove_scheduled_run(name, environment_)) << name;
    }
    EXPECT_TRUE(unit_files().empty());
}

TEST_F(SystemdUnits, ALinkInAUnitsPlaceIsNeitherFollowedNorReplaced) {
    const fs::path canary = root_ / "canary";
    std::ofstream(canary) << "canary";
    fs::create_directories(units_);
    const std::string stem = systemd_unit_stem("Weekly");
    // Each round puts a link at one unit's place, pointing to a canary outside the folder.
    for (const std::string& unit : {stem + ".service", stem + ".timer"}) {
        fs::create_symlink(canary, units_ / unit);
        // Registering must fail rather than write through the link or swap it for a file.
        EXPECT_FALSE(add("Weekly", kWeekly)) << unit;
        if (unit.ends_with(".timer")) {
            EXPECT_FALSE(read_scheduled_run("Weekly", environment_));
        }
        EXPECT_FALSE(remove_scheduled_run("Weekly", environment_)) << unit;
        // Both the link and its target must survive, so the failed calls neither deleted nor
        // followed it.
        EXPECT_TRUE(fs::is_symlink(units_ / unit)) << unit;
        EXPECT_EQ(contents_of(canary), "canary");
        // The link is removed before the next round, so each round has exactly one linked unit.
        fs::remove(units_ / unit);
    }
    // The folder's only entries are the links the test made and took away.
    EXPECT_TRUE(fs::is_empty(units_));
}

TEST_F(SystemdUnits, AKilledWritersTemporaryGoesOnceItsProcessHasEnded) {
    // The child exits at once and is reaped, which leaves a process id with no running writer.
    const pid_t child = ::fork();
    if (child == 0) {
        ::_exit(0);
    }
    ASSERT_GT(child, 0);
    ::waitpid(child, nullptr, 0);
    const fs::path canary = root_ / "canary";
    std::ofstream(canary) << "canary";
    fs::create_directories(units_);
    const std::string stem = systemd_unit_stem("Weekly");
    const auto temporary = [&](const std::string& unit, pid_t writer) {
        // Mirrors the temporary name a writer uses: "." followed by the unit's file name, then
        // ".tmp-", the writer's pid and a counter.
        return units_ / ("." + stem + unit + ".tmp-" + std::to_string(writer) + "-7");
    };
    // A plain leftover from the ended writer is expected to be cleared by the next add.
    std::ofstream(temporary(".service", child)) << "[Service";
    // A temporary of the current, still-running process must be left alone.
    std::ofstream(temporary(".timer", ::getpid())) << "still being written";
    // A link under an ended writer's temporary name must stay a link, and its target must stay
    // unchanged.
    fs::create_symlink(canary, temporary(".timer", child));
    ASSERT_TRUE(add("Weekly", kWeekly));
    EXPECT_FALSE(fs::exists(temporary(".service", child)));
    EXPECT_TRUE(fs::exists(temporary(".timer", ::getpid())));
    EXPECT_TRUE(fs::is_symlink(temporary(".timer", child)));
    EXPECT_EQ(contents_of(canary), "canary");
}

TEST_F(SystemdUnits, HandWrittenUnitsReadAsForeignAndAreRewrittenWhole) {
    ASSERT_TRUE(add("Weekly", kWeekly));
    const std::string stem = systemd_unit_stem("Weekly");
    // The edits cover an unquoted shell command, an unclosed quote, a missing ExecStart, and
    // OnCalendar forms the writer never produces (a day range, a one-digit hour). None may read as
    // a run, and add must overwrite each one.
    const std::vector<std::pair<std::string, std::string>> edits = {
        {".service", "[Service]\nExecStart=/bin/sh -c \"echo $HOME\"\n"},
        {".service", "[Service]\nExecStart=\"/bin/true\" \"open\n"},
        {".service", "[Service]\n"},
        {".timer", "[Timer]\nOnCalendar=Mon..Fri 09:00\n"},
        {".timer", "[Timer]\nOnCalendar=*-*-* 9:00:00\n"},
    };
    for (const auto& [unit, text] : edits) {
        std::ofstream(units_ / (stem + unit), std::ios::trunc) << text;
        EXPECT_FALSE(read_scheduled_run("Weekly", environment_)) << text;
        ASSERT_TRUE(add("Weekly", kWeekly));
        EXPECT_EQ(read("Weekly"), kWeekly);
    }
}

TEST_F(SystemdUnits, TwoRegistrationsAtOnceLeaveOneWholeRunAndNoTemporaries) {
    ScheduledRun other = kWeekly;
    other.arguments = {"clean", "--plan", "Other"};
    other.schedule = {.repeat = Repeat::monthly, .day_of_month = 30, .free_below_percent = 5};
    // Both threads write the same name 50 times, so their writes interleave.
    const auto keep_registering = [this](const ScheduledRun& run) {
        for (int round = 0; round < 50; ++round) {
            EXPECT_TRUE(add("Weekly", run));
        }
    };
    std::thread first(keep_registering, kWeekly);
    std::thread second(keep_registering, other);
    first.join();
    second.join();
    const auto read_back = read("Weekly");
    ASSERT_TRUE(read_back);
    // The service and the timer may come from different writers, each whole.
    EXPECT_TRUE(read_back->arguments == kWeekly.arguments ||
                read_back->arguments == other.arguments);
    EXPECT_TRUE(read_back->schedule == kWeekly.schedule || read_back->schedule == other.schedule);
    // Exactly two files left means no temporary from either thread remained.
    EXPECT_EQ(unit_files().size(), 2u);
}

TEST_F(SystemdUnits, RemovingTakesTheEnabledTimersLinkAsALinkOnly) {
    ASSERT_TRUE(add("Weekly", kWeekly));
    const std::string timer = systemd_unit_stem("Weekly") + ".timer";
    fs::create_directories(units_ / "timers.target.wants");
    // Stands in for an enabled timer: a link in timers.target.wants to the timer unit, plus an
    // unrelated file beside it.
    fs::create_symlink(units_ / timer, units_ / "timers.target.wants" / timer);
    std::ofstream(units_ / "timers.target.wants" / "other.timer") << "kept";
    ASSERT_TRUE(remove_scheduled_run("Weekly", environment_));
    // symlink_status is used because the link dangles once the timer is deleted, and plain exists
    // would be false for a dangling link.
    EXPECT_FALSE(fs::exists(fs::symlink_status(units_ / "timers.target.wants" / timer)));
    EXPECT_TRUE(fs::exists(units_ / "timers.target.wants" / "other.timer"));
}

TEST_F(SystemdUnits, TheUnitFolderFollowsTheUsersConfigurationFolder) {
    // A relative XDG_CONFIG_HOME is ignored in favour of HOME/.config. Without either variable the
    // folder is empty, and registering fails.
    const std::vector<std::pair<testing::FakeEnvironment, std::string>> cases = {
        {{{"XDG_CONFIG_HOME", "/c"}, {"HOME", "/h"}}, "/c/systemd/user"},
        {{{"XDG_CONFIG_HOME", "relative"}, {"HOME", "/h"}}, "/h/.config/systemd/user"},
        {{{"HOME", "/h"}}, "/h/.config/systemd/user"},
        {{}, ""},
    };
    for (const auto& [environment, folder] : cases) {
        EXPECT_EQ(systemd_user_unit_folder(environment), folder);
    }
    EXPECT_FALSE(register_scheduled_run("Weekly", kWeekly, testing::FakeEnvironment{}));
}

TEST_F(SystemdUnits, ARunSystemdCouldNotStartIsRefusedWithNothingWritten) {
    ScheduledRun relative = kWeekly;
    relative.program = "tesvane-cli";
    ScheduledRun never = kWeekly;
    never.schedule = {};
    std::vector<ScheduledRun> refused = {relative, never};
    // These quote, backslash and newline characters are refused in the program path, even though
    // the naming test accepts some of them in arguments.
    for (const std::string program : {"/opt/\"x\"", "/opt/it's", "/opt/a\\b", "/opt/a\nb"}) {
        refused.push_back(kWeekly);
        refused.back().program = program;
    }
    for (const ScheduledRun& run : refused) {
        EXPECT_FALSE(add("Weekly", run));
    }
    // Refused runs leave nothing behind, not even the unit folder, since this test never creates
    // it.
    EXPECT_FALSE(fs::exists(units_));
}

}  // namespace
}  // namespace tesvane::platform
