// CleanerLogic, the cleaning engine: its options, the protected-path check, the backup
// folder with its retention limits, and the drive usage of C:. The window owns one for its
// whole life; scans and cleans are operations of this object.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "backup_restore.h"
#include "backup_store.h"
#include "clean_report.h"
#include "disk_usage.h"
#include "engine_context.h"
#include "engine_options.h"
#include "keep_list.h"
#include "platform/platform.h"
#include "progress.h"
#include "scan_results.h"

namespace tesvane {

class CleanerLogic {
  public:
    // Reads the process environment.
    CleanerLogic();
    // Reads `environment`, which is not owned and must outlive the engine. The default backup
    // folder is created, private to the user, when missing unless `create_backup_dir` is false.
    explicit CleanerLogic(const platform::Environment& environment, bool create_backup_dir = true);

    // Merges the given options; a non-empty backup_dir also becomes the backup folder, which
    // is created when nothing exists at that path unless the update says otherwise. A keep
    // list replaces the one before, in canonical form. Only while nothing runs.
    void set_options(const OptionsUpdate& update);

    DiskUsage get_disk_info() const;

    // False for the protected system folders and everything beneath them.
    bool _is_safe_path(std::string_view path) const;

    // Runs the 33 scanners on a pool of 10 threads and returns what they found, reporting to
    // `observer` (null: none). Blocks until every scanner has ended; a scanner's failure is
    // logged, never thrown. Throws OperationCancelled when `stop` stopped it.
    ScanResults scan_system(std::stop_token stop = {}, ProgressObserver* observer = nullptr) const;

    // ---- Progress and cancel of the operations that take no stop token of their own ----

    // Reports of the next cleans and restores go to `observer` (nullptr: none, and no cost).
    // Not owned.
    void set_progress_observer(ProgressObserver* observer) { progress_observer_ = observer; }
    // Asks the clean or restore that runs now, or the next one when none runs yet, to stop;
    // from any thread. A clean stops between two files and returns its report with `cancelled`
    // set. The request holds until `clear_cancel_request`, so that one made just as a worker
    // starts is never lost.
    void request_cancel() const { cancel_requested_.store(true); }
    // Before starting new work, while nothing runs.
    void clear_cancel_request() const { cancel_requested_.store(false); }

    // For the operations themselves: the flag they watch.
    const std::atomic<bool>& start_cancellable() const { return cancel_requested_; }
    ProgressObserver* progress_observer() const { return progress_observer_; }

    // Runs one category's scanner on its own, outside a scan: it appends to the category's list
    // and to no other, and is neither reported nor stopped.
    void scan_category(Category category, ScanResults& results) const;

    // ---- Backup store ----

    // The sets in the backup folder, newest first; the empty listing when it cannot be read.
    BackupListing get_backup_info() const;
    // Prunes the store's own sets to max_backups, then to max_backup_size bytes. False only
    // when an unexpected failure stopped it.
    bool clean_old_backups() const;

    // ---- Restore ----

    // Puts the copies of a set (all, or those of the originals asked for) back at their
    // original paths, never overwriting a file. Throws OsFailure when the set folder is no
    // set inside the backup folder or has no valid manifest. A cancelled restore stops
    // between two files with `cancelled` set.
    RestoreReport restore_backup(const RestoreRequest& request) const;
    // The copies a set's manifest lists; an error for a set without a valid manifest.
    platform::Result<std::vector<BackupSetFile>> backup_set_files(
        const std::string& set_folder) const;
    // Removes a set folder lying directly in the backup folder, with everything beneath it;
    // never a set whose clean is still filling it.
    platform::Result<void> delete_backup_set(const std::string& set_folder) const;

    // ---- Clean ----

    // Empties the recycle bin: PowerShell, else the shell, else removing C:\$Recycle.Bin's
    // contents. PowerShell still running after `powershell_limit` is killed and the shell
    // goes on.
    RecycleBinResult _empty_recycle_bin(
        std::chrono::milliseconds powershell_limit = std::chrono::minutes(1)) const;
    // Cleans the items in order. Throws only when the backup set folder cannot be created, or
    // (OsFailure, nothing touched) for a real clean while options().settings_problem is set.
    // A cancelled clean ends after the file it is working on, with `cancelled` set.
    CleanReport clean_selected(const std::vector<ScanItem>& items) const;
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
    void create_backup_dir_if_missing() const;

    EngineContext context_;
    ProgressObserver* progress_observer_ = nullptr;  // not owned
    mutable std::atomic<bool> cancel_requested_{false};
};

}  // namespace tesvane
