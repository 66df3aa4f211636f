// Who may own and write the backup store. Its copies are of files only their owner could
// open, and a restore writes what its manifests say: on POSIX the store must belong to the
// user running the program and be writable by nobody else, and the folders the program makes
// for it are private (platform::create_private_directories). On Windows a store the user
// chose keeps the access list it has.
#pragma once

#include <string>

#include "tesvane/platform/platform.h"

namespace tesvane {

// Refuses, with a message naming the folder and what is wrong, a store that another user
// owns, that group or others can write, or that is a link another user owns. A store that
// does not exist passes: nothing can be read from it or written to it through this check.
platform::Result<void> check_backup_store(const std::string& backup_dir);

// Creates the store when missing, privately, then checks it: called before anything is
// written into it.
platform::Result<void> prepare_backup_store(const std::string& backup_dir);

}  // namespace tesvane
