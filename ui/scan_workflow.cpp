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

// An item row. Its texts, tooltips and user data are read from the window's scan results
// when the view asks, so that a scan of hundreds of thousands of items costs the tree little
// memory. The results outlive the row: the tree is cleared whenever they are replaced.
class ItemRow : public QTreeWidgetItem {
  public:
    ItemRow(const ScanResults& results, std::uint8_t category, std::uint32_t position)
        : QTreeWidgetItem(UserType), results_(results), place_{category, position} {}

    QVariant data(int column, int role) const override {
        const std::vector<ScanItem>& list = results_.list(place_.category);
        if (place_.item >= list.size()) {
            return {};  // results replaced while the tree was being cleared
        }
        const ScanItem& item = list[place_.item];
        if (role == Qt::UserRole && column == 0) {
            return QVariant::fromValue(place_);
        }
        if (role != Qt::DisplayRole && role != Qt::ToolTipRole) {
            return QTreeWidgetItem::data(column, role);
        }
        switch (column) {
            case 0:
                return role == Qt::DisplayRole ? item_name(item)
                                               : QString::fromStdString(item.path);
            case 1:
                return CleanerWindow::format_size(static_cast<double>(item.size));
            case 2:
                return QString::fromStdString(item.path);
            default:
                return {};
        }
    }

  private:
    const ScanResults& results_;  // the window's; not owned
    ItemRowData place_;
};

}  // namespace

void CleanerWindow::start_scan() {
    if (is_scanning || is_cleaning) {
        return;
    }
    is_scanning = true;
    result_tree->clear();  // first: its rows read the results
    scan_results = ScanResults();
    progress_bar->show();
    update_status(t("status_scanning"));
    update_button_states();

    retire_worker(scan_worker);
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

void CleanerWindow::on_scan_finished(const ScanReport& results) {
    _reset_scan_state();
    // The worker has let go of the report: its results move here. An absent map is empty.
    // Rows read the results they were made from, so none may outlive them.
    result_tree->clear();
    scan_results = results ? std::move(*results) : ScanResults();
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
        for (std::uint32_t position = 0; position < items.size(); ++position) {
            rows.append(new ItemRow(scan_results, static_cast<std::uint8_t>(index), position));
        }
        category->addChildren(rows);
        result_tree->addTopLevelItem(category);
        category->setExpanded(true);
    }
    result_tree->setUpdatesEnabled(true);
}

const ScanItem* CleanerWindow::item_of_row(const QTreeWidgetItem* row) const {
    const QVariant data = row->data(0, Qt::UserRole);
    if (data.typeId() != qMetaTypeId<ItemRowData>()) {
        return nullptr;
    }
    const ItemRowData place = data.value<ItemRowData>();
    if (place.category >= kCategoryCount ||
        place.item >= scan_results.list(place.category).size()) {
        return nullptr;
    }
    return &scan_results.list(place.category)[place.item];
}

void CleanerWindow::update_button_states() {
    const bool idle = !is_scanning && !is_cleaning;
    scan_button->setEnabled(idle);
    clean_selected_button->setEnabled(idle && !result_tree->selectedItems().isEmpty());
    clean_all_button->setEnabled(idle && has_items(scan_results));
}

}  // namespace tesvane
