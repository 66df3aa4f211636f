// `tesvane-cli restore`: puts the copies of a backup set back at their original paths and
// prints the restore report as JSON, or with --summary its counts and errors.
#pragma once

#include <CLI/CLI.hpp>

#include <string>
#include <vector>

#include "command_watch.h"

namespace tesvane::cli {

struct RestoreCommand {
    std::string set;                 // a set name in the backup folder, or a set folder's path
    std::vector<std::string> paths;  // originals to restore; none: the whole set
    bool simulate = false;
    bool beside = false;         // the default: an existing file gets the copy beside it
    bool skip_existing = false;  // an existing file is left alone
    bool summary = false;        // counts, bytes and errors instead of the JSON report
    std::string backup_dir;
    DisplayChoice display;
};

// Adds the command and its options to `app`; the values land in `request`.
CLI::App* add_restore_command(CLI::App& app, RestoreCommand& request);

// Runs it: 0 done, 1 not restorable or failed, 130 cancelled by Ctrl+C (the report of what
// was restored is printed all the same).
int run_restore(const RestoreCommand& request);

}  // namespace tesvane::cli
