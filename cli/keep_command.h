// `tesvane-cli keep list|add PATH...|remove PATH...`: the keep list in the settings file.
#pragma once

#include <CLI/CLI.hpp>

#include <string>
#include <vector>

#include "tesvane/settings_file.h"

namespace tesvane::cli {

struct KeepCommand {
    CLI::App* command = nullptr;
    CLI::App* list = nullptr;
    CLI::App* add = nullptr;
    CLI::App* remove = nullptr;
    std::vector<std::string> paths;  // of add or remove; canonical after check_keep_request
};

// Adds the command and its three subcommands to `app`.
void add_keep_command(CLI::App& app, KeepCommand& keep);

// Before anything is touched: every path to add must be a full path on drive C:, and is
// turned into its canonical form. Throws std::invalid_argument naming the first that is not.
void check_keep_request(KeepCommand& keep);

// Reads the settings file, or changes it for add and remove as one locked step, and prints the
// keep list as {"keep": [...]}. A path to remove that is not on the list is an error naming it,
// and nothing is written; so is a settings file that cannot be used. Skipped entries are
// warned about on standard error. The exit code: 0 done, 1 failed.
int run_keep_command(const KeepCommand& keep, const std::string& settings_path);

// Reads the settings file for a scan or clean, and says on standard error which keep entries
// it skipped and when the file cannot be used.
LoadedSettings load_reported_settings(const std::string& settings_path);

}  // namespace tesvane::cli
