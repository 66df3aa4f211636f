// How the clean deals with one item once its path has been checked: the file or folder is
// reached beneath drive C: through open folders (open_folder.h), copied into the backup set
// when asked, and removed. Used by clean_selected and the two cleaners of CleanerLogic.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "backup_copies.h"
#include "clean_monitor.h"
#include "clean_report.h"
#include "keep_list.h"
#include "platform/open_folder.h"

namespace tesvane {

struct CleanContext {
    bool simulate = true;
    BackupCopies* backup = nullptr;                      // not owned; null: no copies
    std::optional<platform::FileIdentity> backup_store;  // never entered by a folder clean
    std::vector<CleanError>* left_in_place = nullptr;    // not owned; what a folder clean left
    // Not owned; null: no reports, no cancel. With one, a cancelled clean throws
    // OperationCancelled before the next file is touched.
    CleanMonitor* monitor = nullptr;
    // Not owned; null: nothing kept. A folder clean leaves what it keeps, and the folders on
    // the way to it, where they are.
    const KeepList* keep = nullptr;
};

// Before a file is touched: stops a cancelled clean (OperationCancelled).
inline void stop_if_cancelled(const CleanContext& context) {
    if (context.monitor != nullptr) {
        context.monitor->stop_if_cancelled();
    }
}

// A file went, or a simulation counted it.
inline void count_freed(const CleanContext& context, std::uint64_t bytes) {
    if (context.monitor != nullptr) {
        context.monitor->freed(1, bytes);
    }
}

// Cleans the file or folder at a canonical path on drive C:. Nothing when the path names
// neither any more; throws OsFailure when the item fails (a link on the way, a file whose
// copy or removal failed…).
std::optional<std::uint64_t> clean_checked_path(const std::string& path,
                                                const CleanContext& context);

// The two cleaners, given the open folder holding the entry `name` whose path is `path`.
std::uint64_t clean_file_in(const platform::OpenFolder& folder, std::string_view name,
                            const std::string& path, std::uint64_t size,
                            const CleanContext& context);
std::uint64_t clean_folder_in(const platform::OpenFolder& parent, std::string_view name,
                              const std::string& path, const CleanContext& context);

}  // namespace tesvane
