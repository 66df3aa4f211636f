#include "clean_command.h"

#include <iostream>
#include <stdexcept>

#include "error_message.h"
#include "exit_codes.h"
#include "items_input.h"
#include "json_output.h"
#include "tesvane/category_table.h"
#include "tesvane/clean_history.h"
#include "tesvane/clean_lock.h"
#include "tesvane/cleaner_logic.h"
#include "tesvane/engine_log.h"

namespace tesvane::cli {

namespace {

void print(const Json& value) {
    // Names read from disk need not be UTF-8; the output always is.
    std::cout << value.dump(2, ' ', false, Json::error_handler_t::replace) << '\n';
}

// The items of a fresh scan, which Ctrl+C stops: all of them, or those of the named categories
// in their order. The watch's own observer shows the scan's progress.
std::vector<ScanItem> scanned_items(const CleanRequest& request, const CleanerLogic& engine,
                                    CommandWatch& watch) {
    const ScanResults results = engine.scan_system(watch.stop_token(), watch.observer());
    std::vector<ScanItem> items;
    if (request.all) {
        for (std::size_t index = 0; index < kCategoryCount; ++index) {
            items.insert(items.end(), results.list(index).begin(), results.list(index).end());
        }
    }
    for (const std::string& key : request.categories) {
        items.insert(items.end(), results[key].begin(), results[key].end());
    }
    return unique_items(items);
}

// The plan of that name, or nullopt.
std::optional<CleanPlan> find_plan(const CleanRequest& request) {
    for (const CleanPlan& plan : request.plans) {
        if (same_plan_name(plan.name, request.plan)) {
            return plan;
        }
    }
    return std::nullopt;
}

// Whether drive C: has at least `percent` of its space free, when a plan's run asks; a drive
// that cannot be measured is a failure to run. Says so on standard error and in the log.
std::optional<bool> enough_free_space(const CleanerLogic& engine, int percent) {
    const DiskUsage usage = engine.get_disk_info();
    if (usage.total <= 0) {
        print_error("cannot measure drive C:; the plan does not run");
        return std::nullopt;
    }
    const double free_percent = usage.free / usage.total * 100;
    if (free_percent < percent) {
        return false;
    }
    const std::string message = "drive C: has " + std::to_string(static_cast<int>(free_percent)) +
                                "% free, not below " + std::to_string(percent) +
                                "%; the plan does not run";
    engine_log::info(message);
    std::cerr << "tesvane-cli: " << message << '\n';
    return true;
}

// A real clean's record in the history; a history that cannot take it is warned about, and
// the clean's exit code stays.
void add_to_history(const CleanRequest& request, const std::optional<CleanPlan>& ran,
                    const CleanReport& report, const CleanerLogic& engine) {
    if (request.settings_path.empty()) {
        return;
    }
    const std::optional<std::string> plan = ran ? std::optional(ran->name) : std::nullopt;
    const std::string path = history_path_for(request.settings_path);
    if (auto added = append_history(path, history_record(report, plan, engine.now())); !added) {
        engine_log::warning("无法写入清理历史: " + path + ": " + added.error().description);
        print_error("warning: the clean is not in the history " + path + ": " +
                    added.error().description);
    }
}

// The exit code of a clean that ran.
int exit_code_of(const CleanReport& report) {
    return report.cancelled ? kCancelled : report.errors.empty() ? kDone : kSomeFailed;
}

}  // namespace

CLI::App* add_clean_command(CLI::App& app, CleanRequest& request) {
    auto* command = app.add_subcommand("clean", "Clean scan items and print the clean report");
    command
        ->add_flag("--simulate,!--no-simulate", request.simulate,
                   "Only add up what would be freed (the default, but for a --plan)")
        ->each([&request](const std::string&) { request.simulate_given = true; });
    command->add_flag("--backup,!--no-backup", request.backup,
                      "Copy files into a backup set before deleting them (the default)");
    command->add_option("--backup-dir", request.backup_dir, "The backup folder");
    command->add_option("--items", request.items_file,
                        "A JSON array of scan items as `scan` prints them; - reads stdin");
    command->add_option("--category", request.categories,
                        "Clean this category of a fresh scan (repeatable)");
    command->add_flag("--all", request.all, "Clean every item of a fresh scan");
    auto* plan = command->add_option(
        "--plan", request.plan,
        "Run the saved plan of this name: for real unless --simulate, with its own backup choice");
    command
        ->add_option("--if-free-below", request.free_below,
                     "With --plan: run only when drive C: has less than this percent free")
        ->check(CLI::Range(1, 99))
        ->needs(plan);
    for (const char* option : {"--backup", "--backup-dir"}) {
        plan->excludes(command->get_option(option));
    }
    return command;
}

std::vector<std::string> checked_categories(const std::vector<std::string>& keys) {
    for (const std::string& key : keys) {
        if (!category_index(key)) {
            throw std::invalid_argument("unknown category: " + key);
        }
    }
    return unique_keys(keys);
}

std::vector<ScanItem> check_clean_request(CleanRequest& request) {
    const int sources = !request.items_file.empty() + !request.categories.empty() + request.all +
                        !request.plan.empty();
    if (sources != 1) {
        throw std::invalid_argument(
            "name the items with exactly one of --items, --category or --all, or run a --plan");
    }
    if (!request.plan.empty()) {
        if (const auto problem = plan_name_problem(request.plan)) {
            throw std::invalid_argument(*problem + ": " + request.plan);
        }
        // A plan's run is what it is saved for: real, unless a simulation is asked for.
        request.simulate = request.simulate_given && request.simulate;
    }
    request.categories = checked_categories(request.categories);
    if (request.items_file.empty()) {
        return {};
    }
    return load_items(request.items_file);
}

int run_clean(const CleanRequest& request, std::vector<ScanItem> items) {
    // Nothing is known to be kept: a real clean stops before it scans or makes a folder (the
    // engine refuses it too).
    if (!request.simulate && !request.settings_problem.empty()) {
        print_error("clean failed: " + request.settings_problem +
                    "; fix or remove it before a real clean");
        return kFailure;
    }
    const std::optional<CleanPlan> plan = request.plan.empty() ? std::nullopt : find_plan(request);
    if (!request.plan.empty() && !plan) {
        print_error("no plan is named " + request.plan + " in the settings file " +
                    request.settings_path);
        return kFailure;
    }
    CleanerLogic engine;
    if (request.free_below) {
        const auto enough = enough_free_space(engine, *request.free_below);
        if (!enough) {
            return kFailure;
        }
        if (*enough) {
            return kDone;
        }
    }
    // One real clean of the machine at a time; a second one touches nothing, not even the
    // backup folder.
    std::optional<CleanLock> lock;
    if (!request.simulate && !request.settings_path.empty()) {
        auto locked = CleanLock::try_acquire(request.settings_path);
        if (!locked) {
            print_error("clean failed: " + locked.error().description);
            return kFailure;
        }
        if (!locked.value()) {
            engine_log::warning("另一个清理正在运行，本次清理未执行");
            print_error("another clean of this machine is running (it holds " +
                        CleanLock::path_for(request.settings_path) + "); nothing was cleaned");
            return kFailure;
        }
        lock = std::move(locked.value());
    }
    if (!plan) {
        engine.create_backup_dir_if_missing();  // `clean` makes the backup folder, as documented
    }
    // Before the scan, which leaves them out too.
    engine.set_options({.keep = request.keep, .settings_problem = request.settings_problem});
    CommandWatch watch(request.display, request.simulate);
    try {
        if (request.items_file.empty() && !plan) {
            items = scanned_items(request, engine, watch);
        }
    } catch (const OperationCancelled&) {
        watch.finish();
        print_error("cancelled while scanning; nothing was cleaned");
        return kCancelled;
    }
    if (watch.interrupted()) {  // between the scan and the clean
        watch.finish();
        print_error("cancelled after the scan; nothing was cleaned");
        return kCancelled;
    }
    OptionsUpdate options{.simulate = request.simulate, .backup = request.backup};
    if (!request.backup_dir.empty()) {
        options.backup_dir = request.backup_dir;
    }
    engine.set_options(options);
    try {
        const CleanReport report =
            plan ? engine.run_plan(*plan, request.simulate, watch.stop_token(), watch.observer())
                 : engine.clean_selected(items, watch.stop_token(), watch.observer());
        watch.finish();
        if (!request.simulate) {
            add_to_history(request, plan, report, engine);
        }
        print(to_json(report));
        return exit_code_of(report);
    } catch (const std::exception& failure) {
        watch.finish();
        print_error(std::string("clean failed: ") + failure.what());
        return kFailure;
    }
}

}  // namespace tesvane::cli
