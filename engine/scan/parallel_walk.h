// A folder walk spread over several threads whose results can still be put in the order of
// the sequential top-down walk: every folder carries its walk position.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tesvane/folder_walk.h"

namespace tesvane {

// Where an entry comes in the sequential walk (folder_walk.h): positions compare like the
// order in which that walk reaches them. A folder's files come before its subfolders.
using WalkPosition = std::vector<std::uint32_t>;

// Called concurrently from the walking threads, once per folder: its path, its position, and
// its non-folder entries (entry i comes at position + {i}).
using PositionedFolderVisitor =
    std::function<void(const std::string& folder, const WalkPosition& position,
                       std::vector<platform::DirEntry>& files)>;

// Walks the open folder `root` like walk_folder, on `threads` threads. The visitor must be
// thread-safe.
void parallel_walk_folder(platform::OpenFolder root, unsigned threads,
                          const PositionedFolderVisitor& visit,
                          const SubfolderFilter& enter = nullptr, const ListFolder& list = nullptr);

}  // namespace tesvane
