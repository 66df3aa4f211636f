// tesvane-cli: the cleaning engine from the command line, with JSON output for scripts.
#include <CLI/CLI.hpp>

#include <algorithm>
#include <fstream>
#include <iostream>
#include <iterator>

#include "cleaner_logic.h"
#include "engine_log.h"
#include "json_output.h"
#include "scan_summary.h"
#include "scan_tasks.h"

namespace {

using tesvane::cli::Json;

constexpr int kUsageError = 2;
constexpr int kFailure = 1;

// Bad input on the command line: reported before anything is touched.
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

void print(const Json& value, bool pretty = true) {
    // Names read from disk need not be UTF-8; the output always is.
    std::cout << value.dump(pretty ? 2 : -1, ' ', false, Json::error_handler_t::replace) << '\n';
}

struct CleanRequest {
    bool simulate = true;
    bool backup = true;
    std::string backup_dir;
    std::string items_file;
    std::vector<std::string> categories;
    bool all = false;
};

Json read_items_file(const std::string& file) {
    std::string text;
    if (file == "-") {
        text.assign(std::istreambuf_iterator<char>(std::cin), {});
    } else {
        std::ifstream input(file, std::ios::binary);
        if (!input) {
            throw UsageError("cannot read " + file);
        }
        text.assign(std::istreambuf_iterator<char>(input), {});
    }
    try {
        return Json::parse(text);
    } catch (const nlohmann::json::parse_error& failure) {
        throw UsageError("invalid JSON in " + file + ": " + failure.what());
    }
}

std::vector<tesvane::ScanItem> items_to_clean(const CleanRequest& request,
                                              const tesvane::CleanerLogic& engine) {
    const int sources = !request.items_file.empty() + !request.categories.empty() + request.all;
    if (sources != 1) {
        throw UsageError("name the items with exactly one of --items, --category or --all");
    }
    if (!request.items_file.empty()) {
        try {
            return tesvane::cli::scan_items_from_json(read_items_file(request.items_file));
        } catch (const std::invalid_argument& failure) {
            throw UsageError(failure.what());
        }
    }
    for (const std::string& key : request.categories) {
        if (!tesvane::category_index(key)) {
            throw UsageError("unknown category: " + key);
        }
    }
    const tesvane::ScanResults results = engine.scan_system();
    std::vector<tesvane::ScanItem> items;
    if (request.all) {
        for (std::size_t index = 0; index < tesvane::kCategoryCount; ++index) {
            items.insert(items.end(), results.list(index).begin(), results.list(index).end());
        }
    }
    for (const std::string& key : request.categories) {
        items.insert(items.end(), results[key].begin(), results[key].end());
    }
    return items;
}

// The scan with only the named categories' scanners; the others' lists stay empty.
tesvane::ScanResults scan_only(const tesvane::CleanerLogic& engine,
                               const std::vector<std::string>& categories) {
    std::vector<tesvane::ScanTask> tasks;
    for (const std::string& key : categories) {
        if (!tesvane::category_index(key)) {
            throw UsageError("unknown category: " + key);
        }
    }
    for (const tesvane::ScanTask& task : tesvane::scan_task_list()) {
        if (std::find(categories.begin(), categories.end(), task.key) != categories.end()) {
            tasks.push_back(task);
        }
    }
    return tesvane::run_scan_tasks(engine, tasks);
}

int clean(const CleanRequest& request, tesvane::CleanerLogic& engine) {
    const std::vector<tesvane::ScanItem> items = items_to_clean(request, engine);
    tesvane::OptionsUpdate options{.simulate = request.simulate, .backup = request.backup};
    if (!request.backup_dir.empty()) {
        options.backup_dir = request.backup_dir;
    }
    engine.set_options(options);
    try {
        print(tesvane::cli::to_json(engine.clean_selected(items)));
        return 0;
    } catch (const std::exception& failure) {
        std::cerr << "tesvane-cli: clean failed: " << failure.what() << '\n';
        return kFailure;
    }
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Tesvane: finds and cleans reclaimable space on drive C:", "tesvane-cli"};
    app.set_version_flag("--version", std::string("tesvane-cli ") + TESVANE_VERSION);
    app.require_subcommand(1);

    auto* disk = app.add_subcommand("disk", "Print the usage of drive C: in GiB");
    auto* config = app.add_subcommand("config", "Print the engine state after construction");

    auto* scan =
        app.add_subcommand("scan", "Scan drive C: and print the items of all 33 categories");
    bool pretty = false;
    bool summary = false;
    scan->add_flag("--pretty", pretty, "Indent the JSON");
    scan->add_flag("--summary", summary, "Print a table of the categories instead of JSON");
    std::vector<std::string> scan_categories;
    scan->add_option("--category", scan_categories,
                     "Run only the scanner of this category (repeatable)");

    auto* clean_command =
        app.add_subcommand("clean", "Clean scan items and print the clean report");
    CleanRequest request;
    clean_command->add_flag("--simulate,!--no-simulate", request.simulate,
                            "Only add up what would be freed (the default)");
    clean_command->add_flag("--backup,!--no-backup", request.backup,
                            "Copy files into a backup set before deleting them (the default)");
    clean_command->add_option("--backup-dir", request.backup_dir, "The backup folder");
    clean_command->add_option("--items", request.items_file,
                              "A JSON array of scan items as `scan` prints them; - reads stdin");
    clean_command->add_option("--category", request.categories,
                              "Clean this category of a fresh scan (repeatable)");
    clean_command->add_flag("--all", request.all, "Clean every item of a fresh scan");

    auto* backups = app.add_subcommand("backups", "Print the backup sets");
    auto* prune = app.add_subcommand("prune-backups", "Apply backup retention");
    std::string store_dir;
    for (CLI::App* store_command : {backups, prune}) {
        store_command->add_option("--backup-dir", store_dir,
                                  "The backup folder (default: the engine's own)");
    }

    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& help) {
        return app.exit(help);
    } catch (const CLI::CallForVersion& version) {
        return app.exit(version);
    } catch (const CLI::ParseError& failure) {
        app.exit(failure);  // prints the message to standard error
        return kUsageError;
    }

    tesvane::engine_log::open_file();
    tesvane::CleanerLogic engine;
    if (!store_dir.empty()) {
        engine.set_options({.backup_dir = store_dir});
    }
    try {
        if (disk->parsed()) {
            print(tesvane::cli::to_json(engine.get_disk_info()));
        } else if (config->parsed()) {
            print(tesvane::cli::engine_state_to_json(engine));
        } else if (scan->parsed()) {
            const tesvane::ScanResults results =
                scan_categories.empty() ? engine.scan_system() : scan_only(engine, scan_categories);
            if (summary) {
                std::cout << tesvane::cli::scan_summary(results);
            } else {
                tesvane::cli::write_json(std::cout, results, pretty);
            }
        } else if (clean_command->parsed()) {
            return clean(request, engine);
        } else if (backups->parsed()) {
            print(tesvane::cli::to_json(engine.get_backup_info()));
        } else if (prune->parsed()) {
            print(Json{{"ok", engine.clean_old_backups()}});
        }
    } catch (const UsageError& failure) {
        std::cerr << "tesvane-cli: " << failure.what() << '\n';
        return kUsageError;
    }
    return 0;
}
