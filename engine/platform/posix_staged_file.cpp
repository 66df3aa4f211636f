// POSIX: a restored file is written as a file of no name in its target's folder (O_TMPFILE),
// flushed with the other files of its batch and linked to its name, which fails where the name
// is taken; where the file system refuses such a file, it is written under a temporary name,
// locked with flock, and renamed into place with RENAME_NOREPLACE (link and unlink where that
// flag is refused). A killed restore never leaves part of a file at the target's name.
#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <optional>
#include <string>
#include <utility>

#include "posix_support.h"
#include "tesvane/platform/open_folder.h"
#include "tesvane/platform/unnamed_files.h"

namespace tesvane::platform {

using posix::FileDescriptor;
using posix::last_error;
using posix::native_name;

namespace {

FileIdentity identity_of(const struct stat& info) {
    return {static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
}

// Whether `name` in `folder` is, as itself, the file of `identity`.
bool names_file(int folder, const std::string& name, const FileIdentity& identity) {
    struct stat info;
    return ::fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
           identity_of(info) == identity;
}

OsError not_a_leftover(const std::string& name) {
    return OsError{ErrorKind::other,
                   "the temporary name " + name + " holds a file that is no restore's leftover"};
}

OsError busy(const std::string& name) {
    return OsError{ErrorKind::other, "another restore is writing " + name};
}

// Whether the bytes of `leftover` (of `size` bytes) are the first bytes of `source`.
Result<bool> begins(int source, int leftover, off_t size) {
    std::array<char, 1 << 16> mine;
    std::array<char, 1 << 16> theirs;
    for (off_t offset = 0; offset < size;) {
        const auto want = static_cast<std::size_t>(
            std::min<off_t>(static_cast<off_t>(mine.size()), size - offset));
        const ssize_t read_mine = ::pread(leftover, mine.data(), want, offset);
        const ssize_t read_theirs = ::pread(source, theirs.data(), want, offset);
        if (read_mine < 0 || read_theirs < 0) {
            return last_error();
        }
        if (read_mine == 0 || read_mine != read_theirs ||
            std::memcmp(mine.data(), theirs.data(), static_cast<std::size_t>(read_mine)) != 0) {
            return false;
        }
        offset += read_mine;
    }
    return true;
}

// Removes the temporary a killed restore of `source` left in `folder`; refuses anything else.
Result<void> remove_leftover(int folder, const std::string& name, int source) {
    FileDescriptor leftover(
        ::openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (!leftover.valid()) {
        return errno == ELOOP ? not_a_leftover(name) : last_error();
    }
    struct stat info;
    struct stat source_info;
    if (::fstat(leftover.get(), &info) != 0 || ::fstat(source, &source_info) != 0) {
        return last_error();
    }
    if (!S_ISREG(info.st_mode) || info.st_uid != ::geteuid() || info.st_nlink != 1 ||
        info.st_size > source_info.st_size) {
        return not_a_leftover(name);
    }
    // A restore that runs holds the lock; a killed one holds nothing.
    if (::flock(leftover.get(), LOCK_EX | LOCK_NB) != 0) {
        return busy(name);
    }
    const auto same_bytes = begins(source, leftover.get(), info.st_size);
    if (!same_bytes) {
        return same_bytes.error();
    }
    if (!same_bytes.value() || !names_file(folder, name, identity_of(info))) {
        return not_a_leftover(name);
    }
    if (::unlinkat(folder, name.c_str(), 0) != 0) {
        return last_error();
    }
    return {};
}

struct CreatedFile {
    FileDescriptor file;
    FileIdentity identity;
};

// A new file at `name`, locked, and still the file at that name once locked.
Result<CreatedFile> create_locked(int folder, const std::string& name) {
    FileDescriptor file(
        ::openat(folder, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!file.valid()) {
        return last_error();
    }
    struct stat info;
    if (::flock(file.get(), LOCK_EX | LOCK_NB) != 0 || ::fstat(file.get(), &info) != 0 ||
        !names_file(folder, name, identity_of(info))) {
        return busy(name);  // taken for a leftover between its creation and the lock
    }
    return CreatedFile{std::move(file), identity_of(info)};
}

std::atomic<bool> unnamed_files_allowed{true};
// Set once a link through the descriptor alone is refused (a kernel before 6.10 allows it only
// with CAP_DAC_READ_SEARCH): the descriptor's entry in /proc links the file as well.
std::atomic<bool> link_by_descriptor_refused{false};

// A file of no name in `folder`; nothing where the kernel or the file system refuses one (or
// no /proc could give it its name). It takes no lock: with no name no other restore finds it
// to take it for a leftover, and only a process that may look into this one's descriptors
// could reach it at all.
std::optional<Result<CreatedFile>> create_unnamed(int folder) {
    static const bool linkable = ::access("/proc/self/fd", X_OK) == 0;
    if (!linkable || !unnamed_files_allowed.load(std::memory_order_relaxed)) {
        return std::nullopt;
    }
    FileDescriptor file(::openat(folder, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600));
    if (!file.valid()) {
        // EISDIR: a kernel that does not know the flag opened the folder itself.
        if (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL) {
            return std::nullopt;
        }
        return Result<CreatedFile>(last_error());
    }
    struct stat info;
    if (::fstat(file.get(), &info) != 0) {
        return Result<CreatedFile>(last_error());
    }
    return Result<CreatedFile>(CreatedFile{std::move(file), identity_of(info)});
}

// Gives the unnamed `file` the name `name` in `folder`; fails with EEXIST where the name is
// taken, so nothing is replaced.
bool link_unnamed(int file, int folder, const std::string& name) {
    if (!link_by_descriptor_refused.load(std::memory_order_relaxed)) {
        if (::linkat(file, "", folder, name.c_str(), AT_EMPTY_PATH) == 0) {
            return true;
        }
        if (errno != ENOENT) {
            return false;
        }
    }
    const std::string entry = "/proc/self/fd/" + std::to_string(file);
    if (::linkat(AT_FDCWD, entry.c_str(), folder, name.c_str(), AT_SYMLINK_FOLLOW) != 0) {
        return false;
    }
    link_by_descriptor_refused.store(true, std::memory_order_relaxed);
    return true;
}

}  // namespace

void allow_unnamed_files(bool allowed) {
    unnamed_files_allowed.store(allowed, std::memory_order_relaxed);
}

StagedFile::StagedFile(std::intptr_t folder, std::intptr_t handle, std::string temporary,
                       FileIdentity identity)
    : folder_(folder), handle_(handle), temporary_(std::move(temporary)), identity_(identity) {}

StagedFile::StagedFile(StagedFile&& other) noexcept
    : folder_(other.folder_),
      handle_(std::exchange(other.handle_, -1)),
      temporary_(std::move(other.temporary_)),
      identity_(other.identity_),
      placed_(other.placed_) {}

StagedFile::~StagedFile() {
    if (handle_ < 0) {
        return;
    }
    const int folder = static_cast<int>(folder_);
    // An unnamed file is gone with its descriptor. A temporary is still locked: nobody else
    // removes or replaces it meanwhile.
    if (!placed_ && !temporary_.empty() && names_file(folder, temporary_, identity_)) {
        ::unlinkat(folder, temporary_.c_str(), 0);
    }
    ::close(static_cast<int>(handle_));
}

Result<FileIdentity> StagedFile::place(std::string_view name) {
    const int folder = static_cast<int>(folder_);
    const std::string target = native_name(name);
    if (temporary_.empty()) {
        // The link names the very file of the descriptor: nothing could have replaced it.
        if (!link_unnamed(static_cast<int>(handle_), folder, target)) {
            return last_error();
        }
        placed_ = true;
        return identity_;
    }
    if (::renameat2(folder, temporary_.c_str(), folder, target.c_str(), RENAME_NOREPLACE) != 0) {
        if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) {
            return last_error();
        }
        // A link fails as the rename would where the name is taken.
        if (::linkat(folder, temporary_.c_str(), folder, target.c_str(), 0) != 0) {
            return last_error();
        }
        ::unlinkat(folder, temporary_.c_str(), 0);
    }
    placed_ = true;
    if (!names_file(folder, target, identity_)) {
        return OsError{ErrorKind::not_contained,
                       "the temporary was replaced before it was renamed to " + target};
    }
    return identity_;
}

Result<StagedFile> OpenFolder::stage_copy(std::string_view name, const OpenFolder& target,
                                          std::string_view temporary_name, Staging staging,
                                          const FileIdentity* checked) const {
    struct stat info;
    auto source =
        posix::open_regular_file(static_cast<int>(handle_), native_name(name), &info, checked);
    if (!source) {
        return source.error();
    }
    const int folder = static_cast<int>(target.handle_);
    std::optional<Result<CreatedFile>> created;
    if (staging == Staging::unnamed) {
        created = create_unnamed(folder);
    }
    std::string temporary;
    if (!created) {
        temporary = native_name(temporary_name);
        created = create_locked(folder, temporary);
        if (!*created && created->error().kind == ErrorKind::already_exists) {
            if (auto removed = remove_leftover(folder, temporary, source.value().get()); !removed) {
                return removed.error();
            }
            created = create_locked(folder, temporary);
        }
    }
    if (!*created) {
        return created->error();
    }
    const int file = created->value().file.get();
    StagedFile staged(target.handle_, created->value().file.release(), std::move(temporary),
                      created->value().identity);
    // Only the permission bits: a copy never gives the file a set-user-ID, set-group-ID or
    // sticky bit. Wine shows a file without write permission as read-only.
    const struct timespec times[2] = {info.st_atim, info.st_mtim};
    if (auto copied = posix::copy_contents(source.value().get(), file,
                                           static_cast<std::uint64_t>(info.st_size));
        !copied) {
        return copied.error();
    }
    if (::fchmod(file, info.st_mode & 0777) != 0 || ::futimens(file, times) != 0) {
        return last_error();
    }
    return staged;
}

}  // namespace tesvane::platform
