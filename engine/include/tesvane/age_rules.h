// Age rules: "only what has not been modified for N days", per category, for one scan and the
// clean of what it found. The scan measures with them and the clean removes with them.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "tesvane/category.h"

namespace tesvane {

// The categories whose items can carry an age rule: temporary files, logs, Downloads, the
// recycle bin (by the time an entry was deleted), installer caches and large files.
constexpr bool takes_age_rule(Category category) {
    switch (category) {
        case Category::temp:
        case Category::logs:
        case Category::downloads:
        case Category::recycle:
        case Category::installer_cache:
        case Category::large_files:
            return true;
        default:
            return false;
    }
}

// The longest age rule accepted, in days: a hundred years.
inline constexpr std::uint32_t kMaxAgeRuleDays = 36500;

// For each category, the days a file must have gone unmodified to be measured and removed;
// empty: no rule, everything the category finds.
struct AgeRules {
    std::array<std::optional<std::uint32_t>, kCategoryCount> min_age_days{};

    std::optional<std::uint32_t> for_category(Category category) const {
        return min_age_days[index_of(category)];
    }
    bool operator==(const AgeRules&) const = default;
};

}  // namespace tesvane
