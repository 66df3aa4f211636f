// Two processes and the clean lock: a real clean held in its middle keeps a second one from
// touching anything, and once the first is killed outright the lock is free again.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <thread>

#include "cli_run_fixture.h"

extern char** environ;

namespace tesvane {
namespace {

TEST_F(CliRun, AKilledCleanLetsGoOfTheLockThatKeptASecondOneOut) {
    const fs::path temp = scratch_ / "prefix" / "drive_c" / "windows" / "temp";
    for (const char* name : {"one.tmp", "two.tmp", "three.tmp"}) {
        std::ofstream(temp / name) << name;
    }
    const std::string items = write("items.json", R"([{"path":"C:\\Windows\\Temp\\one.tmp"},
                                {"path":"C:\\Windows\\Temp\\two.tmp"}])");
    std::vector<std::string> arguments =
        env_arguments({"clean", "--items", items, "--no-simulate", "--no-backup"},
                      {"TESVANE_CLI_TEST_HOLD_AFTER_FIRST_FILE=1"}, kCliWithTestHooks);
    arguments.insert(arguments.begin(), "env");
    std::vector<char*> argv;
    for (const std::string& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&files, 2, "/dev/null", O_WRONLY, 0);
    pid_t first = 0;
    const int spawned = posix_spawnp(&first, "env", &files, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&files);
    ASSERT_EQ(spawned, 0);
    // The first file gone, the first clean waits there, holding the lock.
    for (int waited = 0; fs::exists(temp / "one.tmp") && waited < 3000; ++waited) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_FALSE(fs::exists(temp / "one.tmp"));

    const std::string third = write("third.json", R"([{"path":"C:\\Windows\\Temp\\three.tmp"}])");
    const CliResult refused = run({"clean", "--items", third, "--no-simulate", "--no-backup"});
    EXPECT_EQ(refused.exit_code, 1);
    EXPECT_NE(refused.error.find("another clean of this machine is running"), std::string::npos)
        << refused.error;
    EXPECT_TRUE(fs::exists(temp / "three.tmp"));

    kill(first, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(first, &status, 0), first);
    EXPECT_TRUE(WIFSIGNALED(status));
    const CliResult after = run({"clean", "--items", third, "--no-simulate", "--no-backup"});
    EXPECT_EQ(after.exit_code, 0) << after.error;
    EXPECT_FALSE(fs::exists(temp / "three.tmp"));
    EXPECT_TRUE(fs::exists(temp / "two.tmp"));  // the killed clean's second item
}

}  // namespace
}  // namespace tesvane
