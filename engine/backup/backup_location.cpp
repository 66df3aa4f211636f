#include "backup_location.h"

#include "tesvane/engine_log.h"
#include "tesvane/path_text.h"

namespace tesvane {

namespace {
constexpr const char* kBackupFolderName = "Tesvane_Backup";
}

std::optional<char> first_backup_drive(std::uint32_t drive_mask,
                                       const std::function<bool(char)>& drive_ready) {
    for (int bit = 0; bit < 26; ++bit) {
        const char letter = static_cast<char>('A' + bit);
        if ((drive_mask & (1u << bit)) != 0 && letter != 'C' && drive_ready(letter)) {
            return letter;
        }
    }
    return std::nullopt;
}

std::string default_backup_dir(const platform::Environment& environment) {
    // The user's own state folder where the platform has one (POSIX): the temporary folder is
    // shared by every account on the machine.
    if (const std::string state = platform::user_state_folder(environment); !state.empty()) {
        return join_path(state, "backups");
    }
    std::string backup_dir = join_path(platform::user_temp_folder(environment), kBackupFolderName);
    try {
        // A mask of 0 is the call's failure value and just means no other drive.
        if (const auto drive = first_backup_drive(platform::logical_drive_mask(), [](char letter) {
                return platform::drive_ready(letter);
            })) {
            backup_dir = std::string{*drive, ':', '\\'} + kBackupFolderName;
        }
    } catch (const std::exception& failure) {
        engine_log::warning(std::string("无法获取非C盘作为备份位置: ") + failure.what());
    }
    return backup_dir;
}

}  // namespace tesvane
