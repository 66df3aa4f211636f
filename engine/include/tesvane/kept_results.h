// Finished scan results after the user keeps more: what the keep list holds leaves them, and an
// item holding a newly kept item is that much smaller, so that every total follows at once,
// without a new scan.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "tesvane/keep_list.h"
#include "tesvane/scan_results.h"

namespace tesvane {

// Where each item went: its new index in its category's list, or kLeftOut.
using ItemMoves = std::array<std::vector<std::uint32_t>, kCategoryCount>;
inline constexpr std::uint32_t kLeftOut = UINT32_MAX;

// `keep` is the whole list, `newly_kept` the items just put on it, with their sizes.
ItemMoves remove_kept_items(ScanResults& results, const KeepList& keep,
                            const std::vector<ScanItem>& newly_kept);

}  // namespace tesvane
