// tesvane-cli and Ctrl+C (POSIX: SIGINT): a clean interrupted in its middle still prints the
// report of what it did and exits with 130. The program's test build is started in the
// background and held after its first file (TESVANE_CLI_TEST_HOLD_AFTER_FIRST_FILE), so that
// the signal lands while the clean runs.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <thread>

#include "cli_run_fixture.h"
#include "json_output.h"

extern char** environ;

namespace tesvane {
namespace {

std::string read_text(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST_F(CliRun, CleanInterruptedByCtrlCPrintsWhatItDidAndExitsWith130) {
    const fs::path temp = scratch_ / "prefix" / "drive_c" / "windows" / "temp";
    std::string items = "[";
    for (const char* name : {"one.tmp", "two.tmp", "three.tmp"}) {
        std::ofstream(temp / name) << name;
        items += std::string(items.size() > 1 ? "," : "") + R"({"path":"C:\\Windows\\Temp\\)" +
                 name + R"(","size":0,"type":"temp"})";
    }
    const std::string items_file = write("items.json", items + "]");

    std::vector<std::string> arguments =
        env_arguments({"clean", "--items", items_file, "--no-simulate", "--backup-dir",
                       (scratch_ / "backups").string()},
                      {"TESVANE_CLI_TEST_HOLD_AFTER_FIRST_FILE=1"}, kCliWithTestHooks);
    arguments.insert(arguments.begin(), "env");
    std::vector<char*> argv;
    for (const std::string& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    const std::string output = (scratch_ / "stdout").string();
    const std::string error = (scratch_ / "stderr").string();
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&files, 2, error.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t child = 0;
    const int spawned = posix_spawnp(&child, "env", &files, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&files);
    ASSERT_EQ(spawned, 0);

    // The first file gone, the program waits for the signal.
    for (int waited = 0; fs::exists(temp / "one.tmp") && waited < 3000; ++waited) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_FALSE(fs::exists(temp / "one.tmp"));
    kill(child, SIGINT);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);

    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 130) << read_text(error);
    cli::Json report;
    ASSERT_NO_THROW(report = cli::Json::parse(read_text(output))) << read_text(output);
    EXPECT_EQ(report, cli::Json::parse(R"({"cleaned_items":["C:\\Windows\\Temp\\one.tmp"],
                                           "errors":[],"freed_space":7,"deleted_bytes":0,
                                           "recycled_bytes":7,"backed_up_bytes":7,
                                           "cancelled":true})"));
    EXPECT_TRUE(fs::exists(temp / "two.tmp"));
    EXPECT_TRUE(fs::exists(temp / "three.tmp"));
    std::vector<std::string> copies;
    for (const auto& entry : fs::recursive_directory_iterator(scratch_ / "backups")) {
        if (entry.is_regular_file() && entry.path().extension() == ".tmp") {
            copies.push_back(read_text(entry.path()));
        }
    }
    EXPECT_EQ(copies, std::vector<std::string>{"one.tmp"});  // the whole file, nothing more

    // What it did is in the history, as cancelled.
    const cli::Json history =
        cli::Json::parse(read_text(scratch_ / "config" / "tesvane" / "history.jsonl"));
    EXPECT_EQ(history["items"], 1);
    EXPECT_EQ(history["cancelled"], true);
}

}  // namespace
}  // namespace tesvane
