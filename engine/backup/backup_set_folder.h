// The set folder of one clean with backup: made new inside the backup folder, never one that
// exists already, so that no two cleans ever share a set.
#pragma once

#include <string>

#include "tesvane/platform/platform.h"

namespace tesvane {

// Past this many sets made within one second the clean gives up.
inline constexpr int kMaxSetsPerSecond = 1000;

// Creates the set folder for a clean starting at `started` in the existing folder
// `backup_dir`: "20261215_093107", or when that name is taken "20261215_093107_2", "_3"… The
// folder's path.
platform::Result<std::string> create_backup_set(const std::string& backup_dir,
                                                platform::FileTime started);

}  // namespace tesvane
