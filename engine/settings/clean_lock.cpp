/*
 * Takes a lock file named clean.lock in the folder that holds the settings file, so that a clean
 * goes ahead only while this process holds it. try_acquire creates that folder, then gives an
 * error when the lock attempt fails, an empty optional when it cannot be had, and otherwise a
 * movable CleanLock that owns the platform lock for its lifetime.
 */
#include "tesvane/clean_lock.h"

#include "platform/file_lock.h"
#include "tesvane/path_text.h"
#include "tesvane/platform/platform.h"

namespace tesvane {

CleanLock::CleanLock(std::unique_ptr<platform::FileLock> lock) : lock_(std::move(lock)) {}
CleanLock::~CleanLock() = default;
CleanLock::CleanLock(CleanLock&& other) noexcept = default;
CleanLock& CleanLock::operator=(CleanLock&& other) noexcept = default;

std::string CleanLock::path_for(const std::string& settings_path) {
    // The lock sits beside the settings file, in the same folder, whatever the settings file is
    // called.
    return join_path(std::string(parent_of(settings_path)), "clean.lock");
}

platform::Result<std::optional<CleanLock>> CleanLock::try_acquire(
    const std::string& settings_path) {
    const std::string path = path_for(settings_path);
    // A path with no parent folder yields an empty folder, and nothing is created.
    if (const std::string folder(parent_of(path)); !folder.empty()) {
        if (auto made = platform::create_directories(folder); !made) {
            return made.error();
        }
    }
    auto locked = platform::FileLock::try_acquire(path);
    if (!locked) {
        // The error kind is kept and the lock path is added to the description.
        return platform::OsError{locked.error().kind,
                                 "cannot lock " + path + ": " + locked.error().description};
    }
    // No error and no lock is not a failure: the caller gets an empty optional and decides what to
    // do.
    if (!locked.value()) {
        return std::optional<CleanLock>();
    }
    return std::optional<CleanLock>(
        CleanLock(std::make_unique<platform::FileLock>(std::move(*locked.value()))));
}

}  // namespace tesvane
