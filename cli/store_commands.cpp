/*
 * Turns engine exceptions into JSON: a failed listing becomes one carrying only the backup
 * directory, and a failed prune becomes {"ok": false}.
 */
#include "store_commands.h"

namespace tesvane::cli {

Json backups_json(const CleanerLogic& engine) {
    try {
        return to_json(engine.get_backup_info());
    } catch (const std::exception&) {
        return to_json(BackupListing{.backup_dir = engine.backup_dir()});
    }
}

Json prune_backups_json(const CleanerLogic& engine) {
    try {
        engine.clean_old_backups();
        return Json{{"ok", true}};
    } catch (const std::exception&) {
        return Json{{"ok", false}};
    }
}

}  // namespace tesvane::cli
