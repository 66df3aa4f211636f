// POSIX: small whole-file reads, atomic replacement, renames and durable appends (the backup
// set manifests and journals, the settings file), the user's settings and state folders and
// the user's temporary folder, which must lie on the host, outside the Wine prefix.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <climits>
#include <cstdlib>
#include <utility>

#include "posix_support.h"
#include "tesvane/platform/platform.h"
#include "tesvane/platform/wine_prefix.h"

namespace tesvane::platform {

using posix::FileDescriptor;
using posix::join_native;
using posix::last_error;
using posix::on_native_path;
using posix::write_all;

namespace {

OsError refusal(std::string description) {
    return OsError{ErrorKind::other, std::move(description)};
}

// The folder's native path and the file's name, the name taken as spelled: a new file gets
// exactly that name.
std::pair<std::string, std::string> native_folder_and_name(const std::string& path) {
    const std::size_t separator = path.find_last_of("\\/");
    if (separator == std::string::npos) {
        return {".", path};
    }
    const std::string folder = separator == 0 ? "/" : native_path(path.substr(0, separator));
    return {folder, path.substr(separator + 1)};
}

std::optional<std::string> real_path_of(const std::string& native) {
    char resolved[PATH_MAX];
    if (::realpath(native.c_str(), resolved) == nullptr) {
        return std::nullopt;
    }
    return std::string(resolved);
}

bool is_within(const std::string& path, const std::string& folder) {
    return path == folder ||
           (path.starts_with(folder) && (folder.ends_with('/') || path[folder.size()] == '/'));
}

// A host folder that no scanner reads: not the prefix, not what its drive C: points to, and
// nothing beneath them.
bool outside_the_prefix(const std::string& folder) {
    const auto real = real_path_of(folder);
    if (!real) {
        return false;
    }
    for (const std::string& place : {wine_prefix(), wine_prefix() + "/dosdevices/c:"}) {
        if (const auto real_place = real_path_of(place);
            real_place && is_within(*real, *real_place)) {
            return false;
        }
    }
    return true;
}

}  // namespace

Result<void> posix::write_all(int descriptor, std::string_view contents) {
    while (!contents.empty()) {
        const ssize_t written = ::write(descriptor, contents.data(), contents.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return last_error();
        }
        contents.remove_prefix(static_cast<std::size_t>(written));
    }
    return {};
}

namespace {

// A regular file of at most `max_bytes`, opened as read_small_file says.
Result<FileDescriptor> open_small_file(const std::string& path, std::uint64_t max_bytes,
                                       LastLink last_link) {
    const int no_follow = last_link == LastLink::refuse ? O_NOFOLLOW : 0;
    FileDescriptor file(on_native_path(path, [no_follow](const std::string& native) {
        // O_NONBLOCK: a FIFO put in the file's place must not hang the open.
        return ::open(native.c_str(), O_RDONLY | no_follow | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    }));
    if (!file.valid()) {
        return errno == ELOOP ? refusal("a link, not a file: " + path) : last_error();
    }
    struct stat info;
    if (::fstat(file.get(), &info) != 0) {
        return last_error();
    }
    if (!S_ISREG(info.st_mode)) {
        return refusal("not a regular file: " + path);
    }
    if (static_cast<std::uint64_t>(info.st_size) > max_bytes) {
        return refusal("larger than " + std::to_string(max_bytes) + " bytes: " + path);
    }
    return file;
}

}  // namespace

Result<std::string> read_small_file(const std::string& path, std::uint64_t max_bytes,
                                    LastLink last_link) {
    auto opened = open_small_file(path, max_bytes, last_link);
    if (!opened) {
        return opened.error();
    }
    const FileDescriptor& file = opened.value();
    struct stat info;
    if (::fstat(file.get(), &info) != 0) {
        return last_error();
    }
    std::string contents;
    contents.reserve(static_cast<std::size_t>(info.st_size));
    std::array<char, 1 << 16> buffer;
    for (;;) {
        const ssize_t count = ::read(file.get(), buffer.data(), buffer.size());
        if (count < 0) {
            if (errno == EINTR) {
                continue;
            }
            return last_error();
        }
        if (count == 0) {
            return contents;
        }
        if (contents.size() + static_cast<std::size_t>(count) > max_bytes) {
            return refusal("larger than " + std::to_string(max_bytes) + " bytes: " + path);
        }
        contents.append(buffer.data(), static_cast<std::size_t>(count));
    }
}

Result<void> replace_file_atomically(const std::string& path, std::string_view contents,
                                     FileReaders readers) {
    const auto [folder, name] = native_folder_and_name(path);
    const std::string target = join_native(folder, name);
    // Only a file (or a link, replaced itself) gives way: a device, pipe or folder is the
    // user's mistake in naming the path, and stays.
    if (struct stat existing; ::lstat(target.c_str(), &existing) == 0 &&
                              !S_ISREG(existing.st_mode) && !S_ISLNK(existing.st_mode)) {
        return refusal("not a regular file: " + path);
    }
    FileDescriptor parent(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!parent.valid()) {
        return last_error();
    }
    return posix::replace_in_folder(parent.get(), name, contents,
                                    readers == FileReaders::user_only ? 0600 : 0644);
}

Result<void> posix::replace_in_folder(int folder, const std::string& name,
                                      std::string_view contents, mode_t mode) {
    static std::atomic<unsigned> counter{0};
    const std::string temporary =
        "." + name + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
    FileDescriptor file(::openat(folder, temporary.c_str(),
                                 O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
    if (!file.valid()) {
        return last_error();
    }
    Result<void> written = write_all(file.get(), contents);
    if (written && ::fsync(file.get()) != 0) {
        written = last_error();
    }
    if (written && ::close(file.release()) != 0) {
        written = last_error();
    }
    if (written && ::renameat(folder, temporary.c_str(), folder, name.c_str()) != 0) {
        written = last_error();
    }
    if (!written) {
        ::unlinkat(folder, temporary.c_str(), 0);
        return written;
    }
    // The rename itself reaches the disk with the folder.
    ::fsync(folder);
    return {};
}

Result<void> rename_replacing(const std::string& from, const std::string& to) {
    if (::rename(native_path(from).c_str(), native_path(to).c_str()) != 0) {
        return last_error();
    }
    return {};
}

Result<AppendFile> AppendFile::create_new(const std::string& path) {
    const auto [folder, name] = native_folder_and_name(path);
    FileDescriptor file(::open(join_native(folder, name).c_str(),
                               O_WRONLY | O_CREAT | O_EXCL | O_APPEND | O_NOFOLLOW | O_CLOEXEC,
                               0600));
    if (!file.valid()) {
        return last_error();
    }
    // A new file no one else holds yet: the lock cannot be refused but by an error, and a
    // file left unheld would look like a killed clean's.
    if (::flock(file.get(), LOCK_EX | LOCK_NB) != 0) {
        const OsError error = last_error();
        ::unlink(join_native(folder, name).c_str());
        return error;
    }
    // The new name reaches the disk with the folder, before anything is appended.
    FileDescriptor parent(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!parent.valid() || ::fsync(parent.get()) != 0) {
        const OsError error = last_error();
        ::unlink(join_native(folder, name).c_str());
        return error;
    }
    return AppendFile(file.release());
}

Result<ReadOnlyFile> ReadOnlyFile::open(const std::string& path, std::uint64_t max_bytes,
                                        LastLink last_link) {
    auto opened = open_small_file(path, max_bytes, last_link);
    if (!opened) {
        return opened.error();
    }
    return ReadOnlyFile(opened.value().release());
}

ReadOnlyFile::ReadOnlyFile(ReadOnlyFile&& other) noexcept
    : handle_(std::exchange(other.handle_, -1)) {}

ReadOnlyFile::~ReadOnlyFile() {
    FileDescriptor closed(static_cast<int>(handle_));
}

Result<std::size_t> ReadOnlyFile::read_at(std::uint64_t offset, char* buffer,
                                          std::size_t size) const {
    for (;;) {
        const ssize_t count =
            ::pread(static_cast<int>(handle_), buffer, size, static_cast<off_t>(offset));
        if (count >= 0) {
            return static_cast<std::size_t>(count);
        }
        if (errno != EINTR) {
            return last_error();
        }
    }
}

AppendFile::AppendFile(AppendFile&& other) noexcept
    : handle_(std::exchange(other.handle_, -1)), size_(other.size_), broken_(other.broken_) {}

AppendFile& AppendFile::operator=(AppendFile&& other) noexcept {
    if (this != &other) {
        FileDescriptor old(static_cast<int>(handle_));
        handle_ = std::exchange(other.handle_, -1);
        size_ = other.size_;
        broken_ = other.broken_;
    }
    return *this;
}

AppendFile::~AppendFile() {
    FileDescriptor closed(static_cast<int>(handle_));
}

Result<void> AppendFile::append(std::string_view text) {
    if (broken_ || handle_ < 0) {
        return OsError{ErrorKind::other, "an earlier append could not be undone"};
    }
    const int file = static_cast<int>(handle_);
    Result<void> written = write_all(file, text);
    if (written && ::fdatasync(file) != 0) {
        written = last_error();
    }
    if (!written) {
        // Whatever part went in is cut off, so the next append starts on a whole one.
        broken_ = ::ftruncate(file, static_cast<off_t>(size_)) != 0 || ::fdatasync(file) != 0;
        return written;
    }
    size_ += text.size();
    return {};
}

bool append_file_in_use(const std::string& path) {
    FileDescriptor file(
        ::open(native_path(path).c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!file.valid()) {
        return errno != ENOENT;
    }
    // A probe of its own holds the lock for a moment only: a writer starting meanwhile fails
    // its own try and reports an error rather than going on unlocked.
    if (::flock(file.get(), LOCK_EX | LOCK_NB) != 0) {
        return true;
    }
    ::flock(file.get(), LOCK_UN);
    return false;
}

std::string user_settings_folder(const Environment& environment) {
    // A relative XDG_CONFIG_HOME is invalid and ignored, as the base directory rules say.
    if (const auto config = environment.get("XDG_CONFIG_HOME");
        config && config->starts_with('/')) {
        return join_native(*config, "tesvane");
    }
    if (const auto home = environment.get("HOME"); home && home->starts_with('/')) {
        return join_native(join_native(*home, ".config"), "tesvane");
    }
    return {};
}

std::string user_state_folder(const Environment& environment) {
    // A relative XDG_STATE_HOME is ignored, as XDG_CONFIG_HOME is.
    if (const auto state = environment.get("XDG_STATE_HOME"); state && state->starts_with('/')) {
        return join_native(*state, "tesvane");
    }
    if (const auto home = environment.get("HOME"); home && home->starts_with('/')) {
        return join_native(join_native(join_native(*home, ".local"), "state"), "tesvane");
    }
    return {};
}

std::string user_temp_folder(const Environment& environment) {
    const auto folder = environment.get("TMPDIR");
    if (folder && folder->starts_with('/') && is_directory(*folder) &&
        can_create_file_in(*folder) && outside_the_prefix(*folder)) {
        // With its separator, so that a joined name reads "/var/tmp/Tesvane_Backup".
        return folder->ends_with('/') ? *folder : *folder + "/";
    }
    return platform_temp_folder();
}

}  // namespace tesvane::platform
