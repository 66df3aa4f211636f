#include "category_selection.h"

namespace tesvane {

QItemSelectionRange CategorySelectionModel::items_of(int category_row) const {
    const QModelIndex category = model()->index(category_row, 0);
    const int last_column = model()->columnCount(category) - 1;
    return {model()->index(0, 0, category),
            model()->index(model()->rowCount(category) - 1, last_column, category)};
}

void CategorySelectionModel::select(const QItemSelection& selection,
                                    QItemSelectionModel::SelectionFlags command) {
    QItemSelectionModel::select(selection, command);
    if (adjusting_ || !(command & (Select | Deselect | Toggle))) {
        return;
    }
    QItemSelection items_in;
    QItemSelection items_out;
    QItemSelection categories_out;
    for (const QItemSelectionRange& range : selection) {
        const QModelIndex category = range.parent();
        if (!category.isValid()) {
            for (int row = range.top(); row <= range.bottom(); ++row) {
                if (model()->rowCount(model()->index(row, 0)) > 0) {
                    (isRowSelected(row, {}) ? items_in : items_out).append(items_of(row));
                }
            }
            continue;
        }
        // A click that starts afresh (no Ctrl) took the category row away already; an item
        // toggled or taken out of a category that stays selected takes its row out. Items
        // only added take nothing out, however many they are.
        if (command & Clear || !(command & (Deselect | Toggle)) ||
            !isRowSelected(category.row(), {})) {
            continue;
        }
        for (int row = range.top(); row <= range.bottom(); ++row) {
            if (!isRowSelected(row, category)) {
                categories_out.select(category,
                                      category.siblingAtColumn(model()->columnCount() - 1));
                break;
            }
        }
    }
    adjusting_ = true;
    if (!items_in.isEmpty()) {
        QItemSelectionModel::select(items_in, Select);
    }
    if (!items_out.isEmpty()) {
        QItemSelectionModel::select(items_out, Deselect);
    }
    if (!categories_out.isEmpty()) {
        QItemSelectionModel::select(categories_out, Deselect);
    }
    adjusting_ = false;
}

void CategoryTreeView::selectAll() {
    const QAbstractItemModel* rows = model();
    const SelectionMode mode = selectionMode();
    if (rows == nullptr || rows->rowCount() == 0 || mode == SingleSelection ||
        mode == NoSelection) {
        return;
    }
    selectionModel()->select(
        QItemSelection(rows->index(0, 0),
                       rows->index(rows->rowCount() - 1, rows->columnCount() - 1)),
        QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

}  // namespace tesvane
