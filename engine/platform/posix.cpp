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
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string_view>

#include "posix_support.h"
#include "tesvane/platform/platform.h"
#include "tesvane/platform/wine_prefix.h"

namespace tesvane::platform {

namespace posix {
// A failed open leaves -1, which is never passed to close.
FileDescriptor::~FileDescriptor() {
    if (descriptor_ >= 0) {
        ::close(descriptor_);
    }
}

// "/a/b" syncs "/a", "/b" syncs "/", and "b" syncs "."; a failed open and a failed fsync are both
// reported from errno.
Result<void> sync_parent_of(const std::string& native) {
    const std::size_t slash = native.rfind('/');
    const std::string parent =
        slash == std::string::npos ? "." : native.substr(0, slash == 0 ? 1 : slash);
    FileDescriptor folder(::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder.valid() || ::fsync(folder.get()) != 0) {
        return last_error();
    }
    return {};
}
}  // namespace posix

using posix::error_from_code;
using posix::error_from_errno;
using posix::FileDescriptor;
using posix::last_error;
using posix::status_of;
using posix::to_file_time;

using posix::ascii_lower;
using posix::guessed_native_path;
using posix::host_folder_error;
using posix::is_host_folder;
using posix::join_native;
using posix::might_be_host_folder;
using posix::on_native_path;

namespace {

// Tries USER unless it is unset or empty, then the password entry of the real user ID, then the
// fixed "user". An entry too large for the 4096-byte buffer makes getpwuid_r fail, and that falls
// back to "user" too.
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
    // Each entry of the form "x:" sets bit letter minus 'a': "c:" sets bit 2 (value 4), "Z:" sets
    // bit 25. Names of any other length are skipped.
    const std::string devices = wine_prefix() + "/dosdevices";
    DIR* directory = ::opendir(devices.c_str());
    if (directory == nullptr) {
        // Only a missing folder reads as having no drives; any other failure to open it throws.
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
    // canonical resolves the drive's link; a missing or broken link, or any target that is not a
    // folder, is false.
    const std::string drive = wine_prefix() + "/dosdevices/" + ascii_lower(letter) + ":";
    std::error_code error;
    const std::filesystem::path target = std::filesystem::canonical(drive, error);
    // A drive that resolves to the file-system root counts as not ready.
    return !error && target != target.root_path() && std::filesystem::is_directory(target, error);
}

// A failed statvfs gives a zero-initialised DiskSpace. The free figure uses f_bfree, which
// includes blocks reserved for the superuser.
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
    // stat follows links, and a host folder is refused like any other error.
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

// Returns the birth time where the file system reports one; otherwise the last status change time,
// which is not a creation time.
Result<FileTime> creation_time(const std::string& path) {
    struct statx info;
    if (::statx(AT_FDCWD, native_path(path).c_str(), 0, STATX_BTIME | STATX_CTIME, &info) != 0) {
        return last_error();
    }
    const struct statx_timestamp& stamp =
        (info.stx_mask & STATX_BTIME) ? info.stx_btime : info.stx_ctime;
    return to_file_time(timespec{stamp.tv_sec, static_cast<long>(stamp.tv_nsec)});
}

Result<std::vector<DirEntry>> list_directory(const std::string& path,
                                             const std::atomic<bool>* stop) {
    FileDescriptor folder(on_native_path(path, [](const std::string& native) {
        return ::open(native.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    }));
    if (!folder.valid()) {
        return last_error();
    }
    return posix::read_listing(folder.get(), false, stop);
}

std::string system_full_path(const std::string& path) {
    // An escape spells a byte of the name, and letter case is the disk's, so a path can name a
    // folder in more than one way: the spelling a listing gives is the one every check sees,
    // and the one the clean looks its last name up by.
    return posix::listed_spelling(posix::disk_spelling(path));
}

// The new name is spelled as a listing would show it and joined with exactly one backslash.
std::string system_full_path_of_new_name(const std::string& folder, std::string_view name) {
    const std::string spelled = posix::windows_name(posix::native_name(name));
    return folder.ends_with('\\') ? folder + spelled : folder + '\\' + spelled;
}

// Maps a drive path to the spelling of where it really leads, keeping any missing tail as given.
// Trace "C:\a\x" with x missing: the full path fails; end moves to the separator at 4; "C:\a"
// resolves under the drive, so the result is "C:" plus "\a" from the real name plus "\x". A path
// leading off the drive, or an unresolvable drive, comes back unchanged.
std::string final_drive_path(const std::string& path) {
    char resolved[PATH_MAX];
    if (path.starts_with('/')) {
        return ::realpath(path.c_str(), resolved) != nullptr ? std::string(resolved) : path;
    }
    if (path.size() < 3 || path[1] != ':' || path[2] != '\\') {
        return path;
    }
    const std::string drive = wine_prefix() + "/dosdevices/" + ascii_lower(path[0]) + ":";
    if (::realpath(drive.c_str(), resolved) == nullptr) {
        return path;
    }
    const std::string root = resolved;
    // The longest part that exists: the path, then each folder above it up to "C:\".
    for (std::size_t end = path.size();; end = path.rfind('\\', end - 1)) {
        // max(end, 3) keeps "C:\" when end reaches the separator at index 2, so the drive root
        // itself is the last try.
        if (::realpath(native_path(path.substr(0, std::max<std::size_t>(end, 3))).c_str(),
                       resolved) != nullptr) {
            const std::string real = resolved;
            if (real != root && !real.starts_with(root + "/")) {
                return path;  // leads off the drive
            }
            std::string windows = path.substr(0, 2);
            for (std::size_t start = root.size() + 1; start <= real.size();) {
                const std::size_t slash = std::min(real.find('/', start), real.size());
                windows += '\\' + posix::windows_name(real.substr(start, slash - start));
                start = slash + 1;
            }
            windows += path.substr(end);
            // When the real path is the drive root and nothing is left over, only "C:" has been
            // built, so the backslash is added.
            return windows.size() == 2 ? windows + '\\' : windows;
        }
        if (end <= 2) {
            return path;
        }
    }
}

// ---- File system: changing ---------------------------------------------------------------

Result<void> create_directories(const std::string& path) {
    // Folders that already exist are not an error.
    std::error_code error;
    const std::string native = native_path(path);
    std::filesystem::create_directories(native, error);
    if (error) {
        return error_from_code(error);
    }
    return {};
}

Result<void> create_new_directory(const std::string& path) {
    const std::string native = native_path(path);
    // Fails if anything exists already; the 0700 mode keeps the folder to the owner.
    if (::mkdir(native.c_str(), 0700) != 0) {
        return last_error();
    }
    // A backup set's folder: on the disk with its parent before a copy goes in.
    return posix::sync_parent_of(native);
}

// ---- Locale, text, time ------------------------------------------------------------------

std::string user_locale_name() {
    // Returns the first non-empty of LC_ALL, LC_TIME and LANG, or an empty string when none is
    // set.
    for (const char* variable : {"LC_ALL", "LC_TIME", "LANG"}) {
        if (const char* value = std::getenv(variable); value != nullptr && *value != '\0') {
            return value;
        }
    }
    return {};
}

// Text is already UTF-8 here, so it passes through unchanged.
std::string to_log_encoding(std::string_view utf8) {
    return std::string(utf8);
}

bool can_create_file_in(const std::string& folder) {
    static std::atomic<unsigned> counter{0};
    // The process ID and counter make each probe's name distinct across processes and calls.
    const std::string probe =
        join_native(native_path(folder), ".tesvane-probe-" + std::to_string(::getpid()) + "-" +
                                             std::to_string(counter++));
    // O_EXCL means a file already there is never opened or removed; any failure to create is
    // false.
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
    // floor rounds times before the epoch down, not toward zero; if localtime_r fails, `local`
    // stays zeroed.
    const std::time_t seconds =
        std::chrono::system_clock::to_time_t(std::chrono::floor<std::chrono::seconds>(time));
    std::tm local{};
    ::localtime_r(&seconds, &local);
    return local;
}

}  // namespace tesvane::platform
