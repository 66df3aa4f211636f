// The progress row while a scan or a clean runs, and cancelling either.
#include <QProgressBar>
#include <QtTest/QTest>

#include "window_fixture.h"

namespace tesvane {
namespace {

class Progress : public testing::WindowFixture {
  protected:
    QProgressBar* bar() const { return named<QProgressBar>("bar_progress"); }
    QString progress_text() const { return named<QLabel>("lbl_progress")->text(); }
};

TEST_F(Progress, ScanShowsScannersFinishedOutOf33AndTheItemsFound) {
    layout_.file("C:\\Windows\\Prefetch\\APP.EXE-1.pf", 10);
    CleanerWindow& window = build_window();
    window.set_language("en");
    window.show();
    window.start_scan();
    EXPECT_TRUE(bar()->isVisible());
    EXPECT_TRUE(named<QPushButton>("btn_cancel")->isVisible());
    EXPECT_EQ(bar()->maximum(), 33);
    EXPECT_EQ(bar()->value(), 0);
    // A report as the worker delivers it, before the scan's own end is handled.
    QMetaObject::invokeMethod(&window, "on_scan_progress",
                              Q_ARG(tesvane::ScanProgress, (ScanProgress{.scanners_done = 21,
                                                                         .scanners_total = 33,
                                                                         .last_finished = "logs",
                                                                         .items_found = 18204,
                                                                         .folders_read = 0})));
    EXPECT_EQ(bar()->value(), 21);
    EXPECT_EQ(progress_text(), "Scanning... 21/33 · 18,204 items");
    wait_for_scan();
    EXPECT_FALSE(bar()->isVisible());
    EXPECT_FALSE(named<QPushButton>("btn_cancel")->isVisible());

    // The engine's own reports reach the row while a scan runs (the scan can end before a
    // report is injected, so this looks at a scan of its own).
    window.start_scan();
    EXPECT_EQ(progress_text(), "");
    wait_for_scan();
    EXPECT_TRUE(progress_text().startsWith("Scanning... ")) << progress_text().toStdString();
    EXPECT_TRUE(progress_text().contains("/33 · ")) << progress_text().toStdString();
}

// A cancelled rescan leaves the rows of the scan before, with their selection, and says so.
TEST_F(Progress, CancelledRescanKeepsThePreviousRowsAndLeavesTheButtonsIdle) {
    layout_.file("C:\\Windows\\Prefetch\\APP.EXE-1.pf", 10);
    CleanerWindow& window = open_window();
    window.set_language("en");
    boxes_.clear();
    category_row("prefetch")->child(0)->setSelected(true);
    layout_.file("C:\\Windows\\Prefetch\\NEW.EXE-2.pf", 20);  // what the rescan would find

    QSignalSpy scanned(&window, &CleanerWindow::scan_ended);
    window.start_scan();
    QTest::keyClick(&window, Qt::Key_Escape);
    EXPECT_EQ(named<QLabel>("lbl_status")->text(), "Cancelling...");
    EXPECT_FALSE(named<QPushButton>("btn_cancel")->isEnabled());
    ASSERT_TRUE(!scanned.isEmpty() || scanned.wait(30000));
    EXPECT_EQ(named<QLabel>("lbl_status")->text(),
              "Scan cancelled: these are the results of the scan before");
    ASSERT_EQ(top_level_count(), 1);
    ASSERT_EQ(category_row("prefetch")->childCount(), 1);
    EXPECT_TRUE(category_row("prefetch")->child(0)->isSelected());
    EXPECT_EQ(window.results().total_items(), 1u);
    EXPECT_TRUE(named<QPushButton>("btn_scan")->isEnabled());
    EXPECT_TRUE(named<QPushButton>("btn_clean_all")->isEnabled());
    EXPECT_TRUE(named<QPushButton>("btn_clean_selected")->isEnabled());
    EXPECT_TRUE(boxes_.shown().empty());

    window.start_scan();  // the next scan is not cancelled by the last request
    wait_for_scan();
    EXPECT_EQ(window.results().total_items(), 2u);
}

TEST_F(Progress, CancelledCleanReportsWhatItDidAndRescans) {
    const std::string first = layout_.file("C:\\Windows\\Prefetch\\A.EXE-1.pf", 10);
    const std::string second = layout_.file("C:\\Windows\\Prefetch\\B.EXE-1.pf", 20);
    CleanerWindow& window = open_window();
    window.set_language("en");
    boxes_.clear();

    // Cancelled before its first file: nothing removed, and the summary says so. The button
    // is found first, so that nothing but the click lies between the start and the cancel.
    boxes_.answer_with({QMessageBox::Yes});
    QPushButton* cancel = named<QPushButton>("btn_cancel");
    clean_and_wait([&] {
        window.start_clean_all();
        cancel->click();
    });
    ASSERT_GE(boxes_.shown().size(), 2u);  // the question, then the summary
    EXPECT_EQ(boxes_.shown()[1].text, "Clean cancelled, removed: 0 B");
    EXPECT_TRUE(platform::exists(first));
    EXPECT_TRUE(platform::exists(second));
    EXPECT_EQ(window.results().total_items(), 2u);  // rescanned
}

}  // namespace
}  // namespace tesvane
