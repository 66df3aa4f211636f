// Copies into a backup set, one at a time or a batch of one folder's files at a time.
#include "backup_copies.h"

#include <algorithm>
#include <utility>

#include "tesvane/engine_log.h"

namespace tesvane {

using platform::CopyFlush;
using platform::ErrorKind;
using platform::OpenFolder;
using platform::OsError;
using platform::Result;

namespace {

// A copy's path relative to the set folder, as the record gives it.
std::string relative_path(const std::vector<std::string>& folder, const std::string& name) {
    // Each folder name is followed by a backslash, so {"a", "b"} and "x.tmp" give "a\b\x.tmp", and
    // an empty folder list gives the name alone.
    std::string relative;
    for (const std::string& folder_name : folder) {
        relative += folder_name + "\\";
    }
    return relative + name;
}

}  // namespace

Result<BackupCopies> BackupCopies::open(const std::string& set_folder,
                                        std::optional<BackupSetManifest> manifest) {
    auto root = OpenFolder::open_root(set_folder);
    if (!root) {
        return root.error();
    }
    return BackupCopies(std::move(root.value()), std::move(manifest));
}

Result<void> BackupCopies::save_manifest() {
    if (!manifest_) {
        return {};
    }
    // A failed save returns before any taken-back copy is removed, so they stay listed in
    // taken_back_ for a later save.
    if (auto saved = manifest_->save(); !saved) {
        return saved;
    }
    // No record names them any more.
    for (const auto& [relative_folder, names] : std::exchange(taken_back_, {})) {
        // A folder that cannot be opened leaves its taken-back copies on the disk without a
        // warning.
        if (auto folder = folder_at(relative_folder); folder) {
            remove_copies(*folder.value(), names);
        }
    }
    return {};
}

Result<const OpenFolder*> BackupCopies::folder_at(const std::vector<std::string>& relative_folder) {
    // Keeps the open prefix shared with the request: with {"a","b","c"} open and {"a","d"} asked
    // for, shared is 1, "b" and "c" are closed and "d" is made under "a".
    std::size_t shared = 0;
    while (shared < open_names_.size() && shared < relative_folder.size() &&
           open_names_[shared] == relative_folder[shared]) {
        ++shared;
    }
    // open_names_ and open_folders_ stay the same length, entry i being the folder at the first
    // i+1 names; a returned pointer lasts only until the next call trims or grows them.
    open_names_.resize(shared);
    open_folders_.erase(open_folders_.begin() + static_cast<std::ptrdiff_t>(shared),
                        open_folders_.end());
    for (std::size_t depth = shared; depth < relative_folder.size(); ++depth) {
        // Depth 0 hangs off the set's root, every deeper folder off the one just opened.
        const OpenFolder& parent = depth == 0 ? root_ : open_folders_.back();
        auto made = parent.create_subfolder(relative_folder[depth]);
        // A failure at some depth returns its error, leaving the folders opened above it in place
        // for the next call.
        if (!made) {
            return made.error();
        }
        open_folders_.push_back(std::move(made.value()));
        open_names_.push_back(relative_folder[depth]);
    }
    // An empty relative path asks for the root itself.
    return open_folders_.empty() ? &root_ : &open_folders_.back();
}

Result<std::string> BackupCopies::copy_to_free_name(const OpenFolder& source, std::string_view name,
                                                    const OpenFolder& folder, CopyFlush flush,
                                                    platform::FileIdentity* copied_from) {
    const std::size_t dot = name.rfind('.');
    // dot > 0 keeps a leading dot out of the split: ".bashrc" has no extension, "a.tmp" splits
    // into "a" and ".tmp", "x.tar.gz" into "x.tar" and ".gz".
    const bool has_extension = dot != std::string_view::npos && dot > 0;
    const std::string_view stem = has_extension ? name.substr(0, dot) : name;
    const std::string_view extension = has_extension ? name.substr(dot) : "";
    std::string candidate(name);
    // Tries the name itself, then "a (2).tmp", "a (3).tmp" and so on; only a name already taken
    // leads to the next number, any other error ends the loop.
    for (int number = 2;; ++number) {
        const auto copied = source.copy_file_to(name, folder, candidate, flush);
        if (copied) {
            if (copied_from != nullptr) {
                *copied_from = copied.value();
            }
            return candidate;
        }
        if (copied.error().kind != ErrorKind::already_exists) {
            return copied.error();
        }
        candidate =
            std::string(stem) + " (" + std::to_string(number) + ")" + std::string(extension);
    }
}

void BackupCopies::remove_copies(const OpenFolder& folder, const std::vector<std::string>& names) {
    for (const std::string& name : names) {
        // A copy that cannot be removed is only logged; the rest are still tried.
        if (auto removed = folder.remove_file(name); !removed) {
            engine_log::warning("删除未记录的备份副本失败: " + name + ", " +
                                removed.error().description);
        }
    }
}

Result<std::string> BackupCopies::copy(const OpenFolder& source, std::string_view name,
                                       const std::string& original,
                                       const std::vector<std::string>& relative_folder,
                                       platform::FileIdentity* copied_from) {
    auto folder = folder_at(relative_folder);
    if (!folder) {
        return folder.error();
    }
    // Unlike a batch copy, this one is flushed at once, before its record is written.
    auto copied = copy_to_free_name(source, name, *folder.value(), CopyFlush::at_once, copied_from);
    if (!copied) {
        return copied.error();
    }
    // A copy the set does not record could not be restored: it goes again, and the caller
    // keeps the original.
    if (manifest_) {
        if (auto recorded =
                manifest_->add(original, relative_path(relative_folder, copied.value()));
            !recorded) {
            remove_copies(*folder.value(), {copied.value()});
            return recorded.error();
        }
    }
    // The full path, built by the folder that holds the copy under its free name.
    return folder.value()->path_of(copied.value());
}

Result<std::string> BackupCopies::copy_into_batch(const OpenFolder& source, std::string_view name,
                                                  const std::string& original,
                                                  const std::vector<std::string>& relative_folder,
                                                  platform::FileIdentity* copied_from) {
    // Checked before folder_at, so a refused call leaves the batch's folder open.
    if (!batch_.empty() && relative_folder != batch_folder_) {
        return OsError{ErrorKind::other, "the backup batch holds another folder's copies"};
    }
    auto folder = folder_at(relative_folder);
    if (!folder) {
        return folder.error();
    }
    auto copied =
        copy_to_free_name(source, name, *folder.value(), CopyFlush::with_batch, copied_from);
    if (!copied) {
        return copied.error();
    }
    // batch_folder_ is set only once a first copy has succeeded, so a failed first copy does not
    // tie the batch to its folder.
    if (batch_.empty()) {
        batch_folder_ = relative_folder;
    }
    batch_.push_back(BackupCopy{original, copied.value()});
    return folder.value()->path_of(copied.value());
}

std::vector<Result<void>> BackupCopies::commit_batch() {
    // The batch is emptied before any step can fail, so every return leaves no batch behind.
    const std::vector<BackupCopy> batch = std::exchange(batch_, {});
    std::vector<Result<void>> results(batch.size());
    if (batch.empty()) {
        return results;
    }
    // The batch's folder is the one open last: nothing is opened again.
    auto folder = folder_at(batch_folder_);
    if (!folder) {
        results.assign(batch.size(), folder.error());
        return results;
    }
    std::vector<std::string> names;
    for (const BackupCopy& copy : batch) {
        names.push_back(copy.copy);
    }
    // First every copy whole on the disk with its name, then the lines that let a restore
    // find them: a line never stands for a copy the disk may not hold.
    const auto durable = folder.value()->make_files_durable(names);
    std::vector<std::string> dropped;
    std::vector<BackupCopy> flushed;
    std::vector<std::size_t> flushed_at;
    for (std::size_t index = 0; index < batch.size(); ++index) {
        // A failure to make the folder durable is every copy's result; otherwise each copy gets
        // its own file result.
        results[index] = durable.folders ? durable.files[index] : durable.folders;
        if (!results[index]) {
            dropped.push_back(names[index]);
            continue;
        }
        // flushed and flushed_at run in step: with three copies where copy 1 failed, flushed holds
        // copies 0 and 2, and a failure at recorded[1] maps back to index 2.
        flushed.push_back(
            BackupCopy{batch[index].original, relative_path(batch_folder_, names[index])});
        flushed_at.push_back(index);
    }
    // Without a manifest, durable copies succeed unrecorded.
    if (manifest_ && !flushed.empty()) {
        std::vector<Result<void>> recorded = manifest_->add_batch(flushed);
        for (std::size_t at = 0; at < recorded.size(); ++at) {
            if (!recorded[at]) {
                results[flushed_at[at]] = std::move(recorded[at]);
                dropped.push_back(names[flushed_at[at]]);
            }
        }
    }
    remove_copies(*folder.value(), dropped);
    // Only copies that passed both steps, in batch order, so take_back counts its copies from the
    // end of this list.
    committed_.clear();
    for (std::size_t index = 0; index < batch.size(); ++index) {
        if (results[index]) {
            committed_.push_back(names[index]);
        }
    }
    return results;
}

void BackupCopies::take_back(std::size_t count) {
    // A count larger than the last commit's copies takes all of them.
    count = std::min(count, committed_.size());
    if (count == 0) {
        return;
    }
    if (!manifest_) {
        // Nothing records them: they go now.
        if (auto folder = folder_at(batch_folder_); folder) {
            remove_copies(*folder.value(), {committed_.end() - static_cast<std::ptrdiff_t>(count),
                                            committed_.end()});
        }
        committed_.resize(committed_.size() - count);
        return;
    }
    // The removal waits for save_manifest, which deletes these names only once a manifest without
    // their lines is written.
    manifest_->forget_last(count);
    taken_back_.emplace_back(
        batch_folder_,
        std::vector<std::string>(committed_.end() - static_cast<std::ptrdiff_t>(count),
                                 committed_.end()));
    committed_.resize(committed_.size() - count);
}

void BackupCopies::drop_batch() {
    const std::vector<BackupCopy> batch = std::exchange(batch_, {});
    if (batch.empty()) {
        return;
    }
    // Nothing records these copies, so removing them is enough; a folder that cannot be opened
    // leaves them on the disk.
    if (auto folder = folder_at(batch_folder_); folder) {
        std::vector<std::string> names;
        for (const BackupCopy& copy : batch) {
            names.push_back(copy.copy);
        }
        remove_copies(*folder.value(), names);
    }
}

}  // namespace tesvane
