// The record of a backup set: the manifest "tesvane-set.json" in the set folder, and beside it
// while a clean runs the journal "tesvane-set.journal". The manifest marks the folder as a set
// this store made (retention touches no other folder) and tells, for every copy, which
// original it stands for, so that a restore can put it back:
//   {"format": 1, "created": "2026-12-15T09:31:07",
//    "copies": [{"original": "C:\\Users\\me\\AppData\\Local\\Temp\\a.tmp", "copy": "a.tmp"}]}
// "created" is the local time the set was made; "copy" is the copy's path relative to the set
// folder, components joined by "\". The journal holds one such copy object per line, each on
// the disk before its original is removed; the end of the clean folds it into the manifest.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tesvane/platform/platform.h"

namespace tesvane {

inline constexpr const char* kBackupManifestName = "tesvane-set.json";
inline constexpr const char* kBackupJournalName = "tesvane-set.journal";
inline constexpr int kBackupManifestFormat = 1;
// Bounds on what a set may hold and a reader takes in: far above any real set's (a clean of
// 100,000 files writes some 20 MiB), and still a bound on what a stray or hand-written file
// can make the store read, hold and restore.
inline constexpr std::size_t kMaxBackupCopies = 2'000'000;
inline constexpr std::uint64_t kMaxBackupRecordBytes = 256ull << 20;  // manifest, journal
inline constexpr std::size_t kMaxJournalLine = 256u << 10;  // two paths of 32,767 characters

struct BackupCopy {
    std::string original{};  // the Windows path the file had
    std::string copy{};      // relative to the set folder

    bool operator==(const BackupCopy&) const = default;
};

struct BackupSetRecord {
    std::string created{};             // "%Y-%m-%dT%H:%M:%S", local time
    std::vector<BackupCopy> copies{};  // one per original, the first recorded
};

// Reads and checks the record of a set folder: the manifest, then the journal's whole lines
// (a last line cut short by a crash is no record). Any error (no manifest, unreadable, not of
// a known format, a copy path leaving the set folder, too many copies, a journal line too
// long or not a copy) means the folder is not a set of this store.
platform::Result<BackupSetRecord> read_backup_manifest(const std::string& set_folder);

// The record of the set a clean is filling, the only writer of its set folder.
class BackupSetManifest {
  public:
    // Starts the record of a new, empty set folder: the journal, held (locked) until save()
    // or destruction, so that retention leaves the set alone while its clean runs, then the
    // manifest, so that retention knows the set before its first copy. A folder that holds
    // anything (another clean's set, someone else's files) is refused: a set is never shared.
    static platform::Result<BackupSetManifest> open(const std::string& set_folder,
                                                    platform::FileTime created);

    // Records a copy by its path relative to the set folder: appended to the journal, and on
    // the disk when this returns. Fails, recording
    // nothing, when the journal cannot be written or the set is full; the original must then
    // stay.
    platform::Result<void> add(const std::string& original, const std::string& relative_copy);
    // Records a batch of copies, each `copy` relative to the set folder, with one append and
    // one flush of the journal: a result per copy, in order. A copy the full set cannot take
    // is not recorded; when the journal cannot be written, none is.
    std::vector<platform::Result<void>> add_batch(const std::vector<BackupCopy>& copies);
    // Leaves the last `count` copies of the last batch out of the manifest: their originals
    // stay. The journal keeps their lines until save() drops it.
    void forget_last(std::size_t count);
    // Records a copy by its full path, which must lie inside the set folder.
    platform::Result<void> add_copy_at(const std::string& original, const std::string& copy_path);

    // Rewrites the manifest with every copy recorded so far, atomically, then lets go of the
    // journal, whose lines it now holds, and removes it. The set takes no copy after this.
    platform::Result<void> save();

    const std::string& set_folder() const { return set_folder_; }

  private:
    BackupSetManifest(std::string set_folder, std::string created);
    platform::Result<void> write_manifest() const;

    std::string set_folder_;
    std::string created_;
    std::string copies_json_;  // the copies' objects, serialized as they come, comma-separated
    std::size_t copy_count_ = 0;
    std::vector<std::size_t> last_batch_starts_;  // where each copy of the last batch begins
    std::optional<platform::AppendFile> journal_;
};

}  // namespace tesvane
