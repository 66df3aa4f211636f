// The recycle bin: the folder that stands for the whole bin in a scan, the test that an item
// names it, and emptying it, which a clean does for the bin's one item.
#pragma once

#include <chrono>
#include <string_view>

#include "recycle_entries.h"
#include "tesvane/clean_report.h"

namespace tesvane {

// Whether the path names the recycle bin's folder, ignoring ASCII letter case and one
// trailing backslash.
bool is_recycle_bin_path(std::string_view path);

// Empties the recycle bin: PowerShell, else the shell, else removing C:\$Recycle.Bin's
// contents. PowerShell still running after `powershell_limit` is killed and the shell goes on.
[[nodiscard]] RecycleBinResult empty_recycle_bin(
    std::chrono::milliseconds powershell_limit = std::chrono::minutes(1));

}  // namespace tesvane
