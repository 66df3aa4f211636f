#include "folder_walk.h"

#include "path_text.h"

namespace tesvane {

void walk_folder(const std::string& root, const FolderVisitor& visit, const SubfolderFilter& enter,
                 const ListFolder& list) {
    std::vector<std::string> pending{root};
    std::vector<std::string> subfolders;
    while (!pending.empty()) {
        const std::string folder = std::move(pending.back());
        pending.pop_back();
        auto listing = list ? list(folder) : platform::list_directory(folder);
        if (!listing) {
            continue;
        }
        subfolders.clear();
        std::vector<platform::DirEntry>& files = listing.value();
        for (const platform::DirEntry& entry : files) {
            if (entry.type == platform::FileType::directory && !entry.is_link) {
                std::string subfolder = join_path(folder, entry.name);
                if (!enter || enter(subfolder)) {
                    subfolders.push_back(std::move(subfolder));
                }
            }
        }
        // The listing itself becomes the visited files: no copy of a large folder's entries.
        std::erase_if(files, [](const platform::DirEntry& entry) {
            return entry.type == platform::FileType::directory;
        });
        visit(folder, files);
        // Reversed onto the stack, so the first listed subfolder is walked first.
        for (auto subfolder = subfolders.rbegin(); subfolder != subfolders.rend(); ++subfolder) {
            pending.push_back(std::move(*subfolder));
        }
    }
}

}  // namespace tesvane
