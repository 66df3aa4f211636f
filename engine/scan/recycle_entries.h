// The recycle bin entry by entry, as an age rule measures it: C:\$Recycle.Bin's entries by the
// deletion time their $I records hold, and the shell's entries elsewhere by the time it
// recorded. An entry whose time cannot be read is never old enough.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

#include "tesvane/age_cutoff.h"
#include "tesvane/folder_walk.h"
#include "tesvane/platform/open_folder.h"

namespace tesvane {

inline constexpr std::string_view kRecycleBinFolder = "C:\\$Recycle.Bin";

// The time of deletion an $I record holds (its FILETIME at offset 16, header version 1 or 2),
// in AgeTicks; nothing for any other record.
std::optional<std::int64_t> recycle_record_time(std::string_view record);

// One entry deleted before the cutoff: its $I record and, when it is still there, its $R file
// or folder.
struct OldRecycledEntry {
    const platform::OpenFolder& folder;  // the user's folder of the bin
    const platform::DirEntry& record;
    const platform::DirEntry* content;  // null: the $R is gone
};

// Calls `visit` with each entry of C:\$Recycle.Bin deleted before `cutoff`. The bin holds a
// folder per user, listed with `list` (or as they are); folders and records that cannot be
// read are passed over.
void for_each_old_recycled_entry(AgeCutoff cutoff, const ListFolder& list,
                                 const std::function<void(const OldRecycledEntry&)>& visit);

// The bytes of an entry's $R: a file's size, or the files beneath a folder; a link frees
// nothing.
std::uint64_t recycled_content_bytes(const OldRecycledEntry& entry,
                                     const ListFolder& list = nullptr);

// The bytes of the entries deleted before `cutoff`: each $R file or folder with its $I
// record, and the shell's entries elsewhere. The bin's folders are listed with `list`, which
// must be thread-safe, or else as they are.
std::uint64_t recycled_bytes_before(AgeCutoff cutoff, const ListFolder& list = nullptr);

}  // namespace tesvane
