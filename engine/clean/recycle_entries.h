// The recycle bin entry by entry, as an age rule measures and cleans it: C:\$Recycle.Bin's
// entries by the deletion time their $I records hold, and the shell's entries elsewhere by
// the time it recorded. An entry whose time cannot be read is never old enough.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "tesvane/age_cutoff.h"
#include "tesvane/clean_report.h"
#include "tesvane/folder_walk.h"

namespace tesvane {

// The time of deletion an $I record holds (its FILETIME at offset 16, header version 1 or 2),
// in AgeTicks; nothing for any other record.
std::optional<std::int64_t> recycle_record_time(std::string_view record);

// The bytes of the entries deleted before `cutoff`: each $R file or folder with its $I
// record, and the shell's entries elsewhere. The bin's folders are listed with `list`, which
// must be thread-safe, or else as they are.
std::uint64_t recycled_bytes_before(AgeCutoff cutoff, const ListFolder& list = nullptr);

struct RecycledCleanup {
    std::uint64_t freed = 0;
    std::vector<CleanError> left;  // what could not go; its entry stays whole where it can
};

// Removes those entries one by one, each $R before its $I record and each shell entry's files
// before its record; a simulation removes nothing and counts what would go.
RecycledCleanup remove_recycled_before(AgeCutoff cutoff, bool simulate);

}  // namespace tesvane
