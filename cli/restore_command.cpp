#include "restore_command.h"

#include <iostream>

#include "error_message.h"
#include "interrupt.h"
#include "restore_output.h"
#include "tesvane/cleaner_logic.h"
#include "tesvane/path_text.h"

namespace tesvane::cli {

namespace {

constexpr int kFailure = 1;
constexpr int kCancelled = 130;

// A bare name is a set of the backup folder; anything with a separator is a path.
std::string set_folder_of(const std::string& set, const CleanerLogic& engine) {
    return set.find_first_of("\\/") == std::string::npos ? join_path(engine.backup_dir(), set)
                                                         : set;
}

}  // namespace

CLI::App* add_restore_command(CLI::App& app, RestoreCommand& request) {
    auto* command = app.add_subcommand(
        "restore", "Put the copies of a backup set back where they were; print the report");
    command->add_option("SET", request.set, "A set name in the backup folder, or a set's folder")
        ->required();
    command
        ->add_option("--path", request.paths,
                     "Restore only this original path (repeatable; default: the whole set)")
        ->allow_extra_args(false);  // one path each, so that SET may follow
    command->add_flag("--simulate", request.simulate, "Only report what would be restored");
    auto* beside_flag =
        command->add_flag("--beside", request.beside,
                          "Restore next to a file that exists, as \"name (restored).ext\" "
                          "(the default)");
    command
        ->add_flag("--skip-existing", request.skip_existing,
                   "Leave a file that exists alone and report it as skipped")
        ->excludes(beside_flag);
    command->add_flag("--summary", request.summary,
                      "Print the counts, bytes and errors instead of the JSON report");
    command->add_option("--backup-dir", request.backup_dir,
                        "The backup folder (default: the engine's own)");
    return command;
}

int run_restore(const RestoreCommand& request) {
    // Restoring needs no backup folder of its own: a missing one stays missing.
    CleanerLogic engine(platform::process_environment());
    if (!request.backup_dir.empty()) {
        engine.set_options({.backup_dir = request.backup_dir, .create_backup_dir = false});
    }
    CommandWatch watch(request.display, request.simulate);
    // The restored files go out as the restore confirms them, none held: a reader of the report
    // that stops reading must not stop the restore halfway, and the progress line on the same
    // terminal steps aside for them.
    keep_running_when_output_closes();
    const bool terminal = standard_output_is_terminal();
    RestoreJsonWriter json(std::cout, [&] {
        if (terminal) {
            watch.clear_display();
        }
    });
    const RestoredSink counted = [](const RestoredFile&) {};
    const RestoredSink written = [&](const RestoredFile& file) { json.restored(file); };
    try {
        const RestoreReport report = engine.restore_backup(
            {.set_folder = set_folder_of(request.set, engine),
             .originals = request.paths,
             .simulate = request.simulate,
             .existing = request.skip_existing ? ExistingFile::skip : ExistingFile::restore_beside},
            watch.stop_token(), watch.observer(), request.summary ? counted : written);
        watch.finish();
        if (request.summary) {
            std::cout << restore_summary(report);
        } else {
            json.finish(report);
        }
        return report.cancelled ? kCancelled : 0;
    } catch (const std::exception& failure) {
        watch.finish();
        print_error(std::string("restore failed: ") + failure.what());
        return kFailure;
    }
}

}  // namespace tesvane::cli
