#include "keep_command.h"

#include <algorithm>
#include <iostream>
#include <stdexcept>

#include "error_message.h"
#include "json_output.h"
#include "keep_list.h"
#include "path_key.h"
#include "path_text.h"
#include "settings_file.h"

namespace tesvane::cli {

namespace {

bool same_path(std::string_view a, std::string_view b) {
    return compare_path_keys(a, b) == 0;
}

bool holds(const std::vector<std::string>& list, std::string_view path) {
    return std::any_of(list.begin(), list.end(),
                       [&](const std::string& kept) { return same_path(kept, path); });
}

void print_keep_list(const Settings& settings) {
    const Json document{{"keep", settings.keep}};
    std::cout << document.dump(2, ' ', false, Json::error_handler_t::replace) << '\n';
}

}  // namespace

void add_keep_command(CLI::App& app, KeepCommand& keep) {
    keep.command = app.add_subcommand(
        "keep", "Print or change the keep list: paths that scans leave out and cleans leave alone");
    keep.command->require_subcommand(1);
    keep.list = keep.command->add_subcommand("list", "Print the keep list");
    keep.add = keep.command->add_subcommand("add", "Keep files or folders (with all beneath)");
    keep.add->add_option("PATH", keep.paths, "A full path on drive C:")->required();
    keep.remove = keep.command->add_subcommand("remove", "Take paths off the keep list");
    keep.remove->add_option("PATH", keep.paths, "A path on the keep list")->required();
}

void check_keep_request(KeepCommand& keep) {
    if (!keep.add->parsed()) {
        return;
    }
    for (std::string& path : keep.paths) {
        const auto canonical = canonical_keep_path(path);
        if (!canonical || canonical->front() != 'C') {
            throw std::invalid_argument("not a full path on drive C: " + path);
        }
        path = *canonical;
    }
}

int run_keep_command(const KeepCommand& keep, const std::string& settings_path) {
    Settings settings = load_settings(settings_path);
    if (keep.list->parsed()) {
        print_keep_list(settings);
        return 0;
    }
    if (keep.add->parsed()) {
        for (const std::string& path : keep.paths) {
            if (!holds(settings.keep, path)) {
                settings.keep.push_back(path);
            }
        }
    } else {
        for (const std::string& path : keep.paths) {
            // Any spelling of a kept path takes it off: as written, or as the system spells it.
            const std::string written = canonical_drive_path(path).value_or(path);
            const std::string spelled = canonical_keep_path(path).value_or(path);
            const auto matches = [&](const std::string& kept) {
                return same_path(kept, written) || same_path(kept, spelled);
            };
            if (std::none_of(settings.keep.begin(), settings.keep.end(), matches)) {
                print_error("not on the keep list: " + path);
                return 1;
            }
            std::erase_if(settings.keep, matches);
        }
    }
    if (auto saved = save_settings(settings_path, settings); !saved) {
        print_error("cannot write the settings file " + settings_path + ": " +
                    saved.error().description);
        return 1;
    }
    print_keep_list(settings);
    return 0;
}

}  // namespace tesvane::cli
