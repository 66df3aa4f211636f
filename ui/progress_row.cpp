// CleanerWindow's progress row: the determinate bar with its short text while a scan or a
// clean runs, and the Cancel button (Escape too, also for a restore or a plan's simulation)
// that asks the running operation to stop.
#include <QKeyEvent>

#include "auto_page.h"
#include "backups_page.h"
#include "cleaner_window.h"

namespace tesvane {

void CleanerWindow::show_busy(int total) {
    progress_bar->setRange(0, total);
    progress_bar->setValue(0);
    progress_bar->show();
    progress_label->clear();
    progress_label->show();
    cancel_button->setEnabled(true);
    cancel_button->show();
    update_share_line();  // the progress row takes its place
}

void CleanerWindow::hide_busy() {
    progress_bar->hide();
    progress_label->hide();
    cancel_button->hide();
    update_share_line();
}

void CleanerWindow::on_scan_progress(const ScanProgress& progress) {
    if (!is_scanning || (sender() != nullptr && sender() != scan_worker)) {
        return;  // a late report of a scan that has ended
    }
    progress_bar->setRange(0, static_cast<int>(progress.scanners_total));
    progress_bar->setValue(static_cast<int>(progress.scanners_done));
    progress_label->setText(
        t("progress_scan", {{"done", static_cast<qulonglong>(progress.scanners_done)},
                            {"total", static_cast<qulonglong>(progress.scanners_total)},
                            {"items", items_text(lang, progress.items_found)}}));
}

void CleanerWindow::on_clean_progress(const CleanProgress& progress) {
    if (!is_cleaning || (sender() != nullptr && sender() != clean_worker)) {
        return;
    }
    // The bar counts in items; a clean of more than 2^31 items still fits its range.
    const int total = static_cast<int>(std::min<std::size_t>(progress.items_total, INT_MAX));
    progress_bar->setRange(0, total);
    progress_bar->setValue(static_cast<int>(std::min<std::size_t>(progress.items_done, INT_MAX)));
    progress_label->setText(
        t("progress_clean", {{"done", static_cast<qulonglong>(progress.items_done)},
                             {"total", static_cast<qulonglong>(progress.items_total)},
                             {"size", format_size(static_cast<double>(progress.bytes_freed))}}));
}

void CleanerWindow::cancel_work() {
    if (is_restoring) {
        backups_page->cancel_restore(close_when_idle);
        return;
    }
    if (is_running_plan) {
        auto_page->cancel_simulation();
        return;
    }
    if (!is_scanning && !is_cleaning) {
        return;
    }
    if (is_scanning) {
        scan_worker->cancel();
    } else if (clean_worker != nullptr) {
        clean_worker->cancel();
    }
    cancel_button->setEnabled(false);
    show_status("cancelling");
}

void CleanerWindow::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && busy()) {
        cancel_work();
        return;
    }
    QMainWindow::keyPressEvent(event);
}

}  // namespace tesvane
