// Which copies of a set a restore takes: every one, or those of the originals asked for,
// matched as the engine tells paths apart, in O(N log N) whatever the number asked.
#pragma once

#include <string>
#include <vector>

#include "backup_manifest.h"
#include "tesvane/clean_report.h"

namespace tesvane {

// The copies asked for, in manifest order (all of them when `originals` is empty); an error
// entry, in the order asked, for each original the set lacks.
std::vector<const BackupCopy*> chosen_copies(const BackupSetRecord& record,
                                             const std::vector<std::string>& originals,
                                             std::vector<CleanError>& errors);

}  // namespace tesvane
