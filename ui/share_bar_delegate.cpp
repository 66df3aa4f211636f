#include "share_bar_delegate.h"

#include <QApplication>
#include <QPainter>

#include "results_model.h"

namespace tesvane {

namespace {

// The style sheet cannot reach what a delegate draws: the track and the accent of the theme.
const QColor kTrack("#E6EAF3");
const QColor kFill("#2F6BFF");

}  // namespace

void ShareBarDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const {
    const QVariant share_value = index.data(ResultsModel::kShareRole);
    if (!share_value.isValid()) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    QStyleOptionViewItem cell = option;
    initStyleOption(&cell, index);
    const QString count = cell.text;
    cell.text.clear();  // the background and the selection only
    const QWidget* view = option.widget;
    QStyle* style = view != nullptr ? view->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, view);

    const double share = share_value.toDouble();
    const int line = cell.fontMetrics.height();
    const QRect area = cell.rect.adjusted(line / 2, 0, -line / 2, 0);
    const int bar_height = std::max(4, line / 2);
    const QRect bar(area.left(), area.center().y() - bar_height / 2,
                    std::min(8 * line, area.width() / 2), bar_height);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(kTrack);
    painter->drawRoundedRect(bar, bar_height / 2.0, bar_height / 2.0);
    if (share > 0) {
        QRect filled = bar;
        filled.setWidth(std::max(bar_height, int(bar.width() * share)));
        painter->setBrush(kFill);
        painter->drawRoundedRect(filled, bar_height / 2.0, bar_height / 2.0);
    }
    const bool selected = cell.state & QStyle::State_Selected;
    painter->setPen(cell.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
    const QRect text_area = area.adjusted(bar.width() + line / 2, 0, 0, 0);
    const QString text = cell.fontMetrics.elidedText(share_percent_text(share) + "  ·  " + count,
                                                     Qt::ElideRight, text_area.width());
    painter->drawText(text_area, Qt::AlignLeft | Qt::AlignVCenter, text);
    painter->restore();
}

}  // namespace tesvane
