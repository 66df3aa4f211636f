// The backup listing (get_backup_info) and retention (clean_old_backups).
#include "tesvane/backup_store.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <ctime>

#include "backup_manifest.h"
#include "backup_record_reader.h"
#include "backup_store_access.h"
#include "tesvane/engine_log.h"
#include "tesvane/folder_walk.h"
#include "tesvane/local_time.h"
#include "tesvane/path_text.h"

namespace tesvane {

using platform::ErrorKind;
using platform::OsFailure;

namespace {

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

// Sizes add up without wrapping: a sum that would pass the largest value stays there.
std::uint64_t saturating_add(std::uint64_t total, std::uint64_t size) {
    return total > UINT64_MAX - size ? UINT64_MAX : total + size;
}

// Whether a byte count is above a limit that a caller may have set negative.
bool above_limit(std::uint64_t total, std::int64_t limit) {
    return limit < 0 || total > static_cast<std::uint64_t>(limit);
}

// How far the local wall clock is ahead of UTC now.
std::chrono::seconds local_offset_now() {
    const auto now = std::chrono::system_clock::now();
    return std::chrono::floor<std::chrono::seconds>(
        local_wall_clock(now) - std::chrono::duration_cast<WallClock>(now.time_since_epoch()));
}

// "20240501_140307" -> "2024-05-01 14:03:07": the set time as its name gives it.
std::string set_time_text(std::string_view name) {
    std::string text;
    text.reserve(19);
    text.append(name.substr(0, 4)).append("-").append(name.substr(4, 2)).append("-");
    text.append(name.substr(6, 2)).append(" ").append(name.substr(9, 2)).append(":");
    text.append(name.substr(11, 2)).append(":").append(name.substr(13, 2));
    return text;
}

// What a set folder holds by the store's own measure: its regular files and their bytes, never
// what a link or junction inside it leads to, which may be anything of any size outside the
// store; and whether a manifest is there at all, valid or not.
struct SetContents {
    std::uint64_t bytes = 0;
    std::uint64_t files = 0;  // the manifest and journal left out
    bool has_manifest = false;
};

SetContents measure_set(const std::string& set_folder) {
    SetContents contents;
    walk_folder(set_folder, [&](const std::string& folder, std::vector<platform::DirEntry>& files) {
        for (const platform::DirEntry& entry : files) {
            const bool manifest = folder == set_folder && entry.name == kBackupManifestName;
            // The set's record is no copy: its manifest, and its journal when a clean ended
            // before folding it in.
            const bool record =
                manifest || (folder == set_folder && entry.name == kBackupJournalName);
            contents.has_manifest = contents.has_manifest || manifest;
            if (entry.type == platform::FileType::file && !entry.is_link && !entry.status_error) {
                contents.bytes = saturating_add(contents.bytes, entry.size);
                contents.files += record ? 0 : 1;
            }
        }
    });
    return contents;
}

// Which set of its second a set name is: 1 for the first, N for "_N", 0 for no set name.
int set_number(std::string_view name) {
    if (!backup_set_time(name)) {
        return 0;
    }
    return name.size() > 15 ? *digits(name.substr(16)) : 1;
}

}  // namespace

std::optional<std::chrono::sys_seconds> backup_set_time(std::string_view name) {
    // A set made within the same second as another: "_2" up to "_9999", no leading zero.
    if (name.size() > 15) {
        const std::string_view number = name.substr(16);
        if (name[15] != '_' || number.empty() || number.size() > 4 || number[0] == '0' ||
            !digits(number) || *digits(number) < 2) {
            return std::nullopt;
        }
        name = name.substr(0, 15);
    }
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
    if (*year < 1970 || !date.ok() || *hour > 23 || *minute > 59 || *second > 59) {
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
    if (const std::time_t seconds = std::mktime(&local); seconds != static_cast<std::time_t>(-1)) {
        return std::chrono::sys_seconds(std::chrono::seconds(seconds));
    }
    // Beyond what the C library dates (on Windows after the year 3000, or before the epoch in
    // UTC): the wall-clock time less today's offset from UTC.
    const std::chrono::sys_seconds wall = std::chrono::sys_days(date) + std::chrono::hours(*hour) +
                                          std::chrono::minutes(*minute) +
                                          std::chrono::seconds(*second);
    return wall - local_offset_now();
}

std::string backup_set_name(platform::FileTime time) {
    return format_local_time(time, kBackupSetPattern);
}

BackupListing get_backup_info(const EngineContext& engine) {
    BackupListing listing{.backup_dir = engine.backup_dir};
    if (!platform::exists(engine.backup_dir)) {
        return listing;
    }
    if (auto allowed = check_backup_store(engine.backup_dir); !allowed) {
        engine_log::error("获取备份信息失败: " + allowed.error().description);
        throw OsFailure(allowed.error());
    }
    try {
        auto entries = platform::list_directory(engine.backup_dir);
        if (!entries) {
            throw OsFailure(entries.error());
        }
        for (const platform::DirEntry& entry : entries.value()) {
            if (entry.type != platform::FileType::directory) {
                continue;
            }
            BackupEntry backup{.name = entry.name,
                               .path = join_path(engine.backup_dir, entry.name)};
            // A set swapped for a link counts as nothing (retention removes the link alone):
            // what it leads to lies outside the store.
            const SetContents contents = entry.is_link ? SetContents{} : measure_set(backup.path);
            backup.size = contents.bytes;
            backup.file_count = static_cast<std::size_t>(contents.files);
            // Nothing guesses where the files of a set without a manifest came from.
            backup.restorable = (entry.is_link || contents.has_manifest) &&
                                BackupRecordReader::open(backup.path).ok();
            backup.damaged = contents.has_manifest && !backup.restorable;
            if (const auto named = backup_set_time(entry.name)) {
                backup.time = set_time_text(entry.name);
                backup.timestamp = static_cast<double>(named->time_since_epoch().count());
            } else {
                // Another folder is only listed: one whose name a path cannot spell back
                // ("notes.", "a\b" on Linux) or that went meanwhile keeps the time its
                // listing gave, and hides no set.
                const auto created = platform::creation_time(backup.path);
                const platform::FileTime time = created ? created.value() : entry.last_write;
                backup.time = format_local_time(time, "%Y-%m-%d %H:%M:%S");
                backup.timestamp = seconds_since_epoch(time);
            }
            listing.total_size = saturating_add(listing.total_size, backup.size);
            listing.backups.push_back(std::move(backup));
        }
        // Sets of one second share a time: the later one, with the higher number, is newer.
        std::stable_sort(listing.backups.begin(), listing.backups.end(),
                         [](const BackupEntry& a, const BackupEntry& b) {
                             return a.timestamp != b.timestamp
                                        ? a.timestamp > b.timestamp
                                        : set_number(a.name) > set_number(b.name);
                         });
        listing.backup_count = listing.backups.size();
        return listing;
    } catch (const std::exception& failure) {
        engine_log::error(std::string("获取备份信息失败: ") + failure.what());
        throw;
    }
}

void clean_old_backups(const EngineContext& engine) {
    if (auto allowed = check_backup_store(engine.backup_dir); !allowed) {
        engine_log::error("清理旧备份失败: " + allowed.error().description);
        throw OsFailure(allowed.error());
    }
    try {
        // Only sets the store made take part: a folder named for a real time that holds a
        // valid manifest. Whatever else lives in a folder the user picked (a photo folder
        // named "20190704_093000") is never removed and does not count against the limits;
        // nor is a damaged set, whose manifest cannot be judged and which may hold the only
        // copy of a file.
        std::vector<BackupEntry> sets;
        std::uint64_t running_total = 0;
        std::size_t sets_in_use = 0;
        std::string future_sets;
        const double clock = seconds_since_epoch(std::chrono::system_clock::now());
        for (BackupEntry& backup : get_backup_info(engine).backups) {
            if (!backup_set_time(backup.name) || !backup.restorable) {
                continue;
            }
            running_total = saturating_add(running_total, backup.size);
            if (backup.timestamp > clock) {
                future_sets += (future_sets.empty() ? "" : ", ") + backup.name;
            }
            // A clean is still filling it (this one's, or another's running beside it): it
            // stays, and counts as the newest, whatever its name says.
            if (platform::append_file_in_use(join_path(backup.path, kBackupJournalName))) {
                ++sets_in_use;
                continue;
            }
            sets.push_back(std::move(backup));
        }
        if (!future_sets.empty()) {
            engine_log::warning("备份集的时间晚于当前时间: " + future_sets);
        }

        // Count retention: the newest max_backups stay, the sets in use among them.
        const std::size_t keep = static_cast<std::size_t>(
            std::max<std::int64_t>(engine.max_backups - static_cast<std::int64_t>(sets_in_use), 0));
        std::vector<const BackupEntry*> remaining;
        for (std::size_t index = 0; index < sets.size(); ++index) {
            const BackupEntry& set = sets[index];
            if (index < keep) {
                remaining.push_back(&set);
                continue;
            }
            if (auto removed = platform::remove_tree(set.path)) {
                engine_log::info("删除旧备份: " + set.name);
                running_total -= std::min(running_total, set.size);
            } else {
                engine_log::error("删除旧备份失败: " + set.path + ", " +
                                  removed.error().description);
                remaining.push_back(&set);
            }
        }

        // Size retention, oldest first, over the sizes measured above.
        std::reverse(remaining.begin(), remaining.end());
        for (const BackupEntry* set : remaining) {
            if (!above_limit(running_total, engine.max_backup_size)) {
                break;
            }
            if (auto removed = platform::remove_tree(set->path)) {
                engine_log::info("删除超大备份: " + set->name);
                running_total -= std::min(running_total, set->size);
            } else {
                engine_log::error("删除超大备份失败: " + set->path + ", " +
                                  removed.error().description);
            }
        }
    } catch (const std::exception& failure) {
        engine_log::error(std::string("清理旧备份失败: ") + failure.what());
        throw;
    }
}

}  // namespace tesvane
