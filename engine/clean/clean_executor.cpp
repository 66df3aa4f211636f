// The clean: clean_selected checks each chosen item's path and deals with the items one after
// another; single files go to the recycle bin and folder trees are emptied bottom-up
// (folder_clean.cpp), each copied into the clean's backup set first when backup is on.
#include "backup_set_folder.h"
#include "backup_store_access.h"
#include "clean_operations.h"
#include "item_clean.h"
#include "recycle_bin.h"
#include "recycle_entries_removal.h"
#include "target_check.h"
#include "tesvane/backup_store.h"
#include "tesvane/category_table.h"
#include "tesvane/distinct_sizes.h"
#include "tesvane/engine_log.h"
#include "tesvane/path_text.h"
#include "tesvane/saturating.h"

namespace tesvane {

using platform::ErrorKind;
using platform::OpenFolder;
using platform::OsError;
using platform::OsFailure;

namespace {

constexpr const char* kNotAFile = "不是文件";

// The error entry of an item that failed with `failure`.
CleanError item_error(const std::string& path, const std::exception& failure) {
    if (const auto* reasoned = dynamic_cast<const ReasonedFailure*>(&failure)) {
        return error_entry(path, reasoned->error(), reasoned->reason());
    }
    if (const auto* os = dynamic_cast<const OsFailure*>(&failure)) {
        return error_entry(path, os->error(), reason_of(os->error()));
    }
    return {path, failure.what()};
}

std::optional<BackupCopies> open_backup(const std::optional<std::string>& backup_set) {
    if (!backup_set) {
        return std::nullopt;
    }
    auto copies = BackupCopies::open(*backup_set);
    if (!copies) {
        throw OsFailure(copies.error());
    }
    return std::move(copies.value());
}

}  // namespace

std::optional<std::uint64_t> clean_checked_path(const ItemPath& path, const CleanContext& context) {
    // Only a path that names nothing any more passes without a word; one that cannot be
    // reached is a failure of its item.
    auto parent = OpenFolder::open_beneath_drive(platform::parent_path_text(path.canonical));
    if (!parent) {
        if (parent.error().kind == ErrorKind::not_found) {
            return std::nullopt;
        }
        throw OsFailure(parent.error());
    }
    const std::string_view name = file_name_of(path.canonical);
    const auto status = parent.value().entry_status(name);
    if (!status) {
        if (status.error().kind == ErrorKind::not_found) {
            return std::nullopt;
        }
        throw OsFailure(status.error());
    }
    if (status.value().is_link) {
        throw OsFailure(OsError{ErrorKind::not_contained, kLinkNotFollowed});
    }
    switch (status.value().type) {
        case platform::FileType::directory:
            return clean_folder_in(parent.value(), name, path, context);
        case platform::FileType::file:
            if (!before_cutoff(status.value().last_write, context.older_than)) {
                engine_log::info("跳过扫描后修改过的文件: " + path.spelled);
                return std::nullopt;  // written since the scan measured it
            }
            return clean_file_in(parent.value(), name, path, status.value(), context);
        default:
            return std::nullopt;  // neither a file nor a folder
    }
}

std::optional<OsError> changed_since_copied(const OpenFolder& folder, std::string_view name,
                                            const platform::EntryStatus& before,
                                            const platform::FileIdentity& copied) {
    auto now = folder.entry_status(name);
    if (!now) {
        return now.error();
    }
    if (now.value().type != platform::FileType::file || now.value().is_link ||
        now.value().size != before.size || now.value().last_write != before.last_write ||
        !(now.value().identity == copied)) {
        return OsError{ErrorKind::other, kChangedSinceCopied};
    }
    return std::nullopt;
}

std::uint64_t clean_file_in(const OpenFolder& folder, std::string_view name, const ItemPath& path,
                            const platform::EntryStatus& before, const CleanContext& context) {
    const std::uint64_t size = before.size;
    stop_if_cancelled(context);
    const std::string& shown = path.spelled;
    if (context.simulate) {
        engine_log::info("模拟删除文件: " + shown);
        count_freed(context, size, Removal::simulated);
        return size;
    }
    if (context.backup != nullptr) {
        platform::FileIdentity copied_from;
        const auto copy = context.backup->copy(folder, name, path.canonical, {}, &copied_from);
        if (!copy) {
            // No copy, no removal: the user asked for a copy before anything goes.
            engine_log::warning("备份文件 " + shown + " 失败: " + copy.error().description);
            throw ReasonedFailure(copy.error(), ErrorReason::backup_failed);
        }
        count_backed_up(context, size);
        engine_log::info("已备份文件: " + shown + " -> " + copy.value());
        // The copy waited for the disk: a file written to or put at the name meanwhile stays
        // (its copy stays in the set beside it).
        if (const auto changed = changed_since_copied(folder, name, before, copied_from)) {
            engine_log::warning("删除文件 " + shown + " 失败: " + changed->description);
            throw ReasonedFailure(*changed, ErrorReason::backup_failed);
        }
    }
    const auto recycled = folder.recycle(name);
    if (recycled && recycled.value() == 0) {
        engine_log::info("已删除文件到回收站: " + shown);
        count_freed(context, size, Removal::recycled);
        return size;
    }
    if (auto removed = folder.remove_file(name); !removed) {
        engine_log::error("清理文件 " + shown + " 失败: " + removed.error().description);
        throw OsFailure(removed.error());
    }
    engine_log::info("已直接删除文件: " + shown);
    count_freed(context, size, Removal::deleted);
    return size;
}

CleanReport clean_selected(const EngineContext& engine, const std::vector<ScanItem>& items,
                           std::stop_token stop, ProgressObserver* observer) {
    // Without the keep list nothing tells what the user keeps: a simulation may still show.
    if (!engine.options.simulate && !engine.options.settings_problem.empty()) {
        engine_log::error("拒绝清理: " + engine.options.settings_problem);
        throw OsFailure(OsError{ErrorKind::other, engine.options.settings_problem +
                                                      "; fix or remove it before a real clean"});
    }
    CleanMonitor monitor(observer, std::move(stop), items.size());
    engine_log::info("开始清理 " + std::to_string(items.size()) + " 个项目");
    CleanReport report;

    std::optional<BackupCopies> backup;
    if (engine.options.backup && !engine.options.simulate) {
        const platform::FileTime started = engine.now();
        if (auto ready = prepare_backup_store(engine.backup_dir); !ready) {
            throw OsFailure(ready.error());
        }
        auto made_set = create_backup_set(engine.backup_dir, started);
        if (!made_set) {
            throw OsFailure(made_set.error());
        }
        const std::string& set = made_set.value();
        // Written before retention runs, which thereby knows the new set for one of its own.
        auto manifest = BackupSetManifest::open(set, started);
        if (!manifest) {
            throw OsFailure(manifest.error());
        }
        // The new, empty set takes part as the newest. Retention that fails has logged why;
        // the clean goes on, as its store was checked and its set is made.
        try {
            clean_old_backups(engine);
        } catch (const std::exception&) {
        }
        auto copies = BackupCopies::open(set, std::move(manifest.value()));
        if (!copies) {
            throw OsFailure(copies.error());
        }
        backup = std::move(copies.value());
        report.backup_set = set;
    }
    // Whatever spelling reaches it, the backup store is never cleaned.
    TargetCheck targets(engine);
    const CleanContext context{.simulate = engine.options.simulate,
                               .backup = backup ? &*backup : nullptr,
                               .backup_store = targets.store_identity(),
                               .left_in_place = &report.errors,
                               .monitor = &monitor,
                               .keep = &engine.keep,
                               .parts = &report};
    // What a simulation would remove, by canonical path: summed at the end with each byte
    // once, as the selection line sums the scan's items. The list is no category of its own.
    ScanResults simulated;
    const auto count_item = [&](const std::string& checked, std::uint64_t bytes) {
        report.freed_space = saturating_add(report.freed_space, bytes);
        if (engine.options.simulate) {
            simulated.list(0).push_back(ScanItem{.path = checked, .size = bytes});
        }
    };

    const auto clean_item = [&](const ScanItem& item) {
        const std::string& path = item.path;
        const bool empties_bin = category_of(item.type) == Category::recycle;
        const std::optional<CheckedPath> target = CheckedPath::from_written(path);
        std::optional<ErrorReason> refused =
            target ? targets.place_refusal(*target) : ErrorReason::unsafe_path;
        // A recycle item empties the whole bin: one naming anything else is refused.
        if (!refused && empties_bin && !is_recycle_bin_path(target->text())) {
            refused = ErrorReason::unsafe_path;
        }
        // Emptying the bin takes all it holds: a backup store put in it too.
        if (!refused && empties_bin && targets.store_beneath(*target)) {
            refused = ErrorReason::backup_store;
        }
        // Emptying the bin cannot spare what the user keeps inside it.
        if (!refused && (engine.keep.keeps(target->text()) ||
                         (empties_bin && engine.keep.keeps_beneath(target->text())))) {
            refused = ErrorReason::kept;
        }
        if (refused) {
            engine_log::warning(
                (*refused == ErrorReason::kept ? "跳过用户保留的路径: " : "跳过不安全路径: ") +
                path);
            report.errors.push_back({path, refusal_text(*refused), *refused});
            return;
        }
        const std::string& checked = target->text();
        if (empties_bin && item.older_than != kNoAgeCutoff) {
            // Under an age rule only the entries deleted long enough ago go, one by one.
            RecycledCleanup cleanup =
                remove_recycled_before(item.older_than, engine.options.simulate);
            count_item(checked, cleanup.freed);
            if (!engine.options.simulate) {
                report.deleted_bytes = saturating_add(report.deleted_bytes, cleanup.freed);
            }
            report.cleaned_items.push_back(path);
            monitor.freed(0, cleanup.freed);
            std::move(cleanup.left.begin(), cleanup.left.end(), std::back_inserter(report.errors));
            return;
        }
        if (empties_bin) {
            // The bin is emptied, never copied.
            const RecycleBinResult emptied =
                engine.options.simulate ? RecycleBinResult{true, ""} : empty_recycle_bin();
            if (emptied.success) {
                count_item(checked, item.size);
                if (!engine.options.simulate) {
                    report.deleted_bytes = saturating_add(report.deleted_bytes, item.size);
                }
                report.cleaned_items.push_back(path);
                monitor.freed(0, item.size);
            } else {
                report.errors.push_back(
                    {path, emptied.error.empty() ? "清空回收站失败" : emptied.error});
            }
            return;
        }
        const std::uint64_t files_before = monitor.files_removed();
        const std::uint64_t bytes_before = monitor.bytes_freed();
        CleanContext item_context = context;
        item_context.older_than = item.older_than;
        try {
            const std::optional<std::uint64_t> freed =
                clean_checked_path({.canonical = checked, .spelled = path}, item_context);
            if (!freed) {
                return;  // names nothing any more: no trace
            }
            count_item(checked, *freed);
            report.cleaned_items.push_back(path);
        } catch (const OperationCancelled&) {
            report.cancelled = true;
            if (monitor.files_removed() > files_before) {
                // A folder stopped half-way: what went is cleaned and counted, and the error
                // says that the rest is still there.
                engine_log::warning("清理已取消，目录未清理完: " + path);
                count_item(checked, monitor.bytes_freed() - bytes_before);
                report.cleaned_items.push_back(path);
                report.errors.push_back({path, "清理已取消，目录未清理完", ErrorReason::cancelled});
            }
        } catch (const std::exception& failure) {
            engine_log::error("清理项目 " + path + " 时出错: " + failure.what());
            report.errors.push_back(item_error(path, failure));
        }
    };
    for (const ScanItem& item : items) {
        report.cancelled = monitor.cancelled();
        if (!report.cancelled) {
            clean_item(item);
        }
        if (report.cancelled) {
            engine_log::info("清理已取消");
            break;
        }
        monitor.item_done();
    }

    if (engine.options.simulate) {
        report.freed_space = distinct_total(simulated);
    }
    if (backup) {
        if (auto saved = backup->save_manifest(); !saved) {
            engine_log::warning("写入备份清单失败: " + engine.backup_dir + ", " +
                                saved.error().description);
        }
    }
    engine_log::info("清理完成，释放空间: " + std::to_string(report.freed_space) +
                     " 字节，错误: " + std::to_string(report.errors.size()));
    engine_log::flush();  // the clean's record is whole in the file once it has ended
    monitor.finish();
    return report;
}

namespace {

// The cleaners on their own: the path is checked as the clean checks an item's.
std::uint64_t clean_alone(const std::string& path, bool folder, const EngineContext& engine,
                          BackupCopies* backup) {
    TargetCheck targets(engine);
    const std::optional<CheckedPath> target = CheckedPath::from_written(path);
    if (const auto refused = target ? targets.removal_refusal(*target) : ErrorReason::unsafe_path) {
        throw ReasonedFailure(OsError{ErrorKind::other, refusal_text(*refused)}, *refused);
    }
    const std::string& checked = target->text();
    auto parent = OpenFolder::open_beneath_drive(platform::parent_path_text(checked));
    const std::string_view name = file_name_of(checked);
    const auto status = parent ? parent.value().entry_status(name)
                               : platform::Result<platform::EntryStatus>(parent.error());
    if (!status || status.value().is_link) {
        return 0;  // no entry of that path any more
    }
    // The file cleaner removes a file and nothing else: a folder sent whole to the bin would
    // take what the user keeps, and the backup store, along with it.
    if (!folder && status.value().type != platform::FileType::file) {
        engine_log::error("清理文件 " + path + " 失败: " + kNotAFile);
        throw OsFailure(OsError{ErrorKind::other, kNotAFile});
    }
    const ItemPath item{.canonical = checked, .spelled = path};
    const CleanContext context{.simulate = engine.options.simulate,
                               .backup = backup,
                               .backup_store = targets.store_identity(),
                               .left_in_place = nullptr,
                               .keep = &engine.keep};
    return folder ? clean_folder_in(parent.value(), name, item, context)
                  : clean_file_in(parent.value(), name, item, status.value(), context);
}

}  // namespace

std::uint64_t clean_file(const EngineContext& engine, const std::string& file_path,
                         const std::optional<std::string>& backup_set) {
    std::optional<BackupCopies> backup = open_backup(backup_set);
    return clean_alone(file_path, false, engine, backup ? &*backup : nullptr);
}

std::uint64_t clean_directory(const EngineContext& engine, const std::string& dir_path,
                              const std::optional<std::string>& backup_set) {
    std::optional<BackupCopies> backup = open_backup(backup_set);
    return clean_alone(dir_path, true, engine, backup ? &*backup : nullptr);
}

}  // namespace tesvane
