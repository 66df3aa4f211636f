// `tesvane-cli clean`: the items of a file or of a fresh scan cleaned, or their clean
// simulated, and the report printed as JSON.
#pragma once

#include <CLI/CLI.hpp>

#include <string>
#include <vector>

#include "command_watch.h"
#include "tesvane/scan_results.h"

namespace tesvane::cli {

struct CleanRequest {
    bool simulate = true;
    bool backup = true;
    std::string backup_dir;
    std::string items_file;
    std::vector<std::string> categories;
    std::vector<std::string> keep;  // from the settings file
    std::string settings_problem;   // why the settings file cannot be used, if it cannot
    bool all = false;
    DisplayChoice display;
};

// Adds the command and its options to `app`; the values land in `request`.
CLI::App* add_clean_command(CLI::App& app, CleanRequest& request);

// The category keys without repeats; throws std::invalid_argument for an unknown one.
std::vector<std::string> checked_categories(const std::vector<std::string>& keys);

// Everything about a clean that can be checked without the engine; the items file is read.
// Throws std::invalid_argument for a usage that is refused.
std::vector<ScanItem> check_clean_request(CleanRequest& request);

// Runs it: 0 done, 1 failed, 130 cancelled by Ctrl+C (the report of what was cleaned is
// printed all the same).
int run_clean(const CleanRequest& request, std::vector<ScanItem> items);

}  // namespace tesvane::cli
