#include "backup_set_folder.h"

#include "tesvane/backup_store.h"
#include "tesvane/path_text.h"

namespace tesvane {

platform::Result<std::string> create_backup_set(const std::string& backup_dir,
                                                platform::FileTime started) {
    const std::string first = join_path(backup_dir, backup_set_name(started));
    for (int number = 1; number <= kMaxSetsPerSecond; ++number) {
        const std::string set = number == 1 ? first : first + "_" + std::to_string(number);
        // Made here or not at all: a folder of that name is another clean's set, or not a set.
        auto made = platform::create_new_directory(set);
        if (made) {
            return set;
        }
        if (made.error().kind != platform::ErrorKind::already_exists) {
            return made.error();
        }
    }
    return platform::OsError{platform::ErrorKind::already_exists, "备份集名称已用尽: " + first};
}

}  // namespace tesvane
