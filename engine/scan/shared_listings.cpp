#include "shared_listings.h"

#include <algorithm>

#include "path_text.h"

namespace tesvane {

namespace {

// Windows paths ignore the letter case: the walks spell "C:\Users" as the roots do, the
// scanners as the profile's variables do.
std::string key_of(std::string_view path) {
    return lower_ascii(path);
}

}  // namespace

SharedListings::SharedListings(std::vector<std::string> roots) {
    for (const std::string& root : roots) {
        roots_.push_back(key_of(root));
    }
}

bool SharedListings::under_a_root(std::string_view key) const {
    return std::any_of(roots_.begin(), roots_.end(), [&](const std::string& root) {
        return key.starts_with(root) && (key.size() == root.size() || key[root.size()] == '\\');
    });
}

platform::Result<std::vector<platform::DirEntry>> SharedListings::list_and_keep(
    const platform::OpenFolder& folder, const std::atomic<bool>* stop) {
    auto listing = folder.list(stop);
    if (listing) {
        std::string key = key_of(folder.path());
        if (under_a_root(key)) {
            std::vector<platform::DirEntry> copy = listing.value();  // made before the lock
            std::lock_guard lock(mutex_);
            kept_.insert_or_assign(std::move(key), std::move(copy));
        }
    }
    return listing;
}

platform::Result<std::vector<platform::DirEntry>> SharedListings::take_or_list(
    const platform::OpenFolder& folder, const std::atomic<bool>* stop) {
    {
        std::lock_guard lock(mutex_);
        if (auto kept = kept_.find(key_of(folder.path())); kept != kept_.end()) {
            std::vector<platform::DirEntry> listing = std::move(kept->second);
            kept_.erase(kept);
            return listing;
        }
    }
    return folder.list(stop);
}

}  // namespace tesvane
