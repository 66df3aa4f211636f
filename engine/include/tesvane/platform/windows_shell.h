// Windows only: opening a folder through the shell, as a double-click in Explorer would.
#pragma once

#include <string>

#include "tesvane/platform/os_error.h"

namespace tesvane::platform {

// ShellExecuteW with the default verb, no parameters, no working folder and SW_SHOWNORMAL.
Result<void> shell_open(const std::string& path);

}  // namespace tesvane::platform
