// Lays out files, folders and links on drive C: (or relative to the working directory) for
// one test, by Windows path texts, and removes everything it made when the test ends.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tesvane/platform/platform.h"

namespace tesvane::testing {

class DriveLayout {
  public:
    DriveLayout() = default;
    ~DriveLayout();
    DriveLayout(const DriveLayout&) = delete;
    DriveLayout& operator=(const DriveLayout&) = delete;

    // Creates the folder and any missing parents.
    std::string folder(const std::string& path);
    // A file of `size` bytes (sparse when large), optionally with its last-write time.
    std::string file(const std::string& path, std::uint64_t size = 0,
                     std::optional<platform::FileTime> modified = std::nullopt);
    // A link to a folder. Where the platform cannot make one (Wine), true only when the
    // test prefix already holds a link at that path.
    bool folder_link(const std::string& target, const std::string& link);

  private:
    std::vector<std::string> created_;  // in creation order; removed in reverse
};

}  // namespace tesvane::testing
