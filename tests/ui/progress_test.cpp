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
    CleanerWindow& window = open_window();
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

TEST_F(Progress, CancelledScanKeepsNoResultsAndLeavesTheButtonsIdle) {
    layout_.file("C:\\Windows\\Prefetch\\APP.EXE-1.pf", 10);
    CleanerWindow& window = open_window();
    window.set_language("en");
    boxes_.clear();

    QSignalSpy scanned(&window, &CleanerWindow::scan_ended);
    window.start_scan();
    QTest::keyClick(&window, Qt::Key_Escape);
    EXPECT_EQ(named<QLabel>("lbl_status")->text(), "Cancelling...");
    EXPECT_FALSE(named<QPushButton>("btn_cancel")->isEnabled());
    ASSERT_TRUE(!scanned.isEmpty() || scanned.wait(30000));
    EXPECT_EQ(named<QLabel>("lbl_status")->text(), "Scan cancelled");
    EXPECT_EQ(top_level_count(), 0);
    EXPECT_EQ(window.results().total_items(), 0u);
    EXPECT_TRUE(named<QPushButton>("btn_scan")->isEnabled());
    EXPECT_FALSE(named<QPushButton>("btn_clean_all")->isEnabled());
    EXPECT_TRUE(boxes_.shown().empty());

    window.start_scan();  // the next scan is not cancelled by the last request
    wait_for_scan();
    EXPECT_EQ(window.results().total_items(), 1u);
}

TEST_F(Progress, CancelledCleanReportsWhatItDidAndRescans) {
    const std::string first = layout_.file("C:\\Windows\\Prefetch\\A.EXE-1.pf", 10);
    const std::string second = layout_.file("C:\\Windows\\Prefetch\\B.EXE-1.pf", 20);
    CleanerWindow& window = open_window();
    window.set_language("en");
    boxes_.clear();

    // Cancelled before its first file: nothing removed, and the summary says so.
    clean_and_wait([&] {
        window.start_clean_all();
        named<QPushButton>("btn_cancel")->click();
    });
    ASSERT_FALSE(boxes_.shown().empty());
    EXPECT_EQ(boxes_.shown()[0].text, "Clean cancelled, removed: 0 B");
    EXPECT_TRUE(platform::exists(first));
    EXPECT_TRUE(platform::exists(second));
    EXPECT_EQ(window.results().total_items(), 2u);  // rescanned
}

}  // namespace
}  // namespace tesvane
