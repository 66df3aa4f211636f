// POSIX recycle bin: the user's freedesktop.org Trash, where Wine's shell puts recycled files.
// A recycled file moves to Trash/files with a .trashinfo record in Trash/info.
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>

#include "open_folder.h"
#include "platform.h"
#include "posix_support.h"
#include "wine_prefix.h"

namespace tesvane::platform {

using posix::error_from_code;
using posix::FileDescriptor;
using posix::last_error;

namespace {

constexpr std::int32_t kShellFailure = static_cast<std::int32_t>(0x80004005);  // E_FAIL

std::filesystem::path trash_folder() {
    if (const char* data = std::getenv("XDG_DATA_HOME"); data != nullptr && *data == '/') {
        return std::filesystem::path(data) / "Trash";
    }
    const char* home = std::getenv("HOME");
    return std::filesystem::path(home != nullptr ? home : "") / ".local/share/Trash";
}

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

// Reserves a name in Trash/info by creating its record exclusively, so that two recycled
// files with one name, or another program trashing at the same moment, never overwrite
// each other.
Result<std::string> reserve_trash_name(const std::filesystem::path& info_folder,
                                       const std::string& file_name, FileDescriptor& record) {
    for (int attempt = 0; attempt < 10000; ++attempt) {
        const std::string candidate =
            attempt == 0 ? file_name : file_name + "." + std::to_string(attempt);
        const std::filesystem::path info_path = info_folder / (candidate + ".trashinfo");
        record = FileDescriptor(
            ::open(info_path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
        struct stat taken;
        const std::filesystem::path file = info_folder.parent_path() / "files" / candidate;
        if (record.valid() && ::lstat(file.c_str(), &taken) != 0) {
            return candidate;
        }
        if (record.valid()) {  // files/ holds that name without a record: not ours to replace
            record = FileDescriptor();
            ::unlink(info_path.c_str());
            continue;
        }
        if (errno != EEXIST) {
            return last_error();
        }
    }
    return OsError{ErrorKind::other, "no free name in the trash"};
}

}  // namespace

Result<int> shell_recycle_file(const std::string& path) {
    // The folder is resolved, so that the record names the real place and not the
    // dosdevices link; the file itself is taken as it is, even when it is a link.
    const std::filesystem::path given = std::filesystem::absolute(native_path(path));
    std::error_code error;
    const std::filesystem::path source =
        std::filesystem::canonical(given.parent_path(), error) / given.filename();
    if (error) {
        return error_from_code(error);
    }
    const std::filesystem::path trash = trash_folder();
    std::filesystem::create_directories(trash / "files", error);
    std::filesystem::create_directories(trash / "info", error);
    if (error) {
        return error_from_code(error);
    }

    FileDescriptor record;
    auto name = reserve_trash_name(trash / "info", source.filename().string(), record);
    if (!name) {
        return name.error();
    }
    const std::string info = "[Trash Info]\nPath=" + encode_trash_path(source.string()) +
                             "\nDeletionDate=" + deletion_date() + "\n";
    const std::filesystem::path info_path = trash / "info" / (name.value() + ".trashinfo");
    const bool written =
        ::write(record.get(), info.data(), info.size()) == static_cast<ssize_t>(info.size());
    record = FileDescriptor();
    // A file on another file system cannot be moved here; the caller then deletes it directly.
    if (!written || ::rename(source.c_str(), (trash / "files" / name.value()).c_str()) != 0) {
        const OsError failure = last_error();
        ::unlink(info_path.c_str());
        return failure;
    }
    return 0;
}

Result<std::int32_t> shell_empty_recycle_bin() {
    const std::filesystem::path trash = trash_folder();
    bool all_removed = true;
    for (const char* part : {"files", "info"}) {
        std::error_code error;
        for (std::filesystem::directory_iterator entry(trash / part, error), end;
             !error && entry != end; entry.increment(error)) {
            std::error_code removal;
            std::filesystem::remove_all(entry->path(), removal);
            all_removed = all_removed && !removal;
        }
        // A missing folder only means an empty trash; one that cannot be read is a failure.
        if (error && error != std::errc::no_such_file_or_directory) {
            all_removed = false;
        }
    }
    return all_removed ? 0 : kShellFailure;
}

Result<int> OpenFolder::recycle(std::string_view name) const {
    // The record names the folder's real place, not the path that reached it.
    std::array<char, 4096> real{};
    const std::string link = "/proc/self/fd/" + std::to_string(handle_);
    const ssize_t length = ::readlink(link.c_str(), real.data(), real.size() - 1);
    if (length <= 0) {
        return last_error();
    }
    const std::string native = posix::native_name(name);
    const std::filesystem::path trash = trash_folder();
    std::error_code error;
    std::filesystem::create_directories(trash / "files", error);
    std::filesystem::create_directories(trash / "info", error);
    if (error) {
        return error_from_code(error);
    }
    for (int attempt = 0; attempt < 100; ++attempt) {
        FileDescriptor record;
        auto reserved = reserve_trash_name(trash / "info", native, record);
        if (!reserved) {
            return reserved.error();
        }
        const std::string original =
            std::string(real.data(), static_cast<std::size_t>(length)) + "/" + native;
        const std::string info = "[Trash Info]\nPath=" + encode_trash_path(original) +
                                 "\nDeletionDate=" + deletion_date() + "\n";
        const std::filesystem::path info_path = trash / "info" / (reserved.value() + ".trashinfo");
        const bool written =
            ::write(record.get(), info.data(), info.size()) == static_cast<ssize_t>(info.size());
        record = FileDescriptor();
        const std::filesystem::path target = trash / "files" / reserved.value();
        // Never over an entry another program left in files/ without a record.
        if (written && ::renameat2(static_cast<int>(handle_), native.c_str(), AT_FDCWD,
                                   target.c_str(), RENAME_NOREPLACE) == 0) {
            return 0;
        }
        const bool taken = written && errno == EEXIST;
        const OsError failure = written ? last_error() : OsError{ErrorKind::other, "no record"};
        ::unlink(info_path.c_str());
        if (!written || !taken) {
            return failure;  // another file system, say: the caller removes the file directly
        }
    }
    return OsError{ErrorKind::other, "no free name in the trash"};
}

}  // namespace tesvane::platform
