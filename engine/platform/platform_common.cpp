// The parts of the platform layer that are the same on every platform.
#include "platform.h"

namespace tesvane::platform {

bool exists(const std::string& path) {
    return status(path).ok();
}

bool is_regular_file(const std::string& path) {
    const auto result = status(path);
    return result && result.value().type == FileType::file;
}

bool is_directory(const std::string& path) {
    const auto result = status(path);
    return result && result.value().type == FileType::directory;
}

}  // namespace tesvane::platform
