// Where the backup store goes by default: on POSIX "backups" in the user's state folder
// (platform::user_state_folder); otherwise "Tesvane_Backup" at the root of the first ready
// drive other than C:, or else in the user's temporary folder (platform::user_temp_folder).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "tesvane/platform/platform.h"

namespace tesvane {

// The first drive letter of the mask, A to Z, other than C, whose root is ready.
std::optional<char> first_backup_drive(std::uint32_t drive_mask,
                                       const std::function<bool(char)>& drive_ready);

// The default backup folder; logs a warning when the drives cannot be queried.
std::string default_backup_dir(const platform::Environment& environment);

}  // namespace tesvane
