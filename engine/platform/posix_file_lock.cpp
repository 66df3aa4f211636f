// POSIX: the settings lock (flock on a lock file) and where a whole-file write through links
// at the last name lands.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <utility>

#include "file_lock.h"
#include "posix_support.h"

namespace tesvane::platform {

using posix::FileDescriptor;
using posix::last_error;

namespace {

// As the kernel allows when it follows links itself.
constexpr int kMaxLinkHops = 40;

OsError refusal(std::string description) {
    return OsError{ErrorKind::other, std::move(description)};
}

// The folder part of a native path: "/a/b" gives "/a", "/b" gives "/", and a bare "b" gives ".".
std::string folder_of(const std::string& native) {
    const std::size_t slash = native.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : native.substr(0, slash);
}

}  // namespace

FileLock::~FileLock() {
    if (handle_ >= 0) {
        ::close(static_cast<int>(handle_));  // lets go of the lock
    }
}

// The moved-from lock is left holding -1, so its destructor closes nothing and only one object
// ever owns the descriptor.
FileLock::FileLock(FileLock&& other) noexcept : handle_(std::exchange(other.handle_, -1)) {}

Result<FileLock> FileLock::acquire(const std::string& path) {
    auto locked = lock(path, true);
    if (!locked) {
        return locked.error();
    }
    // With waiting on, lock never returns an empty optional, so the value here always holds a
    // lock.
    return std::move(*locked.value());
}

Result<std::optional<FileLock>> FileLock::try_acquire(const std::string& path) {
    return lock(path, false);
}

Result<std::optional<FileLock>> FileLock::lock(const std::string& path, bool wait) {
    const std::string native = native_path(path);
    // Looked at before the open, so that a device or FIFO put there is never opened.
    struct stat info;
    // A failed lstat, such as for a missing file, falls through to the open, which creates the
    // file.
    if (::lstat(native.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
        return refusal("not a regular file: " + path);
    }
    // O_NOFOLLOW makes a link at the last name fail with ELOOP, and O_NONBLOCK keeps a FIFO from
    // hanging the open.
    FileDescriptor file(::open(
        native.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0644));
    if (!file.valid()) {
        return errno == ELOOP ? refusal("a link, not a file: " + path) : last_error();
    }
    // Swapped in between the look and the open.
    if (::fstat(file.get(), &info) != 0) {
        return last_error();
    }
    if (!S_ISREG(info.st_mode)) {
        return refusal("not a regular file: " + path);
    }
    // EINTR from a signal during a blocking wait retries; with LOCK_NB a lock held elsewhere gives
    // EWOULDBLOCK and an empty result rather than an error.
    while (::flock(file.get(), wait ? LOCK_EX : LOCK_EX | LOCK_NB) != 0) {
        if (errno == EWOULDBLOCK && !wait) {
            return std::optional<FileLock>();
        }
        if (errno != EINTR) {
            return last_error();
        }
    }
    // Released from FileDescriptor so that only the FileLock closes it, which also lets go of the
    // lock.
    return std::optional<FileLock>(FileLock(file.release()));
}

Result<std::string> file_to_replace(const std::string& path) {
    std::string current = native_path(path);
    // Up to kMaxLinkHops links are followed, and one more lstat checks the name the last link
    // reaches.
    for (int hop = 0; hop <= kMaxLinkHops; ++hop) {
        struct stat info;
        if (::lstat(current.c_str(), &info) != 0) {
            if (errno != ENOENT) {
                return last_error();
            }
            // A missing name, which may be a dangling link's target, is returned only when its
            // folder exists, since the write creates it there.
            struct stat folder;
            if (::stat(folder_of(current).c_str(), &folder) != 0 || !S_ISDIR(folder.st_mode)) {
                return OsError{ErrorKind::not_found, "no folder for " + current};
            }
            return current;
        }
        if (S_ISREG(info.st_mode)) {
            return current;
        }
        if (!S_ISLNK(info.st_mode)) {
            return refusal("not a regular file: " + current);
        }
        char target[PATH_MAX];
        const ssize_t length = ::readlink(current.c_str(), target, sizeof target);
        if (length < 0) {
            return last_error();
        }
        // readlink neither ends the text with a NUL nor reports cutting it short, so a length that
        // fills the buffer may be incomplete and is refused.
        if (static_cast<std::size_t>(length) >= sizeof target) {
            return refusal("a link too long to follow: " + current);
        }
        const std::string next(target, static_cast<std::size_t>(length));
        // A relative target is read from the link's own folder: link "/a/b" to "c/d" gives
        // "/a/c/d".
        current = next.starts_with('/') ? next : folder_of(current) + "/" + next;
    }
    return refusal("too many links: " + path);
}

}  // namespace tesvane::platform
