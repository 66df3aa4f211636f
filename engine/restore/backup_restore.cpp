// The restore: every chosen copy of a set goes back to the original path its manifest
// records, after the same checks as a clean's item (canonical path on drive C:, not
// protected, not in the backup store, no link on the way). Missing folders are created
// beneath the drive; an existing file is never overwritten. Each file is written whole beside
// its target, unnamed or under a temporary name, put on the disk with the others of its batch
// and given its name, and counts as restored only if it still is at that path once the name is
// on the disk.
#include "tesvane/backup_restore.h"

#include "backup_manifest.h"
#include "backup_sets.h"
#include "progress_relay.h"
#include "restore_batch.h"
#include "restore_choice.h"
#include "restore_targets.h"
#include "restored_files.h"
#include "target_check.h"
#include "tesvane/engine_log.h"
#include "tesvane/path_text.h"
#include "tesvane/saturating.h"

namespace tesvane {

using platform::ErrorKind;
using platform::OpenFolder;
using platform::OsError;
using platform::OsFailure;
using platform::Result;

namespace {

class Restore {
  public:
    Restore(const EngineContext& engine, const RestoreRequest& request, SetReader& reader,
            RestoreReport& report, const RestoredSink& sink)
        : request_(request),
          reader_(reader),
          report_(report),
          targets_(request.simulate),
          checks_(engine),
          restored_(report, sink),
          batch_(request.existing, report, restored_.placed(), &platform::StagedFile::make_durable,
                 [this] { restored_.confirm(); }) {}

    void restore(const BackupCopy& copy) {
        if (batch_.full()) {
            batch_.finish();
        }
        try {
            restore_checked(copy);
        } catch (const OsFailure& failure) {
            engine_log::error("恢复文件 " + copy.original + " 失败: " + failure.what());
            report_.errors.push_back(
                error_entry(copy.original, failure.error(), reason_of(failure.error())));
        }
    }

    std::uint64_t last_size() const { return last_size_; }
    // Finishes the last batch and reports its files.
    void finish() { batch_.close(); }

  private:
    // The original as a clean's item is checked; only a path the manifest spells in its one
    // canonical form is taken ("C:\..\x" names C:\x, but no clean wrote it so). Its folder
    // is read in the system's form once per run of its files, and its name looked up in that
    // folder's listing, in letter case as Windows matches names.
    std::optional<std::string> checked_original(const std::string& original, ErrorReason& refused) {
        refused = ErrorReason::unsafe_path;
        const auto written = canonical_drive_path(original);
        if (!written || *written != original || original.size() <= 3) {
            return std::nullopt;
        }
        const std::string parent = platform::parent_path_text(original);
        if (parent != parent_) {
            parent_ = parent;
            checked_parent_ = canonical_item_path(parent);
        }
        if (!checked_parent_) {
            return std::nullopt;
        }
        // The system reads the name from its text first (a device name, trailing dots), then
        // the folder's listing gives the spelling of what that reading names.
        std::string read =
            platform::system_full_path_of_new_name(*checked_parent_, file_name_of(original));
        if (platform::parent_path_text(read) == *checked_parent_) {
            if (const auto spelled =
                    targets_.spelling_in(*checked_parent_, std::string(file_name_of(read)))) {
                read = join_path(*checked_parent_, *spelled);
            }
        }
        auto checked = CheckedPath::from_read(read);
        if (!checked || is_restore_temporary_name(file_name_of(checked->text()))) {
            return std::nullopt;
        }
        if (const auto place = checks_.place_refusal(*checked)) {
            refused = *place;
            return std::nullopt;
        }
        return checked->text();
    }

    void restore_checked(const BackupCopy& copy) {
        last_size_ = 0;
        ErrorReason refused{};
        const auto target = checked_original(copy.original, refused);
        if (!target) {
            engine_log::warning("跳过不安全路径: " + copy.original);
            report_.errors.push_back({copy.original, refusal_text(refused), refused});
            return;
        }
        const std::string copy_path = copy_path_in(reader_.set().path(), copy.copy);
        auto source = reader_.locate(copy.copy);
        if (!source) {
            throw OsFailure(source.error());
        }
        const auto status = reader_.regular_file(source.value());
        if (!status) {
            throw OsFailure(status.error());
        }
        const std::uint64_t size = status.value().size;
        const std::string parent = platform::parent_path_text(*target);
        const std::string name(file_name_of(*target));
        auto folder = targets_.at(parent);
        batch_.add_changed(targets_.take_changed_parents());
        if (!folder) {
            throw OsFailure(folder.error());
        }
        // The first name that looks free. A real restore learns of a name taken in a way the
        // listing missed (another process, letter case beyond ASCII) from the rename, when its
        // batch is finished; a simulation asks the system.
        int number = 0;
        std::string candidate = name;
        while (targets_.taken(candidate) ||
               (request_.simulate && exists_in(folder.value(), candidate))) {
            if (request_.existing == ExistingFile::skip) {
                engine_log::info("恢复时跳过已存在的文件: " + copy.original);
                report_.skipped.push_back({copy.original, "文件已存在", ErrorReason::exists});
                return;
            }
            if (++number > kMaxBesideNames) {
                throw OsFailure(
                    OsError{ErrorKind::already_exists, "no free name beside " + *target});
            }
            candidate = beside_name(name, number);
        }
        targets_.add(candidate);  // simulated too: the next file sees the name taken
        last_size_ = size;
        if (request_.simulate) {
            const std::string restored_to = join_path(parent, candidate);
            engine_log::info("模拟恢复文件: " + restored_to + " <- " + copy_path);
            restored_.add_simulated({copy.original, restored_to, size});
            return;
        }
        // A file at the temporary name may be what a killed restore left: the copy is written
        // there, which removes it only where it is such a leftover. Elsewhere it is written
        // unnamed, so that a restore killed now leaves nothing of it.
        const std::string temporary = restore_temporary_name(candidate);
        const auto staging = targets_.taken(temporary) ? platform::Staging::temporary_name
                                                       : platform::Staging::unnamed;
        // The copy was found a regular file just above: it is opened as that very file.
        auto staged = source.value().folder->stage_copy(
            source.value().name, *folder.value(), temporary, staging, &status.value().identity);
        if (!staged) {
            throw OsFailure(staged.error());
        }
        batch_.add({std::move(staged.value()), targets_.held(), parent, name, number, copy.original,
                    copy_path, size});
    }

    // Whether anything is at the name, as the system matches names (in a folder that exists).
    static bool exists_in(const OpenFolder* folder, const std::string& name) {
        if (folder == nullptr) {
            return false;
        }
        const auto status = folder->entry_status(name);
        if (!status && status.error().kind != ErrorKind::not_found) {
            throw OsFailure(status.error());
        }
        return status.ok();
    }

    const RestoreRequest& request_;
    SetReader& reader_;
    RestoreReport& report_;
    TargetFolders targets_;
    TargetCheck checks_;
    std::uint64_t last_size_ = 0;
    RestoredFiles restored_;
    RestoreBatch batch_;
    std::string parent_;  // the last original's folder, as the manifest spells it
    std::optional<std::string> checked_parent_;
};

}  // namespace

RestoreReport restore_backup(const EngineContext& engine, const RestoreRequest& request,
                             std::stop_token stop, ProgressObserver* observer,
                             const RestoredSink& sink) {
    auto opened = open_store_set(engine.backup_dir, request.set_folder);
    if (!opened) {
        throw OsFailure(opened.error());
    }
    const std::string set_path = opened.value().set.path();
    const auto record = read_restorable_record(set_path);
    if (!record) {
        throw OsFailure(record.error());
    }
    RestoreReport report{.simulated = request.simulate};
    // The record is read through once to count the copies asked for, then once to restore.
    CopyChoice choice(request.originals);
    std::size_t chosen = record.value().size();
    if (!request.originals.empty()) {
        chosen = 0;
        if (auto counted = record.value().for_each(
                [&](const BackupCopy& copy) { return chosen += choice.takes(copy), true; });
            !counted) {
            throw OsFailure(counted.error());
        }
    }
    choice.add_missing(report.errors);
    engine_log::info("开始恢复 " + std::to_string(chosen) + " 个文件");

    SetReader reader(std::move(opened.value().set));
    Restore restore(engine, request, reader, report, sink);
    ProgressRelay relay(observer);
    RestoreProgress progress{.files_total = chosen};
    const auto read = record.value().for_each([&](const BackupCopy& copy) {
        if (!choice.takes(copy)) {
            return true;
        }
        if (stop.stop_requested()) {
            report.cancelled = true;
            engine_log::info("恢复已取消");
            return false;
        }
        restore.restore(copy);
        ++progress.files_done;
        progress.bytes_restored = saturating_add(progress.bytes_restored, restore.last_size());
        relay.offer([&] { return progress; });
        return true;
    });
    // A cancel stops between two files: those already written still take their names.
    restore.finish();
    if (!read) {
        // The set changed under the restore: what it wrote stays reported.
        engine_log::error("读取备份清单失败: " + read.error().description);
        report.errors.push_back(error_entry(set_path, read.error(), reason_of(read.error())));
    }
    engine_log::info("恢复完成，恢复: " + std::to_string(report.restored_bytes) +
                     " 字节，错误: " + std::to_string(report.errors.size()));
    relay.finish([&] { return progress; });
    return report;
}

}  // namespace tesvane
