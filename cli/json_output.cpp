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

Json to_json(const ScanItem& item) {
    Json record;
    record["path"] = item.path;
    record["size"] = item.size;
    record["type"] = item.type;
    if (item.file_count) {
        record["file_count"] = *item.file_count;
    }
    if (item.subtype) {
        record["subtype"] = *item.subtype;
    }
    if (item.modified) {
        record["modified"] = *item.modified;
    }
    if (item.extension) {
        record["extension"] = *item.extension;
    }
    return record;
}

Json to_json(const ScanResults& results) {
    Json categories = Json::object();
    for (std::size_t index = 0; index < CATEGORY_KEYS.size(); ++index) {
        Json items = Json::array();
        for (const ScanItem& item : results.list(index)) {
            items.push_back(to_json(item));
        }
        categories[std::string(CATEGORY_KEYS[index])] = std::move(items);
    }
    return categories;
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
