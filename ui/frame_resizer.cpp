#include "frame_resizer.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

namespace tesvane {

namespace {

constexpr int kGrip = 6;  // pixels inside the window's edge that grab it

Qt::CursorShape cursor_for(Qt::Edges edges) {
    const bool horizontal = edges & (Qt::LeftEdge | Qt::RightEdge);
    const bool vertical = edges & (Qt::TopEdge | Qt::BottomEdge);
    if (horizontal && vertical) {
        const bool falling =
            edges == (Qt::TopEdge | Qt::LeftEdge) || edges == (Qt::BottomEdge | Qt::RightEdge);
        return falling ? Qt::SizeFDiagCursor : Qt::SizeBDiagCursor;
    }
    return horizontal ? Qt::SizeHorCursor : Qt::SizeVerCursor;
}

}  // namespace

FrameResizer::FrameResizer(QWidget& window) : QObject(&window), window_(window) {
    qApp->installEventFilter(this);
}

FrameResizer::~FrameResizer() {
    qApp->removeEventFilter(this);
}

Qt::Edges FrameResizer::edges_at(QPoint point) const {
    if (window_.isMaximized() || window_.isFullScreen()) {
        return {};
    }
    Qt::Edges edges;
    if (point.x() < kGrip) {
        edges |= Qt::LeftEdge;
    } else if (point.x() >= window_.width() - kGrip) {
        edges |= Qt::RightEdge;
    }
    if (point.y() < kGrip) {
        edges |= Qt::TopEdge;
    } else if (point.y() >= window_.height() - kGrip) {
        edges |= Qt::BottomEdge;
    }
    return edges;
}

bool FrameResizer::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseMove && type != QEvent::MouseButtonPress) {
        return false;
    }
    auto* widget = qobject_cast<QWidget*>(watched);
    if (widget == nullptr || widget->window() != &window_) {
        return false;
    }
    auto* mouse = static_cast<QMouseEvent*>(event);
    const Qt::Edges edges = edges_at(window_.mapFromGlobal(mouse->globalPosition().toPoint()));
    if (type == QEvent::MouseMove) {
        if (mouse->buttons() == Qt::NoButton) {
            show_cursor_for(edges);
        }
        return false;
    }
    if (mouse->button() == Qt::LeftButton && edges && window_.windowHandle() != nullptr &&
        window_.windowHandle()->startSystemResize(edges)) {
        return true;
    }
    return false;
}

void FrameResizer::show_cursor_for(Qt::Edges edges) {
    if (edges) {
        window_.setCursor(cursor_for(edges));
        cursor_shown_ = true;
    } else if (cursor_shown_) {
        window_.unsetCursor();
        cursor_shown_ = false;
    }
}

}  // namespace tesvane
