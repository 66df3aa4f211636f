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

    // Runs the 33 scanners on a pool of 10 threads and returns what they found. Blocks until
    // every scanner has ended; a scanner's failure is logged, never thrown. Throws
    // OperationCancelled when request_cancel stopped it.
    ScanResults scan_system() const;

    // ---- Progress and cancel ----

    // The scan's: cleans and restores take their own stop token and observer.

    // Reports of the next scans go to `observer` (nullptr: none, and no cost). Not owned.
    void set_progress_observer(ProgressObserver* observer) { progress_observer_ = observer; }
    // Asks the scan that runs now, or the next one when none runs yet, to stop; from any
    // thread. A scan then throws OperationCancelled within 0.2 s. The request holds until
    // `clear_cancel_request`, so that one made just as a worker starts is never lost.
    void request_cancel() const { cancel_requested_.store(true); }
    // Before starting new work, while nothing runs.
    void clear_cancel_request() const { cancel_requested_.store(false); }

    // For the operations themselves: the flag they watch.
    const std::atomic<bool>& start_cancellable() const { return cancel_requested_; }
    ProgressObserver* progress_observer() const { return progress_observer_; }

    // The scanners, in the order of the scan task list. Each appends to its own category's
    // list and to no other.
    void _scan_temp_files(ScanResults& results) const;
    void _scan_recycle_bin(ScanResults& results) const;
    void _scan_browser_cache(ScanResults& results) const;
    void _scan_system_logs(ScanResults& results) const;
    void _scan_windows_updates(ScanResults& results) const;
    void _scan_thumbnails_cache(ScanResults& results) const;
    void _scan_prefetch(ScanResults& results) const;
    void _scan_old_windows(ScanResults& results) const;
    void _scan_error_reports(ScanResults& results) const;
    void _scan_service_packs(ScanResults& results) const;
    void _scan_memory_dumps(ScanResults& results) const;
    void _scan_font_cache(ScanResults& results) const;
    void _scan_disk_cleanup_backup(ScanResults& results) const;
    void _scan_app_cache(ScanResults& results) const;
    void _scan_media_cache(ScanResults& results) const;
    void _scan_search_index(ScanResults& results) const;
    void _scan_backup_temp(ScanResults& results) const;
    void _scan_update_temp(ScanResults& results) const;
    void _scan_driver_backup(ScanResults& results) const;
    void _scan_app_crash(ScanResults& results) const;
    void _scan_app_logs(ScanResults& results) const;
    void _scan_recent_items(ScanResults& results) const;
    void _scan_notification_cache(ScanResults& results) const;
    void _scan_dns_cache(ScanResults& results) const;
    void _scan_printer_temp(ScanResults& results) const;
    void _scan_device_temp(ScanResults& results) const;
    void _scan_windows_defender(ScanResults& results) const;
    void _scan_store_cache(ScanResults& results) const;
    void _scan_onedrive_cache(ScanResults& results) const;
    void _scan_downloads_immediate(ScanResults& results) const;
    void _scan_installer_cache_safe(ScanResults& results) const;
    void _scan_delivery_optimization(ScanResults& results) const;
    void _scan_large_files(ScanResults& results) const;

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
    // (null: none).
    RestoreReport restore_backup(const RestoreRequest& request, std::stop_token stop = {},
                                 ProgressObserver* observer = nullptr) const;
    // The copies a set's manifest lists. Throws for a folder that is no set of the backup
    // folder, or a set without a valid manifest.
    [[nodiscard]] std::vector<BackupSetFile> backup_set_files(const std::string& set_folder) const;
    // Removes a set folder lying directly in the backup folder, with everything beneath it;
    // never a set whose clean is still filling it. Throws when it is refused or fails.
    void delete_backup_set(const std::string& set_folder) const;

    // ---- Clean ----

    // Empties the recycle bin: PowerShell, else the shell, else removing C:\$Recycle.Bin's
    // contents. PowerShell still running after `powershell_limit` is killed and the shell
    // goes on. Its failure is the recycle bin item's, for the clean's report.
    RecycleBinResult _empty_recycle_bin(
        std::chrono::milliseconds powershell_limit = std::chrono::minutes(1)) const;
    // Cleans the items in order. Throws only when the backup set folder cannot be created, or
    // (OsFailure, nothing touched) for a real clean while options().settings_problem is set.
    // A clean asked to stop by `stop` ends after the file it is working on, with `cancelled`
    // set; its progress goes to `observer` (null: none).
    CleanReport clean_selected(const std::vector<ScanItem>& items, std::stop_token stop = {},
                               ProgressObserver* observer = nullptr) const;
    // Both return the bytes freed (or that a simulation would free); they log a failure and
    // throw it.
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
    // Runs the table-driven scanner of `key` into its list.
    void scan_locations(std::string_view key, ScanResults& results) const;

    EngineContext context_;
    ProgressObserver* progress_observer_ = nullptr;  // not owned
    mutable std::atomic<bool> cancel_requested_{false};
};

}  // namespace tesvane
