// Folder listings handed from the scanners of one scan to its large-file scanner, so that a
// folder inside that scanner's roots (the temp folder, the browser caches, Downloads) is read
// from the disk once per scan, not twice.
#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/open_folder.h"

namespace tesvane {

class SharedListings {
  public:
    // Listings of folders at or below one of `roots` are kept for taking.
    explicit SharedListings(std::vector<std::string> roots);

    // Lists the open folder and, when its path lies under a root, keeps a copy for
    // take_or_list. `stop` as for platform::list_directory.
    platform::Result<std::vector<platform::DirEntry>> list_and_keep(
        const platform::OpenFolder& folder, const std::atomic<bool>* stop = nullptr);

    // The kept listing of the folder's path, handed over once; otherwise the folder as listed
    // now.
    platform::Result<std::vector<platform::DirEntry>> take_or_list(
        const platform::OpenFolder& folder, const std::atomic<bool>* stop = nullptr);

  private:
    bool under_a_root(std::string_view key) const;

    std::vector<std::string> roots_;  // keys, as key_of gives them
    std::mutex mutex_;
    std::unordered_map<std::string, std::vector<platform::DirEntry>> kept_;
};

}  // namespace tesvane
