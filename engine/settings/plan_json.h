// Plans as the settings file holds them: one JSON object per plan, every field checked when
// read, and written back over the object it was read from so that keys this version does not
// know survive.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "tesvane/clean_plan.h"

namespace tesvane {

// A plan read from its entry, or why the entry cannot be used.
struct ReadPlan {
    std::optional<CleanPlan> plan{};
    std::string problem{};  // set when `plan` is empty
};

// Reads one entry of "plans". Its categories come out in the fixed category order.
ReadPlan plan_from_json(const nlohmann::json& entry);

// `plan` as JSON, written over `original` (the entry it was read from, or an empty object):
// the keys this version knows are replaced or, when the plan has no value for them, removed;
// every other key stays, in the plan, its schedule and its categories.
nlohmann::json plan_to_json(const CleanPlan& plan,
                            nlohmann::json original = nlohmann::json::object());

}  // namespace tesvane
