// The restored files a restore reports: a file it put in place counts only while it still is
// where it was put.
#pragma once

#include <vector>

#include "restore_targets.h"
#include "tesvane/backup_restore.h"

namespace tesvane {

// A file moved away with its folder (or replaced) after it was put in place is no restored
// file of this report: it becomes an error entry.
void drop_displaced(std::vector<PlacedFile> placed, RestoreReport& report);

}  // namespace tesvane
