// The backup set of one clean, held open while the clean runs: each copy goes to a free name
// inside it ("name.ext", else "name (2).ext"…), into folders made beneath it as needed.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/open_folder.h"

namespace tesvane {

class BackupCopies {
  public:
    // The set folder must exist.
    static platform::Result<BackupCopies> open(const std::string& set_folder);

    // Copies `name` of `source` into the set's folder at `relative_folder` (folder names from
    // the set's root; empty for the root itself). Returns the copy's path.
    platform::Result<std::string> copy(const platform::OpenFolder& source, std::string_view name,
                                       const std::vector<std::string>& relative_folder);

  private:
    explicit BackupCopies(platform::OpenFolder root) : root_(std::move(root)) {}
    // The open folders of the last relative path asked for, the set's root first; a walk
    // asks for neighbouring folders, so most calls open nothing.
    platform::Result<const platform::OpenFolder*> folder_at(
        const std::vector<std::string>& relative_folder);

    platform::OpenFolder root_;
    std::vector<std::string> open_names_;
    std::vector<platform::OpenFolder> open_folders_;
};

}  // namespace tesvane
