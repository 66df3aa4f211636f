// The window without a mouse: Tab reaches every control in the order of the screen, each with
// a name a screen reader reads in the window's language, and the Menu key opens a row's menu.
#include <QAccessible>
#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QTimer>
#include <QtTest/QTest>

#include "window_fixture.h"

namespace tesvane {
namespace {

class Access : public testing::WindowFixture {
  protected:
    // Where a widget lies in the window.
    QRect place_of(const QWidget* widget) const {
        return {widget->mapTo(window_.get(), QPoint(0, 0)), widget->size()};
    }
    bool in_navigation(const QWidget* widget) const {
        return window_->findChild<QWidget*>("nav")->isAncestorOf(widget);
    }
    // Whether `next` comes after `before` reading the screen: the navigation column first, then
    // the content from top to bottom, a row from left to right.
    bool reads_after(const QWidget* before, const QWidget* next) const {
        if (in_navigation(before) != in_navigation(next)) {
            return in_navigation(before);
        }
        const QRect a = place_of(before);
        const QRect b = place_of(next);
        const bool same_row = b.top() < a.bottom() && a.top() < b.bottom();
        return same_row ? b.left() >= a.right() : b.top() >= a.bottom();
    }

    // The widgets Tab stops at, from the first navigation button until it is back there.
    std::vector<QWidget*> tab_walk() const {
        QWidget* first = named("nav_home");
        first->setFocus(Qt::TabFocusReason);
        std::vector<QWidget*> stops{first};
        for (int step = 0; step < 100; ++step) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            if (QApplication::focusWidget() == first) {
                return stops;
            }
            stops.push_back(QApplication::focusWidget());
        }
        ADD_FAILURE() << "Tab never came back to the first control";
        return stops;
    }

    // The controls of the shown page and the frame that Tab should reach.
    std::vector<QWidget*> reachable() const {
        std::vector<QWidget*> controls;
        for (QWidget* widget : window_->findChildren<QWidget*>()) {
            if ((widget->focusPolicy() & Qt::TabFocus) && widget->isVisible() &&
                widget->isEnabled() && !widget->focusProxy() &&
                !qobject_cast<QWidget*>(widget->parent())->inherits("QAbstractScrollArea") &&
                !qobject_cast<QWidget*>(widget->parent())->inherits("QComboBox")) {
                controls.push_back(widget);
            }
        }
        return controls;
    }
};

static bool has_chinese(const QString& text) {
    return std::any_of(text.begin(), text.end(),
                       [](QChar c) { return c.unicode() >= 0x4E00 && c.unicode() <= 0x9FFF; });
}

TEST_F(Access, TabReachesEveryControlInScreenOrderWithATranslatedName) {
    layout_.file("C:\\Windows\\Prefetch\\APP.EXE-1.pf", 10);
    CleanerWindow& window = open_window();
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    category_row("prefetch")->setSelected(true);  // Clean Selected takes part

    for (int page = 0; page < 3; ++page) {
        window.show_page(page);
        for (const QString lang : {"en", "zh"}) {
            window.set_language(lang);
            const std::vector<QWidget*> stops = tab_walk();
            std::vector<QWidget*> missing = reachable();
            std::erase_if(missing, [&](QWidget* widget) {
                return std::find(stops.begin(), stops.end(), widget) != stops.end();
            });
            for (QWidget* widget : missing) {
                ADD_FAILURE() << "page " << page << ": Tab passes over "
                              << control_id(*widget).toStdString() << " ("
                              << widget->metaObject()->className() << ")";
            }
            for (std::size_t index = 0; index < stops.size(); ++index) {
                const QString id = control_id(*stops[index]);
                const QString name =
                    QAccessible::queryAccessibleInterface(stops[index])->text(QAccessible::Name);
                EXPECT_FALSE(name.isEmpty()) << id.toStdString();
                EXPECT_EQ(has_chinese(name), lang == "zh")
                    << id.toStdString() << ": " << name.toStdString();
                if (index > 0) {
                    EXPECT_TRUE(reads_after(stops[index - 1], stops[index]))
                        << control_id(*stops[index - 1]).toStdString() << " then "
                        << id.toStdString();
                }
            }
        }
    }
}

TEST_F(Access, TheMenuKeyOpensTheMenuOfTheCurrentRow) {
    layout_.file("C:\\Windows\\Prefetch\\APP.EXE-1.pf", 10);
    CleanerWindow& window = open_window();
    window.set_language("en");
    window.show();
    tree()->setCurrentIndex(category_row("prefetch")->child(0).index());
    QStringList actions;
    QTimer::singleShot(0, [&] {
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            for (const QAction* action : menu->actions()) {
                actions << action->text();
            }
            menu->close();
        }
    });
    // What the platform sends for the Menu key (or Shift+F10).
    QContextMenuEvent menu_key(QContextMenuEvent::Keyboard, QPoint(0, 0),
                               tree()->mapToGlobal(QPoint(0, 0)));
    QApplication::sendEvent(tree(), &menu_key);
    EXPECT_TRUE(actions.contains("Copy path")) << actions.join(", ").toStdString();
}

}  // namespace
}  // namespace tesvane
