// `tesvane-cli plan list|show|add|remove`: the saved cleaning plans in the settings file,
// which `clean --plan NAME` runs.
#pragma once

#include <CLI/CLI.hpp>

#include <optional>
#include <string>
#include <vector>

#include "tesvane/clean_plan.h"

namespace tesvane::cli {

struct PlanCommand {
    CLI::App* command = nullptr;
    CLI::App* list = nullptr;
    CLI::App* show = nullptr;
    CLI::App* add = nullptr;
    CLI::App* remove = nullptr;
    std::string name;
    std::vector<std::string> categories;  // "temp", or "temp:30" for files 30 days unmodified
    bool backup = true;
    std::string backup_dir;
    std::string daily;    // "HH:MM"
    std::string weekly;   // "mon,thu@HH:MM"
    std::string monthly;  // "15@HH:MM"
    std::optional<int> free_below;
    CleanPlan plan;  // what add saves, made by check_plan_request
};

// Adds the command and its four subcommands to `app`.
void add_plan_command(CLI::App& app, PlanCommand& plan);

// Before anything is touched: the name, and for add the whole plan, which it builds. Throws
// std::invalid_argument saying what is wrong.
void check_plan_request(PlanCommand& plan);

// Prints the plans (list), one plan (show), or changes the settings file as one locked step
// and prints the plans (add, which replaces a plan of the same name, and remove). The exit
// code: 0 done, 1 failed (no such plan, or a settings file that cannot be used).
int run_plan_command(const PlanCommand& plan, const std::string& settings_path);

}  // namespace tesvane::cli
