// Choosing the copies a restore takes: the asked originals are sorted once by the key the
// engine tells paths apart by, and each copy is looked up among them.
#include "restore_choice.h"

#include <algorithm>

#include "tesvane/checked_path.h"
#include "tesvane/engine_log.h"
#include "tesvane/path_key.h"

namespace tesvane {

namespace {

// Sorting and lower_bound in place_of both order by this, so a key's place in the sorted keys is
// found the same way it was sorted.
bool before(const std::string& a, const std::string& b) {
    return compare_path_keys(a, b) < 0;
}

}  // namespace

// Keys that PathKeyEqual deems equal collapse into one entry, so two originals sharing a key share
// one found flag, and a copy matching either marks both found.
CopyChoice::CopyChoice(const std::vector<std::string>& originals) : originals_(originals) {
    asked_.reserve(originals.size());
    for (const std::string& original : originals) {
        asked_.push_back(path_comparison_key(original));
    }
    std::sort(asked_.begin(), asked_.end(), before);
    asked_.erase(std::unique(asked_.begin(), asked_.end(), PathKeyEqual{}), asked_.end());
    found_.assign(asked_.size(), false);
}

// The index of the first key not before `key`, which is asked_.size() when every key sorts before
// it.
std::size_t CopyChoice::place_of(const std::string& key) const {
    return static_cast<std::size_t>(std::lower_bound(asked_.begin(), asked_.end(), key, before) -
                                    asked_.begin());
}

// With nothing asked, found_ stays empty and add_missing reports nothing.
bool CopyChoice::takes(const BackupCopy& copy) {
    if (originals_.empty()) {
        return true;
    }
    const std::string key = path_comparison_key(copy.original);
    const std::size_t place = place_of(key);
    if (place < asked_.size() && PathKeyEqual{}(asked_[place], key)) {
        found_[place] = true;
        return true;
    }
    return false;
}

void CopyChoice::add_missing(std::vector<CleanError>& errors) const {
    for (const std::string& original : originals_) {
        // The original's own key was put among the keys by the constructor, so its flag is looked
        // up as takes() looked it up.
        if (!found_[place_of(path_comparison_key(original))]) {
            engine_log::warning("备份集中没有此文件: " + original);
            errors.push_back({original, "备份集中没有此文件", ErrorReason::not_in_set});
        }
    }
}

}  // namespace tesvane
