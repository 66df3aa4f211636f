// The clean workflow: collecting the items, the guard for personal files, the CleanWorker,
// the clean summary, and the two backup folder buttons.
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>

#include <numeric>

#include "config.h"
#include "engine_log.h"
#include "folder_opener.h"
#include "qt_app.h"
#include "report_text.h"

namespace tesvane {

namespace {

// Categories whose items are the user's own files rather than caches.
const QStringList kPersonalCategories = {"downloads", "large_files"};

}  // namespace

// The selected rows in the selection's order; a path met before (two categories listing one
// file) is handed over once.
std::vector<ScanItem> CleanerWindow::_collect_selected_items() const {
    const std::vector<ItemRowData> places = selected_places();
    std::vector<const ScanItem*> candidates;
    candidates.reserve(places.size());
    for (const ItemRowData& place : places) {
        const ScanItem& item = scan_results.list(place.category)[place.item];
        if (!item.path.empty()) {
            candidates.push_back(&item);
        }
    }
    // A stable sort by path marks every repeat after its first: no set of a million texts.
    std::vector<std::uint32_t> by_path(candidates.size());
    std::iota(by_path.begin(), by_path.end(), 0u);
    std::stable_sort(by_path.begin(), by_path.end(), [&](std::uint32_t a, std::uint32_t b) {
        return candidates[a]->path < candidates[b]->path;
    });
    std::vector<bool> repeat(candidates.size());
    for (std::size_t index = 1; index < by_path.size(); ++index) {
        repeat[by_path[index]] =
            candidates[by_path[index]]->path == candidates[by_path[index - 1]]->path;
    }
    std::vector<ScanItem> items;
    for (std::size_t index = 0; index < candidates.size(); ++index) {
        if (!repeat[index]) {
            items.push_back(*candidates[index]);
        }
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
    ScanResults personal;  // for the space they free together: a large download counts once
    for (const QString& category : kPersonalCategories) {
        std::size_t count = 0;
        std::uint64_t bytes = 0;
        for (const ScanItem& item : items) {
            if (QString::fromStdString(item.type) == category) {
                ++count;
                bytes += item.size;
                personal[category.toStdString()].push_back(item);
            }
        }
        if (count > 0) {
            lines << t("confirm_category_line",
                       {{"name", get_category_name(category)},
                        {"items", items_text(lang, count)},
                        {"size", format_size(static_cast<double>(bytes))}});
        }
    }
    if (lines.isEmpty()) {
        return true;
    }
    if (lines.size() > 1) {
        lines << t("confirm_total",
                   {{"size", format_size(static_cast<double>(distinct_total(personal)))}});
    }
    return QMessageBox::question(
               this, APP_NAME, t("confirm_personal_files", {{"categories", lines.join("\n")}}),
               QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
}

void CleanerWindow::_start_clean(const std::vector<ScanItem>& items) {
    if (busy()) {
        return;
    }
    const bool simulate = simulate_checkbox->isChecked();
    if (!simulate && !confirm_personal_files(items)) {
        return;
    }
    // The keep list as the file holds it now, not as it was when the window opened: a path
    // kept from the command line meanwhile is left alone too.
    reload_user_settings();
    cleaner->set_options({.simulate = simulate,
                          .backup = backup_checkbox->isChecked(),
                          .backup_dir = backup_dir_edit->text().trimmed().toStdString()});

    is_cleaning = true;
    show_busy(static_cast<int>(std::min<std::size_t>(items.size(), INT_MAX)));
    show_status("status_cleaning");
    update_button_states();

    cleaner->clear_cancel_request();  // a Cancel from now on stops this clean
    retire_worker(clean_worker);
    clean_worker = new CleanWorker(*cleaner, items);
    connect(
        clean_worker, &CleanWorker::finished, this,
        [this, simulate](const CleanReport& report) { on_clean_finished(report, simulate); },
        Qt::QueuedConnection);
    connect(clean_worker, &CleanWorker::error, this, &CleanerWindow::on_clean_error,
            Qt::QueuedConnection);
    connect(clean_worker, &CleanWorker::progress, this, &CleanerWindow::on_clean_progress,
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
    hide_busy();
    update_button_states();
    close_if_pending();
}

void CleanerWindow::on_clean_finished(const CleanReport& report, bool simulate) {
    _reset_clean_state();
    if (close_when_idle) {
        return;  // the window is closing: no summary, no new scan
    }
    const QString done_key =
        report.cancelled ? "clean_cancelled" : (simulate ? "clean_done_sim" : "clean_done");
    // The status line has the outcome at once, whatever the box then says.
    if (report.errors.empty()) {
        show_status(done_key, report.freed_space);
    } else {
        show_status("clean_errors_title");
    }
    QString summary = t(done_key, {{"size", format_size(static_cast<double>(report.freed_space))}});
    if (const QStringList parts = clean_part_lines(report, lang); !parts.isEmpty()) {
        summary += "\n" + parts.join("\n");
    }
    if (!report.errors.empty()) {
        summary += "\n" + t("clean_error_prefix",
                            {{"count", static_cast<qulonglong>(report.errors.size())}});
        QStringList details;
        for (std::size_t index = 0; index < std::min<std::size_t>(3, report.errors.size());
             ++index) {
            if (const QString line = error_line(report.errors[index]); !line.isEmpty()) {
                details << line;
            }
        }
        if (!details.isEmpty()) {
            summary += "\n" + details.join("\n");
        }
    }
    if (!report.backup_set.empty()) {
        summary +=
            "\n" + t("backup_set_made", {{"path", QString::fromStdString(report.backup_set)}});
    }
    QMessageBox box(report.errors.empty() ? QMessageBox::Information : QMessageBox::Warning,
                    APP_NAME, summary, QMessageBox::Ok, this);
    if (!report.errors.empty()) {
        box.setDetailedText(clean_summary_details(report));
    }
    box.exec();
    update_disk_info();
    emit clean_ended();
    start_scan();
}

// Every error of the clean, and where the log keeps the rest of the story.
QString CleanerWindow::clean_summary_details(const CleanReport& report) const {
    QStringList lines;
    for (const CleanError& entry : report.errors) {
        if (const QString line = error_line(entry); !line.isEmpty()) {
            lines << line;
        }
    }
    return with_log_file(lines, lang);
}

void CleanerWindow::on_clean_error(const QString& error) {
    _reset_clean_state();
    if (close_when_idle) {
        return;
    }
    QMessageBox::critical(this, t("clean_errors_title"), error);
    show_status("clean_errors_title");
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
    } else if (auto made = platform::create_private_directories(path); !made) {
        failure = t("backup_dir_not_created", {{"path", folder}}) + "\n" +
                  QString::fromStdString(made.error().description);
    } else if (const auto opened = open_folder_in_file_manager(folder)) {
        failure = opened->system_message.isEmpty() ? t("no_application", {{"path", opened->folder}})
                                                   : opened->system_message;
    }
    if (failure) {
        QMessageBox::warning(this, t("backup_manager"), *failure);
    }
}

}  // namespace tesvane
