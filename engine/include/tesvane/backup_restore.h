// Putting the copies of a backup set back where they came from: the request, what it did and
// the files a set holds, and the operations on the engine's context that restore a set, list
// its files and remove it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <stop_token>
#include <string>
#include <vector>

#include "tesvane/clean_report.h"
#include "tesvane/engine_context.h"
#include "tesvane/platform/platform.h"
#include "tesvane/progress.h"

namespace tesvane {

// What happens when a file is already at the original path: it is never overwritten.
enum class ExistingFile { restore_beside, skip };

struct RestoreRequest {
    std::string set_folder{};              // a set folder (BackupEntry::path)
    std::vector<std::string> originals{};  // original paths to restore; empty: the whole set
    bool simulate = false;                 // report what would happen, touch nothing
    ExistingFile existing = ExistingFile::restore_beside;
};

struct RestoredFile {
    std::string original{};     // the path the manifest records
    std::string restored_to{};  // the original, or "name (restored).ext" beside it
    std::uint64_t size = 0;

    bool operator==(const RestoredFile&) const = default;
};

// Where a restore may hand each restored file, in manifest order, once it has checked that the
// file is in place, instead of listing it in the report: a restore of a million files then
// holds no entry of each.
using RestoredSink = std::function<void(const RestoredFile&)>;

struct [[nodiscard]] RestoreReport {
    // In manifest order, each found at its path once its batch's names were on the disk; a
    // simulation: what would be. Empty when the files go to a sink; skipped files and errors,
    // the exceptions, are always listed.
    std::vector<RestoredFile> restored{};
    std::vector<CleanError> skipped{};  // originals that exist, left alone (skip policy)
    std::vector<CleanError> errors{};   // refused or failed, path = the original
    std::uint64_t restored_bytes = 0;
    std::size_t streamed_files = 0;  // restored files handed to the sink, not listed
    bool simulated = false;
    bool cancelled = false;

    std::size_t restored_files() const { return restored.size() + streamed_files; }
};

// One copy of a set as the window lists it.
struct BackupSetFile {
    std::string original;
    std::string copy_path;   // the copy inside the set folder
    std::uint64_t size = 0;  // of the copy; 0 when it is missing
};

// Puts the copies of a set (all, or those of the originals asked for) back at their original
// paths, never overwriting a file. Throws OsFailure when the set folder is no set inside the
// backup folder or has no valid manifest. A restore asked to stop by `stop` stops between two
// files with `cancelled` set. Its progress goes to `observer` (null: none), each restored
// file to `sink` where one is given, on the calling thread.
RestoreReport restore_backup(const EngineContext& engine, const RestoreRequest& request,
                             std::stop_token stop, ProgressObserver* observer,
                             const RestoredSink& sink = {});

// The copies a set's manifest lists. Throws OsFailure for a folder that is no set inside the
// backup folder, or a set without a valid manifest.
[[nodiscard]] std::vector<BackupSetFile> backup_set_files(const EngineContext& engine,
                                                          const std::string& set_folder);

// Removes a set folder lying directly in the backup folder, with everything beneath it; never
// a set whose clean is still filling it. Throws OsFailure, having removed nothing, for a
// folder that is no set of the store's or one still being filled; and when removing fails.
void delete_backup_set(const EngineContext& engine, const std::string& set_folder);

}  // namespace tesvane
