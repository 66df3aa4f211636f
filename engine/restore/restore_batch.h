// Restored files in batches: written under their temporary names, put on the disk together,
// then given their names, so that a restore waits for the disk once a batch, not once a file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "restore_targets.h"
#include "tesvane/backup_restore.h"
#include "tesvane/platform/open_folder.h"

namespace tesvane {

// A batch is finished once it holds this many files or bytes.
inline constexpr std::size_t kRestoreBatchFiles = 256;
inline constexpr std::uint64_t kRestoreBatchBytes = 64ull << 20;

// A file written under its temporary name, and the name it is to take.
struct StagedRestore {
    platform::StagedFile file;
    std::shared_ptr<const platform::OpenFolder> folder;  // held open until the file is placed
    std::string parent;                                  // the folder's canonical path
    std::string name;                                    // the target's own name
    int number = 0;        // of the name that looked free: 0 the name itself, else beside_name's
    std::string original;  // as the manifest spells it
    std::string copy_path;
    std::uint64_t size = 0;
};

class RestoreBatch {
  public:
    using Durability = std::function<platform::StagedFile::Durable(
        std::span<platform::StagedFile* const>, std::span<const platform::OpenFolder* const>)>;

    // Files placed go to `report` and `placed`; `durable` puts files and names on the disk.
    RestoreBatch(ExistingFile existing, RestoreReport& report, std::vector<PlacedFile>& placed,
                 Durability durable = &platform::StagedFile::make_durable);

    bool full() const {
        return files_.size() >= kRestoreBatchFiles || bytes_ >= kRestoreBatchBytes;
    }
    void add(StagedRestore file);
    // Puts the files on the disk, with the names the batch before gave, then renames each
    // into place without replacing anything (a file whose flush or rename fails is an error
    // entry, and its temporary goes). The batch is empty afterwards.
    void finish();
    // Finishes the batch and puts the names it gave on the disk.
    void close();

  private:
    void place(StagedRestore& file);
    void fail(const std::string& original, const platform::OsFailure& failure);
    // Flushes the folders named last, with `files` when there are any.
    platform::StagedFile::Durable flush(std::span<platform::StagedFile* const> files);

    ExistingFile existing_;
    RestoreReport& report_;
    std::vector<PlacedFile>& placed_;
    Durability durable_;
    std::vector<StagedRestore> files_;
    std::uint64_t bytes_ = 0;
    // The folders files were renamed into since the last flush, held open until it.
    std::vector<std::shared_ptr<const platform::OpenFolder>> named_;
};

}  // namespace tesvane
