// The clean as operations on the engine's context: the chosen items of a scan, and the two
// cleaners on their own, which check a path as the clean checks an item's.
#pragma once

#include <cstdint>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "tesvane/clean_report.h"
#include "tesvane/engine_context.h"
#include "tesvane/progress.h"
#include "tesvane/scan_results.h"

namespace tesvane {

// Cleans the items in order. Throws only when the backup set folder cannot be created, or
// (OsFailure, nothing touched) for a real clean while options.settings_problem is set. A
// clean asked to stop by `stop` ends after the file it is working on, with `cancelled` set.
// Its progress goes to `observer` (null: none).
CleanReport clean_selected(const EngineContext& engine, const std::vector<ScanItem>& items,
                           std::stop_token stop, ProgressObserver* observer);

// Both return the bytes freed (or that a simulation would free); they log a failure and throw
// it. With a backup set, each file is copied into it first.
std::uint64_t clean_file(const EngineContext& engine, const std::string& file_path,
                         const std::optional<std::string>& backup_set);
std::uint64_t clean_directory(const EngineContext& engine, const std::string& dir_path,
                              const std::optional<std::string>& backup_set);

}  // namespace tesvane
