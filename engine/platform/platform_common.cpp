// The parts of the platform layer that are the same on every platform.
#include <utility>
#include <vector>

#include "tesvane/platform/open_folder.h"
#include "tesvane/platform/platform.h"

namespace tesvane::platform {

// Any error from status counts as absent, a refused host folder or a failed permission check as
// much as a missing path; on POSIX, status follows links, so a link to something that exists is
// true.
bool exists(const std::string& path) {
    return status(path).ok();
}

// Since status follows links on POSIX, a link that leads to a regular file also counts as one.
bool is_regular_file(const std::string& path) {
    const auto result = status(path);
    return result && result.value().type == FileType::file;
}

bool is_directory(const std::string& path) {
    const auto result = status(path);
    return result && result.value().type == FileType::directory;
}

OpenFolder::OpenFolder(std::string path, std::intptr_t handle, FileIdentity identity,
                       std::uint64_t file_system)
    : path_(std::move(path)), handle_(handle), identity_(identity), file_system_(file_system) {}

// The moved-from object is left holding -1, so its destructor closes nothing.
OpenFolder::OpenFolder(OpenFolder&& other) noexcept
    : path_(std::move(other.path_)),
      handle_(std::exchange(other.handle_, -1)),
      identity_(other.identity_),
      file_system_(other.file_system_),
      read_before_(other.read_before_) {}

// The self-move check matters: without it, the handle about to be kept would be closed first.
OpenFolder& OpenFolder::operator=(OpenFolder&& other) noexcept {
    if (this != &other) {
        if (handle_ != -1) {
            close_handle(handle_);
        }
        path_ = std::move(other.path_);
        handle_ = std::exchange(other.handle_, -1);
        identity_ = other.identity_;
        file_system_ = other.file_system_;
        read_before_ = other.read_before_;
    }
    return *this;
}

OpenFolder::~OpenFolder() {
    if (handle_ != -1) {
        close_handle(handle_);
    }
}

// The name is joined with the separator the folder's own path starts with: "C:\Games" and "save"
// give "C:\Games\save", "/home/x" gives "/home/x/save". A path already ending in either separator
// gets none added, and an empty path yields the bare name.
std::string OpenFolder::path_of(std::string_view name) const {
    std::string path = path_;
    if (!path.empty() && path.back() != '\\' && path.back() != '/') {
        // A host folder (the backup folder on Linux) keeps its own separator.
        path += path.front() == '/' ? '/' : '\\';
    }
    path += name;
    return path;
}

namespace {

// Removes an entry that is not a folder to enter: a file, or a link (a link to a folder too).
Result<void> remove_entry(const OpenFolder& folder, std::string_view name,
                          const EntryStatus& entry) {
    // Neither branch descends, so the contents behind a link to a folder are never touched.
    return entry.is_link && entry.type == FileType::directory ? folder.remove_empty_folder(name)
                                                              : folder.remove_file(name);
}

// One folder of the removal: its identity and the subfolders still to remove.
struct Level {
    std::string name;
    FileIdentity identity;
    std::vector<std::string> subfolders{};
};

// Lists `folder`, removes everything in it that is not a folder to enter, and returns the
// folders to enter.
Result<std::vector<std::string>> clear_files(const OpenFolder& folder) {
    auto listing = folder.list();
    if (!listing) {
        return listing.error();
    }
    std::vector<std::string> subfolders;
    for (DirEntry& entry : listing.value()) {
        // Only a real folder is entered, never a link to one, so removal cannot follow a link out
        // of the tree.
        if (entry.type == FileType::directory && !entry.is_link) {
            subfolders.push_back(std::move(entry.name));
        } else if (auto removed =
                       remove_entry(folder, entry.name, {entry.type, entry.is_link, entry.size});
                   !removed) {
            // The first failure stops the pass; entries already removed stay removed.
            return removed.error();
        }
    }
    return subfolders;
}

}  // namespace

// Works depth-first with its own stack instead of recursion: files are cleared when a folder is
// entered, and the folder is removed on the way back up. Trace for a/{f, b/{g}}: open a and remove
// f, leaving [b]; enter b and remove g; b has none left, so pop it, reopen a as b's parent and
// remove b; a has none left and the stack is empty, so close a and remove it through `folder`.
Result<void> remove_tree_in(const OpenFolder& folder, std::string_view name) {
    auto status = folder.entry_status(name);
    if (!status) {
        return status.error();
    }
    // A file, or a link of any kind, is removed as it stands.
    if (status.value().type != FileType::directory || status.value().is_link) {
        return remove_entry(folder, name, status.value());
    }
    // Only the folder being emptied is held open; its parent is opened again from it and
    // must be the same folder, so the depth of the tree costs no descriptors.
    auto top = folder.open_subfolder(name);
    if (!top) {
        return top.error();
    }
    OpenFolder current = std::move(top.value());
    std::vector<Level> stack;
    stack.push_back({std::string(name), current.identity()});
    auto subfolders = clear_files(current);
    if (!subfolders) {
        return subfolders.error();
    }
    stack.back().subfolders = std::move(subfolders.value());
    while (true) {
        Level& level = stack.back();
        if (!level.subfolders.empty()) {
            std::string child_name = std::move(level.subfolders.back());
            level.subfolders.pop_back();
            auto child = current.open_subfolder(child_name);
            if (!child) {
                return child.error();
            }
            current = std::move(child.value());
            auto child_subfolders = clear_files(current);
            if (!child_subfolders) {
                return child_subfolders.error();
            }
            stack.push_back(
                {std::move(child_name), current.identity(), std::move(child_subfolders.value())});
            continue;
        }
        // The name is moved out before pop_back, because `level` refers into the stack and dangles
        // afterwards.
        const std::string done = std::move(level.name);
        stack.pop_back();
        if (stack.empty()) {
            { OpenFolder closed = std::move(current); }  // Windows removes no open folder
            return folder.remove_empty_folder(done);
        }
        // The identity recorded on the way down is checked, so a parent swapped meanwhile gives an
        // error, not a removal in another folder.
        auto parent = current.open_parent(stack.back().identity);
        if (!parent) {
            return parent.error();
        }
        current = std::move(parent.value());
        if (auto removed = current.remove_empty_folder(done); !removed) {
            return removed;
        }
    }
}

Result<void> remove_contents(const OpenFolder& folder) {
    const auto entries = folder.list();
    if (!entries) {
        return entries.error();
    }
    Result<void> outcome;
    for (const DirEntry& entry : entries.value()) {
        // Every entry is tried even after a failure; only the first error is kept and returned.
        if (auto removed = remove_tree_in(folder, entry.name); !removed && outcome) {
            outcome = removed;
        }
    }
    return outcome;
}

// Examples: "C:\x\y" gives "C:\x", "C:\x" gives "C:\" and "/x" gives "/", because a root keeps its
// separator; "name" with no separator gives ".".
std::string parent_path_text(const std::string& path) {
    const std::size_t separator = path.find_last_of("\\/");
    if (separator == std::string::npos) {
        return ".";
    }
    const bool root = separator == 0 || (separator == 2 && path[1] == ':');
    return path.substr(0, root ? separator + 1 : separator);
}

namespace {

// The view points into `path`, which must outlive it; a path ending in a separator gives an empty
// name.
std::string_view name_text(const std::string& path) {
    const std::size_t separator = path.find_last_of("\\/");
    return separator == std::string::npos ? std::string_view(path)
                                          : std::string_view(path).substr(separator + 1);
}

}  // namespace

Result<void> remove_file(const std::string& path) {
    auto folder = OpenFolder::open_root(parent_path_text(path));
    if (!folder) {
        return folder.error();
    }
    return folder.value().remove_file(name_text(path));
}

Result<void> remove_tree(const std::string& path) {
    auto folder = OpenFolder::open_root(parent_path_text(path));
    if (!folder) {
        return folder.error();
    }
    return remove_tree_in(folder.value(), name_text(path));
}

}  // namespace tesvane::platform
