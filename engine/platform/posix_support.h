// Helpers shared by the POSIX implementation files of the platform layer.
#pragma once

#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "tesvane/platform/open_folder.h"
#include "tesvane/platform/os_error.h"
#include "tesvane/platform/platform.h"
#include "tesvane/platform/wine_prefix.h"

namespace tesvane::platform::posix {

inline ErrorKind kind_of_errno(int error_number) {
    switch (error_number) {
        case EACCES:
        case EPERM:
            return ErrorKind::access_denied;
        case ENOENT:
        case ENOTDIR:
            return ErrorKind::not_found;
        case EEXIST:
            return ErrorKind::already_exists;
        default:
            return ErrorKind::other;
    }
}

inline OsError error_from_errno(int error_number) {
    return OsError{kind_of_errno(error_number), std::system_category().message(error_number),
                   error_number};
}

inline OsError last_error() {
    return error_from_errno(errno);
}

inline OsError error_from_code(const std::error_code& code) {
    return OsError{kind_of_errno(code.value()), code.message(), code.value()};
}

// Closes a file descriptor when it goes out of scope.
class FileDescriptor {
  public:
    explicit FileDescriptor(int descriptor = -1) : descriptor_(descriptor) {}
    ~FileDescriptor();
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    FileDescriptor(FileDescriptor&& other) noexcept : descriptor_(other.release()) {}
    FileDescriptor& operator=(FileDescriptor&& other) noexcept {
        if (this != &other) {
            FileDescriptor old(descriptor_);
            descriptor_ = other.release();
        }
        return *this;
    }

    int get() const { return descriptor_; }
    bool valid() const { return descriptor_ >= 0; }
    int release() {
        int descriptor = descriptor_;
        descriptor_ = -1;
        return descriptor;
    }

  private:
    int descriptor_;
};

// Writes all of `contents` to `descriptor`, again after an interrupted or short write
// (posix_files.cpp).
Result<void> write_all(int descriptor, std::string_view contents);
// Replaces `name` in the open folder whole: `contents` go to a new file of `mode` under a name of
// its own, flushed, renamed over `name`, and the folder flushed, so a reader sees the old text
// or the new; nothing of the new file stays when a step fails (posix_files.cpp).
Result<void> replace_in_folder(int folder, const std::string& name, std::string_view contents,
                               mode_t mode);
// Copies `source` from where it stands into `target`: `size` bytes (its size when its status
// was read), or fewer where it ends first, having shrunk meanwhile. In the kernel where the
// two files allow it, else through memory (posix_copy.cpp).
Result<void> copy_contents(int source, int target, std::uint64_t size);
// As above, from where the source stands to its end, bytes written to it meanwhile too.
Result<void> copy_contents(int source, int target);
// Opens `name` for reading when it is a regular file of the folder itself: never a link,
// pipe, socket or device; `opened`, when given, receives the status of the file opened.
// `checked`: the identity of the regular file the caller has just found at `name`, which is
// then not looked up again (posix_copy.cpp).
Result<FileDescriptor> open_regular_file(int folder, const std::string& name,
                                         struct stat* opened = nullptr,
                                         const FileIdentity* checked = nullptr);

inline char ascii_lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

FileTime to_file_time(const struct timespec& time);
FileStatus status_of(const struct stat& info);

// The entries of an open folder, from its start (posix_listing.cpp): with `rewind`, the
// descriptor's place is set back to the start first, which one just opened is at.
Result<std::vector<DirEntry>> read_listing(int folder_descriptor, bool rewind,
                                           const std::atomic<bool>* stop = nullptr);
// The same, each regular file left with status_pending and no metadata.
Result<std::vector<DirEntry>> read_listing_leaving_files(int folder_descriptor, bool rewind);
// The metadata of `native` in the folder, as read_listing reads it (`entry.name` untouched).
void read_entry_status(int folder_descriptor, const std::string& native, DirEntry& entry);
// Only the names of those entries, as Windows programs see them: no metadata is read.
Result<std::vector<std::string>> read_entry_names(int folder_descriptor, bool rewind);

// A Linux file name as a Windows program sees it, and back (posix_names.cpp): "\", control
// characters, bytes that are not UTF-8 and trailing dots or spaces travel as U+F000 + byte.
std::string windows_name(std::string_view native);
std::string native_name(std::string_view windows);
// A Windows path text with each name spelled as windows_name shows it: "Program\uF020Files"
// names the folder "Program Files" and is spelled so.
std::string listed_spelling(std::string_view path);

// A Windows path on a drive with each existing name in the letter case the disk has ("C:\WINDOWS"
// is "C:\windows" in a Wine prefix), the rest as written; other texts as they are.
std::string disk_spelling(std::string_view windows_path);

// Joins a native folder path and a name with one "/".
std::string join_native(const std::string& folder, std::string_view name);

// Flushes the folder holding the native path `native`, so that a name just made there is on
// the disk before anything put beneath it is relied on.
Result<void> sync_parent_of(const std::string& native);

// The native path of a Windows path text as spelled, or with a letter-case folding already
// seen applied, found without a system call. Right for nearly every path of a walk; callers
// fall back to native_path when it names nothing.
std::string guessed_native_path(std::string_view windows_path);

// The host's home folder and "/" are not part of the Windows machine (posix_paths.cpp).
bool is_host_folder(const struct stat& info);
// A cheap first test from an inode number, before any system call.
bool might_be_host_folder(ino_t inode);
OsError host_folder_error();

// The entry of an open listing whose name equals `name` ignoring ASCII letter case; closes
// the listing. Nothing for a null listing.
std::optional<std::string> find_ignoring_case(DIR* directory, std::string_view name);

// Runs `call` on the guessed native path, and again on the fully resolved one when the
// guess names nothing. Returns what the last call returned; errno is kept from it.
template <typename Call>
auto on_native_path(const std::string& path, Call call) {
    const std::string guess = guessed_native_path(path);
    auto result = call(guess);
    if (result < 0 && (errno == ENOENT || errno == ENOTDIR)) {
        const std::string resolved = native_path(path);
        if (resolved != guess) {
            result = call(resolved);
        }
    }
    return result;
}

}  // namespace tesvane::platform::posix
