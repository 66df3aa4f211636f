// Reading a set's record copy by copy instead of whole, so that a restore of a large set holds
// what it restores next rather than the record: the manifest's copies are streamed, then the
// journal's whole lines, each time the record is read through.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "backup_manifest.h"

namespace tesvane {

struct ManifestEntry;
struct ManifestFacts;

class BackupRecordReader {
  public:
    // Opens the record of a set folder and reads it through once, checking it as
    // read_backup_manifest says; an error is what read_backup_manifest would return.
    static platform::Result<BackupRecordReader> open(const std::string& set_folder);

    const std::string& created() const { return created_; }
    // The number of copies, each original once.
    std::size_t size() const { return size_; }

    // Reads the record through again, giving `take` each copy in order, each original once
    // (the first recorded), until `take` returns false. The files read are those opened, the
    // journal up to its last line checked; a failure to read them again is an error.
    platform::Result<void> for_each(const std::function<bool(const BackupCopy&)>& take) const;

  private:
    // Entries as read, with the number of the manifest's "copies" list they are in, or
    // kJournal; false stops the reading.
    using Visit = std::function<bool(int list, const ManifestEntry& entry)>;
    static constexpr int kJournal = 0;

    BackupRecordReader(std::string set_folder, platform::ReadOnlyFile manifest)
        : set_folder_(std::move(set_folder)), manifest_(std::move(manifest)) {}

    platform::Result<void> check();
    platform::Result<void> read_manifest(const Visit& visit, ManifestFacts* facts) const;
    // The journal's whole lines: up to its end the first time, which `end` is set to (past
    // the last line break), then up to that end.
    platform::Result<void> read_journal(const Visit& visit, std::uint64_t* end) const;

    std::string set_folder_;
    platform::ReadOnlyFile manifest_;
    std::optional<platform::ReadOnlyFile> journal_;
    bool checked_ = false;
    int copies_list_ = 0;            // the manifest's "copies" member that counts: the last
    std::uint64_t journal_end_ = 0;  // past the last whole line checked
    std::string created_;
    std::size_t size_ = 0;
    // What tells repeated originals apart without holding them: the hash of each original
    // recorded more than once, sorted. for_each holds only the originals of these hashes.
    std::vector<std::size_t> repeated_;
};

}  // namespace tesvane
