// The results tree's selection model: a category row stands for all of its items. Selecting
// it selects them, deselecting it deselects them, and taking an item out of a selected
// category takes the category row out while its other items stay selected. Every change goes
// through select(), the view's and the window's alike, so this holds whatever made it. The
// results tree's Ctrl+A selects the category rows, and so every item; the window reads the
// selection as whole categories and single items.
#pragma once

#include <QItemSelectionModel>
#include <QTreeView>

#include <cstddef>
#include <vector>

#include "results_model.h"
#include "tesvane/distinct_sizes.h"

namespace tesvane {

// The selected items of the results tree as whole categories and the other selected item
// rows, each once.
struct SelectedRows {
    CategorySet whole;
    std::vector<ItemRowData> others;
    std::size_t count = 0;  // of items, the whole categories' among them
};

class CategorySelectionModel : public QItemSelectionModel {
    Q_OBJECT
  public:
    using QItemSelectionModel::QItemSelectionModel;
    using QItemSelectionModel::select;

    void select(const QItemSelection& selection,
                QItemSelectionModel::SelectionFlags command) override;

  private:
    QItemSelectionRange items_of(int category_row) const;

    bool adjusting_ = false;  // while select() adds or takes the rows that follow a change
};

// A tree whose select all takes the category rows, each bringing its items as one range.
// Qt's own walks every shown row, a range for each: a third of a second at a million.
class CategoryTreeView : public QTreeView {
    Q_OBJECT
  public:
    using QTreeView::QTreeView;

    void selectAll() override;
};

}  // namespace tesvane
