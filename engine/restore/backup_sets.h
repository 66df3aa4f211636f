// Reaching a set of the backup store safely: the set folder is opened from the store itself
// (so a set is what lies directly in the backup folder, whatever path names it, and never a
// link), and each copy is opened beneath the set folder one folder at a time.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "backup_manifest.h"
#include "backup_record_reader.h"
#include "tesvane/platform/open_folder.h"

namespace tesvane {

struct StoreSet {
    platform::OpenFolder store;
    std::string name;  // of the set folder inside the store
    platform::OpenFolder set;
};

// The set folder `set_folder`, which must lie directly in `backup_dir`: its parent is told by
// the folders' identity, not by the text.
platform::Result<StoreSet> open_store_set(const std::string& backup_dir,
                                          const std::string& set_folder);

// The record of a set to restore from, or why there is none to use: no manifest (a folder
// the store did not make), or a manifest or journal that cannot be read (a damaged set).
platform::Result<BackupRecordReader> read_restorable_record(const std::string& set_path);

// The components of a manifest's relative copy path ("deep\b.bin": "deep", "b.bin").
std::vector<std::string> copy_components(std::string_view copy);
// The copy's path: the set folder joined with its components.
std::string copy_path_in(const std::string& set_folder, std::string_view copy);

// Opens the folders of copies beneath the set folder; neighbouring copies share a folder, so
// most calls open nothing.
class SetReader {
  public:
    explicit SetReader(platform::OpenFolder set) : set_(std::move(set)) {}

    struct Located {
        const platform::OpenFolder* folder;
        std::string name;
    };
    // The folder holding the copy and the copy's name in it; an error when a folder on the
    // way is missing or a link.
    platform::Result<Located> locate(std::string_view copy);
    // The copy's status when it is a regular file (no link, no pipe).
    platform::Result<platform::EntryStatus> regular_file(const Located& located) const;

    const platform::OpenFolder& set() const { return set_; }

  private:
    platform::OpenFolder set_;
    std::vector<std::string> open_names_;
    std::optional<platform::OpenFolder> folder_;  // at open_names_ when they are not empty
};

}  // namespace tesvane
