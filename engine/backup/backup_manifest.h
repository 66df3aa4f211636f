// The manifest of a backup set: the file "tesvane-set.json" in the set folder. It marks the
// folder as a set this store made (retention touches no other folder) and tells, for every
// copy, which original it stands for, so that a restore can put it back:
//   {"format": 1, "created": "2026-12-15T09:31:07",
//    "copies": [{"original": "C:\\Users\\me\\AppData\\Local\\Temp\\a.tmp", "copy": "a.tmp"}]}
// "created" is the local time the set was made; "copy" is the copy's path relative to the set
// folder, components joined by "\".
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace tesvane {

inline constexpr const char* kBackupManifestName = "tesvane-set.json";
inline constexpr int kBackupManifestFormat = 1;

struct BackupCopy {
    std::string original{};  // the Windows path the file had
    std::string copy{};      // relative to the set folder

    bool operator==(const BackupCopy&) const = default;
};

struct BackupSetRecord {
    std::string created{};  // "%Y-%m-%dT%H:%M:%S", local time
    std::vector<BackupCopy> copies{};
};

// Reads and checks the manifest of a set folder. Any error (none there, unreadable, not a
// manifest of a known format, a copy path leaving the set folder) means the folder is not a
// set of this store.
platform::Result<BackupSetRecord> read_backup_manifest(const std::string& set_folder);

// The manifest of the set a clean is filling. Copies are recorded as they are made; the file
// is rewritten now and then while they accumulate, and by save().
class BackupSetManifest {
  public:
    // Starts the manifest of a set folder that exists, and writes it at once so that retention
    // knows the set before its first copy. A set that already has a valid manifest (two cleans
    // within one second share a set) is continued. A folder that holds anything but has no
    // valid manifest is someone else's and is refused.
    static platform::Result<BackupSetManifest> open(const std::string& set_folder,
                                                    platform::FileTime created);

    // Records a copy by its path relative to the set folder.
    void add(const std::string& original, const std::string& relative_copy);
    // Records a copy by its full path, which lies inside the set folder.
    void add_copy_at(const std::string& original, const std::string& copy_path);

    // Rewrites the manifest with every copy recorded so far, atomically.
    platform::Result<void> save();

    const std::string& set_folder() const { return set_folder_; }
    std::size_t copy_count() const { return copy_count_; }

  private:
    BackupSetManifest(std::string set_folder, std::string created);
    void append(const std::string& original, const std::string& relative_copy);

    std::string set_folder_;
    std::string created_;
    std::string copies_json_;  // the copies' objects, serialized as they come, comma-separated
    std::size_t copy_count_ = 0;
    std::size_t saved_count_ = 0;
};

}  // namespace tesvane
