// The fixture of the tesvane-cli end-to-end tests: runs the native program with a scratch
// folder as its Wine prefix, its temporary folder (where the default backup folder goes) and
// its working folder (the log); its settings folder lies in it too.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tesvane/platform/platform.h"

namespace tesvane {

namespace fs = std::filesystem;

#ifdef TESVANE_CLI_PATH
constexpr const char* kCli = TESVANE_CLI_PATH;
// The same program built with the hooks that tests steer it by; the product has none.
constexpr const char* kCliWithTestHooks = TESVANE_CLI_WITH_TEST_HOOKS_PATH;
#else
constexpr const char* kCli = nullptr;
constexpr const char* kCliWithTestHooks = nullptr;
#endif

// What one run of the program may take: far more than any needs, so that a hung run fails its
// test rather than hanging the whole.
inline constexpr std::chrono::milliseconds kCliTimeLimit = std::chrono::minutes(2);

struct CliResult {
    int exit_code = -1;
    std::string output;
    std::string error;
};

class CliRun : public ::testing::Test {
  protected:
    void SetUp() override {
        if (kCli == nullptr) {
            GTEST_SKIP() << "only the native build runs tesvane-cli as a child process";
        }
        static std::atomic<int> counter{0};
        scratch_ = fs::temp_directory_path() /
                   ("tesvane-cli-run-" +
                    std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()) +
                    "-" + std::to_string(counter++));
        fs::create_directories(scratch_ / "tmp");
        fs::create_directories(scratch_ / "prefix" / "drive_c" / "windows" / "temp");
        fs::create_directories(scratch_ / "prefix" / "dosdevices");
        fs::create_directory_symlink("../drive_c", scratch_ / "prefix" / "dosdevices" / "c:");
        std::ofstream(scratch_ / "prefix" / "drive_c" / "windows" / "temp" / "a.tmp") << "hello";
    }

    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(scratch_, ignored);
    }

    // The arguments of `env` that run `program` in the scratch folder, with `variables`
    // ("NAME=value") set besides.
    std::vector<std::string> env_arguments(const std::vector<std::string>& arguments,
                                           const std::vector<std::string>& variables = {},
                                           const char* program = kCli) const {
        std::vector<std::string> command = {"-C",
                                            scratch_.string(),
                                            "WINEPREFIX=" + (scratch_ / "prefix").string(),
                                            "TMPDIR=" + (scratch_ / "tmp").string(),
                                            "XDG_DATA_HOME=" + (scratch_ / "xdg").string(),
                                            "XDG_STATE_HOME=" + (scratch_ / "state").string(),
                                            "XDG_CONFIG_HOME=" + (scratch_ / "config").string()};
        command.insert(command.end(), variables.begin(), variables.end());
        command.push_back(program);
        command.insert(command.end(), arguments.begin(), arguments.end());
        return command;
    }

    CliResult run(const std::vector<std::string>& arguments) const {
        const auto run = platform::run_process("env", env_arguments(arguments), kCliTimeLimit);
        if (!run) {
            ADD_FAILURE() << "cannot run " << kCli << ": " << run.error().description;
            return {};
        }
        return {run.value().exit_code, run.value().standard_output, run.value().standard_error};
    }

    std::string write(const std::string& name, const std::string& text) const {
        std::ofstream(scratch_ / name, std::ios::binary) << text;
        return (scratch_ / name).string();
    }

    // No default backup folder was created: in the state folder, nor in the temporary folder
    // where it went before.
    bool no_default_backup_folder() const {
        return !fs::exists(scratch_ / "state") && fs::is_empty(scratch_ / "tmp");
    }

    fs::path scratch_;
};

}  // namespace tesvane
