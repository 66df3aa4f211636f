// Emptying the recycle bin, which a clean does for the bin's one item; the bin's folder and
// its test are the scan's (recycle_bin_folder.h).
#pragma once

#include <chrono>

#include "clean_report.h"
#include "recycle_bin_folder.h"

namespace tesvane {

// Empties the recycle bin: PowerShell, else the shell, else removing C:\$Recycle.Bin's
// contents. PowerShell still running after `powershell_limit` is killed and the shell goes on.
RecycleBinResult empty_recycle_bin(
    std::chrono::milliseconds powershell_limit = std::chrono::minutes(1));

}  // namespace tesvane
