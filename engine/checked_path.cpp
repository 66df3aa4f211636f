#include "checked_path.h"

#include "path_text.h"
#include "platform/platform.h"

namespace tesvane {

std::optional<std::string> canonical_item_path(const std::string& path) {
    const auto written = canonical_drive_path(path);
    if (!written) {
        return std::nullopt;
    }
    // The system's own reading of the path (device names, say) is the one that counts.
    return canonical_read_path(platform::system_full_path(*written));
}

std::optional<std::string> canonical_read_path(const std::string& read) {
    auto checked = canonical_drive_path(read);
    // A ":" past the drive names a file's stream ("a.txt:s", "a.txt::$DATA"): not the entry
    // the checks see, and never an item a scan lists.
    if (checked && checked->find(':', 2) != std::string::npos) {
        return std::nullopt;
    }
    return checked;
}

}  // namespace tesvane
