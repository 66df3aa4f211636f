#include "tesvane/scan_results.h"

#include <algorithm>
#include <stdexcept>

namespace tesvane {

std::optional<std::size_t> category_index(std::string_view key) {
    for (std::size_t index = 0; index < CATEGORY_KEYS.size(); ++index) {
        if (CATEGORY_KEYS[index] == key) {
            return index;
        }
    }
    return std::nullopt;
}

std::vector<ScanItem>& ScanResults::operator[](std::string_view key) {
    const auto index = category_index(key);
    if (!index) {
        throw std::out_of_range("no category key: " + std::string(key));
    }
    return lists_[*index];
}

const std::vector<ScanItem>& ScanResults::operator[](std::string_view key) const {
    return const_cast<ScanResults&>(*this)[key];
}

std::size_t ScanResults::total_items() const {
    std::size_t total = 0;
    for (const auto& list : lists_) {
        total += list.size();
    }
    return total;
}

void ScanResults::set_age_rules(const AgeRules& rules, std::chrono::system_clock::time_point now) {
    for (std::size_t index = 0; index < kCategoryCount; ++index) {
        const auto days = rules.min_age_days[index];
        cutoffs_[index] = days && takes_age_rule(static_cast<Category>(index))
                              ? tesvane::age_cutoff(now, std::min(*days, kMaxAgeRuleDays))
                              : kNoAgeCutoff;
    }
}

}  // namespace tesvane
