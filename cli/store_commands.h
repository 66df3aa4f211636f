// `backups` and `prune-backups`: the backup store's listing and its retention, as the JSON
// tesvane-cli prints for them.
#pragma once

#include "json_output.h"
#include "tesvane/cleaner_logic.h"

namespace tesvane::cli {

// The listing; a store that cannot be read (the engine logs why) lists no sets.
Json backups_json(const CleanerLogic& engine);

// Applies retention: {"ok": true}, or {"ok": false} when it failed (the engine logs why).
Json prune_backups_json(const CleanerLogic& engine);

}  // namespace tesvane::cli
