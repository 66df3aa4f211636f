// Which copies of a set a restore takes: every one, or those of the originals asked for,
// matched as the engine tells paths apart, in O(N log N) whatever the number asked.
#pragma once

#include <string>
#include <vector>

#include "backup_manifest.h"
#include "tesvane/clean_report.h"

namespace tesvane {

class CopyChoice {
  public:
    // Every copy when `originals` is empty.
    explicit CopyChoice(const std::vector<std::string>& originals);

    // Whether the restore takes the copy; an asked original it matches is found.
    bool takes(const BackupCopy& copy);
    // An error entry, in the order asked, for each original no copy matched.
    void add_missing(std::vector<CleanError>& errors) const;

  private:
    std::size_t place_of(const std::string& key) const;

    const std::vector<std::string>& originals_;
    std::vector<std::string> asked_;  // their comparison keys, sorted, each once
    std::vector<bool> found_;
};

}  // namespace tesvane
