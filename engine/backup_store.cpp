// The backup listing (get_backup_info) and retention (clean_old_backups).
#include "backup_store.h"

#include <algorithm>
#include <chrono>
#include <ctime>

#include "cleaner_logic.h"
#include "engine_log.h"
#include "local_time.h"
#include "location_rules.h"
#include "path_text.h"

namespace tesvane {

using platform::ErrorKind;
using platform::OsFailure;

namespace {

// Empty text yields 0; callers pass at most four characters, so value stays small.
std::optional<int> digits(std::string_view text) {
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        value = value * 10 + (c - '0');
    }
    return value;
}

double seconds_since_epoch(platform::FileTime time) {
    return std::chrono::duration<double>(time.time_since_epoch()).count();
}

}  // namespace

// A set name is eight digits, an underscore at index 8, then six digits: 15 characters in all.
std::optional<platform::FileTime> backup_set_time(std::string_view name) {
    if (name.size() != 15 || name[8] != '_') {
        return std::nullopt;
    }
    const auto year = digits(name.substr(0, 4));
    const auto month = digits(name.substr(4, 2));
    const auto day = digits(name.substr(6, 2));
    const auto hour = digits(name.substr(9, 2));
    const auto minute = digits(name.substr(11, 2));
    const auto second = digits(name.substr(13, 2));
    if (!year || !month || !day || !hour || !minute || !second) {
        return std::nullopt;
    }
    const std::chrono::year_month_day date{std::chrono::year(*year),
                                           std::chrono::month(static_cast<unsigned>(*month)),
                                           std::chrono::day(static_cast<unsigned>(*day))};
    // date.ok() rejects a month of 13 or a day past the month's end. Seconds up to 61 pass.
    if (!date.ok() || *hour > 23 || *minute > 59 || *second > 61) {
        return std::nullopt;
    }
    std::tm local{};
    local.tm_year = *year - 1900;
    local.tm_mon = *month - 1;
    local.tm_mday = *day;
    local.tm_hour = *hour;
    local.tm_min = *minute;
    local.tm_sec = *second;
    local.tm_isdst = -1;  // whatever the local rules say for that date
    // mktime reads the fields as local time, and -1 marks a time it cannot represent.
    const std::time_t seconds = std::mktime(&local);
    if (seconds == static_cast<std::time_t>(-1)) {
        return std::nullopt;
    }
    return std::chrono::system_clock::from_time_t(seconds);
}

std::string backup_set_name(platform::FileTime time) {
    return format_local_time(time, kBackupSetPattern);
}

BackupListing CleanerLogic::get_backup_info() const {
    BackupListing listing{.backup_dir = backup_dir_};
    // A store that does not exist gives an empty listing, not an error.
    if (!platform::exists(backup_dir_)) {
        return listing;
    }
    try {
        auto entries = platform::list_directory(backup_dir_);
        if (!entries) {
            throw OsFailure(entries.error());
        }
        for (const platform::DirEntry& entry : entries.value()) {
            // Only folders are listed; loose files in the store are skipped.
            if (entry.type != platform::FileType::directory) {
                continue;
            }
            BackupEntry backup{.name = entry.name, .path = join_path(backup_dir_, entry.name)};
            backup.size = total_of_tree(backup.path).bytes;
            platform::FileTime set_time;
            // A folder named in set form takes its time from the name; any other folder uses its
            // creation time. A failure there throws, and the whole listing comes back empty.
            if (auto named = backup_set_time(entry.name)) {
                set_time = *named;
            } else {
                auto created = platform::creation_time(backup.path);
                if (!created) {
                    throw OsFailure(created.error());
                }
                set_time = created.value();
            }
            backup.time = format_local_time(set_time, "%Y-%m-%d %H:%M:%S");
            backup.timestamp = seconds_since_epoch(set_time);
            listing.total_size += backup.size;
            listing.backups.push_back(std::move(backup));
        }
        // The listing is sorted newest first; stable_sort keeps directory order among equal
        // timestamps.
        std::stable_sort(
            listing.backups.begin(), listing.backups.end(),
            [](const BackupEntry& a, const BackupEntry& b) { return a.timestamp > b.timestamp; });
        listing.backup_count = listing.backups.size();
        return listing;
    } catch (const std::exception& failure) {
        engine_log::error(std::string("获取备份信息失败: ") + failure.what());
        // Any failure gives back only the folder, never a partial list.
        return BackupListing{.backup_dir = backup_dir_};
    }
}

// This relies on get_backup_info's newest-first order. When that listing failed and came back
// empty, nothing is removed.
bool CleanerLogic::clean_old_backups() const {
    try {
        // Only folders the store made take part: whatever else lives in a folder the user
        // picked is never removed and does not count against the limits.
        std::vector<BackupEntry> sets;
        std::uint64_t running_total = 0;
        // running_total sums only folders with set names, so other folders neither count nor get
        // removed.
        for (BackupEntry& backup : get_backup_info().backups) {
            if (backup_set_time(backup.name)) {
                running_total += backup.size;
                sets.push_back(std::move(backup));
            }
        }

        // Count retention: the newest max_backups stay.
        const std::size_t keep = static_cast<std::size_t>(std::max<std::int64_t>(max_backups_, 0));
        std::vector<const BackupEntry*> remaining;
        // Indexes count from the newest set. Example: max_backups 3 with 5 sets keeps indexes 0 to
        // 2 and removes 3 and 4. A negative max_backups clamps keep to 0, so all sets go.
        for (std::size_t index = 0; index < sets.size(); ++index) {
            const BackupEntry& set = sets[index];
            if (index < keep) {
                remaining.push_back(&set);
                continue;
            }
            if (auto removed = platform::remove_tree(set.path)) {
                engine_log::info("删除旧备份: " + set.name);
                running_total -= set.size;
            } else {
                engine_log::error("删除旧备份失败: " + set.path + ", " +
                                  removed.error().description);
                // A set that could not be removed stays in remaining, so its size still counts and
                // size retention may try it again.
                remaining.push_back(&set);
            }
        }

        // Size retention, oldest first, over the sizes measured above.
        std::reverse(remaining.begin(), remaining.end());
        for (const BackupEntry* set : remaining) {
            // The loop stops once the total is within the limit. Example: sets of 4, 3 and 2
            // bytes, oldest first, total 9; with a limit of 5 the 4-byte set goes and the total of
            // 5 stops the loop.
            if (static_cast<std::int64_t>(running_total) <= max_backup_size_) {
                break;
            }
            if (auto removed = platform::remove_tree(set->path)) {
                engine_log::info("删除超大备份: " + set->name);
                running_total -= set->size;
            } else {
                // A failed removal leaves the total unchanged, and the next newer set is tried.
                engine_log::error("删除超大备份失败: " + set->path + ", " +
                                  removed.error().description);
            }
        }
        // This returns true even when some removals failed; false comes only from an exception.
        return true;
    } catch (const std::exception& failure) {
        engine_log::error(std::string("清理旧备份失败: ") + failure.what());
        return false;
    }
}

}  // namespace tesvane
