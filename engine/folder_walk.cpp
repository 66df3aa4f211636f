/*
 * Walks a folder tree depth first through open folder handles, opening each subfolder relative to
 * its parent instead of by path where it can. walk_folder keeps a stack of PendingFolder; each one
 * is opened, listed, split into files and subfolder names, and its files are handed to the visitor
 * before its subfolders are pushed. HeldFolders shares a parent's handle among its pending
 * children and counts how many parents are held at once, so that past the limit the subfolders of
 * a drive path are reopened by their full path.
 */
#include "tesvane/folder_walk.h"

#include "tesvane/path_text.h"

namespace tesvane {

using platform::OpenFolder;

namespace {

// Folders one walk holds open at once for their pending subfolders; past it a subfolder is
// opened by its path, one call where the system resolves it beneath the drive.
constexpr int kHeldFolderLimit = 64;

bool is_drive_path(const std::string& path) {
    return path.size() >= 3 && path[1] == ':' && path[2] == '\\';
}

}  // namespace

// Linked directories are not entered, yet every directory, linked or not, is erased from the
// listing, so the visitor only ever sees non-directory entries.
std::vector<std::string> take_subfolder_names(std::vector<platform::DirEntry>& listing) {
    std::vector<std::string> names;
    for (platform::DirEntry& entry : listing) {
        if (entry.type == platform::FileType::directory && !entry.is_link) {
            names.push_back(std::move(entry.name));  // the entry goes next
        }
    }
    std::erase_if(listing, [](const platform::DirEntry& entry) {
        return entry.type == platform::FileType::directory;
    });
    return names;
}

PendingFolder::PendingFolder(OpenFolder root) : path_(root.path()), root_(std::move(root)) {}

// Tried in order: the root handle, once; then the parent handle by name; then the full path
// beneath the drive.
platform::Result<OpenFolder> PendingFolder::open() {
    if (root_) {
        OpenFolder root = std::move(*root_);
        root_.reset();
        return root;
    }
    if (parent_) {
        auto folder = parent_->open_subfolder(name_);
        // Dropping this child's share lets the parent handle close once its last pending subfolder
        // has been opened.
        parent_.reset();  // closed once its last pending subfolder is open
        return folder;
    }
    return OpenFolder::open_beneath_drive(path_);
}

// Subfolders that the enter filter rejects are dropped before any handle is kept for them.
std::vector<PendingFolder> HeldFolders::subfolders(OpenFolder&& folder, const std::string& path,
                                                   const std::vector<std::string>& names,
                                                   const SubfolderFilter& enter) {
    std::vector<PendingFolder> pending;
    for (const std::string& name : names) {
        PendingFolder subfolder;
        subfolder.path_ = join_path(path, name);
        if (!enter || enter(subfolder.path_)) {
            subfolder.name_ = name;
            pending.push_back(std::move(subfolder));
        }
    }
    // Both conditions are needed: past the limit, the children of a path that is not a drive path
    // still share their parent's handle.
    if (pending.empty() || (*held_ >= kHeldFolderLimit && is_drive_path(path))) {
        return pending;  // opened by their paths
    }
    ++*held_;
    // The deleter undoes the count when the last child releases the handle, keeping the count
    // equal to the parents held open.
    const std::shared_ptr<const OpenFolder> parent(new OpenFolder(std::move(folder)),
                                                   [held = held_](const OpenFolder* released) {
                                                       --*held;
                                                       delete released;
                                                   });
    for (PendingFolder& subfolder : pending) {
        subfolder.parent_ = parent;
    }
    return pending;
}

platform::Result<std::vector<platform::DirEntry>> list_walked(const OpenFolder& folder,
                                                              const ListFolder& list) {
    return list ? list(folder) : folder.list();
}

void walk_folder(OpenFolder root, const FolderVisitor& visit, const SubfolderFilter& enter,
                 const ListFolder& list) {
    HeldFolders held;
    std::vector<PendingFolder> pending;
    pending.emplace_back(std::move(root));
    while (!pending.empty()) {
        PendingFolder next = std::move(pending.back());
        pending.pop_back();
        auto folder = next.open();
        // A folder that fails to open or list is skipped silently, with its whole subtree.
        if (!folder) {
            continue;
        }
        auto listing = list_walked(folder.value(), list);
        if (!listing) {
            continue;
        }
        std::vector<platform::DirEntry>& files = listing.value();
        // Runs before visit, so the files the visitor gets already have all directories taken out.
        std::vector<PendingFolder> subfolders = held.subfolders(
            std::move(folder.value()), next.path(), take_subfolder_names(files), enter);
        visit(next.path(), files);
        // Reversed onto the stack, so the first listed subfolder is walked first.
        for (auto subfolder = subfolders.rbegin(); subfolder != subfolders.rend(); ++subfolder) {
            pending.push_back(std::move(*subfolder));
        }
    }
}

void walk_folder(const std::string& root, const FolderVisitor& visit) {
    // A root that cannot be opened means nothing is visited and no error is reported.
    if (auto folder = OpenFolder::open_root(root)) {
        walk_folder(std::move(folder.value()), visit);
    }
}

}  // namespace tesvane
