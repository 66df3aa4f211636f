#include "json_output.h"

namespace tesvane::cli {

Json to_json(const DiskUsage& usage) {
    Json record;
    if (usage.is_zero()) {
        // The zero record is all whole numbers.
        record["total"] = 0;
        record["used"] = 0;
        record["free"] = 0;
        record["percent"] = 0;
        return record;
    }
    record["total"] = usage.total;
    record["used"] = usage.used;
    record["free"] = usage.free;
    if (usage.total > 0) {
        record["percent"] = usage.percent;
    } else {
        record["percent"] = 0;
    }
    return record;
}

Json engine_state_to_json(const CleanerLogic& engine) {
    Json options;
    options["simulate"] = engine.options().simulate;
    options["backup"] = engine.options().backup;
    if (engine.options().backup_dir) {
        options["backup_dir"] = *engine.options().backup_dir;
    }
    Json state;
    state["options"] = options;
    state["safe_paths"] = engine.safe_paths();
    state["backup_dir"] = engine.backup_dir();
    state["max_backups"] = engine.max_backups();
    state["max_backup_size"] = engine.max_backup_size();
    return state;
}

}  // namespace tesvane::cli
