// The human-readable summary of a scan: one line per non-empty category, then the total.
#pragma once

#include <string>

#include "scan_results.h"

namespace tesvane::cli {

std::string scan_summary(const ScanResults& results);

}  // namespace tesvane::cli
