// The one form in which a path of the user's is checked and then used, made where the path
// enters the engine (an item to clean, an original to restore).
#pragma once

#include <optional>
#include <string>

namespace tesvane {

// The one form of a path that is checked and then used; nothing for a path that is not fully
// qualified on a drive or that names a stream of a file.
std::optional<std::string> canonical_item_path(const std::string& path);
// The same for a path the system has already read (system_full_path or its kin gave it).
std::optional<std::string> canonical_read_path(const std::string& read);

}  // namespace tesvane
