// The lock that lets one real clean of this machine run at a time, whether by hand or by plan,
// from the window or the command line: "clean.lock" in the settings folder.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "tesvane/platform/os_error.h"

namespace tesvane {

namespace platform {
class FileLock;
}

class CleanLock {
  public:
    // "clean.lock" beside the settings file at `settings_path`.
    static std::string path_for(const std::string& settings_path);

    // Takes the lock beside the settings file at `settings_path` without waiting, creating
    // the folder: nullopt while another clean holds it. Let go when the object goes, or when
    // the process ends however it ends.
    static platform::Result<std::optional<CleanLock>> try_acquire(const std::string& settings_path);

    ~CleanLock();
    CleanLock(CleanLock&& other) noexcept;
    CleanLock& operator=(CleanLock&& other) noexcept;

  private:
    explicit CleanLock(std::unique_ptr<platform::FileLock> lock);

    std::unique_ptr<platform::FileLock> lock_;
};

}  // namespace tesvane
