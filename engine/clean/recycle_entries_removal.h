// The recycle bin emptied entry by entry under an age rule: only the entries deleted before the
// cutoff go, each $R before its $I record, and each shell entry's files before its record.
#pragma once

#include <cstdint>
#include <vector>

#include "recycle_entries.h"
#include "tesvane/clean_report.h"

namespace tesvane {

struct RecycledCleanup {
    std::uint64_t freed = 0;
    std::vector<CleanError> left;  // what could not go; its entry stays whole where it can
};

// Removes the entries deleted before `cutoff` one by one; a simulation removes nothing and
// counts what would go.
RecycledCleanup remove_recycled_before(AgeCutoff cutoff, bool simulate);

}  // namespace tesvane
