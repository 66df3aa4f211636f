// POSIX implementation of the platform layer's environment, drives and file system. A Wine
// prefix is the Windows machine; posix_paths.cpp maps its path texts.
#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string_view>

#include "platform.h"
#include "posix_support.h"
#include "wine_prefix.h"

namespace tesvane::platform {

namespace posix {
FileDescriptor::~FileDescriptor() {
    if (descriptor_ >= 0) {
        ::close(descriptor_);
    }
}
}  // namespace posix

using posix::error_from_code;
using posix::error_from_errno;
using posix::FileDescriptor;
using posix::last_error;

using posix::ascii_lower;
using posix::guessed_native_path;
using posix::host_folder_error;
using posix::is_host_folder;
using posix::join_native;
using posix::might_be_host_folder;
using posix::on_native_path;

namespace {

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

std::string login_name() {
    if (const char* user = std::getenv("USER"); user != nullptr && *user != '\0') {
        return user;
    }
    struct passwd entry;
    struct passwd* found = nullptr;
    std::array<char, 4096> buffer{};
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 &&
        found != nullptr) {
        return found->pw_name;
    }
    return "user";
}

// The process environment, completed with what Wine gives a Windows program.
class WineEnvironment : public Environment {
  public:
    std::optional<std::string> get(std::string_view name) const override {
        const std::string key(name);
        if (const char* value = std::getenv(key.c_str())) {
            return std::string(value);
        }
        if (name == "USERNAME") {
            return login_name();
        }
        if (name == "USERPROFILE") {
            return "C:\\users\\" + *get("USERNAME");
        }
        if (name == "APPDATA") {
            return *get("USERPROFILE") + "\\AppData\\Roaming";
        }
        if (name == "LOCALAPPDATA") {
            return *get("USERPROFILE") + "\\AppData\\Local";
        }
        if (name == "TEMP" || name == "TMP") {
            return *get("LOCALAPPDATA") + "\\Temp";
        }
        return std::nullopt;
    }
};

}  // namespace

// ---- Environment -------------------------------------------------------------------------

const Environment& process_environment() {
    static const WineEnvironment environment;
    return environment;
}

// ---- Drives ------------------------------------------------------------------------------

std::uint32_t logical_drive_mask() {
    const std::string devices = wine_prefix() + "/dosdevices";
    DIR* directory = ::opendir(devices.c_str());
    if (directory == nullptr) {
        if (errno == ENOENT || errno == ENOTDIR) {
            return 0;  // no prefix: a machine without drives
        }
        throw OsFailure(last_error());
    }
    std::uint32_t mask = 0;
    while (const dirent* entry = ::readdir(directory)) {
        const std::string_view name = entry->d_name;
        const char letter = name.size() == 2 ? ascii_lower(name[0]) : '\0';
        if (letter >= 'a' && letter <= 'z' && name[1] == ':') {
            mask |= 1u << (letter - 'a');
        }
    }
    ::closedir(directory);
    return mask;
}

bool drive_ready(char letter) {
    const std::string drive = wine_prefix() + "/dosdevices/" + ascii_lower(letter) + ":";
    std::error_code error;
    const std::filesystem::path target = std::filesystem::canonical(drive, error);
    return !error && target != target.root_path() && std::filesystem::is_directory(target, error);
}

DiskSpace system_drive_space() {
    struct statvfs info;
    if (::statvfs(native_path("C:\\").c_str(), &info) != 0) {
        return {};
    }
    return DiskSpace{static_cast<std::uint64_t>(info.f_blocks) * info.f_frsize,
                     static_cast<std::uint64_t>(info.f_bfree) * info.f_frsize};
}

// ---- File system: reading ----------------------------------------------------------------

Result<FileStatus> status(const std::string& path) {
    struct stat info;
    if (on_native_path(
            path, [&](const std::string& native) { return ::stat(native.c_str(), &info); }) != 0) {
        return last_error();
    }
    if (is_host_folder(info)) {
        return host_folder_error();
    }
    return status_of(info);
}

Result<FileTime> creation_time(const std::string& path) {
    struct statx info;
    if (::statx(AT_FDCWD, native_path(path).c_str(), 0, STATX_BTIME | STATX_CTIME, &info) != 0) {
        return last_error();
    }
    const struct statx_timestamp& stamp =
        (info.stx_mask & STATX_BTIME) ? info.stx_btime : info.stx_ctime;
    return to_file_time(timespec{stamp.tv_sec, static_cast<long>(stamp.tv_nsec)});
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
    entry.name = name;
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

Result<std::vector<DirEntry>> list_directory(const std::string& path) {
    FileDescriptor folder(on_native_path(path, [](const std::string& native) {
        return ::open(native.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    }));
    if (!folder.valid()) {
        return last_error();
    }
    const int folder_descriptor = folder.get();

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
            }
        }
    }
    return entries;
}

// ---- File system: changing ---------------------------------------------------------------

Result<void> create_directories(const std::string& path) {
    std::error_code error;
    const std::string native = native_path(path);
    std::filesystem::create_directories(native, error);
    if (error) {
        return error_from_code(error);
    }
    return {};
}

Result<void> remove_file(const std::string& path) {
    if (on_native_path(path, [](const std::string& native) { return ::unlink(native.c_str()); }) !=
        0) {
        return last_error();
    }
    return {};
}

Result<void> remove_empty_directory(const std::string& path) {
    if (on_native_path(path, [](const std::string& native) { return ::rmdir(native.c_str()); }) !=
        0) {
        return last_error();
    }
    return {};
}

FolderFiles::FolderFiles(std::string folder) : folder_(std::move(folder)) {
    descriptor_ = on_native_path(folder_, [](const std::string& native) {
        return ::open(native.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    });
}

FolderFiles::~FolderFiles() {
    if (descriptor_ >= 0) {
        ::close(descriptor_);
    }
}

Result<void> FolderFiles::remove(const std::string& name) {
    if (descriptor_ < 0) {
        return remove_file(folder_ + "\\" + name);  // reports why the folder is out of reach
    }
    if (::unlinkat(descriptor_, name.c_str(), 0) != 0) {
        return last_error();
    }
    return {};
}

Result<void> remove_tree(const std::string& path) {
    const std::string native = native_path(path);
    struct stat info;
    if (::lstat(native.c_str(), &info) == 0 && is_host_folder(info)) {
        return host_folder_error();
    }
    std::error_code error;
    std::filesystem::remove_all(native, error);
    if (error) {
        return error_from_code(error);
    }
    return {};
}

Result<void> copy_file_keeping_times(const std::string& from, const std::string& to) {
    FileDescriptor source(::open(native_path(from).c_str(), O_RDONLY | O_CLOEXEC));
    if (!source.valid()) {
        return last_error();
    }
    struct stat info;
    if (::fstat(source.get(), &info) != 0) {
        return last_error();
    }
    // A new file in an existing folder: its name is taken as spelled, with no search of the
    // folder for another spelling (which, repeated per file, costs a listing each).
    const std::string target_path =
        to.find_last_of("\\/") == std::string::npos
            ? native_path(to)
            : join_native(native_path(to.substr(0, to.find_last_of("\\/"))),
                          to.substr(to.find_last_of("\\/") + 1));
    FileDescriptor target(
        ::open(target_path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    if (!target.valid()) {
        return last_error();
    }
    std::array<char, 1 << 16> buffer;
    for (;;) {
        const ssize_t count = ::read(source.get(), buffer.data(), buffer.size());
        if (count < 0) {
            if (errno == EINTR) {
                continue;
            }
            return last_error();
        }
        if (count == 0) {
            break;
        }
        for (ssize_t written = 0; written < count;) {
            const ssize_t step = ::write(target.get(), buffer.data() + written, count - written);
            if (step < 0) {
                if (errno == EINTR) {
                    continue;
                }
                return last_error();
            }
            written += step;
        }
    }
    // Wine shows a file without write permission as read-only: keep the permission bits.
    const struct timespec times[2] = {info.st_atim, info.st_mtim};
    if (::fchmod(target.get(), info.st_mode & 07777) != 0 || ::futimens(target.get(), times) != 0) {
        return last_error();
    }
    if (::close(target.release()) != 0) {
        return last_error();
    }
    return {};
}

// ---- Locale, text, time ------------------------------------------------------------------

std::string user_locale_name() {
    for (const char* variable : {"LC_ALL", "LANG"}) {
        if (const char* value = std::getenv(variable); value != nullptr && *value != '\0') {
            return value;
        }
    }
    return {};
}

std::string to_log_encoding(std::string_view utf8) {
    return std::string(utf8);
}

bool can_create_file_in(const std::string& folder) {
    static std::atomic<unsigned> counter{0};
    const std::string probe =
        join_native(native_path(folder), ".tesvane-probe-" + std::to_string(::getpid()) + "-" +
                                             std::to_string(counter++));
    const int descriptor = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (descriptor < 0) {
        return false;
    }
    ::close(descriptor);
    ::unlink(probe.c_str());
    return true;
}

// With its separator, so that a joined name reads "/tmp/Tesvane_Backup".
std::string platform_temp_folder() {
    return "/tmp/";
}

std::tm to_local_tm(FileTime time) {
    const std::time_t seconds =
        std::chrono::system_clock::to_time_t(std::chrono::floor<std::chrono::seconds>(time));
    std::tm local{};
    ::localtime_r(&seconds, &local);
    return local;
}

}  // namespace tesvane::platform
