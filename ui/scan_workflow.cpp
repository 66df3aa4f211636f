// The scan workflow: a ScanWorker runs the scan, the report fills the results tree.
#include <QMessageBox>

#include "config.h"
#include "qt_app.h"

namespace tesvane {

namespace {

std::uint64_t total_size(const std::vector<ScanItem>& items) {
    std::uint64_t total = 0;
    for (const ScanItem& item : items) {
        total += item.size;
    }
    return total;
}

bool has_items(const ScanResults& results) {
    return results.total_items() > 0;
}

// The last component of a Windows path: after the last "\", "/" or a drive's ":".
QString item_name(const ScanItem& item) {
    const QString path = QString::fromStdString(item.path);
    const qsizetype separator =
        std::max({path.lastIndexOf('\\'), path.lastIndexOf('/'), path.lastIndexOf(':')});
    const QString name = path.mid(separator + 1);
    return name.isEmpty() ? QString::fromStdString(item.type) : name;
}

}  // namespace

void CleanerWindow::start_scan() {
    if (is_scanning || is_cleaning) {
        return;
    }
    is_scanning = true;
    scan_results = ScanResults();
    result_tree->clear();
    progress_bar->show();
    update_status(t("status_scanning"));
    update_button_states();

    if (scan_worker != nullptr) {
        // Its thread has ended (nothing else could start); it goes once that is certain.
        connect(scan_worker, &QThread::finished, scan_worker, &QObject::deleteLater);
        if (scan_worker->isFinished()) {
            scan_worker->deleteLater();
        }
    }
    scan_worker = new ScanWorker(*cleaner);
    connect(scan_worker, &ScanWorker::finished, this, &CleanerWindow::on_scan_finished,
            Qt::QueuedConnection);
    connect(scan_worker, &ScanWorker::error, this, &CleanerWindow::on_scan_error,
            Qt::QueuedConnection);
    connect(scan_worker, &ScanWorker::finished, this, &CleanerWindow::_reset_scan_state,
            Qt::QueuedConnection);
    connect(scan_worker, &ScanWorker::error, this, &CleanerWindow::_reset_scan_state,
            Qt::QueuedConnection);
    scan_worker->start();
}

// Also called first by the report handlers: the worker posts the report and the reset one
// after the other, and a box opened by the report must not run before the reset arrives.
void CleanerWindow::_reset_scan_state() {
    if (!is_scanning) {
        return;
    }
    is_scanning = false;
    progress_bar->hide();
    update_button_states();
    close_if_pending();
}

void CleanerWindow::on_scan_finished(const ScanResults& results) {
    _reset_scan_state();
    scan_results = results;
    if (close_when_idle) {
        return;  // the window is closing: no box
    }
    if (!has_items(scan_results)) {
        update_status(t("scan_none"));
        QMessageBox::information(this, APP_NAME, t("scan_none"));
        result_tree->clear();
    } else {
        std::uint64_t total = 0;
        for (std::size_t index = 0; index < kCategoryCount; ++index) {
            total += total_size(scan_results.list(index));
        }
        update_status(t("scan_done", {{"size", format_size(static_cast<double>(total))}}));
        populate_results_tree();
        update_disk_info();
    }
    update_button_states();
    emit scan_ended();
}

void CleanerWindow::on_scan_error(const QString& error) {
    _reset_scan_state();
    if (close_when_idle) {
        return;
    }
    QMessageBox::critical(this, t("scan_error_title"), error);
    update_status(t("scan_none"));
    emit scan_ended();
}

void CleanerWindow::populate_results_tree() {
    result_tree->setUpdatesEnabled(false);
    result_tree->clear();
    for (std::size_t index = 0; index < kCategoryCount; ++index) {
        const std::vector<ScanItem>& items = scan_results.list(index);
        if (items.empty()) {
            continue;
        }
        const QString key = QString::fromUtf8(CATEGORY_KEYS[index].data(),
                                              static_cast<qsizetype>(CATEGORY_KEYS[index].size()));
        auto* category = new QTreeWidgetItem(
            {get_category_name(key), format_size(static_cast<double>(total_size(items))), ""});
        category->setData(0, Qt::UserRole, key);
        category->setFlags(category->flags() & ~Qt::ItemIsSelectable);

        // All rows first, then one insertion: no signal per row.
        QList<QTreeWidgetItem*> rows;
        rows.reserve(static_cast<qsizetype>(items.size()));
        for (const ScanItem& item : items) {
            const QString path = QString::fromStdString(item.path);
            const QString size = format_size(static_cast<double>(item.size));
            auto* row = new QTreeWidgetItem({item_name(item), size, path});
            row->setToolTip(0, path);
            row->setToolTip(1, size);
            row->setToolTip(2, path);
            row->setData(0, Qt::UserRole, QVariant::fromValue(ItemRowData{key, item}));
            row->setFlags(row->flags() | Qt::ItemIsSelectable | Qt::ItemIsEnabled);
            rows.append(row);
        }
        category->addChildren(rows);
        result_tree->addTopLevelItem(category);
        category->setExpanded(true);
    }
    result_tree->setUpdatesEnabled(true);
}

void CleanerWindow::update_button_states() {
    const bool idle = !is_scanning && !is_cleaning;
    scan_button->setEnabled(idle);
    clean_selected_button->setEnabled(idle && !result_tree->selectedItems().isEmpty());
    clean_all_button->setEnabled(idle && has_items(scan_results));
}

}  // namespace tesvane
