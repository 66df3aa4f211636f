#include "backup_copies.h"

#include "tesvane/engine_log.h"

namespace tesvane {

using platform::ErrorKind;
using platform::OpenFolder;
using platform::Result;

Result<BackupCopies> BackupCopies::open(const std::string& set_folder,
                                        std::optional<BackupSetManifest> manifest) {
    auto root = OpenFolder::open_root(set_folder);
    if (!root) {
        return root.error();
    }
    return BackupCopies(std::move(root.value()), std::move(manifest));
}

Result<void> BackupCopies::save_manifest() {
    return manifest_ ? manifest_->save() : Result<void>();
}

Result<const OpenFolder*> BackupCopies::folder_at(const std::vector<std::string>& relative_folder) {
    std::size_t shared = 0;
    while (shared < open_names_.size() && shared < relative_folder.size() &&
           open_names_[shared] == relative_folder[shared]) {
        ++shared;
    }
    open_names_.resize(shared);
    open_folders_.erase(open_folders_.begin() + static_cast<std::ptrdiff_t>(shared),
                        open_folders_.end());
    for (std::size_t depth = shared; depth < relative_folder.size(); ++depth) {
        const OpenFolder& parent = depth == 0 ? root_ : open_folders_.back();
        auto made = parent.create_subfolder(relative_folder[depth]);
        if (!made) {
            return made.error();
        }
        open_folders_.push_back(std::move(made.value()));
        open_names_.push_back(relative_folder[depth]);
    }
    return open_folders_.empty() ? &root_ : &open_folders_.back();
}

Result<std::string> BackupCopies::copy(const OpenFolder& source, std::string_view name,
                                       const std::string& original,
                                       const std::vector<std::string>& relative_folder) {
    auto folder = folder_at(relative_folder);
    if (!folder) {
        return folder.error();
    }
    const std::size_t dot = name.rfind('.');
    const bool has_extension = dot != std::string_view::npos && dot > 0;
    const std::string_view stem = has_extension ? name.substr(0, dot) : name;
    const std::string_view extension = has_extension ? name.substr(dot) : "";
    std::string candidate(name);
    for (int number = 2;; ++number) {
        const auto copied = source.copy_file_to(name, *folder.value(), candidate);
        if (copied) {
            if (manifest_) {
                std::string relative;
                for (const std::string& folder_name : relative_folder) {
                    relative += folder_name + "\\";
                }
                // A copy the set does not record could not be restored: it goes again, and
                // the caller keeps the original.
                if (auto recorded = manifest_->add(original, relative + candidate); !recorded) {
                    if (auto removed = folder.value()->remove_file(candidate); !removed) {
                        engine_log::warning("删除未记录的备份副本失败: " + candidate + ", " +
                                            removed.error().description);
                    }
                    return recorded.error();
                }
            }
            return folder.value()->path_of(candidate);
        }
        if (copied.error().kind != ErrorKind::already_exists) {
            return copied.error();
        }
        candidate =
            std::string(stem) + " (" + std::to_string(number) + ")" + std::string(extension);
    }
}

}  // namespace tesvane
