// The scanners: each reads what the context lets it read and appends to its own category's
// list of the results, and to no other.
#pragma once

#include "tesvane/category.h"
#include "tesvane/engine_context.h"
#include "tesvane/scan_results.h"

namespace tesvane {

// Runs the locations of the category's row (category_table.h).
void scan_locations(const EngineContext& context, Category category, ScanResults& results);
// Tells the large-file walk of the results' shared listings, when there is one, which folder
// trees the row's locations are going to read.
void expect_location_trees(const EngineContext& context, Category category, ScanResults& results);

// The scanners with logic of their own.
void scan_recycle_bin(const EngineContext& context, ScanResults& results);
void scan_browser_cache(const EngineContext& context, ScanResults& results);
void scan_installer_cache(const EngineContext& context, ScanResults& results);
void scan_large_files(const EngineContext& context, ScanResults& results);

}  // namespace tesvane
