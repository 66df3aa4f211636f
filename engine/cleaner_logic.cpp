/*
 * Builds the engine's context from an environment, logs any warnings about the environment values,
 * takes option updates one field at a time, and reads the system drive's usage. Creating the
 * backup folder only ever follows from an option update that sets a new one.
 */
#include "tesvane/cleaner_logic.h"

#include "backup_location.h"
#include "tesvane/engine_log.h"
#include "tesvane/location_text.h"

namespace tesvane {

CleanerLogic::CleanerLogic() : CleanerLogic(platform::process_environment()) {}

CleanerLogic::CleanerLogic(const platform::Environment& environment) : context_(environment) {
    // The working backup folder starts at the environment's default; options.backup_dir is not
    // touched here.
    context_.backup_dir = default_backup_dir(environment);
    // The locations are built from these: a value that would lead off drive C: is left out.
    for (const std::string& warning : location_environment_warnings(environment)) {
        engine_log::warning(warning);
    }
}

// Each field of the update applies only when present, so an empty update leaves the engine as it
// was.
void CleanerLogic::set_options(const OptionsUpdate& update) {
    if (update.simulate) {
        context_.options.simulate = *update.simulate;
    }
    if (update.backup) {
        context_.options.backup = *update.backup;
    }
    if (update.backup_dir) {
        context_.options.backup_dir = *update.backup_dir;
        // An empty backup_dir is recorded in the options but keeps the working folder in
        // context_.backup_dir unchanged.
        if (!update.backup_dir->empty()) {
            context_.backup_dir = *update.backup_dir;
            if (update.create_backup_dir) {
                // Called only after context_.backup_dir holds the new folder, since that is the
                // path it creates.
                create_backup_dir_if_missing();
            }
        }
    }
    if (update.max_backups) {
        context_.max_backups = *update.max_backups;
    }
    if (update.max_backup_size) {
        context_.max_backup_size = *update.max_backup_size;
    }
    if (update.settings_problem) {
        context_.options.settings_problem = *update.settings_problem;
    }
    if (update.keep) {
        context_.set_keep(*update.keep);
    }
}

DiskUsage CleanerLogic::get_disk_info() const {
    try {
        const platform::DiskSpace space = platform::system_drive_space();
        return disk_usage_from_bytes(space.total_bytes, space.free_bytes);
    } catch (const std::exception& failure) {
        engine_log::error(std::string("获取磁盘信息失败: ") + failure.what());
        // On failure the caller gets a value-initialised DiskUsage rather than an exception.
        return DiskUsage{};
    }
}

bool CleanerLogic::_is_safe_path(std::string_view path) const {
    return context_.safety.allows(path);
}

void CleanerLogic::create_backup_dir_if_missing() const {
    if (platform::exists(context_.backup_dir)) {
        return;  // accepted as it is, even a file: the clean reports that later
    }
    // A failed creation is only logged; the engine goes on with the folder path as set.
    if (auto created = platform::create_private_directories(context_.backup_dir); !created) {
        engine_log::warning("无法创建备份目录: " + context_.backup_dir + ": " +
                            created.error().description);
    }
}

}  // namespace tesvane
