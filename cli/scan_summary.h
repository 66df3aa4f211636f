// The human-readable summary of a scan: one line per non-empty category with its own sum,
// then the total, in which a byte that categories share counts once.
#pragma once

#include <string>

#include "tesvane/scan_results.h"

namespace tesvane::cli {

std::string scan_summary(const ScanResults& results);

}  // namespace tesvane::cli
