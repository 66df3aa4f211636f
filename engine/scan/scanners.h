// The scanners: each reads what the context lets it read and appends to its own category's
// list of the results, and to no other.
#pragma once

#include <string_view>

#include "engine_context.h"
#include "scan_results.h"

namespace tesvane {

// Runs the location table's row of `key` (category_table.cpp).
void scan_locations(const EngineContext& context, std::string_view key, ScanResults& results);

// The scanners with logic of their own.
void scan_recycle_bin(const EngineContext& context, ScanResults& results);
void scan_browser_cache(const EngineContext& context, ScanResults& results);
void scan_installer_cache(const EngineContext& context, ScanResults& results);
void scan_large_files(const EngineContext& context, ScanResults& results);

}  // namespace tesvane
