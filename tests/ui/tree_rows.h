// A row of the results tree as the tests look at it: texts, user data, expansion and
// selection through the view and its model, the way a user sees them.
#pragma once

#include <QItemSelectionModel>
#include <QPersistentModelIndex>
#include <QTreeView>

#include <cstddef>
#include <ostream>

namespace tesvane::testing {

class Row {
  public:
    Row() = default;
    Row(QTreeView* view, const QModelIndex& index) : view_(view), index_(index) {}

    const Row* operator->() const { return this; }
    Row* operator->() { return this; }
    bool operator==(std::nullptr_t) const { return !index_.isValid(); }

    QVariant data(int column, int role) const { return cell(column).data(role); }
    QString text(int column) const { return data(column, Qt::DisplayRole).toString(); }
    QString toolTip(int column) const { return data(column, Qt::ToolTipRole).toString(); }
    Qt::ItemFlags flags() const { return index_.flags(); }
    int childCount() const { return view_->model()->rowCount(index_); }
    Row child(int row) const { return {view_, view_->model()->index(row, 0, index_)}; }
    bool isExpanded() const { return view_->isExpanded(index_); }
    bool isSelected() const {
        return view_->selectionModel()->isRowSelected(index_.row(), index_.parent());
    }
    void setSelected(bool selected) {
        view_->selectionModel()->select(
            QModelIndex(index_),
            (selected ? QItemSelectionModel::Select : QItemSelectionModel::Deselect) |
                QItemSelectionModel::Rows);
    }
    QModelIndex index() const { return index_; }

  private:
    QModelIndex cell(int column) const { return index_.sibling(index_.row(), column); }

    QTreeView* view_ = nullptr;
    QPersistentModelIndex index_;
};

inline void PrintTo(const Row& row, std::ostream* out) {
    *out << (row == nullptr ? "no row" : "row \"" + row.text(0).toStdString() + "\"");
}

}  // namespace tesvane::testing
