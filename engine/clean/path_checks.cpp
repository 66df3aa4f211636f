#include "path_checks.h"

namespace tesvane {

using platform::OpenFolder;

std::optional<platform::FileIdentity> folder_identity(const std::string& path) {
    auto folder = OpenFolder::open_root(path);
    return folder ? std::optional(folder.value().identity()) : std::nullopt;
}

bool BackupStoreTest::holds(const std::string& path) {
    if (!store_) {
        return false;
    }
    const std::string parent = platform::parent_path_text(path);
    if (parent != last_parent_) {
        last_parent_ = parent;
        parent_inside_ = false;
        // The drive's root, then each folder on the way to the parent.
        for (std::size_t end = 3; !parent_inside_; end = parent.find('\\', end + 1)) {
            parent_inside_ = is_store(parent.substr(0, end));
            if (end == std::string::npos) {
                break;
            }
        }
    }
    return parent_inside_;  // a folder item that is the store itself: clean_folder_in
}

bool BackupStoreTest::is_store(const std::string& path) const {
    const auto opened = OpenFolder::open_beneath_drive(path);
    return opened && opened.value().identity() == *store_;
}

}  // namespace tesvane
