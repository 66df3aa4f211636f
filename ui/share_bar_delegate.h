// Draws a category row's share of the space a scan frees as a bar in front of its item count,
// so that the largest categories stand out at a glance. Other cells are drawn as usual.
#pragma once

#include <QStyledItemDelegate>

namespace tesvane {

class ShareBarDelegate : public QStyledItemDelegate {
    Q_OBJECT
  public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
};

}  // namespace tesvane
