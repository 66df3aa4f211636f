// BackupsPage's actions: restoring a set or chosen files on a RestoreWorker with its progress
// and report, opening a set's folder, and deleting a set.
#include <QMessageBox>

#include "backups_page.h"
#include "config.h"
#include "folder_opener.h"
#include "report_text.h"
#include "restore_worker.h"
#include "tesvane/cleaner_logic.h"
#include "worker_thread.h"

namespace tesvane {

void BackupsPage::restore_set() {
    const BackupEntry* set = chosen_set();
    if (set == nullptr || !set->restorable) {
        return;
    }
    std::uint64_t bytes = 0;
    for (const BackupSetFile& file : files_model->files()) {
        bytes += file.size;
    }
    start_restore({.set_folder = set->path}, files_model->files().size(), bytes);
}

void BackupsPage::restore_selected_files() {
    const BackupEntry* set = chosen_set();
    if (set == nullptr || !set->restorable) {
        return;
    }
    RestoreRequest request{.set_folder = set->path};
    std::uint64_t bytes = 0;
    for (const QModelIndex& row : files_view->selectionModel()->selectedRows()) {
        const BackupSetFile& file = files_model->file_at(row.row());
        request.originals.push_back(file.original);
        bytes += file.size;
    }
    if (request.originals.empty()) {
        return;
    }
    const std::size_t files = request.originals.size();
    start_restore(std::move(request), files, bytes);
}

void BackupsPage::start_restore(RestoreRequest request, std::uint64_t files, std::uint64_t bytes) {
    if (blocked || is_restoring) {
        return;
    }
    const auto answer = QMessageBox::question(
        this, t("restore_title"),
        t("confirm_restore", {{"files", files_text(lang, files)}, {"size", size_of(bytes)}}),
        QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
    if (answer != QMessageBox::Yes) {
        return;
    }
    is_restoring = true;
    report_quietly = false;
    progress_bar->setRange(0, static_cast<int>(std::min<std::uint64_t>(files, INT_MAX)));
    progress_bar->setValue(0);
    progress_label->clear();
    cancel_button->setEnabled(true);
    show_restoring(true);

    retire_worker(restore_worker);
    restore_worker = new RestoreWorker(cleaner, std::move(request));
    connect(restore_worker, &RestoreWorker::progress, this, &BackupsPage::on_restore_progress);
    connect(restore_worker, &RestoreWorker::finished, this, &BackupsPage::on_restore_finished);
    connect(restore_worker, &RestoreWorker::error, this, &BackupsPage::on_restore_error);
    restore_worker->start();
}

void BackupsPage::cancel_restore(bool quietly) {
    if (!is_restoring) {
        return;
    }
    report_quietly = report_quietly || quietly;
    restore_worker->cancel();
    cancel_button->setEnabled(false);
    progress_label->setText(t("cancelling"));
}

void BackupsPage::on_restore_progress(const RestoreProgress& progress) {
    if (!is_restoring) {
        return;  // a late report of a restore that has ended
    }
    progress_bar->setRange(0,
                           static_cast<int>(std::min<std::size_t>(progress.files_total, INT_MAX)));
    progress_bar->setValue(static_cast<int>(std::min<std::size_t>(progress.files_done, INT_MAX)));
    progress_label->setText(
        t("progress_restore", {{"done", static_cast<qulonglong>(progress.files_done)},
                               {"total", static_cast<qulonglong>(progress.files_total)},
                               {"size", size_of(progress.bytes_restored)}}));
}

void BackupsPage::end_restore() {
    is_restoring = false;
    show_restoring(false);
}

// The progress row while a restore runs; the buttons follow, and so does the window.
void BackupsPage::show_restoring(bool restoring) {
    for (QWidget* widget :
         {static_cast<QWidget*>(progress_bar), static_cast<QWidget*>(progress_label),
          static_cast<QWidget*>(cancel_button)}) {
        widget->setVisible(restoring);
    }
    update_states();
    emit busy_changed(restoring);
}

void BackupsPage::on_restore_finished(const RestoreReport& report) {
    end_restore();
    if (report_quietly) {
        return;
    }
    const QString done = t(report.cancelled ? "restore_cancelled" : "restore_done",
                           {{"files", files_text(lang, report.restored.size())},
                            {"size", size_of(report.restored_bytes)}});
    QStringList summary{done};
    QStringList details;
    const auto problems = report.errors.size() + report.skipped.size();
    if (problems > 0) {
        summary << t("clean_error_prefix", {{"count", static_cast<qulonglong>(problems)}});
        for (const auto* entries : {&report.errors, &report.skipped}) {
            for (const CleanError& entry : *entries) {
                if (summary.size() < 5) {
                    summary << error_line(entry, lang);
                }
                details << error_line(entry, lang);
            }
        }
    }
    std::size_t beside = 0;
    for (const RestoredFile& file : report.restored) {
        if (file.restored_to != file.original) {
            ++beside;
            details << QString::fromStdString(file.original) + " -> " +
                           QString::fromStdString(file.restored_to);
        }
    }
    if (beside > 0) {
        summary << t("restored_beside", {{"files", files_text(lang, beside)}});
    }
    QMessageBox box(problems == 0 ? QMessageBox::Information : QMessageBox::Warning,
                    t("restore_title"), summary.join("\n"), QMessageBox::Ok, this);
    if (!details.isEmpty()) {
        box.setDetailedText(with_log_file(details, lang));
    }
    box.exec();
    emit restore_ended();
}

void BackupsPage::on_restore_error(const QString& error) {
    end_restore();
    if (report_quietly) {
        return;
    }
    QMessageBox::critical(this, t("restore_title"), t("restore_failed", {{"error", error}}));
    emit restore_ended();
}

void BackupsPage::open_set_folder() {
    const BackupEntry* set = chosen_set();
    if (set == nullptr) {
        return;
    }
    if (const auto failure = open_folder_in_file_manager(QString::fromStdString(set->path))) {
        QMessageBox::warning(this, APP_NAME,
                             failure->system_message.isEmpty()
                                 ? t("no_application", {{"path", failure->folder}})
                                 : failure->system_message);
    }
}

void BackupsPage::delete_set() {
    const BackupEntry* set = chosen_set();
    if (set == nullptr || blocked || is_restoring) {
        return;
    }
    const auto answer =
        QMessageBox::question(this, t("delete_set"),
                              t("confirm_delete_set", {{"name", QString::fromStdString(set->name)},
                                                       {"files", files_text(lang, set->file_count)},
                                                       {"size", size_of(set->size)}}),
                              QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    if (answer != QMessageBox::Yes) {
        return;
    }
    try {
        cleaner.delete_backup_set(set->path);
    } catch (const std::exception& failure) {
        QMessageBox::warning(
            this, t("delete_set"),
            t("delete_set_failed", {{"error", QString::fromStdString(failure.what())}}));
    }
    refresh();
}

}  // namespace tesvane
