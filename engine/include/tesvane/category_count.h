// The number of scan categories (scan_results.h names them in their order), for what is sized
// by them below the scan: the progress reports.
#pragma once

#include <cstddef>

namespace tesvane {

inline constexpr std::size_t kCategoryCount = 33;

}  // namespace tesvane
