// A saved cleaning plan: a name, the categories it cleans with their age rules, the clean's
// options and its schedule. Plans live in the settings file beside the keep list.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tesvane/age_rules.h"
#include "tesvane/category.h"
#include "tesvane/plan_schedule.h"

namespace tesvane {

// Why a text cannot name a plan, or nullopt when it can. A plan's name ends up in file names,
// task names and command lines, so it is 1 to 64 characters (UTF-8), holds no control
// character and none of \ / : * ? " < > | %, and neither begins nor ends with a space or a dot, nor
// ends in " (low space)", which names the task of a plan's low-space run.
std::optional<std::string> plan_name_problem(std::string_view name);

struct PlanCategory {
    Category category{};
    // Only files not modified for this many days; only for categories that take_age_rule.
    std::optional<std::uint32_t> min_age_days{};
    bool operator==(const PlanCategory&) const = default;
};

struct CleanPlan {
    std::string name{};
    std::vector<PlanCategory> categories{};   // in the fixed category order, without repeats
    bool backup = true;                       // copy each file into a backup set first
    std::optional<std::string> backup_dir{};  // the backup folder; empty: the engine's own
    PlanSchedule schedule{};
    bool operator==(const CleanPlan&) const = default;

    // The age rules of its categories, for the scan and the clean of one run.
    AgeRules age_rules() const {
        AgeRules rules;
        for (const PlanCategory& entry : categories) {
            rules.min_age_days[index_of(entry.category)] = entry.min_age_days;
        }
        return rules;
    }
};

// Why a plan cannot be saved or run, or nullopt when it can: its name (plan_name_problem), at
// least one category, in the fixed order and without repeats, age rules of 1 to
// kMaxAgeRuleDays days only on categories that take_age_rule, a backup folder that is a full
// path, and a schedule of a time 00:00 to 23:59, weekdays 0 to 6 sorted without repeats (at
// least one for a weekly one), a day of the month 1 to 31 and a free share of 1 to 99 percent.
std::optional<std::string> plan_problem(const CleanPlan& plan);

// Whether two names name the same plan: letter case is ignored, as Windows does in the file
// and task names made of them.
bool same_plan_name(std::string_view a, std::string_view b);

}  // namespace tesvane
