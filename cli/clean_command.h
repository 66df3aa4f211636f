// `tesvane-cli clean`: the items of a file, of a fresh scan or of a saved plan's run cleaned,
// or their clean simulated, and the report printed as JSON. A real clean holds the clean lock
// and adds its record to the clean history.
#pragma once

#include <CLI/CLI.hpp>

#include <optional>
#include <string>
#include <vector>

#include "command_watch.h"
#include "tesvane/clean_plan.h"
#include "tesvane/scan_results.h"

namespace tesvane::cli {

struct CleanRequest {
    bool simulate = true;
    bool backup = true;
    std::string backup_dir;
    std::string items_file;
    std::vector<std::string> categories;
    std::vector<std::string> keep;  // from the settings file
    std::vector<CleanPlan> plans;   // from the settings file
    std::string settings_problem;   // why the settings file cannot be used, if it cannot
    bool all = false;
    std::string plan;               // a saved plan's name: its run, for real unless --simulate
    std::optional<int> free_below;  // with a plan: run only when C: has less free, in percent
    bool simulate_given = false;    // --simulate or --no-simulate was on the command line
    std::string settings_path;      // the settings file; its folder holds the lock and history
    DisplayChoice display;
};

// Adds the command and its options to `app`; the values land in `request`.
CLI::App* add_clean_command(CLI::App& app, CleanRequest& request);

// The category keys without repeats; throws std::invalid_argument for an unknown one.
std::vector<std::string> checked_categories(const std::vector<std::string>& keys);

// Everything about a clean that can be checked without the engine; the items file is read.
// Throws std::invalid_argument for a usage that is refused.
std::vector<ScanItem> check_clean_request(CleanRequest& request);

// Runs it: 0 every item cleaned (or a plan with enough free space not run), 3 some left (the
// report says which), 1 failed to run, nothing touched (another clean holds the lock, the
// settings file cannot be used, no plan of that name), 130 cancelled by Ctrl+C (the report of
// what was cleaned is printed all the same).
int run_clean(const CleanRequest& request, std::vector<ScanItem> items);

}  // namespace tesvane::cli
