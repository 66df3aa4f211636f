// The clean: clean_selected deals with the chosen items one after another; _clean_file sends
// single files to the recycle bin and _clean_directory empties folder trees bottom-up, each
// copying into the clean's backup set first when backup is on.
#include <algorithm>

#include "backup_store.h"
#include "cleaner_logic.h"
#include "engine_log.h"
#include "folder_walk.h"
#include "location_rules.h"
#include "path_text.h"
#include "recycle_bin.h"

namespace tesvane {

using platform::DirEntry;
using platform::ErrorKind;
using platform::FileType;
using platform::is_expected;
using platform::OsError;
using platform::OsFailure;

namespace {

// Copies a file into the backup set, keeping its times and read-only attribute, under a name
// no earlier copy holds: "name.ext", else "name (2).ext", "name (3).ext"… Returns the target.
// `made_folder` remembers the folder created last, so that a folder's files create it once.
platform::Result<std::string> back_up(const std::string& source, const std::string& target,
                                      std::string& made_folder) {
    const std::string folder(parent_of(target));
    if (folder != made_folder) {
        if (auto made = platform::create_directories(folder); !made) {
            return made.error();
        }
        made_folder = folder;
    }
    const std::string name(file_name_of(target));
    const std::size_t dot = name.rfind('.');
    const bool has_extension = dot != std::string::npos && dot > 0;
    const std::string stem = has_extension ? name.substr(0, dot) : name;
    const std::string extension = has_extension ? name.substr(dot) : "";
    std::string candidate = target;
    for (int number = 2;; ++number) {
        const auto copied = platform::copy_file_keeping_times(source, candidate);
        if (copied) {
            return candidate;
        }
        if (copied.error().kind != ErrorKind::already_exists) {
            return copied.error();
        }
        candidate = join_path(folder, stem + " (" + std::to_string(number) + ")" + extension);
    }
}

// The folder of a post-order walk: its listing is read before its subfolders are entered.
struct PendingFolder {
    std::string path{};
    std::vector<DirEntry> files{};
    std::vector<std::string> subfolders{};
    std::size_t next_subfolder = 0;
};

std::optional<PendingFolder> read_folder(const std::string& path) {
    auto listing = platform::list_directory(path);
    if (!listing) {
        return std::nullopt;  // unreadable: passed over with everything beneath it
    }
    PendingFolder folder{.path = path};
    // Links to folders go with the folders and are neither entered nor removed.
    for (const std::string& name : take_subfolder_names(listing.value())) {
        folder.subfolders.push_back(join_path(path, name));
    }
    folder.files = std::move(listing.value());
    return folder;
}

}  // namespace

CleanReport CleanerLogic::clean_selected(const std::vector<ScanItem>& items) const {
    engine_log::info("开始清理 " + std::to_string(items.size()) + " 个项目");
    CleanReport report;

    std::optional<std::string> backup_set;
    if (options_.backup && !options_.simulate) {
        const std::string set = join_path(backup_dir_, backup_set_name(now()));
        if (auto made = platform::create_directories(set); !made) {
            throw OsFailure(made.error());
        }
        clean_old_backups();  // the new, empty set takes part as the newest
        backup_set = set;
    }

    for (const ScanItem& item : items) {
        const std::string& path = item.path;
        // A recycle item empties the whole bin: one naming anything else is refused.
        if (!_is_safe_path(path) || (item.type == "recycle" && !is_recycle_bin_path(path))) {
            engine_log::warning("跳过不安全路径: " + path);
            report.errors.push_back({path, "不安全的路径"});
            continue;
        }
        if (item.type == "recycle") {
            // The bin is emptied, never copied.
            const RecycleBinResult emptied =
                options_.simulate ? RecycleBinResult{true, ""} : _empty_recycle_bin();
            if (emptied.success) {
                report.freed_space += item.size;
                report.cleaned_items.push_back(path);
            } else {
                report.errors.push_back(
                    {path, emptied.error.empty() ? "清空回收站失败" : emptied.error});
            }
            continue;
        }
        try {
            // One look at the path decides, and serves as the cleaners' own existence test; a
            // path that names nothing any more leaves no trace.
            const auto status = platform::status(path);
            const platform::FileType type = status ? status.value().type : FileType::none;
            std::uint64_t freed = 0;
            if (type == FileType::directory) {
                freed = clean_existing_directory(path, backup_set);
            } else if (type == FileType::file) {
                freed = clean_existing_file(path, status.value().size, backup_set);
            } else {
                continue;
            }
            report.freed_space += freed;
            report.cleaned_items.push_back(path);
        } catch (const std::exception& failure) {
            engine_log::error("清理项目 " + path + " 时出错: " + failure.what());
            report.errors.push_back({path, failure.what()});
        }
    }

    engine_log::info("清理完成，释放空间: " + std::to_string(report.freed_space) +
                     " 字节，错误: " + std::to_string(report.errors.size()));
    return report;
}

std::uint64_t CleanerLogic::_clean_file(const std::string& file_path,
                                        const std::optional<std::string>& backup_set) const {
    // The size comes with the existence test: a path whose attributes cannot be read counts
    // as gone, as the existence test alone would have it.
    const auto status = platform::status(file_path);
    if (!status) {
        return 0;
    }
    return clean_existing_file(file_path, status.value().size, backup_set);
}

std::uint64_t CleanerLogic::clean_existing_file(
    const std::string& file_path, std::uint64_t size,
    const std::optional<std::string>& backup_set) const {
    if (options_.simulate) {
        engine_log::info("模拟删除文件: " + file_path);
        return size;
    }

    if (backup_set) {
        std::string made_folder;
        const auto copy =
            back_up(file_path, join_path(*backup_set, file_name_of(file_path)), made_folder);
        if (copy) {
            engine_log::info("已备份文件: " + file_path + " -> " + copy.value());
        } else {
            engine_log::warning("备份文件 " + file_path + " 失败: " + copy.error().description);
        }
    }

    const auto recycled = platform::shell_recycle_file(file_path);
    if (recycled && recycled.value() == 0) {
        engine_log::info("已删除文件到回收站: " + file_path);
        return size;
    }
    if (auto removed = platform::remove_file(file_path); !removed) {
        engine_log::error("清理文件 " + file_path + " 失败: " + removed.error().description);
        throw OsFailure(removed.error());
    }
    engine_log::info("已直接删除文件: " + file_path);
    return size;
}

std::uint64_t CleanerLogic::_clean_directory(const std::string& dir_path,
                                             const std::optional<std::string>& backup_set) const {
    if (!platform::exists(dir_path)) {
        return 0;
    }
    return clean_existing_directory(dir_path, backup_set);
}

std::uint64_t CleanerLogic::clean_existing_directory(
    const std::string& dir_path, const std::optional<std::string>& backup_set) const {
    try {
        if (options_.simulate) {
            engine_log::info("模拟清理目录: " + dir_path);
            return total_of_tree(dir_path).bytes;
        }
        return empty_folder_tree(dir_path, backup_set);
    } catch (const OsFailure& failure) {
        engine_log::error("清理目录 " + dir_path + " 失败: " + failure.error().description);
        throw;
    }
}

std::uint64_t CleanerLogic::empty_folder_tree(const std::string& dir_path,
                                              const std::optional<std::string>& backup_set) const {
    std::uint64_t total = 0;
    std::string made_folder;  // the backup folder created last
    std::vector<PendingFolder> stack;
    if (auto root = read_folder(dir_path)) {
        stack.push_back(std::move(*root));
    }
    while (!stack.empty()) {
        PendingFolder& top = stack.back();
        if (top.next_subfolder < top.subfolders.size()) {
            const std::string& subfolder = top.subfolders[top.next_subfolder++];
            if (auto child = read_folder(subfolder)) {
                stack.push_back(std::move(*child));  // invalidates `top`
            }
            continue;
        }
        const PendingFolder folder = std::move(top);
        stack.pop_back();

        platform::FolderFiles removable(folder.path);
        for (const DirEntry& entry : folder.files) {
            const std::string path = join_path(folder.path, entry.name);
            if (backup_set) {
                const std::string relative =
                    path.substr(path.find_first_not_of("\\/", dir_path.size()));
                if (auto copy = back_up(path, join_path(*backup_set, relative), made_folder);
                    !copy) {
                    engine_log::warning("备份文件 " + path + " 失败: " + copy.error().description);
                }
            }
            if (entry.type != FileType::file) {
                continue;
            }
            std::optional<OsError> failure = entry.status_error;
            if (!failure) {
                if (auto removed = removable.remove(entry.name); removed) {
                    total += entry.size;
                    engine_log::info("已删除文件: " + path);
                    continue;
                } else {
                    failure = removed.error();
                }
            }
            if (!is_expected(*failure)) {
                throw OsFailure(*failure);
            }
            engine_log::warning("删除文件 " + path + " 失败: " + failure->description);
        }

        for (const std::string& subfolder : folder.subfolders) {
            if (!platform::exists(subfolder)) {
                continue;
            }
            const auto listing = platform::list_directory(subfolder);
            platform::Result<void> removed;
            if (!listing) {
                removed = listing.error();
            } else if (listing.value().empty()) {
                removed = platform::remove_empty_directory(subfolder);
                if (removed) {
                    engine_log::info("已删除空目录: " + subfolder);
                }
            }
            if (!removed) {
                if (!is_expected(removed.error())) {
                    throw OsFailure(removed.error());
                }
                engine_log::warning("删除目录 " + subfolder +
                                    " 失败: " + removed.error().description);
            }
        }
    }
    return total;
}

}  // namespace tesvane
