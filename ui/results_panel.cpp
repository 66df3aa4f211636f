// CleanerWindow's results card: the tree over the results model with a share bar per category,
// its column widths and sorting (the largest first until the user picks another order), and
// the context menu of item rows.
#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "accessible_text.h"
#include "category_selection.h"
#include "cleaner_window.h"
#include "config.h"
#include "folder_opener.h"
#include "share_bar_delegate.h"
#include "tesvane/path_text.h"

namespace tesvane {

namespace {

// The rows the results tree shows at the least window size, the header aside.
constexpr int kLeastRows = 8;

}  // namespace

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
    result_tree = new CategoryTreeView;
    result_tree->setModel(results_model);
    // A category row stands for its items; the view's own selection model goes.
    QItemSelectionModel* plain_selection = result_tree->selectionModel();
    result_tree->setSelectionModel(new CategorySelectionModel(results_model, result_tree));
    delete plain_selection;
    describe(result_tree, "tree_results", "scan_results_title", "a11y_results");
    result_tree->setItemDelegateForColumn(ResultsModel::kPathColumn,
                                          new ShareBarDelegate(result_tree));
    result_tree->setAllColumnsShowFocus(true);  // the focused row is marked across its width
    result_tree->setSelectionMode(QAbstractItemView::ExtendedSelection);
    result_tree->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Rows are drawn on demand; equal heights let the view skip measuring a million of them.
    result_tree->setUniformRowHeights(true);
    result_tree->setTextElideMode(Qt::ElideMiddle);
    result_tree->setContextMenuPolicy(Qt::CustomContextMenu);
    // A row is a line of text with the style sheet's padding above and below.
    const int row_height = result_tree->fontMetrics().height() + 8;
    result_tree->setMinimumHeight((kLeastRows + 2) * row_height);
    QHeaderView* header = result_tree->header();
    header->setStretchLastSection(true);
    header->setSectionResizeMode(QHeaderView::Interactive);
    header->setSectionsClickable(true);
    header->setSortIndicatorShown(true);
    // The largest first, categories and items, until the user sorts otherwise.
    header->setSortIndicator(ResultsModel::kSizeColumn, Qt::DescendingOrder);
    // The window sorts itself, so that a large selection survives a sort cheaply.
    connect(header, &QHeaderView::sortIndicatorChanged, this, &CleanerWindow::sort_results);
    connect(result_tree->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        update_selection_line();
        update_button_states();
    });
    connect(result_tree, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        show_item_menu(result_tree->indexAt(at), result_tree->viewport()->mapToGlobal(at));
    });
    result_tree->installEventFilter(this);
    layout->addWidget(result_tree, 1);

    selection_label = new QLabel;
    selection_label->setObjectName("mutedText");
    describe(selection_label, "lbl_selection");
    layout->addWidget(selection_label);

    // Hidden widgets take no spacing: at rest the status line lines up with the selection line.
    auto* status_row = new QHBoxLayout;
    status_row->setSpacing(8);
    progress_bar = new QProgressBar;
    describe(progress_bar, "bar_progress", "a11y_progress");
    progress_bar->setTextVisible(false);
    progress_bar->hide();
    status_row->addWidget(progress_bar, 1);
    progress_label = new QLabel;
    progress_label->setObjectName("mutedText");
    describe(progress_label, "lbl_progress");
    progress_label->hide();
    status_row->addWidget(progress_label);
    cancel_button = new QPushButton(t("cancel"));
    describe(cancel_button, "btn_cancel");
    connect(cancel_button, &QPushButton::clicked, this, &CleanerWindow::cancel_work);
    cancel_button->hide();
    status_row->addWidget(cancel_button);
    status_label = new QLabel;
    status_label->setObjectName("mutedText");
    describe(status_label, "lbl_status", "a11y_status");
    status_row->addWidget(status_label);
    share_label = new QLabel;
    share_label->setObjectName("mutedText");
    share_label->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    describe(share_label, "lbl_share");
    share_label->hide();
    status_row->addWidget(share_label);
    layout->addLayout(status_row);
    return result_card;
}

void CleanerWindow::populate_results_tree() {
    result_tree->setUpdatesEnabled(false);
    results_model->show_results(&scan_results, scan_sizes.total());
    const QHeaderView* header = result_tree->header();
    if (header->sortIndicatorSection() >= 0) {
        results_model->sort(header->sortIndicatorSection(), header->sortIndicatorOrder());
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

void CleanerWindow::show_item_menu(const QModelIndex& row, const QPoint& global) {
    if (QMenu* menu = item_menu(row)) {
        menu->exec(global);
        delete menu;
    }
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
    // The category row, which brings all of its items.
    menu->addAction(
            t("menu_select_category"), this,
            [this, category] {
                result_tree->selectionModel()->select(
                    QItemSelection(
                        category, category.sibling(category.row(), ResultsModel::kColumnCount - 1)),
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
