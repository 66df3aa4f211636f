// How the clean deals with one item once its path has been checked: the file or folder is
// reached beneath drive C: through open folders (open_folder.h), copied into the backup set
// when asked, and removed. Used by clean_selected and the two cleaners on their own
// (clean_operations.h).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "backup_copies.h"
#include "clean_monitor.h"
#include "tesvane/age_cutoff.h"
#include "tesvane/clean_report.h"
#include "tesvane/keep_list.h"
#include "tesvane/platform/open_folder.h"
#include "tesvane/saturating.h"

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
    // Not owned; null: no parts kept. Gets each file's bytes as deleted, recycled or backed up.
    CleanReport* parts = nullptr;
    // The item's age rule: only files last written before it go; younger ones, and the folders
    // holding them, stay without a word. kNoAgeCutoff: everything.
    AgeCutoff older_than = kNoAgeCutoff;
};

// How a file left its place.
enum class Removal { simulated, deleted, recycled };

// Before a file is touched: stops a cancelled clean (OperationCancelled).
inline void stop_if_cancelled(const CleanContext& context) {
    if (context.monitor != nullptr) {
        context.monitor->stop_if_cancelled();
    }
}

// A file went, or a simulation counted it.
inline void count_freed(const CleanContext& context, std::uint64_t bytes, Removal how) {
    if (context.monitor != nullptr) {
        context.monitor->freed(1, bytes);
    }
    if (context.parts != nullptr && how != Removal::simulated) {
        std::uint64_t& part =
            how == Removal::deleted ? context.parts->deleted_bytes : context.parts->recycled_bytes;
        part = saturating_add(part, bytes);
    }
}

// A file's copy is in the backup set.
inline void count_backed_up(const CleanContext& context, std::uint64_t bytes) {
    if (context.parts != nullptr) {
        context.parts->backed_up_bytes = saturating_add(context.parts->backed_up_bytes, bytes);
    }
}

// An item's path: canonical for everything done with it, and as the user's list spells it
// for the log.
struct ItemPath {
    const std::string& canonical;
    const std::string& spelled;
};

// Cleans the file or folder at a canonical path on drive C:. Nothing when the path names
// neither any more; throws OsFailure when the item fails or cannot be reached (a link on the
// way, a folder on the way that cannot be entered, a file whose copy or removal failed…).
std::optional<std::uint64_t> clean_checked_path(const ItemPath& path, const CleanContext& context);

// The two cleaners, given the open folder holding the entry `name` at `path`.
// `before`: the file's status when the clean decided to take it.
std::uint64_t clean_file_in(const platform::OpenFolder& folder, std::string_view name,
                            const ItemPath& path, const platform::EntryStatus& before,
                            const CleanContext& context);
std::uint64_t clean_folder_in(const platform::OpenFolder& parent, std::string_view name,
                              const ItemPath& path, const CleanContext& context);

// Why the file `name` of `folder` is no longer the one of status `before` whose copy was made
// from the file of identity `copied`, if it is not: written to, or another file at its name.
// Its original must then stay, since its copy does not hold it.
std::optional<platform::OsError> changed_since_copied(const platform::OpenFolder& folder,
                                                      std::string_view name,
                                                      const platform::EntryStatus& before,
                                                      const platform::FileIdentity& copied);

// The clean's own texts for a link met where a file or folder was expected, and for one
// inside a folder cleaned with backup, which stays since no copy of it could be restored.
inline constexpr const char* kLinkNotFollowed = "链接，未跟随";
inline constexpr const char* kLinkNotCopied = "链接，未复制";
// A file written to between its listing and its removal: its copy holds what it held before.
inline constexpr const char* kChangedSinceCopied = "文件在备份后已更改，未删除";

}  // namespace tesvane
