// Choosing the copies a restore takes: the asked originals are sorted once by their normalized
// form, and each copy is looked up among them.
#include "restore_choice.h"

#include <algorithm>

#include "engine_log.h"
#include "path_text.h"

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
    std::vector<std::string> asked;
    asked.reserve(originals.size());
    for (const std::string& original : originals) {
        asked.push_back(normalize_path(original));
    }
    std::sort(asked.begin(), asked.end());
    asked.erase(std::unique(asked.begin(), asked.end()), asked.end());
    std::vector<bool> found(asked.size(), false);
    for (const BackupCopy& copy : record.copies) {
        const std::string key = normalize_path(copy.original);
        const auto match = std::lower_bound(asked.begin(), asked.end(), key);
        if (match != asked.end() && *match == key) {
            found[static_cast<std::size_t>(match - asked.begin())] = true;
            chosen.push_back(&copy);
        }
    }
    for (const std::string& original : originals) {
        const std::string key = normalize_path(original);
        if (!found[static_cast<std::size_t>(std::lower_bound(asked.begin(), asked.end(), key) -
                                            asked.begin())]) {
            engine_log::warning("备份集中没有此文件: " + original);
            errors.push_back({original, "备份集中没有此文件", ErrorReason::not_in_set});
        }
    }
    return chosen;
}

}  // namespace tesvane
