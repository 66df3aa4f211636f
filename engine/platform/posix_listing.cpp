// POSIX: reading a folder's listing with each entry's metadata, relative to the open folder
// and with names as Windows programs see them.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <string_view>

#include "posix_support.h"

namespace tesvane::platform::posix {

FileTime to_file_time(const struct timespec& time) {
    return FileTime(std::chrono::duration_cast<FileTime::duration>(
        std::chrono::seconds(time.tv_sec) + std::chrono::nanoseconds(time.tv_nsec)));
}

FileType type_of_mode(mode_t mode) {
    if (S_ISREG(mode)) {
        return FileType::file;
    }
    if (S_ISDIR(mode)) {
        return FileType::directory;
    }
    return FileType::other;
}

FileStatus status_of(const struct stat& info) {
    return FileStatus{type_of_mode(info.st_mode), static_cast<std::uint64_t>(info.st_size),
                      to_file_time(info.st_mtim)};
}

namespace {

// One entry of a listing with its metadata, read relative to the open folder; nothing for
// "." and "..".
std::optional<DirEntry> describe_entry(int folder_descriptor, const dirent64& raw) {
    const std::string_view name = raw.d_name;
    if (name == "." || name == "..") {
        return std::nullopt;
    }
    DirEntry entry;
    entry.name = windows_name(name);
    if (raw.d_type == DT_DIR) {  // folders need no metadata: walks only enter them
        entry.type = FileType::directory;
        return entry;
    }
    struct stat info;
    if (::fstatat(folder_descriptor, raw.d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) {
        // Listed as a file but gone or refused by now: the caller decides what that means.
        entry.type = raw.d_type == DT_REG ? FileType::file : FileType::none;
        entry.status_error = last_error();
    } else if (S_ISLNK(info.st_mode)) {
        entry.is_link = true;
        if (::fstatat(folder_descriptor, raw.d_name, &info, 0) == 0) {
            const FileStatus target = status_of(info);
            entry.type = target.type;
            entry.size = target.size;
            entry.last_write = target.last_write;
        } else if (errno == ENOENT) {
            entry.type = FileType::other;  // dangling: neither file nor folder
        } else {
            entry.status_error = last_error();
        }
    } else {
        const FileStatus own = status_of(info);
        entry.type = own.type;
        entry.size = own.size;
        entry.last_write = own.last_write;
    }
    return entry;
}

}  // namespace

Result<std::vector<DirEntry>> read_listing(int folder_descriptor, const std::atomic<bool>* stop) {
    // From the start, so that an open folder can be listed more than once.
    if (::lseek(folder_descriptor, 0, SEEK_SET) != 0) {
        return last_error();
    }
    // getdents64 straight into a buffer: the listing needs no DIR stream around the
    // descriptor, and large folders come in few calls.
    std::vector<DirEntry> entries;
    alignas(dirent64) std::array<char, 64 * 1024> buffer;
    for (;;) {
        const ssize_t filled = ::getdents64(folder_descriptor, buffer.data(), buffer.size());
        if (filled < 0) {
            return last_error();  // the listing failed part-way
        }
        if (filled == 0) {
            break;
        }
        for (ssize_t offset = 0; offset < filled;) {
            const auto* raw = reinterpret_cast<const dirent64*>(buffer.data() + offset);
            offset += raw->d_reclen;
            if (raw->d_name == std::string_view(".") && might_be_host_folder(raw->d_ino)) {
                struct stat folder_info;
                if (::fstat(folder_descriptor, &folder_info) == 0 && is_host_folder(folder_info)) {
                    return host_folder_error();
                }
            }
            if (std::optional<DirEntry> entry = describe_entry(folder_descriptor, *raw)) {
                entries.push_back(std::move(*entry));
                if (stop != nullptr && entries.size() % kListingStopInterval == 0 &&
                    stop->load(std::memory_order_relaxed)) {
                    return listing_stopped();
                }
            }
        }
    }
    return entries;
}

}  // namespace tesvane::platform::posix
