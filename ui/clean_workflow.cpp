// The clean workflow: collecting the items, the guard for personal files, the CleanWorker,
// the clean summary, and the two backup folder buttons.
#include <QFileDialog>
#include <QMessageBox>
#include <QSet>

#include "config.h"
#include "folder_opener.h"
#include "qt_app.h"

namespace tesvane {

namespace {

// Categories whose items are the user's own files rather than caches.
const QStringList kPersonalCategories = {"downloads", "large_files"};

}  // namespace

std::vector<ScanItem> CleanerWindow::_collect_selected_items() const {
    std::vector<ScanItem> items;
    QSet<QString> seen;
    for (const QTreeWidgetItem* row : result_tree->selectedItems()) {
        const ScanItem* item = item_of_row(row);
        if (item == nullptr) {
            continue;
        }
        const QString path = QString::fromStdString(item->path);
        if (path.isEmpty() || seen.contains(path)) {
            continue;
        }
        seen.insert(path);
        items.push_back(*item);
    }
    return items;
}

void CleanerWindow::start_clean_selected() {
    const std::vector<ScanItem> items = _collect_selected_items();
    if (items.empty()) {
        QMessageBox::information(this, APP_NAME, t("select_prompt"));
        return;
    }
    _start_clean(items);
}

void CleanerWindow::start_clean_all() {
    std::vector<ScanItem> items;
    for (std::size_t index = 0; index < kCategoryCount; ++index) {
        const auto& list = scan_results.list(index);
        items.insert(items.end(), list.begin(), list.end());
    }
    if (items.empty()) {
        QMessageBox::information(this, APP_NAME, t("no_items"));
        return;
    }
    _start_clean(items);
}

bool CleanerWindow::confirm_personal_files(const std::vector<ScanItem>& items) {
    QStringList lines;
    for (const QString& category : kPersonalCategories) {
        std::size_t count = 0;
        std::uint64_t bytes = 0;
        for (const ScanItem& item : items) {
            if (QString::fromStdString(item.type) == category) {
                ++count;
                bytes += item.size;
            }
        }
        if (count > 0) {
            lines << t("confirm_category_line",
                       {{"name", get_category_name(category)},
                        {"count", static_cast<qulonglong>(count)},
                        {"size", format_size(static_cast<double>(bytes))}});
        }
    }
    if (lines.isEmpty()) {
        return true;
    }
    return QMessageBox::question(
               this, APP_NAME, t("confirm_personal_files", {{"categories", lines.join("\n")}}),
               QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
}

void CleanerWindow::_start_clean(const std::vector<ScanItem>& items) {
    if (is_scanning || is_cleaning) {
        return;
    }
    const bool simulate = simulate_checkbox->isChecked();
    if (!simulate && !confirm_personal_files(items)) {
        return;
    }
    cleaner->set_options({.simulate = simulate,
                          .backup = backup_checkbox->isChecked(),
                          .backup_dir = backup_dir_edit->text().trimmed().toStdString()});

    is_cleaning = true;
    progress_bar->show();
    update_status(t("status_cleaning"));
    update_button_states();

    retire_worker(clean_worker);
    clean_worker = new CleanWorker(*cleaner, items);
    connect(
        clean_worker, &CleanWorker::finished, this,
        [this, simulate](const CleanReport& report) { on_clean_finished(report, simulate); },
        Qt::QueuedConnection);
    connect(clean_worker, &CleanWorker::error, this, &CleanerWindow::on_clean_error,
            Qt::QueuedConnection);
    connect(clean_worker, &CleanWorker::finished, this, &CleanerWindow::_reset_clean_state,
            Qt::QueuedConnection);
    connect(clean_worker, &CleanWorker::error, this, &CleanerWindow::_reset_clean_state,
            Qt::QueuedConnection);
    clean_worker->start();
}

// Also called first by the report handlers, as for the scan.
void CleanerWindow::_reset_clean_state() {
    if (!is_cleaning) {
        return;
    }
    is_cleaning = false;
    progress_bar->hide();
    update_button_states();
    close_if_pending();
}

void CleanerWindow::on_clean_finished(const CleanReport& report, bool simulate) {
    _reset_clean_state();
    if (close_when_idle) {
        return;  // the window is closing: no summary, no new scan
    }
    QString summary = t(simulate ? "clean_done_sim" : "clean_done",
                        {{"size", format_size(static_cast<double>(report.freed_space))}});
    if (!report.errors.empty()) {
        summary += "\n" + t("clean_error_prefix",
                            {{"count", static_cast<qulonglong>(report.errors.size())}});
        QStringList details;
        for (std::size_t index = 0; index < std::min<std::size_t>(3, report.errors.size());
             ++index) {
            const QString path = QString::fromStdString(report.errors[index].path);
            const QString error = QString::fromStdString(report.errors[index].error);
            if (!path.isEmpty() && !error.isEmpty()) {
                details << path + ": " + error;
            } else if (!path.isEmpty() || !error.isEmpty()) {
                details << path + error;
            }
        }
        if (!details.isEmpty()) {
            summary += "\n" + details.join("\n");
        }
    }
    QMessageBox::information(this, APP_NAME, summary);
    update_disk_info();
    emit clean_ended();
    start_scan();
}

void CleanerWindow::on_clean_error(const QString& error) {
    _reset_clean_state();
    if (close_when_idle) {
        return;
    }
    QMessageBox::critical(this, t("clean_errors_title"), error);
    update_status(t("clean_errors_title"));
    emit clean_ended();
}

void CleanerWindow::choose_backup_dir() {
    const QString folder =
        QFileDialog::getExistingDirectory(this, t("backup_dir"), backup_dir_edit->text());
    if (!folder.isEmpty()) {
        backup_dir_edit->setText(folder);
    }
}

void CleanerWindow::open_backup_dir() {
    QString folder = backup_dir_edit->text().trimmed();
    if (folder.isEmpty()) {
        folder = QString::fromStdString(cleaner->backup_dir());
    }
    const std::string path = folder.toStdString();
    std::optional<QString> failure;
    if (platform::exists(path) && !platform::is_directory(path)) {
        failure = t("backup_dir_not_folder", {{"path", folder}});
    } else if (auto made = platform::create_directories(path); !made) {
        failure = t("backup_dir_not_created", {{"path", folder}}) + "\n" +
                  QString::fromStdString(made.error().description);
    } else {
        failure = open_folder_in_file_manager(folder);
    }
    if (failure) {
        QMessageBox::warning(this, t("backup_manager"), *failure);
    }
}

}  // namespace tesvane
