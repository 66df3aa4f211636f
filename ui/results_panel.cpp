// CleanerWindow's results card: the tree over the results model, its column widths, sorting,
// the live selection line, and the context menu of item rows.
#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMenu>
#include <QMessageBox>
#include <QVBoxLayout>

#include "config.h"
#include "folder_opener.h"
#include "path_text.h"
#include "qt_app.h"

namespace tesvane {

QWidget* CleanerWindow::build_result_card() {
    auto* result_card = new QFrame;
    result_card->setObjectName("card");
    auto* layout = new QVBoxLayout(result_card);
    layout->setContentsMargins(18, 12, 18, 12);

    auto* title_row = new QHBoxLayout;
    result_title = new QLabel(t("scan_results_title"));
    result_title->setObjectName("cardTitle");
    title_row->addWidget(result_title);
    title_row->addStretch(1);
    layout->addLayout(title_row);

    results_model = new ResultsModel(this);
    results_model->set_language(lang);
    result_tree = new QTreeView;
    result_tree->setModel(results_model);
    result_tree->setAccessibleName("tree_results");
    result_tree->setSelectionMode(QAbstractItemView::ExtendedSelection);
    result_tree->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Rows are drawn on demand; equal heights let the view skip measuring a million of them.
    result_tree->setUniformRowHeights(true);
    result_tree->setTextElideMode(Qt::ElideMiddle);
    result_tree->setContextMenuPolicy(Qt::CustomContextMenu);
    QHeaderView* header = result_tree->header();
    header->setStretchLastSection(true);
    header->setSectionResizeMode(QHeaderView::Interactive);
    header->setSectionsClickable(true);
    header->setSortIndicatorShown(true);
    header->setSortIndicator(-1, Qt::AscendingOrder);  // the scan's order until a click
    // The window sorts itself, so that a large selection survives a sort cheaply.
    connect(header, &QHeaderView::sortIndicatorChanged, this, &CleanerWindow::sort_results);
    connect(result_tree->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        update_selection_line();
        update_button_states();
    });
    connect(result_tree, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        if (QMenu* menu = item_menu(result_tree->indexAt(at))) {
            menu->exec(result_tree->viewport()->mapToGlobal(at));
            delete menu;
        }
    });
    result_tree->installEventFilter(this);
    layout->addWidget(result_tree, 1);

    selection_label = new QLabel;
    selection_label->setObjectName("mutedText");
    selection_label->setAccessibleName("lbl_selection");
    layout->addWidget(selection_label);

    auto* status_row = new QHBoxLayout;
    progress_bar = new QProgressBar;
    progress_bar->setAccessibleName("bar_progress");
    progress_bar->setTextVisible(false);
    progress_bar->hide();
    status_row->addWidget(progress_bar, 1);
    progress_label = new QLabel;
    progress_label->setObjectName("mutedText");
    progress_label->setAccessibleName("lbl_progress");
    progress_label->hide();
    status_row->addWidget(progress_label);
    cancel_button = new QPushButton(t("cancel"));
    cancel_button->setAccessibleName("btn_cancel");
    connect(cancel_button, &QPushButton::clicked, this, &CleanerWindow::cancel_work);
    cancel_button->hide();
    status_row->addWidget(cancel_button);
    status_row->addSpacing(8);
    status_label = new QLabel;
    status_label->setObjectName("mutedText");
    status_label->setAccessibleName("lbl_status");
    status_row->addWidget(status_label);
    layout->addLayout(status_row);
    return result_card;
}

void CleanerWindow::populate_results_tree() {
    result_tree->setUpdatesEnabled(false);
    results_model->show_results(&scan_results);
    const QHeaderView* header = result_tree->header();
    if (header->sortIndicatorSection() >= 0) {
        results_model->sort(header->sortIndicatorSection(), header->sortIndicatorOrder());
    }
    // Row by row: expandAll would keep a persistent index for every item row.
    for (int row = 0; row < results_model->rowCount(); ++row) {
        result_tree->expand(results_model->index(row, 0));
    }
    result_tree->resizeColumnToContents(ResultsModel::kSizeColumn);
    fit_item_column();
    result_tree->setUpdatesEnabled(true);
    update_selection_line();
}

// The Item column as wide as its texts, but never wider than a third of the tree, so that
// one long name cannot squeeze the paths away.
void CleanerWindow::fit_item_column() {
    if (results_model->rowCount() == 0) {
        return;
    }
    result_tree->resizeColumnToContents(ResultsModel::kItemColumn);
    const int wanted = result_tree->columnWidth(ResultsModel::kItemColumn);
    result_tree->setColumnWidth(ResultsModel::kItemColumn,
                                std::min(wanted, std::max(120, result_tree->width() / 3)));
}

const ScanItem* CleanerWindow::item_of_row(const QModelIndex& row) const {
    return results_model->item_at(row);
}

// Every selected item row once, in the order of the selection's ranges (they may overlap).
std::vector<ItemRowData> CleanerWindow::selected_places() const {
    std::array<std::size_t, kCategoryCount + 1> offsets{};  // of each category's items
    for (std::size_t category = 0; category < kCategoryCount; ++category) {
        offsets[category + 1] = offsets[category] + scan_results.list(category).size();
    }
    std::vector<bool> seen(offsets.back());
    std::vector<ItemRowData> places;
    for (const QItemSelectionRange& range : result_tree->selectionModel()->selection()) {
        const auto rows = results_model->item_rows(range.parent());  // none for category rows
        if (!rows) {
            continue;
        }
        for (int row = range.top(); row <= range.bottom(); ++row) {
            const std::uint32_t item = rows->items[std::size_t(row)];
            if (const std::size_t flat = offsets[rows->category] + item; !seen[flat]) {
                seen[flat] = true;
                places.push_back({rows->category, item});
            }
        }
    }
    return places;
}

void CleanerWindow::update_selection_line() {
    const std::vector<ItemRowData> places = selected_places();
    selection_count = places.size();
    if (places.empty()) {
        selection_label->clear();
        return;
    }
    selection_label->setText(
        t("selection_line", {{"items", items_text(lang, places.size())},
                             {"size", format_size(static_cast<double>(scan_sizes.of(places)))}}));
}

// Selects the rows of `places`, one range per run of neighbouring rows.
void CleanerWindow::select_places(const std::vector<ItemRowData>& places) {
    std::vector<std::vector<bool>> chosen(kCategoryCount);
    for (const ItemRowData& place : places) {
        std::vector<bool>& rows = chosen[place.category];
        rows.resize(scan_results.list(place.category).size());
        rows[place.item] = true;
    }
    QItemSelection selection;
    for (std::size_t category = 0; category < kCategoryCount; ++category) {
        if (chosen[category].empty()) {
            continue;
        }
        const QModelIndex parent = results_model->category_row(category);
        const std::span<const std::uint32_t> items = results_model->item_rows(parent)->items;
        const std::vector<bool>& wanted = chosen[category];
        for (std::size_t row = 0; row < items.size();) {
            if (!wanted[items[row]]) {
                ++row;
                continue;
            }
            const std::size_t first = row;
            while (row < items.size() && wanted[items[row]]) {
                ++row;
            }
            selection.select(
                results_model->index(int(first), 0, parent),
                results_model->index(int(row - 1), ResultsModel::kColumnCount - 1, parent));
        }
    }
    result_tree->selectionModel()->select(selection, QItemSelectionModel::Select);
}

void CleanerWindow::sort_results(int column, Qt::SortOrder order) {
    // Kept as scan items, not as thousands of persistent rows the sort would have to move.
    const std::vector<ItemRowData> selected = selected_places();
    {
        const QSignalBlocker quiet(result_tree->selectionModel());
        result_tree->selectionModel()->clearSelection();
        results_model->sort(column, order);
        select_places(selected);
    }
    result_tree->viewport()->update();
    update_selection_line();
}

QMenu* CleanerWindow::item_menu(const QModelIndex& row) {
    const ScanItem* item = item_of_row(row);
    if (item == nullptr) {
        return nullptr;
    }
    auto* menu = new QMenu(this);
    const QString path = QString::fromStdString(item->path);
    const QString folder = QString::fromStdString(std::string(parent_of(item->path)));
    QAction* open = menu->addAction(t("menu_open_folder"), this, [this, folder] {
        if (const auto failure = open_folder_in_file_manager(folder)) {
            QMessageBox::warning(this, APP_NAME,
                                 failure->system_message.isEmpty()
                                     ? t("no_application", {{"path", failure->folder}})
                                     : failure->system_message);
        }
    });
    open->setObjectName("act_open_folder");
    open->setEnabled(!folder.isEmpty());
    menu->addAction(t("menu_copy_path"), this, [path] { QApplication::clipboard()->setText(path); })
        ->setObjectName("act_copy_path");
    const QPersistentModelIndex category = row.parent();
    menu->addAction(t("menu_select_category"), this,
                    [this, category] {
                        const int rows = results_model->rowCount(category);
                        result_tree->selectionModel()->select(
                            QItemSelection(results_model->index(0, 0, category),
                                           results_model->index(
                                               rows - 1, ResultsModel::kColumnCount - 1, category)),
                            QItemSelectionModel::ClearAndSelect);
                    })
        ->setObjectName("act_select_category");
    // The selection when the row is part of it, as file managers do; else the row alone.
    const bool in_selection = result_tree->selectionModel()->isSelected(row);
    const std::vector<ItemRowData> places =
        in_selection ? selected_places() : std::vector<ItemRowData>{*results_model->place_at(row)};
    QAction* keep = menu->addAction(t("menu_keep"), this, [this, places] { keep_items(places); });
    keep->setObjectName("act_keep");
    keep->setEnabled(!busy());
    return menu;
}

}  // namespace tesvane
