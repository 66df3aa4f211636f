// The recycle bin's entries deleted before a cutoff: found by their $I records in each folder
// of C:\$Recycle.Bin, measured, and removed pair by pair, so that what is younger stays.
#include "recycle_entries.h"

#include <limits>

#include "recycle_bin.h"
#include "tesvane/engine_log.h"
#include "tesvane/location_rules.h"
#include "tesvane/path_text.h"
#include "tesvane/platform/open_folder.h"

namespace tesvane {

using platform::DirEntry;
using platform::FileType;
using platform::OpenFolder;

namespace {

// FILETIME counts from 1601-01-01; AgeTicks from 1970-01-01, in the same 100 ns.
constexpr std::int64_t kFileTimeAt1970 = 116444736000000000;
// A version 2 record is 28 bytes and the path; a version 1 record 544 bytes.
constexpr std::uint64_t kLongestRecord = 64 * 1024;

std::uint64_t little_endian_64(std::string_view bytes, std::size_t at) {
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < 8; ++i) {
        value |= std::uint64_t(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
    }
    return value;
}

// One old-enough entry: its $I record and, when it is still there, its $R file or folder.
struct OldEntry {
    const OpenFolder& folder;  // the user's folder of the bin
    const DirEntry& record;
    const DirEntry* content;  // null: the $R is gone
};

// The entry of `name` in the listing, as Windows matches names: ignoring letter case.
const DirEntry* find_entry(const std::vector<DirEntry>& listing, const std::string& name) {
    const DirEntry* ignoring_case = nullptr;
    for (const DirEntry& entry : listing) {
        if (entry.name == name) {
            return &entry;
        }
        if (ignoring_case == nullptr && lower_ascii(entry.name) == lower_ascii(name)) {
            ignoring_case = &entry;
        }
    }
    return ignoring_case;
}

// Calls `visit` with each entry of the bin deleted before the cutoff. The bin holds a folder
// per user; folders and records that cannot be read are passed over.
template <typename Visit>
void for_each_old_entry(AgeCutoff cutoff, const ListFolder& list, Visit&& visit) {
    const auto bin = OpenFolder::open_beneath_drive(std::string(kRecycleBinFolder));
    const auto users =
        bin ? list_walked(bin.value(), list) : platform::Result<std::vector<DirEntry>>(bin.error());
    if (!users) {
        return;
    }
    for (const DirEntry& user : users.value()) {
        if (user.type != FileType::directory || user.is_link) {
            continue;
        }
        const auto folder = bin.value().open_subfolder(user.name);
        const auto listing = folder ? list_walked(folder.value(), list)
                                    : platform::Result<std::vector<DirEntry>>(folder.error());
        if (!listing) {
            continue;
        }
        for (const DirEntry& record : listing.value()) {
            // Names are matched as Windows matches them, ignoring letter case.
            if (record.name.size() < 2 || record.name[0] != '$' ||
                (record.name[1] != 'I' && record.name[1] != 'i') || record.type != FileType::file ||
                record.is_link || record.status_error) {
                continue;
            }
            const auto text =
                platform::read_small_file(folder.value().path_of(record.name), kLongestRecord);
            const auto deleted = text ? recycle_record_time(text.value()) : std::nullopt;
            if (deleted && *deleted < cutoff) {
                visit(OldEntry{folder.value(), record,
                               find_entry(listing.value(), "$R" + record.name.substr(2))});
            }
        }
    }
}

// The bytes of an entry's $R: a file's size, or the files beneath a folder; a link frees
// nothing.
std::uint64_t content_bytes(const OldEntry& entry, const ListFolder& list = nullptr) {
    if (entry.content == nullptr || entry.content->is_link) {
        return 0;
    }
    if (entry.content->type == FileType::file) {
        return entry.content->size;
    }
    if (entry.content->type != FileType::directory) {
        return 0;
    }
    auto folder = entry.folder.open_subfolder(entry.content->name);
    return folder ? total_of_tree(std::move(folder.value()), list).bytes : 0;
}

}  // namespace

std::optional<std::int64_t> recycle_record_time(std::string_view record) {
    if (record.size() < 24) {
        return std::nullopt;
    }
    const std::uint64_t version = little_endian_64(record, 0);
    const std::uint64_t filetime = little_endian_64(record, 16);
    if ((version != 1 && version != 2) || filetime == 0 ||
        filetime > std::uint64_t(std::numeric_limits<std::int64_t>::max())) {
        return std::nullopt;
    }
    return static_cast<std::int64_t>(filetime) - kFileTimeAt1970;
}

std::uint64_t recycled_bytes_before(AgeCutoff cutoff, const ListFolder& list) {
    std::uint64_t total = 0;
    for_each_old_entry(cutoff, list, [&](const OldEntry& entry) {
        total += entry.record.size + content_bytes(entry, list);
    });
    return total + platform::shell_recycled_bytes_before(cutoff_time(cutoff));
}

RecycledCleanup remove_recycled_before(AgeCutoff cutoff, bool simulate) {
    RecycledCleanup cleanup;
    const auto leave = [&](const std::string& path, const platform::OsError& error) {
        engine_log::warning("删除回收站项目 " + path + " 失败: " + error.description);
        cleanup.left.push_back(error_entry(path, error, reason_of(error)));
    };
    for_each_old_entry(cutoff, nullptr, [&](const OldEntry& entry) {
        const std::uint64_t bytes = content_bytes(entry);
        if (simulate) {
            cleanup.freed += entry.record.size + bytes;
            return;
        }
        // The $R first: while it cannot go, its record stays, and the entry can be restored.
        // A link goes as a link. What another clean removed meanwhile is gone all the same,
        // and freed by that clean.
        const auto gone = [&](const std::string& name, std::uint64_t size, bool tree) {
            const auto removed = tree ? platform::remove_tree_in(entry.folder, name)
                                      : entry.folder.remove_file(name);
            if (removed) {
                cleanup.freed += size;
            } else if (removed.error().kind != platform::ErrorKind::not_found) {
                leave(entry.folder.path_of(name), removed.error());
                return false;
            }
            return true;
        };
        if ((entry.content != nullptr && !gone(entry.content->name, bytes, true)) ||
            !gone(entry.record.name, entry.record.size, false)) {
            return;
        }
        engine_log::info("已删除回收站项目: " + entry.folder.path_of(entry.record.name));
    });
    const platform::FileTime time = cutoff_time(cutoff);
    if (simulate) {
        cleanup.freed += platform::shell_recycled_bytes_before(time);
        return cleanup;
    }
    const platform::RecycledRemoval elsewhere = platform::shell_remove_recycled_before(time);
    cleanup.freed += elsewhere.removed_bytes;
    for (const platform::RecycledLeft& left : elsewhere.left) {
        leave(left.path, left.error);
    }
    return cleanup;
}

}  // namespace tesvane
