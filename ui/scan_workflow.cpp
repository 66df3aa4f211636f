// The scan workflow: a ScanWorker runs the scan, the report fills the results tree. The rows
// of the scan before stay until then, so that a cancelled scan leaves them in place.
#include <QMessageBox>

#include "auto_page.h"
#include "backups_page.h"
#include "cleaner_window.h"
#include "config.h"
#include "kept_page.h"
#include "worker_thread.h"

namespace tesvane {

void CleanerWindow::start_scan() {
    if (busy()) {
        return;
    }
    is_scanning = true;
    ++scans_started;
    show_busy(static_cast<int>(kCategoryCount));
    show_status("status_scanning");
    update_button_states();

    retire_worker(scan_worker);
    scan_worker = new ScanWorker(*cleaner);
    connect(scan_worker, &ScanWorker::finished, this, &CleanerWindow::on_scan_finished,
            Qt::QueuedConnection);
    connect(scan_worker, &ScanWorker::error, this, &CleanerWindow::on_scan_error,
            Qt::QueuedConnection);
    connect(scan_worker, &ScanWorker::cancelled, this, &CleanerWindow::on_scan_cancelled,
            Qt::QueuedConnection);
    connect(scan_worker, &ScanWorker::progress, this, &CleanerWindow::on_scan_progress,
            Qt::QueuedConnection);
    connect(scan_worker, &ScanWorker::finished, this, &CleanerWindow::_reset_scan_state,
            Qt::QueuedConnection);
    connect(scan_worker, &ScanWorker::error, this, &CleanerWindow::_reset_scan_state,
            Qt::QueuedConnection);
    connect(scan_worker, &ScanWorker::cancelled, this, &CleanerWindow::_reset_scan_state,
            Qt::QueuedConnection);
    scan_worker->start();
}

// Also called first by the report handlers: the worker posts the report and the reset one
// after the other, and a box opened by the report must not run before the reset arrives. A
// reset the worker of an ended scan posted late leaves the scan that runs now alone.
void CleanerWindow::_reset_scan_state() {
    if (!is_scanning || (sender() != nullptr && sender() != scan_worker)) {
        return;
    }
    is_scanning = false;
    hide_busy();
    update_button_states();
    close_if_pending();
}

void CleanerWindow::on_scan_finished(const ScanReport& results) {
    _reset_scan_state();
    const RememberedRows kept = keep_selection ? remember_rows() : RememberedRows{};
    keep_selection = true;
    // The worker has let go of the report: its results move here. An absent map is empty.
    // Rows read the results they were made from, so none may outlive them.
    results_model->show_results(nullptr);
    scan_results = results ? std::move(results->results) : ScanResults();
    scan_sizes = results ? std::move(results->sizes) : DistinctSizes();
    update_selection_line();
    update_share_line();
    if (close_when_idle) {
        return;  // the window is closing: no box
    }
    if (scan_results.total_items() == 0) {
        show_status("scan_none");
        QMessageBox::information(this, APP_NAME, t("scan_none"));
    } else {
        // Every byte once: a file two categories list is freed once.
        show_status("scan_done", scan_sizes.total());
        populate_results_tree();
        restore_rows(kept);
        update_disk_info();
    }
    update_button_states();
    emit scan_ended();
}

void CleanerWindow::on_scan_error(const QString& error) {
    _reset_scan_state();
    // The rows of the scan before would claim more than is known now.
    results_model->show_results(nullptr);
    scan_results = ScanResults();
    scan_sizes = DistinctSizes();
    update_selection_line();
    update_share_line();
    update_button_states();
    if (close_when_idle) {
        return;
    }
    QMessageBox::critical(this, t("scan_error_title"), error);
    show_status("scan_none");
    emit scan_ended();
}

// The scan stopped as asked: the rows of the scan before stay, and the status line says so.
void CleanerWindow::on_scan_cancelled() {
    _reset_scan_state();
    show_status(scan_results.total_items() > 0 ? "scan_cancelled_kept" : "scan_cancelled");
    emit scan_ended();
}

void CleanerWindow::update_button_states() {
    const bool idle = !busy();
    scan_button->setEnabled(idle);
    clean_selected_button->setEnabled(idle && selection_count > 0);
    clean_all_button->setEnabled(idle && scan_results.total_items() > 0);
    // The pages wait for the work that runs; the Backups page knows its own restore.
    kept_page->set_blocked(busy());
    backups_page->set_blocked(is_scanning || is_cleaning);
    auto_page->set_blocked(is_scanning || is_cleaning || is_restoring);
}

}  // namespace tesvane
