/*
 * Runs the keep command: add_keep_command registers list, add and remove, check_keep_request turns
 * each path to add into its keep-entry form before anything is touched, and run_keep_command
 * either reads the settings or changes them by handing a callback to update_settings. That
 * callback records a path to remove that is not on the list in a local that run_keep_command
 * checks after update_settings returns. Skipped keep entries and plans in the settings file are
 * reported as warnings on standard error, here and, through load_reported_settings, for scans and
 * cleans.
 */
#include "keep_command.h"

#include <algorithm>
#include <iostream>
#include <stdexcept>

#include "error_message.h"
#include "json_output.h"
#include "tesvane/checked_path.h"
#include "tesvane/keep_list.h"
#include "tesvane/settings_file.h"

namespace tesvane::cli {

namespace {

// Any stored spelling that same_path treats as this path counts as already kept, so add never
// stores a second spelling of one path.
bool holds(const std::vector<std::string>& list, std::string_view path) {
    return std::any_of(list.begin(), list.end(),
                       [&](const std::string& kept) { return same_path(kept, path); });
}

void print_keep_list(const Settings& settings) {
    const Json document{{"keep", settings.keep}};
    // Keep entries may hold bytes that are not UTF-8; the replace handler keeps the printed
    // document valid.
    std::cout << document.dump(2, ' ', false, Json::error_handler_t::replace) << '\n';
}

void report_skipped(const LoadedSettings& loaded, const std::string& settings_path) {
    for (const std::string& skipped : loaded.skipped) {
        print_error("warning: " + settings_path +
                    ": a keep entry is skipped, the rest is in force: " + skipped);
    }
    for (const std::string& skipped : loaded.skipped_plans) {
        print_error("warning: " + settings_path +
                    ": a plan is skipped, the others are in force: " + skipped);
    }
}

}  // namespace

void add_keep_command(CLI::App& app, KeepCommand& keep) {
    keep.command = app.add_subcommand(
        "keep", "Print or change the keep list: paths that scans leave out and cleans leave alone");
    // Exactly one of list, add or remove must follow keep.
    keep.command->require_subcommand(1);
    keep.list = keep.command->add_subcommand("list", "Print the keep list");
    keep.add = keep.command->add_subcommand("add", "Keep files or folders (with all beneath)");
    keep.add->add_option("PATH", keep.paths, "A full path on drive C:")->required();
    keep.remove = keep.command->add_subcommand("remove", "Take paths off the keep list");
    keep.remove->add_option("PATH", keep.paths, "A path on the keep list")->required();
}

void check_keep_request(KeepCommand& keep) {
    // Only paths to add are rewritten; paths to remove keep their spelling, since names_kept_path
    // matches them against any stored spelling.
    if (!keep.add->parsed()) {
        return;
    }
    for (std::string& path : keep.paths) {
        const auto entry = keep_entry_for(path);
        if (!entry) {
            throw std::invalid_argument("not a full path on drive C: " + path);
        }
        path = *entry;
    }
}

LoadedSettings load_reported_settings(const std::string& settings_path) {
    LoadedSettings loaded = load_settings(settings_path);
    report_skipped(loaded, settings_path);
    // The loaded settings are returned even with a problem; the caller decides what that means,
    // and main hands the problem to the clean request.
    if (!loaded.problem.empty()) {
        print_error("warning: " + loaded.problem +
                    "; nothing is kept, and no real clean runs until it is fixed or removed");
    }
    return loaded;
}

int run_keep_command(const KeepCommand& keep, const std::string& settings_path) {
    // list refuses an unusable settings file with exit code 1 instead of printing an empty list
    // that would look like nothing is kept.
    if (keep.list->parsed()) {
        const LoadedSettings loaded = load_settings(settings_path);
        if (!loaded.problem.empty()) {
            print_error(loaded.problem + "; fix or remove it");
            return 1;
        }
        report_skipped(loaded, settings_path);
        print_keep_list(loaded.settings);
        return 0;
    }
    std::string missing;  // a path to remove that is not on the list
    const auto change = [&](Settings& settings) {
        if (keep.add->parsed()) {
            for (const std::string& path : keep.paths) {
                // Each pushed path is checked on the next turn, so a path given twice on the
                // command line is stored once.
                if (!holds(settings.keep, path)) {
                    settings.keep.push_back(path);
                }
            }
            return true;
        }
        for (const std::string& path : keep.paths) {
            // Any spelling of a kept path takes it off.
            const auto matches = [&](const std::string& kept) {
                return names_kept_path(kept, path);
            };
            // The first path with no match stops the change and is kept for the error; paths
            // before it have already been erased from this copy of the settings.
            if (std::none_of(settings.keep.begin(), settings.keep.end(), matches)) {
                missing = path;
                return false;
            }
            std::erase_if(settings.keep, matches);
        }
        return true;
    };
    // With no settings path there is nothing to update, so a not_found error is built and reported
    // through the same message as a failed update.
    const auto changed = settings_path.empty()
                             ? platform::Result<LoadedSettings>(platform::OsError{
                                   platform::ErrorKind::not_found, "no settings folder is named"})
                             : update_settings(settings_path, change);
    if (!changed) {
        print_error("cannot change the settings file " + settings_path + ": " +
                    changed.error().description);
        return 1;
    }
    // missing is set only inside the change callback, and a path not on the list is reported on
    // its own with exit code 1.
    if (!missing.empty()) {
        print_error("not on the keep list: " + missing);
        return 1;
    }
    // The settings read back by update_settings are checked for skipped entries just as a plain
    // load is.
    report_skipped(changed.value(), settings_path);
    print_keep_list(changed.value().settings);
    return 0;
}

}  // namespace tesvane::cli
