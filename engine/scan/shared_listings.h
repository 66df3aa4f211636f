// Folder listings handed between the scanners of one scan and its large-file scanner, so that
// a folder inside that scanner's roots which another scanner reads too (the temp folder, the
// browser caches, Downloads) is read from the disk once per scan, whichever comes first.
#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "tesvane/platform/open_folder.h"

namespace tesvane {

class SharedListings {
  public:
    // Listings of folders at or below one of `roots` are kept for taking.
    explicit SharedListings(std::vector<std::string> roots);

    // A scanner is going to read the folder tree at `location`: what the large-file walk lists
    // there before it does is kept for it. Said before the scanner starts, so that a walk
    // which gets there first does not read the tree for itself alone.
    void expect(std::string_view location);

    // For the scanners: the large-file walk's kept listing of the folder's path, handed over
    // once; otherwise the folder as listed now, of which a copy is kept for take_or_list when
    // its path lies under a root. `stop` as for platform::list_directory. A folder the other
    // side is listing at the time, for this one, is waited for rather than read a second time.
    platform::Result<std::vector<platform::DirEntry>> list_and_keep(
        const platform::OpenFolder& folder, const std::atomic<bool>* stop = nullptr);

    // For the large-file walk: a scanner's kept listing of the folder's path, handed over
    // once; otherwise the folder as listed now, of which a copy is kept for list_and_keep when
    // its path lies in an expected location.
    platform::Result<std::vector<platform::DirEntry>> take_or_list(
        const platform::OpenFolder& folder, const std::atomic<bool>* stop = nullptr);

  private:
    // A listing with the folder it was read from: where letter case tells folders apart, two
    // folders share a key, and one's entries must never be taken for the other's.
    struct KeptListing {
        platform::FileIdentity folder;
        std::vector<platform::DirEntry> entries;
    };
    using Kept = std::unordered_map<std::string, KeptListing>;
    enum class Side { scanners, walk };

    // For `side`: takes the listing kept for it, or lists the folder and keeps a copy for the
    // other side when `keep`, called under the lock, says so of its key.
    template <typename KeepTest>
    platform::Result<std::vector<platform::DirEntry>> take_or_list_keeping(
        const platform::OpenFolder& folder, const std::atomic<bool>* stop, Side side,
        KeepTest&& keep);

    std::vector<std::string> roots_;     // keys, as key_of gives them
    std::mutex mutex_;                   // guards what follows
    std::vector<std::string> expected_;  // keys
    Kept for_walk_;                      // listed by scanners, for the large-file walk
    Kept for_scanners_;                  // listed by the large-file walk, for the scanners
    std::unordered_map<std::string, Side> listing_;  // keys being listed, and by whom
    std::condition_variable listed_;
};

}  // namespace tesvane
