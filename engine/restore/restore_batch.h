// Restored files in batches: written unnamed or under their temporary names, put on the disk
// together, then given their names, so that a restore waits for the disk once a batch, not once a
// file, and writes the next batch meanwhile.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "restore_targets.h"
#include "tesvane/backup_restore.h"
#include "tesvane/platform/open_folder.h"

namespace tesvane {

// A batch is finished once it holds this many files or bytes, or files of this many runs of
// one folder: a file and its folder are held open until the file has its name, and two
// batches stay well within the 1,024 descriptors a Linux process may commonly open.
inline constexpr std::size_t kRestoreBatchFiles = 256;
inline constexpr std::uint64_t kRestoreBatchBytes = 64ull << 20;
inline constexpr std::size_t kRestoreBatchFolders = 64;

// A file written beside its target, unnamed or under its temporary name, and the name it is
// to take.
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

    // Files placed go to `report` and `placed`; `durable` puts files and names on the disk;
    // `names_on_disk` (empty: none) is called each time the names of the files placed so far
    // have been flushed.
    RestoreBatch(ExistingFile existing, RestoreReport& report, std::vector<PlacedFile>& placed,
                 Durability durable = &platform::StagedFile::make_durable,
                 std::function<void()> names_on_disk = {});

    bool full() const {
        return files_.size() >= kRestoreBatchFiles || bytes_ >= kRestoreBatchBytes ||
               folder_runs_ >= kRestoreBatchFolders;
    }
    void add(StagedRestore file);
    // Folders whose entries changed (folders made in them) since the last flush: they reach
    // the disk with the batch's files.
    void add_changed(std::vector<std::shared_ptr<const platform::OpenFolder>> folders) {
        named_.insert(named_.end(), std::make_move_iterator(folders.begin()),
                      std::make_move_iterator(folders.end()));
    }
    // Hands the batch to be put on the disk, with the names given before, while the next
    // one is written; the batch handed before is waited for and its files given their names
    // without replacing anything (a file whose flush or naming fails is an error entry, and
    // nothing of it stays). The batch is empty afterwards.
    void finish();
    // Finishes the batch, gives its files their names and puts the names on the disk.
    void close();

  private:
    // A batch being put on the disk: its files wait until the flush is done.
    struct Flushing {
        std::vector<StagedRestore> files;
        std::future<platform::StagedFile::Durable> durable;  // last: waited for first
    };

    // Waits for the batch being put on the disk and gives its files their names.
    void place_flushed();
    void place(StagedRestore& file);
    void fail(const std::string& original, const platform::OsFailure& failure);
    void names_flushed() const;
    void warn_unflushed(const platform::StagedFile::Durable& durable) const;

    ExistingFile existing_;
    RestoreReport& report_;
    std::vector<PlacedFile>& placed_;
    Durability durable_;
    std::function<void()> names_on_disk_;
    std::vector<StagedRestore> files_;
    std::uint64_t bytes_ = 0;
    std::size_t folder_runs_ = 0;
    // The folders files took names in, or folders were made in, since the last flush, held
    // open until it.
    std::vector<std::shared_ptr<const platform::OpenFolder>> named_;
    std::optional<Flushing> flushing_;
};

}  // namespace tesvane
