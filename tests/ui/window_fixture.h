// A CleanerWindow on the tests' Wine prefix with a profile at C:\Users\tester, opened after
// its first scan has reported or, for a test that shows results of its own, before any scan;
// message boxes are answered by a responder.
#pragma once

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "accessible_text.h"
#include "drive_layout.h"
#include "message_box_responder.h"
#include "qt_app.h"
#include "test_support.h"
#include "tesvane/platform/wine_prefix.h"
#include "tree_rows.h"

// Readable QString values in failure messages.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace tesvane::testing {

class WindowFixture : public ::testing::Test {
  protected:
    // Builds the window, starts it as the program does and waits for its first scan.
    CleanerWindow& open_window() {
        build_window().start();
        wait_for_scan();
        return *window_;
    }

    // Builds the window and leaves it idle: no scan starts until the test asks for one.
    CleanerWindow& build_window() {
        window_ = std::make_unique<CleanerWindow>(environment_);
        return *window_;
    }

    void wait_for_scan() {
        QSignalSpy ended(window_.get(), &CleanerWindow::scan_ended);
        ASSERT_TRUE(ended.wait(30000)) << "no scan reported";
    }

    // Runs `start` and waits until the clean has reported and, unless the clean failed, the
    // scan that follows its summary has too. The spies exist before anything can report.
    void clean_and_wait(const std::function<void()>& start, bool rescan = true) {
        QSignalSpy cleaned(window_.get(), &CleanerWindow::clean_ended);
        QSignalSpy scanned(window_.get(), &CleanerWindow::scan_ended);
        start();
        ASSERT_TRUE(!cleaned.isEmpty() || cleaned.wait(30000)) << "no clean reported";
        if (rescan) {
            ASSERT_TRUE(!scanned.isEmpty() || scanned.wait(30000)) << "no scan after the clean";
        }
    }

    // A widget by the id the window gave it, whatever the language.
    template <typename Widget = QWidget>
    Widget* named(const QString& id) const {
        for (Widget* widget : window_->findChildren<Widget*>()) {
            if (control_id(*widget) == id) {
                return widget;
            }
        }
        return nullptr;
    }

    QTreeView* tree() const { return named<QTreeView>("tree_results"); }
    int top_level_count() const { return tree()->model()->rowCount(); }
    Row top_level(int row) const { return {tree(), tree()->model()->index(row, 0)}; }
    QString header_text(int column) const {
        return tree()->model()->headerData(column, Qt::Horizontal).toString();
    }

    // A category row, by its key; no row when the category has none.
    Row category_row(const QString& key) const {
        for (int row = 0; row < top_level_count(); ++row) {
            if (top_level(row)->data(0, Qt::UserRole).toString() == key) {
                return top_level(row);
            }
        }
        return {};
    }

    ScratchFolder scratch_;
    FakeEnvironment environment_{
        {"USERNAME", "tester"},
        {"USERPROFILE", "C:\\Users\\tester"},
#ifdef _WIN32
        // The settings file (APPDATA\\Tesvane) is the test's own.
        {"APPDATA", scratch_.path() + "\\Roaming"},
#else
        {"APPDATA", "C:\\Users\\tester\\AppData\\Roaming"},
#endif
        {"LOCALAPPDATA", "C:\\Users\\tester\\AppData\\Local"},
        {"TEMP", "C:\\Users\\tester\\AppData\\Local\\Temp"},
        {"TMPDIR", scratch_.path()},
#ifndef _WIN32
        // A host folder: the settings file is the user's own.
        {"XDG_CONFIG_HOME", platform::native_path(scratch_.path()) + "/config"},
#endif
    };
    DriveLayout layout_;
    MessageBoxResponder boxes_;
    std::unique_ptr<CleanerWindow> window_;
};

}  // namespace tesvane::testing
