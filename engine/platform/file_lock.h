// Changing a file of the user's that more than one process writes (the settings file): an
// exclusive lock on a lock file beside it, and where a whole-file write through a link lands.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "tesvane/platform/os_error.h"

namespace tesvane::platform {

// An exclusive lock on a lock file, held until destroyed: flock on POSIX, LockFileEx on
// Windows. Other processes asking for the same lock wait until it is let go, or are told it
// is held.
class FileLock {
  public:
    // Opens the lock file at `path` (creating it, never through a link) and waits for the
    // lock. Anything but a regular file there is refused without being opened.
    static Result<FileLock> acquire(const std::string& path);
    // As acquire, without waiting: nullopt when another holder has the lock, also one in
    // this process through another open of the file.
    static Result<std::optional<FileLock>> try_acquire(const std::string& path);

    ~FileLock();
    FileLock(FileLock&& other) noexcept;
    FileLock& operator=(FileLock&&) = delete;
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

  private:
    explicit FileLock(std::intptr_t handle) : handle_(handle) {}
    // Opens and locks; nullopt only when `wait` is false and the lock is held elsewhere.
    static Result<std::optional<FileLock>> lock(const std::string& path, bool wait);

    std::intptr_t handle_;  // the open lock file; -1 once moved from
};

// Where replacing the whole file at `path` must write: `path` itself when it is a regular
// file or names nothing in an existing folder; through a link, the file it leads to, which
// must be one of those two (Windows: an existing regular file). A folder, pipe, device or
// socket, a loop of links or a missing folder is refused; nothing is opened that could block.
Result<std::string> file_to_replace(const std::string& path);

}  // namespace tesvane::platform
