// CleanerLogic, the cleaning engine: its options, the protected-path check, the backup
// folder with its retention limits, and the drive usage of C:. The window owns one for its
// whole life; scans and cleans are operations of this object.
//
// How an operation fails: a failure of the operation as a whole throws platform::OsFailure,
// whether it cannot begin (a restore of a folder that is no set, a real clean while the
// settings cannot be read, a refused backup store) or its one step fails (removing a set).
// What fails for one item or file of an operation over many is an entry of its report, and
// the operation goes on. A missing backup folder is no failure: it holds no sets.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "tesvane/age_rules.h"
#include "tesvane/backup_restore.h"
#include "tesvane/backup_store.h"
#include "tesvane/clean_plan.h"
#include "tesvane/clean_report.h"
#include "tesvane/disk_usage.h"
#include "tesvane/engine_context.h"
#include "tesvane/engine_options.h"
#include "tesvane/keep_list.h"
#include "tesvane/platform/platform.h"
#include "tesvane/progress.h"
#include "tesvane/scan_results.h"

namespace tesvane {

class CleanerLogic {
  public:
    // Reads the process environment. Construction touches nothing on disk.
    CleanerLogic();
    // Reads `environment`, which is not owned and must outlive the engine. Construction
    // touches nothing on disk: the backup folder is made by create_backup_dir_if_missing, or
    // by the first clean with backup.
    explicit CleanerLogic(const platform::Environment& environment);

    // Creates the backup folder, private to the user, when nothing exists at its path; a
    // failure is logged, and a clean with backup reports it when it needs the folder.
    void create_backup_dir_if_missing() const;

    // Merges the given options; a non-empty backup_dir also becomes the backup folder, which
    // is created when nothing exists at that path unless the update says otherwise. A keep
    // list replaces the one before, in canonical form. Only while nothing runs.
    void set_options(const OptionsUpdate& update);

    DiskUsage get_disk_info() const;

    // False for the protected system folders and everything beneath them.
    bool _is_safe_path(std::string_view path) const;

    // Runs the 33 scanners on a pool of 10 threads and returns what they found, reporting to
    // `observer` (null: none). Blocks until every scanner has ended; a scanner's failure is
    // logged, never thrown. Throws OperationCancelled when `stop` stopped it. With `rules`, the
    // categories that take an age rule measure only what is old enough (run_scan_tasks).
    ScanResults scan_system(std::stop_token stop = {}, ProgressObserver* observer = nullptr,
                            const AgeRules& rules = {}) const;

    // Runs one category's scanner on its own, outside a scan: it appends to the category's list
    // and to no other, and is neither reported nor stopped. It measures with the cutoff the
    // results hold for the category (ScanResults::set_age_rules).
    void scan_category(Category category, ScanResults& results) const;

    // ---- Backup store ----

    // The sets in the backup folder, newest first; the empty listing when there is no
    // folder. Throws when the store is refused or cannot be read.
    BackupListing get_backup_info() const;
    // Prunes the store's own sets to max_backups, then to max_backup_size bytes; a set that
    // cannot be removed is logged and stays. Throws when the store is refused or cannot be
    // read.
    void clean_old_backups() const;

    // ---- Restore ----

    // Puts the copies of a set (all, or those of the originals asked for) back at their
    // original paths, never overwriting a file. Throws OsFailure when the set folder is no
    // set inside the backup folder or has no valid manifest. A restore asked to stop by
    // `stop` stops between two files with `cancelled` set; its progress goes to `observer`
    // (null: none), and each restored file to `sink` rather than the report's list where one
    // is given.
    RestoreReport restore_backup(const RestoreRequest& request, std::stop_token stop = {},
                                 ProgressObserver* observer = nullptr,
                                 const RestoredSink& sink = {}) const;
    // The copies a set's manifest lists. Throws for a folder that is no set of the backup
    // folder, or a set without a valid manifest.
    [[nodiscard]] std::vector<BackupSetFile> backup_set_files(const std::string& set_folder) const;
    // Removes a set folder lying directly in the backup folder, with everything beneath it;
    // never a set whose clean is still filling it. Throws when it is refused or fails.
    void delete_backup_set(const std::string& set_folder) const;

    // ---- Clean ----

    // Cleans the items in order. Throws only when the backup set folder cannot be created, or
    // (OsFailure, nothing touched) for a real clean while options().settings_problem is set.
    // A clean asked to stop by `stop` ends after the file it is working on, with `cancelled`
    // set; its progress goes to `observer` (null: none).
    CleanReport clean_selected(const std::vector<ScanItem>& items, std::stop_token stop = {},
                               ProgressObserver* observer = nullptr) const;
    // Runs a saved plan: scans its categories with its age rules and cleans every item found
    // with the plan's backup choice and folder, simulated or for real, leaving this engine's
    // options as they are. A stop during the scan or before the clean ends with `cancelled`
    // and nothing cleaned. Throws OsFailure for a plan with a plan_problem, and as
    // clean_selected does.
    CleanReport run_plan(const CleanPlan& plan, bool simulate, std::stop_token stop = {},
                         ProgressObserver* observer = nullptr) const;
    // Both return the bytes freed (or that a simulation would free); they log a failure and
    // throw it. The file cleaner refuses anything but a file.
    std::uint64_t _clean_file(const std::string& file_path,
                              const std::optional<std::string>& backup_set) const;
    std::uint64_t _clean_directory(const std::string& dir_path,
                                   const std::optional<std::string>& backup_set) const;

    // What every operation of this engine reads: options, keep list, backup folder, clock.
    const EngineContext& context() const { return context_; }
    const EngineOptions& options() const { return context_.options; }
    // What the scans leave out and the cleans leave in place: options().keep, and the paths
    // they name through links and junctions.
    const KeepList& keep_list() const { return context_.keep; }
    const std::vector<std::string>& safe_paths() const {
        return context_.safety.protected_prefixes();
    }
    const std::string& backup_dir() const { return context_.backup_dir; }
    std::int64_t max_backups() const { return context_.max_backups; }
    std::int64_t max_backup_size() const { return context_.max_backup_size; }

    const platform::Environment& environment() const { return context_.environment; }

    // The current time, as the scanners read it. Tests fix it with set_clock.
    platform::FileTime now() const { return context_.now(); }
    void set_clock(std::function<platform::FileTime()> clock) { context_.clock = std::move(clock); }

  private:
    EngineContext context_;
};

}  // namespace tesvane
