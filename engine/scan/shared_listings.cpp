#include "shared_listings.h"

#include <algorithm>
#include <new>
#include <optional>

#include "tesvane/path_text.h"

namespace tesvane {

namespace {

// Windows paths ignore the letter case: the walks spell "C:\Users" as the roots do, the
// scanners as the profile's variables do.
std::string key_of(std::string_view path) {
    return lower_ascii(path);
}

bool under_one_of(const std::vector<std::string>& folders, std::string_view key) {
    return std::any_of(folders.begin(), folders.end(), [&](const std::string& folder) {
        return key.starts_with(folder) &&
               (key.size() == folder.size() || key[folder.size()] == '\\');
    });
}

}  // namespace

SharedListings::SharedListings(std::vector<std::string> roots) {
    for (const std::string& root : roots) {
        roots_.push_back(key_of(root));
    }
}

void SharedListings::expect(std::string_view location) {
    std::string key = key_of(location);
    if (under_one_of(roots_, key)) {
        std::lock_guard lock(mutex_);
        if (std::find(expected_.begin(), expected_.end(), key) == expected_.end()) {
            expected_.push_back(std::move(key));
        }
    }
}

template <typename KeepTest>
platform::Result<std::vector<platform::DirEntry>> SharedListings::take_or_list_keeping(
    const platform::OpenFolder& folder, const std::atomic<bool>* stop, Side side, KeepTest&& keep) {
    Kept& mine = side == Side::walk ? for_walk_ : for_scanners_;
    Kept& theirs = side == Side::walk ? for_scanners_ : for_walk_;
    std::string key = key_of(folder.path());
    bool keeps = false;  // and the other side may wait for this call's listing
    {
        std::unique_lock lock(mutex_);
        listed_.wait(lock, [&] {
            const auto listing = listing_.find(key);
            return listing == listing_.end() || listing->second == side;
        });
        if (auto kept = mine.find(key);
            kept != mine.end() && kept->second.folder == folder.identity()) {
            std::vector<platform::DirEntry> listing = std::move(kept->second.entries);
            mine.erase(kept);
            return listing;
        }
        keeps = keep(key) && listing_.emplace(key, side).second;
    }
    // However the listing ends, it is no longer under way for whoever waits for it.
    struct UnderWay {
        SharedListings& shared;
        const std::string& key;
        bool keeps;
        Kept& theirs;
        std::optional<KeptListing> copy;
        ~UnderWay() {
            if (!keeps) {
                return;
            }
            {
                std::lock_guard lock(shared.mutex_);
                shared.listing_.erase(key);
                if (copy) {
                    try {
                        theirs.insert_or_assign(key, std::move(*copy));
                    } catch (const std::bad_alloc&) {
                        // not kept: the other side lists the folder itself
                    }
                }
            }
            shared.listed_.notify_all();
        }
    } finish{*this, key, keeps, theirs, std::nullopt};
    auto listing = folder.list(stop);
    if (listing && keeps) {
        finish.copy = KeptListing{folder.identity(), listing.value()};  // made before the lock
    }
    return listing;
}

platform::Result<std::vector<platform::DirEntry>> SharedListings::list_and_keep(
    const platform::OpenFolder& folder, const std::atomic<bool>* stop) {
    return take_or_list_keeping(folder, stop, Side::scanners,
                                [this](std::string_view key) { return under_one_of(roots_, key); });
}

platform::Result<std::vector<platform::DirEntry>> SharedListings::take_or_list(
    const platform::OpenFolder& folder, const std::atomic<bool>* stop) {
    return take_or_list_keeping(folder, stop, Side::walk, [this](std::string_view key) {
        return under_one_of(expected_, key);
    });
}

}  // namespace tesvane
