// The facade's clean, plan run, restore and backup-store members: each forwards to its
// operation on the engine's context.
#include "clean_operations.h"
#include "plan_run.h"
#include "tesvane/backup_restore.h"
#include "tesvane/backup_store.h"
#include "tesvane/cleaner_logic.h"

namespace tesvane {

// Each call below names its operation with tesvane::, because unqualified lookup inside a member
// finds the member of the same name first and would call this function instead of the free one.
BackupListing CleanerLogic::get_backup_info() const {
    return tesvane::get_backup_info(context_);
}

void CleanerLogic::clean_old_backups() const {
    tesvane::clean_old_backups(context_);
}

RestoreReport CleanerLogic::restore_backup(const RestoreRequest& request, std::stop_token stop,
                                           ProgressObserver* observer,
                                           const RestoredSink& sink) const {
    // The stop token is moved into the operation, which alone watches it from here on.
    return tesvane::restore_backup(context_, request, std::move(stop), observer, sink);
}

std::vector<BackupSetFile> CleanerLogic::backup_set_files(const std::string& set_folder) const {
    return tesvane::backup_set_files(context_, set_folder);
}

void CleanerLogic::delete_backup_set(const std::string& set_folder) const {
    tesvane::delete_backup_set(context_, set_folder);
}

CleanReport CleanerLogic::clean_selected(const std::vector<ScanItem>& items, std::stop_token stop,
                                         ProgressObserver* observer) const {
    return tesvane::clean_selected(context_, items, std::move(stop), observer);
}

// The simulate flag is given per call, beside the context, which holds its own options.simulate.
CleanReport CleanerLogic::run_plan(const CleanPlan& plan, bool simulate, std::stop_token stop,
                                   ProgressObserver* observer) const {
    return tesvane::run_plan(context_, plan, simulate, std::move(stop), observer);
}

std::uint64_t CleanerLogic::_clean_file(const std::string& file_path,
                                        const std::optional<std::string>& backup_set) const {
    // Unqualified here: the class has no member called clean_file, so lookup reaches the free
    // function in tesvane.
    return clean_file(context_, file_path, backup_set);
}

std::uint64_t CleanerLogic::_clean_directory(const std::string& dir_path,
                                             const std::optional<std::string>& backup_set) const {
    // As above, clean_directory resolves to the free function taking the context first.
    return clean_directory(context_, dir_path, backup_set);
}

}  // namespace tesvane
