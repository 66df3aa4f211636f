/*
 * Walks a folder tree depth first from a root. Each folder's subfolders are taken out of its
 * listing and filtered, and its remaining entries are handed to the visitor. Pending folders live
 * on a vector used as a stack.
 */
#include "folder_walk.h"

#include "path_text.h"

namespace tesvane {

std::vector<std::string> take_subfolder_names(std::vector<platform::DirEntry>& listing) {
    std::vector<std::string> names;
    for (platform::DirEntry& entry : listing) {
        if (entry.type == platform::FileType::directory && !entry.is_link) {
            // Leaves the entry's name empty, which is harmless because every folder entry is
            // erased next.
            names.push_back(std::move(entry.name));  // the entry goes next
        }
    }
    std::erase_if(listing, [](const platform::DirEntry& entry) {
        return entry.type == platform::FileType::directory;
    });
    return names;
}

void walk_folder(const std::string& root, const FolderVisitor& visit, const SubfolderFilter& enter,
                 const ListFolder& list) {
    std::vector<std::string> pending{root};
    std::vector<std::string> subfolders;
    while (!pending.empty()) {
        const std::string folder = std::move(pending.back());
        pending.pop_back();
        // A caller's ListFolder replaces the disk read.
        auto listing = list ? list(folder) : platform::list_directory(folder);
        // A folder that fails to list is skipped along with everything beneath it.
        if (!listing) {
            continue;
        }
        subfolders.clear();
        std::vector<platform::DirEntry>& files = listing.value();
        for (const std::string& name : take_subfolder_names(files)) {
            std::string subfolder = join_path(folder, name);
            if (!enter || enter(subfolder)) {
                subfolders.push_back(std::move(subfolder));
            }
        }
        // Subfolders are chosen before the visitor runs, so whatever the visitor does to `files`
        // does not change what is entered.
        visit(folder, files);
        // Reversed onto the stack, so the first listed subfolder is walked first.
        for (auto subfolder = subfolders.rbegin(); subfolder != subfolders.rend(); ++subfolder) {
            pending.push_back(std::move(*subfolder));
        }
    }
}

}  // namespace tesvane
