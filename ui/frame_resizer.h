// Lets a frameless window be resized from its edges and corners by the system's own resize,
// since it has no frame to grab: the cursor shows the edge, a press hands over to the system.
#pragma once

#include <QObject>

class QWidget;

namespace tesvane {

class FrameResizer : public QObject {
  public:
    // Watches every widget of `window` (installed on the application); owned by the window.
    explicit FrameResizer(QWidget& window);
    ~FrameResizer() override;

    // The edges within grip of `point` (in the window's coordinates); none when maximised.
    Qt::Edges edges_at(QPoint point) const;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void show_cursor_for(Qt::Edges edges);

    QWidget& window_;
    bool cursor_shown_ = false;
};

}  // namespace tesvane
