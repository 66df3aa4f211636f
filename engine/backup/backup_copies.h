// The backup set of one clean, held open while the clean runs: each copy goes to a free name
// inside it ("name.ext", else "name (2).ext"…), into folders made beneath it as needed, and
// is on the disk and recorded in the set's journal when there is a manifest, before the
// caller may remove its original.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "backup_manifest.h"
#include "tesvane/platform/open_folder.h"

namespace tesvane {

class BackupCopies {
  public:
    // The set folder must exist. With a manifest, every copy is recorded in it.
    static platform::Result<BackupCopies> open(const std::string& set_folder,
                                               std::optional<BackupSetManifest> manifest = {});

    // Copies `name` of `source`, which had the path `original`, into the set's folder at
    // `relative_folder` (folder names from the set's root; empty for the root itself).
    // Returns the copy's path.
    platform::Result<std::string> copy(const platform::OpenFolder& source, std::string_view name,
                                       const std::string& original,
                                       const std::vector<std::string>& relative_folder);

    // Writes the manifest with every copy made and drops the journal; nothing to do without
    // one.
    platform::Result<void> save_manifest();

  private:
    BackupCopies(platform::OpenFolder root, std::optional<BackupSetManifest> manifest)
        : root_(std::move(root)), manifest_(std::move(manifest)) {}
    // The open folders of the last relative path asked for, the set's root first; a walk
    // asks for neighbouring folders, so most calls open nothing.
    platform::Result<const platform::OpenFolder*> folder_at(
        const std::vector<std::string>& relative_folder);

    platform::OpenFolder root_;
    std::optional<BackupSetManifest> manifest_;
    std::vector<std::string> open_names_;
    std::vector<platform::OpenFolder> open_folders_;
};

}  // namespace tesvane
