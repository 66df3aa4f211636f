// The backup store: one set folder per clean with backup, named by the clean's start time,
// inside the engine's backup folder. The listing shows every subfolder;
// retention only ever counts and removes the store's own sets, those that hold a valid manifest
// (backup_manifest.h). Sizes are the store's own bytes: no link inside a set is followed.
// The listing and retention are operations on the engine's context, beside the records and
// name rules they share.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tesvane/engine_context.h"
#include "tesvane/platform/platform.h"

namespace tesvane {

struct BackupEntry {
    std::string name{};
    std::string path{};
    std::uint64_t size = 0;      // every regular file in the set's tree; a link counts nothing
    std::string time{};          // the set time, "%Y-%m-%d %H:%M:%S"
    double timestamp = 0;        // the set time in seconds since the Unix epoch; the sort key
    std::size_t file_count = 0;  // regular files in the set's tree, its manifest left out
    bool restorable = false;     // it holds a valid manifest
    bool damaged = false;        // it holds a manifest that cannot be read or is invalid

    bool operator==(const BackupEntry&) const = default;
};

struct [[nodiscard]] BackupListing {
    std::string backup_dir{};
    std::size_t backup_count = 0;
    std::uint64_t total_size = 0;
    std::vector<BackupEntry> backups{};  // newest first
};

// "%Y%m%d_%H%M%S", the name of a set folder.
inline constexpr const char* kBackupSetPattern = "%Y%m%d_%H%M%S";

// The local time a set name stands for, in whole seconds; nullopt unless the name is exactly
// such a name of a real date and time (15 characters, "20240501_140307", years 1970 to 9999,
// seconds 0 to 59), or one with the number of a later set of that second ("20240501_140307_2"
// to "_9999"). Whole seconds reach year 9999 where a FileTime would overflow.
std::optional<std::chrono::sys_seconds> backup_set_time(std::string_view name);

// The set folder name for a clean starting at `time`.
std::string backup_set_name(platform::FileTime time);

// The sets in the backup folder, newest first; the empty listing when there is no folder.
// Throws OsFailure when the store is refused (backup_store_access.h) or cannot be read.
BackupListing get_backup_info(const EngineContext& engine);
// Prunes the store's own sets to max_backups, then to max_backup_size bytes; a set that
// cannot be removed is logged and stays. Throws OsFailure when the store is refused or
// cannot be read.
void clean_old_backups(const EngineContext& engine);

}  // namespace tesvane
