// The top-down walk of a folder tree that every scanner shares: folders in listing order,
// depth first, on an explicit stack so that no depth overflows the call stack. Each folder is
// opened inside the folder that listed it (open_folder.h), so a walk reaches exactly what a
// clean can: never through a link or junction, never onto another file system, at any depth.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tesvane/platform/open_folder.h"
#include "tesvane/platform/platform.h"

namespace tesvane {

// Called once per folder with its path and the entries that are not folders (files, links,
// entries whose metadata could not be read).
using FolderVisitor =
    std::function<void(const std::string& folder, std::vector<platform::DirEntry>& files)>;

// Decides whether a subfolder, given by its path, is entered.
using SubfolderFilter = std::function<bool(const std::string& subfolder)>;

// Lists one folder for a walk; without one, walks list the open folder itself.
using ListFolder = std::function<platform::Result<std::vector<platform::DirEntry>>(
    const platform::OpenFolder& folder)>;

// Takes the folders out of a listing, which keeps its other entries in order, and returns the
// names of those to enter, in listing order. Links and junctions to folders are dropped with
// the folders and never entered: what they point to lies elsewhere.
std::vector<std::string> take_subfolder_names(std::vector<platform::DirEntry>& listing);

// A folder of a walk waiting to be opened: by its name inside its parent, held open for it,
// or, when the walk already holds many folders open, by its path beneath its drive.
class PendingFolder {
  public:
    PendingFolder() = default;
    explicit PendingFolder(platform::OpenFolder root);

    const std::string& path() const { return path_; }
    platform::Result<platform::OpenFolder> open();

  private:
    friend class HeldFolders;
    std::shared_ptr<const platform::OpenFolder> parent_;
    std::string name_;
    std::string path_;
    std::optional<platform::OpenFolder> root_;
};

// The folders one walk holds open for their pending subfolders, at most a bound's worth so
// that a tree both deep and wide never runs out of descriptors or handles.
class HeldFolders {
  public:
    // The pending subfolders `names` of `folder`, whose path text is `path`; `enter` as for
    // the walks.
    std::vector<PendingFolder> subfolders(platform::OpenFolder&& folder, const std::string& path,
                                          const std::vector<std::string>& names,
                                          const SubfolderFilter& enter);

  private:
    std::shared_ptr<std::atomic<int>> held_ = std::make_shared<std::atomic<int>>(0);
};

// Lists a walk's folder with `list`, or the folder itself without one.
platform::Result<std::vector<platform::DirEntry>> list_walked(const platform::OpenFolder& folder,
                                                              const ListFolder& list);

// Walks the open folder `root`. Below it, links and junctions to folders are never entered,
// nor other file systems, and folders that cannot be opened or listed are skipped silently
// with everything beneath them.
void walk_folder(platform::OpenFolder root, const FolderVisitor& visit,
                 const SubfolderFilter& enter = nullptr, const ListFolder& list = nullptr);

// Walks the folder at `root` (a host path on POSIX too), reached even through a link as
// OpenFolder::open_root does; nothing when it cannot be opened.
void walk_folder(const std::string& root, const FolderVisitor& visit);

}  // namespace tesvane
