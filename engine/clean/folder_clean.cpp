// The folder cleaner: empties a folder tree bottom-up, each folder's files after everything
// beneath it and then its emptied subfolders. Only the folder being worked on is held open;
// its parent is opened again from it and must still be the same folder, so a tree of any
// depth is walked, and a folder swapped for a link meanwhile is never entered. With backup,
// a folder's files are copied a batch at a time, and the batch waits for the disk once
// before any of its originals goes.
#include <algorithm>

#include "item_clean.h"
#include "statuses_ahead.h"
#include "tesvane/engine_log.h"

namespace tesvane {

using platform::DirEntry;
using platform::FileIdentity;
using platform::FileType;
using platform::OpenFolder;
using platform::OsError;
using platform::OsFailure;

namespace {

// Bounds on a batch of copies not yet on the disk: what a kill or a failed flush leaves to
// copy again, and the unwritten data the system holds for it.
constexpr std::size_t kBatchFiles = 256;
constexpr std::uint64_t kBatchBytes = 64ull << 20;

struct Level {
    std::string name;  // empty for the folder item itself
    FileIdentity identity;
    std::vector<DirEntry> files{};
    std::vector<std::string> subfolders{};
    std::vector<bool> emptied{};  // per subfolder: everything in it went
    std::size_t next = 0;
    bool everything_removed = true;
};

class FolderClean {
  public:
    // A clean that removes files without copies reads their statuses only as they go, on a
    // second thread ahead of the removals; the others read them with the listing.
    explicit FolderClean(const CleanContext& context)
        : context_(context),
          statuses_as_files_go_(!context.simulate && context.backup == nullptr) {}
    FolderClean(const FolderClean&) = delete;
    FolderClean& operator=(const FolderClean&) = delete;
    // A clean stopped by a cancel or a failure keeps the originals of the batch copied so far,
    // and their copies go: nothing goes after the stop, nor waits for the disk.
    ~FolderClean() {
        if (context_.backup != nullptr) {
            context_.backup->drop_batch();
        }
    }

    std::uint64_t run(OpenFolder root) {
        current_ = std::move(root);
        if (auto entered = enter(); !entered) {
            throw OsFailure(entered.error());  // the item itself cannot be read
        }
        while (true) {
            Level& level = stack_.back();
            if (level.next < level.subfolders.size()) {
                descend(level.subfolders[level.next++]);
                continue;
            }
            deal_with_files(level);
            deal_with_subfolders(level);
            if (stack_.size() == 1) {
                return total_;
            }
            ascend();
        }
    }

  private:
    std::string path_of(std::string_view name) const { return current_->path_of(name); }

    // What the clean had to leave in place goes into the log, as the step that failed
    // (`step`), and into the report; a simulation leaves everything and reports nothing.
    void leave(const std::string& path, const OsError& error, const char* step) {
        leave(path, error, step, reason_of(error));
    }
    void leave(const std::string& path, const OsError& error, const char* step,
               ErrorReason reason) {
        if (context_.simulate) {
            return;
        }
        engine_log::warning(step + path + " 失败: " + error.description);
        if (context_.left_in_place != nullptr) {
            context_.left_in_place->push_back(error_entry(path, error, reason));
        }
    }

    // Lists the current folder onto the stack; its error when it cannot be read.
    platform::Result<void> enter(std::string name = {}) {
        auto listing =
            statuses_as_files_go_ ? current_->list_leaving_file_statuses() : current_->list();
        if (!listing) {
            return listing.error();
        }
        Level level{.name = std::move(name), .identity = current_->identity()};
        // Kept entries are neither entered nor removed, and their folder stays: what the user
        // asked for, so nothing is reported.
        if (context_.keep != nullptr &&
            leave_out_kept(*context_.keep, current_->path(), listing.value())) {
            level.everything_removed = false;
        }
        for (DirEntry& entry : listing.value()) {
            if (entry.type == FileType::directory && !entry.is_link) {
                level.subfolders.push_back(std::move(entry.name));
            } else if (entry.type == FileType::directory) {
                // A link to a folder is neither entered nor removed: it points elsewhere.
                leave(path_of(entry.name), {platform::ErrorKind::not_contained, kLinkNotFollowed},
                      "删除目录 ");
                level.everything_removed = false;
            } else {
                level.files.push_back(std::move(entry));
            }
        }
        level.emptied.assign(level.subfolders.size(), false);
        stack_.push_back(std::move(level));
        return {};
    }

    void descend(const std::string& name) {
        Level& parent = stack_.back();
        auto child = current_->open_subfolder(name);
        if (child && context_.backup_store && child.value().identity() == *context_.backup_store) {
            parent.everything_removed = false;  // the backup store is never cleaned
            return;
        }
        if (!child) {
            parent.everything_removed = false;
            // Gone meanwhile is no miss; a folder that cannot be entered leaves what it holds.
            if (child.error().kind != platform::ErrorKind::not_found) {
                leave(path_of(name), child.error(), "删除目录 ");
            }
            return;
        }
        const FileIdentity parent_identity = parent.identity;
        current_ = std::move(child.value());
        if (auto entered = enter(name); !entered) {
            leave(current_->path(), entered.error(), "删除目录 ");
            stack_.back().everything_removed = false;
            return_to(parent_identity);
        }
    }

    void ascend() {
        const Level done = std::move(stack_.back());
        stack_.pop_back();
        return_to(stack_.back().identity);
        const std::size_t index = stack_.back().next - 1;
        stack_.back().emptied[index] = done.everything_removed;
    }

    // Opens the parent again from the current folder; a parent that is not the folder it
    // was ends the folder's cleaning.
    void return_to(const FileIdentity& parent_identity) {
        auto parent = current_->open_parent(parent_identity);
        if (!parent) {
            throw OsFailure(parent.error());
        }
        current_ = std::move(parent.value());
    }

    std::vector<std::string> relative_folder() const {
        std::vector<std::string> names;
        for (std::size_t depth = 1; depth < stack_.size(); ++depth) {
            names.push_back(stack_[depth].name);
        }
        return names;
    }

    void deal_with_files(Level& level) {
        StatusesAhead::Folder statuses(statuses_, *current_, level.files);
        for (std::size_t index = 0; index < level.files.size(); ++index) {
            const DirEntry& entry = statuses.at(index);
            if (entry.type != FileType::file) {
                level.everything_removed = false;  // pipes, sockets, dangling links stay
                continue;
            }
            if (entry.status_error) {
                leave(path_of(entry.name), *entry.status_error, "删除文件 ");
                level.everything_removed = false;
                continue;
            }
            // Under an age rule a younger file stays, and so does a link, whose own age the
            // listing does not give.
            if (context_.older_than != kNoAgeCutoff &&
                (entry.is_link || !before_cutoff(entry.last_write, context_.older_than))) {
                level.everything_removed = false;
                continue;
            }
            // Between two files, never within one: what went has its copy, what stays is whole.
            // A batch copied so far is dropped with the clean (~FolderClean): its originals stay.
            stop_if_cancelled(context_);
            // A link to a file goes as a link: its target, elsewhere, stays and frees nothing.
            const std::uint64_t size = entry.is_link ? 0 : entry.size;
            if (context_.simulate) {
                total_ += size;
                count_freed(context_, size, Removal::simulated);
                continue;
            }
            if (context_.backup == nullptr) {
                remove_original(level, entry.name, size, entry.is_link);
                continue;
            }
            // No copy, no removal: the user asked for a copy before anything goes, and a
            // link has none that a restore could put back.
            FileIdentity copied_from;
            auto copy = entry.is_link ? platform::Result<std::string>(OsError{
                                            platform::ErrorKind::not_contained, kLinkNotCopied})
                                      : context_.backup->copy_into_batch(
                                            *current_, entry.name, path_of(entry.name),
                                            relative_folder(), &copied_from);
            if (!copy) {
                leave(path_of(entry.name), copy.error(), "备份文件 ",
                      entry.is_link ? ErrorReason::link : ErrorReason::backup_failed);
                level.everything_removed = false;
                continue;
            }
            batch_.push_back(Copied{entry.name, size, entry.last_write, copied_from});
            batch_bytes_ += size;
            if (batch_.size() >= kBatchFiles || batch_bytes_ >= kBatchBytes) {
                finish_batch(level);
            }
        }
        // The folder's subfolders go only once the batch holding its last files has.
        finish_batch(level);
    }

    // Puts the batch's copies on the disk and in the set's journal, then lets their originals
    // go; an original whose copy could not be made durable or recorded stays.
    void finish_batch(Level& level) {
        if (batch_.empty()) {
            return;
        }
        std::vector<platform::Result<void>> committed = context_.backup->commit_batch();
        const std::vector<Copied> batch = std::exchange(batch_, {});
        batch_bytes_ = 0;
        for (std::size_t index = 0; index < batch.size(); ++index) {
            if (!committed[index]) {
                leave(path_of(batch[index].name), committed[index].error(), "备份文件 ",
                      ErrorReason::backup_failed);
                level.everything_removed = false;
                continue;
            }
            // A cancel lands between two removals as between two files: the originals left
            // stay, and the set does not keep their copies.
            if (context_.monitor != nullptr && context_.monitor->cancelled()) {
                context_.backup->take_back(static_cast<std::size_t>(std::count_if(
                    committed.begin() + static_cast<std::ptrdiff_t>(index), committed.end(),
                    [](const auto& result) { return bool(result); })));
                stop_if_cancelled(context_);
            }
            // The original waited for its batch: one written to since it was listed, or another
            // file put at its name, is not what its copy holds, and stays (the copy stays in
            // the set beside it).
            const Copied& copied = batch[index];
            if (auto changed = changed_since_copied(
                    *current_, copied.name,
                    {.type = FileType::file, .size = copied.size, .last_write = copied.last_write},
                    copied.identity)) {
                leave(path_of(batch[index].name), *changed, "删除文件 ",
                      ErrorReason::backup_failed);
                level.everything_removed = false;
                continue;
            }
            count_backed_up(context_, batch[index].size);
            remove_original(level, batch[index].name, batch[index].size, false);
        }
    }

    void remove_original(Level& level, const std::string& name, std::uint64_t size, bool is_link) {
        if (auto removed = current_->remove_file(name); !removed) {
            leave(path_of(name), removed.error(), "删除文件 ");
            level.everything_removed = false;
            return;
        }
        total_ += size;
        count_freed(context_, size, Removal::deleted);
        engine_log::info((is_link ? "已删除链接: " : "已删除文件: ") + path_of(name));
    }

    void deal_with_subfolders(Level& level) {
        for (std::size_t index = 0; index < level.subfolders.size(); ++index) {
            if (context_.simulate || !level.emptied[index]) {
                level.everything_removed = false;
                continue;
            }
            const std::string& name = level.subfolders[index];
            if (auto removed = current_->remove_empty_folder(name); !removed) {
                leave(path_of(name), removed.error(), "删除目录 ");
                level.everything_removed = false;
                continue;
            }
            engine_log::info("已删除空目录: " + path_of(name));
        }
    }

    // A file of the current folder whose copy waits in the backup's batch.
    struct Copied {
        std::string name;
        std::uint64_t size;
        platform::FileTime last_write;  // as listed
        FileIdentity identity;          // of the file copied
    };

    const CleanContext& context_;
    const bool statuses_as_files_go_;
    std::vector<Copied> batch_;
    std::uint64_t batch_bytes_ = 0;
    std::optional<OpenFolder> current_;
    StatusesAhead statuses_;  // after current_: its helper ends before the folder closes
    std::vector<Level> stack_;
    std::uint64_t total_ = 0;
};

}  // namespace

std::uint64_t clean_folder_in(const OpenFolder& parent, std::string_view name, const ItemPath& path,
                              const CleanContext& context) {
    try {
        if (context.simulate) {
            engine_log::info("模拟清理目录: " + path.spelled);
        }
        auto folder = parent.open_subfolder(name);
        if (!folder) {
            throw OsFailure(folder.error());
        }
        if (context.backup_store && folder.value().identity() == *context.backup_store) {
            throw ReasonedFailure(OsError{platform::ErrorKind::not_contained, "备份目录，不清理"},
                                  ErrorReason::backup_store);
        }
        return FolderClean(context).run(std::move(folder.value()));
    } catch (const OsFailure& failure) {
        engine_log::error("清理目录 " + path.spelled + " 失败: " + failure.error().description);
        throw;
    }
}

}  // namespace tesvane
