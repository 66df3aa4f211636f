// The recycle bin's entries deleted before a cutoff removed pair by pair, so that what is
// younger stays.
#include "recycle_entries_removal.h"

#include "tesvane/engine_log.h"
#include "tesvane/platform/open_folder.h"

namespace tesvane {

RecycledCleanup remove_recycled_before(AgeCutoff cutoff, bool simulate) {
    RecycledCleanup cleanup;
    const auto leave = [&](const std::string& path, const platform::OsError& error) {
        engine_log::warning("删除回收站项目 " + path + " 失败: " + error.description);
        cleanup.left.push_back(error_entry(path, error, reason_of(error)));
    };
    for_each_old_recycled_entry(cutoff, nullptr, [&](const OldRecycledEntry& entry) {
        const std::uint64_t bytes = recycled_content_bytes(entry);
        if (simulate) {
            cleanup.freed += entry.record.size + bytes;
            return;
        }
        // The $R first: while it cannot go, its record stays, and the entry can be restored.
        // A link goes as a link. What another clean removed meanwhile is gone all the same,
        // and freed by that clean.
        const auto gone = [&](const std::string& name, std::uint64_t size, bool tree) {
            const auto removed = tree ? platform::remove_tree_in(entry.folder, name)
                                      : entry.folder.remove_file(name);
            if (removed) {
                cleanup.freed += size;
            } else if (removed.error().kind != platform::ErrorKind::not_found) {
                leave(entry.folder.path_of(name), removed.error());
                return false;
            }
            return true;
        };
        if ((entry.content != nullptr && !gone(entry.content->name, bytes, true)) ||
            !gone(entry.record.name, entry.record.size, false)) {
            return;
        }
        engine_log::info("已删除回收站项目: " + entry.folder.path_of(entry.record.name));
    });
    const platform::FileTime time = cutoff_time(cutoff);
    if (simulate) {
        cleanup.freed += platform::shell_recycled_bytes_before(time);
        return cleanup;
    }
    const platform::RecycledRemoval elsewhere = platform::shell_remove_recycled_before(time);
    cleanup.freed += elsewhere.removed_bytes;
    for (const platform::RecycledLeft& left : elsewhere.left) {
        leave(left.path, left.error);
    }
    return cleanup;
}

}  // namespace tesvane
