// Answers the window's message boxes as they open, the way a user would, and records them.
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <deque>
#include <functional>
#include <variant>
#include <vector>

namespace tesvane::testing {

struct ShownBox {
    QMessageBox::Icon icon;
    QString title;
    QString text;
    QString details;  // the text under "Show details"
    QStringList buttons;
    QString default_button;  // its text; empty without one
    QString name;            // the box's object name
};

// A standard button, or the object name of a button of the window's own.
using BoxAnswer = std::variant<QMessageBox::StandardButton, QString>;

class MessageBoxResponder : public QObject {
  public:
    MessageBoxResponder() { qApp->installEventFilter(this); }
    ~MessageBoxResponder() override { qApp->removeEventFilter(this); }

    // The next boxes are answered with these buttons; after them, with the default button.
    void answer_with(std::deque<BoxAnswer> answers) { answers_ = std::move(answers); }
    // Runs while the box is open, before it is answered.
    void while_open(std::function<void()> check) { while_open_ = std::move(check); }

    const std::vector<ShownBox>& shown() const { return shown_; }
    void clear() { shown_.clear(); }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* box = qobject_cast<QMessageBox*>(watched);
        if (box != nullptr && event->type() == QEvent::Show) {
            QStringList buttons;
            for (const QAbstractButton* button : box->buttons()) {
                buttons << button->text();
            }
            const QPushButton* default_button = box->defaultButton();
            shown_.push_back({box->icon(), box->windowTitle(), box->text(), box->detailedText(),
                              buttons, default_button ? default_button->text() : QString(),
                              box->objectName()});
            BoxAnswer answer = QMessageBox::NoButton;
            if (!answers_.empty()) {
                answer = answers_.front();
                answers_.pop_front();
            }
            // Answered from the box's own event loop, once it runs.
            QTimer::singleShot(0, box, [this, box, answer] {
                if (while_open_) {
                    while_open_();
                }
                QAbstractButton* button =
                    std::holds_alternative<QString>(answer)
                        ? box->findChild<QAbstractButton*>(std::get<QString>(answer))
                    : std::get<QMessageBox::StandardButton>(answer) != QMessageBox::NoButton
                        ? box->button(std::get<QMessageBox::StandardButton>(answer))
                        : static_cast<QAbstractButton*>(box->defaultButton());
                if (button == nullptr) {
                    button = box->buttons().value(0);
                }
                button->click();
            });
        }
        return false;
    }

  private:
    std::deque<BoxAnswer> answers_;
    std::function<void()> while_open_;
    std::vector<ShownBox> shown_;
};

}  // namespace tesvane::testing
