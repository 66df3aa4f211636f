// CleanerLogic, the cleaning engine: its options, the protected-path check, the backup
// folder with its retention limits, and the drive usage of C:. The window owns one for its
// whole life; scans and cleans are operations of this object.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "disk_usage.h"
#include "engine_options.h"
#include "platform/platform.h"

namespace tesvane {

class CleanerLogic {
  public:
    // Reads the process environment.
    CleanerLogic();
    // Reads `environment`, which is not owned and must outlive the engine.
    explicit CleanerLogic(const platform::Environment& environment);

    // Merges the given options; a non-empty backup_dir also becomes the backup folder, which
    // is created when nothing exists at that path.
    void set_options(const OptionsUpdate& update);

    DiskUsage get_disk_info() const;

    // False for the protected system folders and everything beneath them.
    bool _is_safe_path(std::string_view path) const;

    const EngineOptions& options() const { return options_; }
    const std::vector<std::string>& safe_paths() const { return safe_paths_; }
    const std::string& backup_dir() const { return backup_dir_; }
    std::int64_t max_backups() const { return max_backups_; }
    std::int64_t max_backup_size() const { return max_backup_size_; }

    const platform::Environment& environment() const { return environment_; }

  private:
    void create_backup_dir_if_missing() const;

    const platform::Environment& environment_;  // not owned
    EngineOptions options_;
    std::vector<std::string> safe_paths_;
    std::string backup_dir_;
    std::int64_t max_backups_ = 5;
    std::int64_t max_backup_size_ = 1073741824;
};

}  // namespace tesvane
