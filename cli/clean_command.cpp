#include "clean_command.h"

#include <iostream>
#include <stdexcept>

#include "error_message.h"
#include "items_input.h"
#include "json_output.h"
#include "tesvane/category_table.h"
#include "tesvane/cleaner_logic.h"

namespace tesvane::cli {

namespace {

constexpr int kFailure = 1;
constexpr int kCancelled = 130;  // as a shell reports a program that SIGINT ended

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

}  // namespace

CLI::App* add_clean_command(CLI::App& app, CleanRequest& request) {
    auto* command = app.add_subcommand("clean", "Clean scan items and print the clean report");
    command->add_flag("--simulate,!--no-simulate", request.simulate,
                      "Only add up what would be freed (the default)");
    command->add_flag("--backup,!--no-backup", request.backup,
                      "Copy files into a backup set before deleting them (the default)");
    command->add_option("--backup-dir", request.backup_dir, "The backup folder");
    command->add_option("--items", request.items_file,
                        "A JSON array of scan items as `scan` prints them; - reads stdin");
    command->add_option("--category", request.categories,
                        "Clean this category of a fresh scan (repeatable)");
    command->add_flag("--all", request.all, "Clean every item of a fresh scan");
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
    const int sources = !request.items_file.empty() + !request.categories.empty() + request.all;
    if (sources != 1) {
        throw std::invalid_argument(
            "name the items with exactly one of --items, --category or --all");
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
    CleanerLogic engine;
    engine.create_backup_dir_if_missing();  // `clean` makes the backup folder, as documented
    // Before the scan, which leaves them out too.
    engine.set_options({.keep = request.keep, .settings_problem = request.settings_problem});
    CommandWatch watch(request.display, request.simulate);
    try {
        if (request.items_file.empty()) {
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
            engine.clean_selected(items, watch.stop_token(), watch.observer());
        watch.finish();
        print(to_json(report));
        return report.cancelled ? kCancelled : 0;
    } catch (const std::exception& failure) {
        watch.finish();
        print_error(std::string("clean failed: ") + failure.what());
        return kFailure;
    }
}

}  // namespace tesvane::cli
