#include "cleaner_logic.h"

#include <algorithm>
#include <array>

#include "backup_location.h"
#include "engine_log.h"
#include "location_text.h"
#include "path_text.h"

namespace tesvane {

namespace {

// Refused when a path begins with one of these, separator or not.
const std::vector<std::string> kProtectedPrefixes = {
    "C:\\Windows\\System32",
    "C:\\Windows\\SysWOW64",
    "C:\\Program Files",
    "C:\\Program Files (x86)",
};

// Refused only when a path names the folder itself.
constexpr std::array<std::string_view, 4> kSystemFolders = {
    "C:\\Windows",
    "C:\\Program Files",
    "C:\\Program Files (x86)",
    "C:\\ProgramData",
};

bool matches_protected(const std::string& folded, const std::vector<std::string>& prefixes) {
    for (const std::string& prefix : prefixes) {
        if (folded.starts_with(normalize_path(prefix))) {
            return true;
        }
    }
    for (std::string_view folder : kSystemFolders) {
        if (folded == normalize_path(folder)) {
            return true;
        }
    }
    return folded == "c:" || folded == "c:\\";
}

// Only folds case and separators, so that a prefix match still sees the text as written.
std::string fold_text(std::string_view path) {
    std::string folded = lower_ascii(path);
    std::replace(folded.begin(), folded.end(), '/', '\\');
    return folded;
}

}  // namespace

CleanerLogic::CleanerLogic() : CleanerLogic(platform::process_environment()) {}

CleanerLogic::CleanerLogic(const platform::Environment& environment, bool create_backup_dir)
    : environment_(environment),
      safe_paths_(kProtectedPrefixes),
      backup_dir_(default_backup_dir(environment)) {
    if (create_backup_dir) {
        create_backup_dir_if_missing();
    }
    // The locations are built from these: a value that would lead off drive C: is left out.
    for (const std::string& warning : location_environment_warnings(environment_)) {
        engine_log::warning(warning);
    }
}

void CleanerLogic::set_options(const OptionsUpdate& update) {
    if (update.simulate) {
        options_.simulate = *update.simulate;
    }
    if (update.backup) {
        options_.backup = *update.backup;
    }
    if (update.backup_dir) {
        options_.backup_dir = *update.backup_dir;
        if (!update.backup_dir->empty()) {
            backup_dir_ = *update.backup_dir;
            if (update.create_backup_dir) {
                create_backup_dir_if_missing();
            }
        }
    }
    if (update.max_backups) {
        max_backups_ = *update.max_backups;
    }
    if (update.max_backup_size) {
        max_backup_size_ = *update.max_backup_size;
    }
    if (update.settings_problem) {
        options_.settings_problem = *update.settings_problem;
    }
    if (update.keep) {
        std::vector<std::string> canonical;
        std::vector<std::string> spellings;
        for (const std::string& path : *update.keep) {
            if (auto kept = canonical_keep_path(path)) {
                // Named through a link or junction ("C:\Users\All Users" is C:\ProgramData),
                // a kept path is met by scans and cleans at its target's path: both are kept.
                if (auto target = canonical_drive_path(platform::final_drive_path(*kept))) {
                    spellings.push_back(std::move(*target));
                }
                spellings.push_back(*kept);
                canonical.push_back(std::move(*kept));
            }
        }
        keep_list_ = KeepList(spellings);
        options_.keep = KeepList(canonical).paths();
    }
}

DiskUsage CleanerLogic::get_disk_info() const {
    try {
        const platform::DiskSpace space = platform::system_drive_space();
        return disk_usage_from_bytes(space.total_bytes, space.free_bytes);
    } catch (const std::exception& failure) {
        engine_log::error(std::string("获取磁盘信息失败: ") + failure.what());
        return DiskUsage{};
    }
}

bool CleanerLogic::_is_safe_path(std::string_view path) const {
    // Only a fully qualified drive path can be judged. Its text as written and the folder it
    // names after ".", ".." and Windows' trailing dots and spaces are both checked, so neither
    // "C:\Windows\System32\.." nor "C:\Temp\..\Windows\System32" nor "C:\ProgramData." slips
    // through.
    const std::optional<std::string> canonical = canonical_drive_path(path);
    return canonical && !matches_protected(fold_text(path), safe_paths_) &&
           !matches_protected(fold_text(*canonical), safe_paths_);
}

void CleanerLogic::create_backup_dir_if_missing() const {
    if (platform::exists(backup_dir_)) {
        return;  // accepted as it is, even a file: the clean reports that later
    }
    if (auto created = platform::create_private_directories(backup_dir_); !created) {
        engine_log::warning("无法创建备份目录: " + backup_dir_ + ": " +
                            created.error().description);
    }
}

}  // namespace tesvane
