/*
 * Builds test folders, files and folder links from backslash path texts, recording in created_
 * each path it made itself. file first makes the file's parent folders through folder, then writes
 * the file. The destructor walks created_ backwards, so later, deeper entries go before the
 * folders that hold them. Paths that already existed are never recorded and so never removed.
 */
#include "drive_layout.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "test_support.h"

namespace tesvane::testing {

DriveLayout::~DriveLayout() {
    // Best effort: the test may have removed or moved what it made.
    for (auto path = created_.rbegin(); path != created_.rend(); ++path) {
        // A folder is removed with its whole tree, anything else as a file. Both results are
        // ignored.
        if (platform::is_directory(*path)) {
            (void)platform::remove_tree(*path);
        } else {
            (void)platform::remove_file(*path);
        }
    }
}

std::string DriveLayout::folder(const std::string& path) {
    // Each missing component is created and remembered, so that only what this layout made
    // is removed again.
    std::size_t position = path.size() > 2 && path[1] == ':' ? 3 : 0;
    // For "C:\..." the scan starts after "C:\", so the drive root itself is never a prefix. Each
    // backslash ends one prefix: "C:\a\b" tries "C:\a" and then "C:\a\b".
    while (position <= path.size()) {
        std::size_t end = path.find('\\', position);
        if (end == std::string::npos) {
            end = path.size();
        }
        const std::string prefix = path.substr(0, end);
        // Components that already exist are skipped and left unrecorded, so cleanup spares them.
        if (!prefix.empty() && !platform::exists(prefix)) {
            const auto created = platform::create_directories(prefix);
            EXPECT_TRUE(created) << prefix << ": " << created.error().description;
            created_.push_back(prefix);
        }
        // After the last component end is path.size(), so position passes the end and the loop
        // stops.
        position = end + 1;
    }
    return path;
}

std::string DriveLayout::file(const std::string& path, std::uint64_t size,
                              std::optional<platform::FileTime> modified) {
    const std::size_t separator = path.find_last_of('\\');
    if (separator != std::string::npos) {
        folder(path.substr(0, separator));
    }
    write_sized_file(path, size);
    // Writing the same path twice records it only once.
    if (std::find(created_.begin(), created_.end(), path) == created_.end()) {
        created_.push_back(path);
    }
    if (modified) {
        set_last_write(path, *modified);
    }
    return path;
}

bool DriveLayout::folder_link(const std::string& target, const std::string& link) {
    if (make_directory_link(target, link)) {
        created_.push_back(link);
        return true;
    }
    // When no link can be made, the parent folder is listed and success means an entry of that
    // name is already a link. Such a link is left unrecorded, so it is not removed.
    const std::size_t separator = link.find_last_of('\\');
    const auto listing = platform::list_directory(link.substr(0, separator));
    if (!listing) {
        return false;
    }
    const std::string name = link.substr(separator + 1);
    return std::any_of(
        listing.value().begin(), listing.value().end(),
        [&](const platform::DirEntry& entry) { return entry.name == name && entry.is_link; });
}

}  // namespace tesvane::testing
