// The top-down walk of a folder tree that every scanner and cleaner shares: folders in
// listing order, depth first, on an explicit stack so that no depth overflows the call stack.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace tesvane {

// Called once per folder with its path and the entries that are not folders (files, links to
// files, dangling links, entries whose metadata could not be read).
using FolderVisitor =
    std::function<void(const std::string& folder, std::vector<platform::DirEntry>& files)>;

// Decides whether a subfolder, given by its path, is entered.
using SubfolderFilter = std::function<bool(const std::string& subfolder)>;

// Lists one folder for a walk; without one, walks read the disk (platform::list_directory).
using ListFolder =
    std::function<platform::Result<std::vector<platform::DirEntry>>(const std::string& folder)>;

// Takes the folders out of a listing, which keeps its other entries in order, and returns the
// names of those to enter, in listing order. Links and junctions to folders are dropped with
// the folders and never entered: what they point to lies elsewhere.
std::vector<std::string> take_subfolder_names(std::vector<platform::DirEntry>& listing);

// Walks `root` (entered even when it is itself a link). Below it, links and junctions to
// folders are never entered, and folders that cannot be listed are skipped silently with
// everything beneath them.
void walk_folder(const std::string& root, const FolderVisitor& visit,
                 const SubfolderFilter& enter = nullptr, const ListFolder& list = nullptr);

}  // namespace tesvane
