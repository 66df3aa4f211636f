// POSIX recycle bin: the user's freedesktop.org Trash, where Wine's shell puts recycled files.
// A recycled file moves to Trash/files with a .trashinfo record in Trash/info. Measuring and
// emptying the bin touch only the prefix's entries (posix_trash_entries.cpp).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <ctime>
#include <filesystem>

#include "posix_support.h"
#include "posix_trash.h"
#include "tesvane/platform/open_folder.h"
#include "tesvane/platform/platform.h"
#include "tesvane/platform/wine_prefix.h"

namespace tesvane::platform {

using posix::error_from_code;
using posix::error_from_errno;
using posix::FileDescriptor;
using posix::last_error;
using posix::trash_folder;

namespace {

namespace fs = std::filesystem;

constexpr std::int32_t kShellFailure = static_cast<std::int32_t>(0x80004005);  // E_FAIL

// Percent-encodes a path for the Path= key of a .trashinfo record, as file managers read it.
std::string encode_trash_path(const std::string& path) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string encoded;
    for (unsigned char c : path) {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
            encoded += static_cast<char>(c);
        } else {
            encoded += '%';
            encoded += kHex[c >> 4];
            encoded += kHex[c & 15];
        }
    }
    return encoded;
}

std::string deletion_date() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
    return text;
}

// Moves the entry `name` of the open folder `folder` to `to` unless something already lies at
// `to`. 0 when moved, else the errno value: EEXIST when the name is taken, and then nothing
// has changed.
int move_without_replacing(int folder, const char* name, const char* to) {
    if (::renameat2(folder, name, AT_FDCWD, to, RENAME_NOREPLACE) == 0) {
        return 0;
    }
    if (errno != EINVAL && errno != ENOSYS) {
        return errno;
    }
    // A file system without the flag: a hard link refuses an existing name by itself.
    if (::linkat(folder, name, AT_FDCWD, to, 0) == 0) {
        if (::unlinkat(folder, name, 0) == 0) {
            return 0;
        }
        const int failure = errno;
        ::unlink(to);
        return failure;
    }
    if (errno == EEXIST) {
        return EEXIST;
    }
    // Folders, and file systems without hard links: look, then move. Only a program taking
    // this very name in between could still lose its entry.
    struct stat existing;
    if (::lstat(to, &existing) == 0) {
        return EEXIST;
    }
    return ::renameat(folder, name, AT_FDCWD, to) == 0 ? 0 : errno;
}

// Both Trash folders are folders, or absent (an empty trash).
bool trash_folders_usable(const fs::path& trash) {
    for (const char* part : {"files", "info"}) {
        std::error_code error;
        const fs::file_status status = fs::status(trash / part, error);
        if (status.type() != fs::file_type::not_found && !fs::is_directory(status)) {
            return false;
        }
    }
    return true;
}

// Moves the entry `file_name` of the open folder `folder`, whose real place is `real_folder`,
// into the Trash; the record names that real place.
Result<int> trash_entry(int folder, const std::string& real_folder, const std::string& file_name) {
    const fs::path source = fs::path(real_folder) / file_name;
    std::error_code error;
    const fs::path trash = trash_folder();
    fs::create_directories(trash / "files", error);
    fs::create_directories(trash / "info", error);
    if (error) {
        return error_from_code(error);
    }

    const std::string info = "[Trash Info]\nPath=" + encode_trash_path(source.string()) +
                             "\nDeletionDate=" + deletion_date() + "\n";
    // A name is taken only when it is free in both folders: the record is created
    // exclusively, then the file moves in without replacing anything. Two recycled files
    // with one name, or another program trashing at the same moment, never overwrite each
    // other.
    for (int attempt = 0; attempt < 10000; ++attempt) {
        const std::string name =
            attempt == 0 ? file_name : file_name + "." + std::to_string(attempt);
        const fs::path info_path = trash / "info" / (name + std::string(posix::kTrashRecordSuffix));
        FileDescriptor record(
            ::open(info_path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
        if (!record.valid()) {
            if (errno == EEXIST) {
                continue;
            }
            return last_error();
        }
        const bool written =
            ::write(record.get(), info.data(), info.size()) == static_cast<ssize_t>(info.size());
        if (!written) {
            const OsError failure = last_error();
            record = FileDescriptor();
            ::unlink(info_path.c_str());
            return failure;
        }
        record = FileDescriptor();
        const int moved =
            move_without_replacing(folder, file_name.c_str(), (trash / "files" / name).c_str());
        if (moved == 0) {
            return 0;
        }
        ::unlink(info_path.c_str());
        // A file on another file system cannot be moved here; the caller then deletes it
        // directly.
        if (moved != EEXIST) {
            return error_from_errno(moved);
        }
    }
    return OsError{ErrorKind::other, "no free name in the trash"};
}

// The entry's file first, then its record: when the file cannot go, the record stays and the
// entry stays whole. A file already gone is no failure.
Result<void> remove_trash_entry(const Result<OpenFolder>& files, const Result<OpenFolder>& records,
                                const posix::TrashEntry& entry) {
    const auto removed =
        files ? remove_tree_in(files.value(), entry.name) : Result<void>(files.error());
    if (!removed && removed.error().kind != ErrorKind::not_found) {
        return removed.error();
    }
    if (!records) {
        return records.error();
    }
    return records.value().remove_file(entry.name + std::string(posix::kTrashRecordSuffix));
}

bool deleted_before(const posix::TrashEntry& entry, FileTime time) {
    return entry.deleted && *entry.deleted < time;
}

}  // namespace

std::uint64_t shell_recycled_bytes() {
    const auto entries = posix::prefix_trash_entries(trash_folder());
    std::uint64_t total = 0;
    if (entries) {
        for (const posix::TrashEntry& entry : entries.value()) {
            total += entry.size;
        }
    }
    return total;
}

std::uint64_t shell_recycled_bytes_before(FileTime time) {
    const auto entries = posix::prefix_trash_entries(trash_folder());
    std::uint64_t total = 0;
    if (entries) {
        for (const posix::TrashEntry& entry : entries.value()) {
            total += deleted_before(entry, time) ? entry.size : 0;
        }
    }
    return total;
}

RecycledRemoval shell_remove_recycled_before(FileTime time) {
    const fs::path trash = trash_folder();
    RecycledRemoval removal;
    const auto entries = posix::prefix_trash_entries(trash);
    if (!entries || !trash_folders_usable(trash)) {
        removal.left.push_back({trash.string(), entries ? OsError{ErrorKind::other, "not a folder"}
                                                        : entries.error()});
        return removal;
    }
    const auto files = OpenFolder::open_root((trash / "files").string());
    const auto records = OpenFolder::open_root((trash / "info").string());
    for (const posix::TrashEntry& entry : entries.value()) {
        if (!deleted_before(entry, time)) {
            continue;
        }
        // What another clean removed meanwhile is gone all the same, freed by that clean.
        const auto removed = remove_trash_entry(files, records, entry);
        if (removed) {
            removal.removed_bytes += entry.size;
        } else if (removed.error().kind != ErrorKind::not_found) {
            removal.left.push_back({(trash / "files" / entry.name).string(), removed.error()});
        }
    }
    return removal;
}

Result<int> shell_recycle_file(const std::string& path) {
    // The folder is resolved, so that the record names the real place and not the
    // dosdevices link; the file itself is taken as it is, even when it is a link.
    const fs::path given = fs::absolute(native_path(path));
    std::error_code error;
    const fs::path real_folder = fs::canonical(given.parent_path(), error);
    if (error) {
        return error_from_code(error);
    }
    const FileDescriptor folder(::open(real_folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder.valid()) {
        return last_error();
    }
    return trash_entry(folder.get(), real_folder.string(), given.filename().string());
}

Result<std::int32_t> shell_empty_recycle_bin() {
    const fs::path trash = trash_folder();
    const auto entries = posix::prefix_trash_entries(trash);
    if (!entries || !trash_folders_usable(trash)) {
        return kShellFailure;
    }
    bool all_removed = true;
    if (!entries.value().empty()) {
        const auto files = OpenFolder::open_root((trash / "files").string());
        const auto records = OpenFolder::open_root((trash / "info").string());
        for (const posix::TrashEntry& entry : entries.value()) {
            all_removed = remove_trash_entry(files, records, entry).ok() && all_removed;
        }
    }
    // As the shell empties every drive's bin, so does this the prefix's C:\$Recycle.Bin.
    if (const auto bin = OpenFolder::open_beneath_drive("C:\\$Recycle.Bin")) {
        all_removed = remove_contents(bin.value()).ok() && all_removed;
    }
    return all_removed ? 0 : kShellFailure;
}

Result<int> OpenFolder::recycle(std::string_view name) const {
    // Moved relative to the folder held open; its real place, for the record, is what the
    // descriptor refers to.
    std::array<char, 4096> real{};
    const std::string link = "/proc/self/fd/" + std::to_string(handle_);
    const ssize_t length = ::readlink(link.c_str(), real.data(), real.size() - 1);
    if (length <= 0) {
        return last_error();
    }
    return trash_entry(static_cast<int>(handle_),
                       std::string(real.data(), static_cast<std::size_t>(length)),
                       posix::native_name(name));
}

}  // namespace tesvane::platform
