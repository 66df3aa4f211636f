// The clean as operations on the engine's context: the chosen items of a scan, and the two
// cleaners on their own, which check a path as the clean checks an item's.
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "clean_report.h"
#include "engine_context.h"
#include "progress.h"
#include "scan_results.h"

namespace tesvane {

// Cleans the items in order. Throws only when the backup set folder cannot be created, or
// (OsFailure, nothing touched) for a real clean while options.settings_problem is set. A
// cancelled clean ends after the file it is working on, with `cancelled` set.
CleanReport clean_selected(const EngineContext& engine, const std::vector<ScanItem>& items,
                           const std::atomic<bool>& cancel, ProgressObserver* observer);

// Both return the bytes freed (or that a simulation would free); they log a failure and throw
// it. With a backup set, each file is copied into it first.
std::uint64_t clean_file(const EngineContext& engine, const std::string& file_path,
                         const std::optional<std::string>& backup_set);
std::uint64_t clean_directory(const EngineContext& engine, const std::string& dir_path,
                              const std::optional<std::string>& backup_set);

}  // namespace tesvane
