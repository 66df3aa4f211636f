// The backup set of one clean, held open while the clean runs: each copy goes to a free name
// inside it ("name.ext", else "name (2).ext"…), into folders made beneath it as needed, and
// is on the disk and recorded in the set's journal when there is a manifest, before the
// caller may remove its original.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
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
    // Returns the copy's path; `copied_from` as for copy_into_batch.
    platform::Result<std::string> copy(const platform::OpenFolder& source, std::string_view name,
                                       const std::string& original,
                                       const std::vector<std::string>& relative_folder,
                                       platform::FileIdentity* copied_from = nullptr);

    // As copy, but the copy is neither flushed nor recorded: it joins the batch, which
    // commit_batch puts on the disk and records at once. A batch holds the files of one
    // folder: `relative_folder` is that of the copies already in it. `copied_from`, if given,
    // gets the identity of the file copied, which its caller may hold against the one it removes.
    platform::Result<std::string> copy_into_batch(const platform::OpenFolder& source,
                                                  std::string_view name,
                                                  const std::string& original,
                                                  const std::vector<std::string>& relative_folder,
                                                  platform::FileIdentity* copied_from = nullptr);
    // Puts the batch's copies on the disk, then their lines in the journal, each step once for
    // them all, and empties the batch: a result per copy, in the order they were made. A copy
    // that failed a step is removed again, and its original must stay.
    std::vector<platform::Result<void>> commit_batch();
    // Removes the batch's copies, none of them recorded: their originals stay.
    void drop_batch();
    // Takes the last `count` copies that the last commit_batch recorded out of the set: their
    // originals stay. They leave the manifest, and the set once it is saved: until then the
    // journal on the disk holds their lines, and a restore of a killed clean finds them whole.
    void take_back(std::size_t count);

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

    // Copies `name` to a free name in `folder`; the name given.
    platform::Result<std::string> copy_to_free_name(const platform::OpenFolder& source,
                                                    std::string_view name,
                                                    const platform::OpenFolder& folder,
                                                    platform::CopyFlush flush,
                                                    platform::FileIdentity* copied_from = nullptr);
    // Removes copies from `folder` that no record will name.
    void remove_copies(const platform::OpenFolder& folder, const std::vector<std::string>& names);

    platform::OpenFolder root_;
    std::optional<BackupSetManifest> manifest_;
    std::vector<BackupCopy> batch_;  // "copy": its name in batch_folder_
    std::vector<std::string> batch_folder_;
    std::vector<std::string> committed_;  // the names the last commit recorded, in order
    // Copies to remove once the manifest is saved: their folder from the set's root, and names.
    std::vector<std::pair<std::vector<std::string>, std::vector<std::string>>> taken_back_;
    std::vector<std::string> open_names_;
    std::vector<platform::OpenFolder> open_folders_;
};

}  // namespace tesvane
