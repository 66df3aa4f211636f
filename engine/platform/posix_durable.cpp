// POSIX: putting written files and folders' entries on the disk, a batch at a time: one
// syncfs of each file system where it succeeds, else an fsync of each.
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "posix_support.h"
#include "tesvane/platform/open_folder.h"

namespace tesvane::platform {

using posix::last_error;

StagedFile::Durable StagedFile::make_durable(std::span<StagedFile* const> files,
                                             std::span<const OpenFolder* const> folders) {
    Durable durable{std::vector<Result<void>>(files.size()), {}};
    // One syncfs writes out everything of its file system, names included, and reports a
    // write-back error since the descriptor was opened; where it fails, each file and folder
    // tells its own by fsync.
    std::vector<std::uint64_t> synced;
    std::vector<std::uint64_t> unsynced;
    const auto has = [](const std::vector<std::uint64_t>& devices, std::uint64_t device) {
        return std::find(devices.begin(), devices.end(), device) != devices.end();
    };
    for (std::size_t index = 0; index < files.size(); ++index) {
        const int file = static_cast<int>(files[index]->handle_);
        const std::uint64_t device = files[index]->identity_.device;
        if (!has(synced, device) && !has(unsynced, device)) {
            (::syncfs(file) == 0 ? synced : unsynced).push_back(device);
        }
        if (!has(synced, device) && ::fsync(file) != 0) {
            durable.files[index] = last_error();
        }
    }
    for (const OpenFolder* folder : folders) {
        if (!has(synced, folder->identity().device)) {
            if (auto flushed = folder->flush_entries(); !flushed && durable.folders) {
                durable.folders = flushed;
            }
        }
    }
    return durable;
}

Result<void> OpenFolder::flush_entries() const {
    if (::fsync(static_cast<int>(handle_)) != 0) {
        return last_error();
    }
    return {};
}

}  // namespace tesvane::platform
