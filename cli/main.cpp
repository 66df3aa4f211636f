// tesvane-cli: the cleaning engine from the command line, with JSON output for scripts.
// Exit codes (exit_codes.h): 0 done, 1 failed, 2 refused usage (checked before anything is
// touched), 3 a clean that left items, 130 cancelled by Ctrl+C (a clean still prints the
// report of what it did).
#include <CLI/CLI.hpp>

#include <algorithm>
#include <iostream>
#include <sstream>

#include "clean_command.h"
#include "command_watch.h"
#include "error_message.h"
#include "exit_codes.h"
#include "json_output.h"
#include "keep_command.h"
#include "plan_command.h"
#include "restore_command.h"
#include "scan_summary.h"
#include "store_commands.h"
#include "tesvane/clean_history.h"
#include "tesvane/cleaner_logic.h"
#include "tesvane/control_escapes.h"
#include "tesvane/engine_log.h"
#include "tesvane/scan_tasks.h"
#include "tesvane/settings_file.h"

namespace {

using tesvane::cli::Json;

using tesvane::cli::kCancelled;
using tesvane::cli::kFailure;
using tesvane::cli::kUsageError;

// Bad input on the command line: reported before anything is touched.
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

void print(const Json& value) {
    // Names read from disk need not be UTF-8; the output always is.
    std::cout << value.dump(2, ' ', false, Json::error_handler_t::replace) << '\n';
}

// The scan with only the named categories' scanners (all of them when none are named), which
// Ctrl+C stops; the others' lists stay empty.
tesvane::ScanResults run_scan(const tesvane::CleanerLogic& engine,
                              const std::vector<std::string>& categories,
                              tesvane::cli::CommandWatch& watch) {
    // No named category means the engine's full scan_system with the same stop token and observer.
    if (categories.empty()) {
        return engine.scan_system(watch.stop_token(), watch.observer());
    }
    std::vector<tesvane::ScanTask> tasks;
    // Tasks keep the order of scan_task_list, not the order the categories were named, and a
    // category named twice still adds its task once.
    for (const tesvane::ScanTask& task : tesvane::scan_task_list()) {
        if (std::find(categories.begin(), categories.end(), task.key) != categories.end()) {
            tasks.push_back(task);
        }
    }
    return tesvane::run_scan_tasks(engine.context(), tasks, watch.stop_token(), watch.observer());
}

// The history beside the settings file as a JSON array, newest first.
void print_history(const std::string& settings_path, std::size_t limit) {
    Json records = Json::array();
    // With no settings path nothing is read and the output is an empty array; each record's text
    // line is parsed back so the array holds objects.
    if (!settings_path.empty()) {
        for (const tesvane::HistoryRecord& record :
             tesvane::read_history(tesvane::history_path_for(settings_path), limit)) {
            records.push_back(Json::parse(tesvane::history_line(record)));
        }
    }
    print(records);
}

// --quiet and --progress, on the commands that can take long.
void add_display_flags(CLI::App& command, tesvane::cli::DisplayChoice& choice) {
    // excludes makes giving both flags a parse error, which run reports as a usage error.
    auto* quiet = command.add_flag("--quiet", choice.quiet, "Show no progress on standard error");
    command
        .add_flag("--progress", choice.progress,
                  "Show the progress line on standard error even when it is no terminal")
        ->excludes(quiet);
}

// CLI11 reports a first argument that is no command only as a missing command.
std::string unknown_command_message(const CLI::App& app) {
    const std::vector<std::string> remaining = app.remaining();
    // "--" separators are passed over; the first real leftover argument is what gets named.
    const auto first = std::find_if(remaining.begin(), remaining.end(),
                                    [](const std::string& argument) { return argument != "--"; });
    if (first == remaining.end()) {
        return "";
    }
    std::string commands;
    // The predicate that accepts everything lists every registered command, joined with ", " for
    // the message.
    for (const CLI::App* command : app.get_subcommands([](const CLI::App*) { return true; })) {
        commands += (commands.empty() ? "" : ", ") + command->get_name();
    }
    // A leftover starting with "-" is named as an option, anything else as a command.
    return (first->starts_with("-") ? "unknown option: " : "unknown command: ") + *first +
           " (the commands are " + commands + ")";
}

int run(int argc, char** argv) {
    CLI::App app{"Tesvane: finds and cleans reclaimable space on drive C:", "tesvane-cli"};
    app.set_version_flag("--version", std::string("tesvane-cli ") + TESVANE_VERSION);
    // Exactly one command must be given; none is a parse error.
    app.require_subcommand(1);
    // Given before or after the command.
    app.fallthrough();
    // The default comes from the process environment and is shown in --help through
    // capture_default_str.
    std::string settings_path =
        tesvane::default_settings_path(tesvane::platform::process_environment());
    app.add_option("--settings", settings_path,
                   "The settings file, with the keep list and the plans; the clean lock and the "
                   "history lie beside it")
        ->capture_default_str();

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
    tesvane::cli::DisplayChoice scan_display;
    add_display_flags(*scan, scan_display);

    tesvane::cli::CleanRequest request;
    auto* clean_command = tesvane::cli::add_clean_command(app, request);
    add_display_flags(*clean_command, request.display);

    tesvane::cli::KeepCommand keep;
    tesvane::cli::add_keep_command(app, keep);
    tesvane::cli::PlanCommand plan;
    tesvane::cli::add_plan_command(app, plan);
    auto* history = app.add_subcommand("history", "Print the records of real cleans, newest first");
    std::size_t history_limit = tesvane::kMaxHistoryRecords;
    // The range keeps --limit from 1 to kMaxHistoryRecords, which is also its default.
    history->add_option("--limit", history_limit, "Print at most this many")
        ->check(CLI::Range(std::size_t{1}, tesvane::kMaxHistoryRecords));

    auto* backups = app.add_subcommand("backups", "Print the backup sets");
    auto* prune = app.add_subcommand("prune-backups", "Apply backup retention");
    std::string store_dir;
    // Both commands write into the same store_dir, and only one command can be parsed.
    for (CLI::App* store_command : {backups, prune}) {
        store_command->add_option("--backup-dir", store_dir,
                                  "The backup folder (default: the engine's own)");
    }

    tesvane::cli::RestoreCommand restore_request;
    auto* restore = tesvane::cli::add_restore_command(app, restore_request);
    add_display_flags(*restore, restore_request.display);

    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& help) {
        return app.exit(help);
    } catch (const CLI::CallForVersion& version) {
        return app.exit(version);
    } catch (const CLI::ParseError& failure) {
        // When no command was parsed, the failure may be an unknown first word, which gets a
        // clearer message; otherwise CLI11's own message is used.
        const std::string unknown =
            app.get_subcommands().empty() ? unknown_command_message(app) : std::string();
        if (unknown.empty()) {
            // CLI11's message repeats what was typed: it goes through the escaping too.
            std::ostringstream out;
            std::ostringstream message;
            // Help text goes to out and the error text to message; each error line is escaped
            // before it reaches standard error.
            app.exit(failure, out, message);
            std::cout << out.str();
            std::istringstream lines(message.str());
            for (std::string line; std::getline(lines, line);) {
                std::cerr << tesvane::escape_controls(line) << '\n';
            }
        } else {
            tesvane::cli::print_error(unknown);
            std::cerr << "Run with --help for more information.\n";
        }
        // Both branches end with kUsageError, before any settings, log or engine is touched.
        return kUsageError;
    }

    // The usage checks come first: a refused command leaves nothing behind, neither log nor
    // backup folder.
    std::vector<tesvane::ScanItem> items;
    // A check's std::invalid_argument becomes a UsageError, which main turns into exit code 2; the
    // checked items are kept for run_clean.
    try {
        if (clean_command->parsed()) {
            items = tesvane::cli::check_clean_request(request);
        }
        // Run whatever the command, so unknown category names are refused even when scan was not
        // the one given.
        scan_categories = tesvane::cli::checked_categories(scan_categories);
        if (plan.command->parsed()) {
            tesvane::cli::check_plan_request(plan);
        }
    } catch (const std::invalid_argument& failure) {
        throw UsageError(failure.what());
    }
    // Keep paths are checked after the clean, scan and plan checks, still before the log is
    // opened.
    if (keep.command->parsed()) {
        try {
            tesvane::cli::check_keep_request(keep);
        } catch (const std::invalid_argument& failure) {
            throw UsageError(failure.what());
        }
    }

    // The log opens only once every usage check has passed.
    tesvane::engine_log::open_file();
    if (keep.command->parsed()) {
        return tesvane::cli::run_keep_command(keep, settings_path);
    }
    if (plan.command->parsed()) {
        return tesvane::cli::run_plan_command(plan, settings_path);
    }
    if (history->parsed()) {
        print_history(settings_path, history_limit);
        return 0;
    }
    if (clean_command->parsed()) {
        // A settings problem does not stop the clean here; it travels in the request together with
        // the keep list and plans.
        tesvane::LoadedSettings loaded = tesvane::cli::load_reported_settings(settings_path);
        request.keep = std::move(loaded.settings.keep);
        request.plans = std::move(loaded.settings.plans);
        request.settings_path = settings_path;
        request.settings_problem = std::move(loaded.problem);
        return tesvane::cli::run_clean(request, std::move(items));
    }
    if (restore->parsed()) {
        return tesvane::cli::run_restore(restore_request);
    }
    // The other commands only read: the engine leaves a missing backup folder missing.
    tesvane::CleanerLogic engine(tesvane::platform::process_environment());
    if (!store_dir.empty()) {
        // Set only when --backup-dir was given, and create_backup_dir is false so listing or
        // pruning never creates that folder.
        engine.set_options({.backup_dir = store_dir, .create_backup_dir = false});
    }
    if (disk->parsed()) {
        print(tesvane::cli::to_json(engine.get_disk_info()));
    } else if (config->parsed()) {
        print(tesvane::cli::engine_state_to_json(engine));
    } else if (scan->parsed()) {
        // The scan leaves out kept paths; load_reported_settings has already warned about skipped
        // entries.
        engine.set_options(
            {.keep = tesvane::cli::load_reported_settings(settings_path).settings.keep});
        tesvane::ScanResults results;
        tesvane::cli::CommandWatch watch(scan_display, false);
        try {
            results = run_scan(engine, scan_categories, watch);
        } catch (const tesvane::OperationCancelled&) {
            watch.finish();
            tesvane::cli::print_error("scan cancelled; no results");
            return kCancelled;
        }
        // The watch is finished on both paths before anything is written to standard output.
        watch.finish();
        if (summary) {
            std::cout << tesvane::cli::scan_summary(results);
        } else {
            tesvane::cli::write_json(std::cout, results, pretty);
        }
    } else if (backups->parsed()) {
        print(tesvane::cli::backups_json(engine));
    } else if (prune->parsed()) {
        print(tesvane::cli::prune_backups_json(engine));
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        const int code = run(argc, argv);
        // Only a successful run checks the flush; a failed write to standard output turns exit
        // code 0 into kFailure.
        if (code == 0 && !std::cout.flush()) {
            tesvane::cli::print_error("cannot write standard output");
            return kFailure;
        }
        return code;
    } catch (const UsageError& failure) {
        tesvane::cli::print_error(failure.what());
        return kUsageError;
    } catch (const std::exception& failure) {
        tesvane::cli::print_error(failure.what());
        return kFailure;
    } catch (...) {
        tesvane::cli::print_error("unexpected failure");
        return kFailure;
    }
}
