// POSIX only: the user's freedesktop.org Trash, and which of its entries belong to the
// Windows machine's recycle bin.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tesvane/platform/os_error.h"
#include "tesvane/platform/platform.h"

namespace tesvane::platform::posix {

// $XDG_DATA_HOME/Trash when that is absolute, else ~/.local/share/Trash.
std::filesystem::path trash_folder();

inline constexpr std::string_view kTrashRecordSuffix = ".trashinfo";

// One Trash entry: files/NAME (a file or a folder tree) and info/NAME.trashinfo.
struct TrashEntry {
    std::string name;
    std::uint64_t size = 0;  // the files beneath files/NAME, no link followed
    // When it was put there, by the record's DeletionDate; nothing when that is missing,
    // repeated or unreadable.
    std::optional<FileTime> deleted{};
};

// The Trash entries of the Windows machine: those whose record places the file on one of the
// prefix's drives. Entries of the host's own files, and entries whose record is missing,
// unreadable or invalid, are not among them, so nothing of those is measured or removed.
// An absent Trash has none; a Trash/info that cannot be listed is an error.
Result<std::vector<TrashEntry>> prefix_trash_entries(const std::filesystem::path& trash);

}  // namespace tesvane::platform::posix
