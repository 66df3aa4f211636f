// CleanerWindow's frame: its size on the screen, the window buttons' glyphs, dragging the
// frameless window by its top card, closing it while a worker runs, and the keys, the
// keyboard's context menu and the resizing of the results tree.
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QStyle>

#include "qt_app.h"

namespace tesvane {

bool CleanerWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == this) {
        if (event->type() == QEvent::Close && busy()) {
            // Stop the work, then close once the worker has reported what it did.
            close_when_idle = true;
            cancel_work();
            event->ignore();
            return true;
        }
        return false;
    }
    if (watched == result_tree) {
        return results_tree_event(event);
    }
    switch (event->type()) {
        case QEvent::MouseButtonPress:
            _start_drag(static_cast<QMouseEvent*>(event));
            return true;
        case QEvent::MouseMove:
            _do_drag(static_cast<QMouseEvent*>(event));
            return true;
        case QEvent::MouseButtonRelease:
            _end_drag(static_cast<QMouseEvent*>(event));
            return true;
        case QEvent::MouseButtonDblClick:
            if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
                drag_position.reset();
                toggle_maximized();
            }
            return true;
        default:
            return false;
    }
}

void CleanerWindow::_start_drag(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        drag_position = event->globalPosition().toPoint() - frameGeometry().topLeft();
        event->accept();
    }
}

void CleanerWindow::_do_drag(QMouseEvent* event) {
    if ((event->buttons() & Qt::LeftButton) && drag_position) {
        move(event->globalPosition().toPoint() - *drag_position);
        event->accept();
    }
}

void CleanerWindow::_end_drag(QMouseEvent* event) {
    drag_position.reset();
    event->accept();
}

void CleanerWindow::close_if_pending() {
    if (close_when_idle && !busy()) {
        close();
    }
}

bool CleanerWindow::results_tree_event(QEvent* event) {
    if (event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
        start_clean_selected();  // asks first, as the button does
        return true;
    }
    // The Menu key: the menu of the current row, below it.
    if (event->type() == QEvent::ContextMenu &&
        static_cast<QContextMenuEvent*>(event)->reason() == QContextMenuEvent::Keyboard) {
        const QModelIndex row = result_tree->currentIndex();
        show_item_menu(
            row, result_tree->viewport()->mapToGlobal(result_tree->visualRect(row).bottomLeft()));
        return true;
    }
    if (event->type() == QEvent::Resize) {
        fit_item_column();
    }
    return false;
}

// Drawn once per scale a screen may have, so that the glyph stays sharp at 150 % and 200 %.
QIcon build_window_icon(const QString& kind, const QString& color) {
    QIcon icon;
    for (const qreal scale : {1.0, 1.25, 1.5, 2.0, 3.0}) {
        const int side = qRound(12 * scale);
        QPixmap image(side, side);
        image.setDevicePixelRatio(scale);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(QColor(color), 2, Qt::SolidLine, Qt::RoundCap));
        if (kind == "minus") {
            painter.drawLine(QPointF(3, 6), QPointF(9, 6));
        } else {
            painter.drawLine(QPointF(3, 3), QPointF(9, 9));
            painter.drawLine(QPointF(9, 3), QPointF(3, 9));
        }
        painter.end();
        icon.addPixmap(image);
    }
    return icon;
}

void CleanerWindow::fit_to_screen() {
    const QRect available = screen()->availableGeometry();
    // Every control still shows at the least size, unless the screen itself is smaller.
    setMinimumSize(minimumSizeHint().boundedTo(available.size()));
    const QSize wanted = QSize(1150, 720).boundedTo(available.size());
    setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, wanted, available));
}

void CleanerWindow::toggle_maximized() {
    if (isMaximized()) {
        showNormal();
    } else {
        showMaximized();
    }
}

}  // namespace tesvane
