// CleanerWindow's frame: dragging the frameless window by its top card, closing it while a
// worker runs, and the keys and resizing of the results tree.
#include <QKeyEvent>
#include <QMouseEvent>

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
        start_clean_selected();
        return true;
    }
    if (event->type() == QEvent::Resize) {
        fit_item_column();
    }
    return false;
}

}  // namespace tesvane
