// The rows of the scanners that only apply the location rules: for each category key, its
// locations, rules, filters and warning texts.
#pragma once

#include <string_view>

#include "location_rules.h"

namespace tesvane {

// The row of a table-driven scanner; throws std::out_of_range for another key.
const LocationScanner& location_scanner(std::string_view key);

}  // namespace tesvane
