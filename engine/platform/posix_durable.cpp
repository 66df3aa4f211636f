// POSIX: putting written files and folders' entries on the disk, a batch at a time: one
// syncfs of each file system where it succeeds, else an fsync of each.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <vector>

#include "posix_support.h"
#include "tesvane/platform/file_system_syncs.h"
#include "tesvane/platform/open_folder.h"

namespace tesvane::platform {

using posix::FileDescriptor;
using posix::last_error;
using posix::native_name;

namespace {

std::atomic<bool> file_system_syncs_allowed{true};

// One syncfs writes out everything of its file system, names included, and reports a
// write-back error since the descriptor was opened; where it fails, each file and folder
// tells its own by fsync. Each file system is tried once a batch.
class FileSystemSyncs {
  public:
    // Whether a syncfs through `descriptor`, on `device`, has put its file system on the disk.
    bool sync(int descriptor, std::uint64_t device) {
        if (!has(synced_, device) && !has(unsynced_, device)) {
            const bool allowed = file_system_syncs_allowed.load(std::memory_order_relaxed);
            (allowed && ::syncfs(descriptor) == 0 ? synced_ : unsynced_).push_back(device);
        }
        return has(synced_, device);
    }
    bool synced(std::uint64_t device) const { return has(synced_, device); }

  private:
    static bool has(const std::vector<std::uint64_t>& devices, std::uint64_t device) {
        return std::find(devices.begin(), devices.end(), device) != devices.end();
    }

    std::vector<std::uint64_t> synced_;
    std::vector<std::uint64_t> unsynced_;
};

Result<void> fsync_file(int folder, const std::string& name) {
    FileDescriptor file(
        ::openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (!file.valid() || ::fsync(file.get()) != 0) {
        return last_error();
    }
    return {};
}

}  // namespace

void allow_file_system_syncs(bool allowed) {
    file_system_syncs_allowed.store(allowed, std::memory_order_relaxed);
}

StagedFile::Durable StagedFile::make_durable(std::span<StagedFile* const> files,
                                             std::span<const OpenFolder* const> folders) {
    Durable durable{std::vector<Result<void>>(files.size()), {}};
    FileSystemSyncs syncs;
    for (std::size_t index = 0; index < files.size(); ++index) {
        const int file = static_cast<int>(files[index]->handle_);
        if (!syncs.sync(file, files[index]->identity_.device) && ::fsync(file) != 0) {
            durable.files[index] = last_error();
        }
    }
    for (const OpenFolder* folder : folders) {
        if (!syncs.synced(folder->identity().device)) {
            if (auto flushed = folder->flush_entries(); !flushed && durable.folders) {
                durable.folders = flushed;
            }
        }
    }
    return durable;
}

StagedFile::Durable OpenFolder::make_files_durable(std::span<const std::string> names) const {
    StagedFile::Durable durable{std::vector<Result<void>>(names.size()), {}};
    FileSystemSyncs syncs;
    const int folder = static_cast<int>(handle_);
    if (names.empty() || syncs.sync(folder, identity_.device)) {
        return durable;
    }
    // The copies were closed once written: each is opened again by its name, which only the
    // writer of this folder gives.
    for (std::size_t index = 0; index < names.size(); ++index) {
        durable.files[index] = fsync_file(folder, native_name(names[index]));
    }
    durable.folders = flush_entries();
    return durable;
}

Result<void> OpenFolder::flush_entries() const {
    if (::fsync(static_cast<int>(handle_)) != 0) {
        return last_error();
    }
    return {};
}

}  // namespace tesvane::platform
