// Choosing the copies a restore takes: the asked originals are sorted once by the key the
// engine tells paths apart by, and each copy is looked up among them.
#include "restore_choice.h"

#include <algorithm>

#include "tesvane/checked_path.h"
#include "tesvane/engine_log.h"
#include "tesvane/path_key.h"

namespace tesvane {

std::vector<const BackupCopy*> chosen_copies(const BackupSetRecord& record,
                                             const std::vector<std::string>& originals,
                                             std::vector<CleanError>& errors) {
    std::vector<const BackupCopy*> chosen;
    if (originals.empty()) {
        chosen.reserve(record.copies.size());
        for (const BackupCopy& copy : record.copies) {
            chosen.push_back(&copy);
        }
        return chosen;
    }
    // The asked paths by the key the engine tells paths apart by, sorted once.
    const auto before = [](const std::string& a, const std::string& b) {
        return compare_path_keys(a, b) < 0;
    };
    std::vector<std::string> asked;
    asked.reserve(originals.size());
    for (const std::string& original : originals) {
        asked.push_back(path_comparison_key(original));
    }
    std::sort(asked.begin(), asked.end(), before);
    asked.erase(std::unique(asked.begin(), asked.end(), PathKeyEqual{}), asked.end());
    const auto place_of = [&](const std::string& key) {
        return static_cast<std::size_t>(std::lower_bound(asked.begin(), asked.end(), key, before) -
                                        asked.begin());
    };
    std::vector<bool> found(asked.size(), false);
    for (const BackupCopy& copy : record.copies) {
        const std::string key = path_comparison_key(copy.original);
        const std::size_t place = place_of(key);
        if (place < asked.size() && PathKeyEqual{}(asked[place], key)) {
            found[place] = true;
            chosen.push_back(&copy);
        }
    }
    for (const std::string& original : originals) {
        if (!found[place_of(path_comparison_key(original))]) {
            engine_log::warning("备份集中没有此文件: " + original);
            errors.push_back({original, "备份集中没有此文件", ErrorReason::not_in_set});
        }
    }
    return chosen;
}

}  // namespace tesvane
