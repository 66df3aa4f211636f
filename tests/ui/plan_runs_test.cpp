// The Automatic cleaning page's runs: a plan simulated off the interface thread, and the
// history of real cleans, which leads to a run's backup set.
#include <QtTest/QTest>

#include "auto_page_fixture.h"
#include "tesvane/clean_history.h"

namespace tesvane {
namespace {

using PlanRuns = testing::AutoPageFixture;

// A simulation measures the editor's plan, saved or not, off the interface thread and
// deletes nothing.
TEST_F(PlanRuns, SimulatingAPlanSaysWhatItWouldFreeAndDeletesNothing) {
    const std::string first = layout_.file("C:\\Windows\\Temp\\a.tmp", 1024);
    const std::string second = layout_.file("C:\\Windows\\Temp\\b.tmp", 2048);
    layout_.file("C:\\Windows\\Logs\\CBS\\CBS.log", 4096);  // a category the plan leaves
    open_page();
    untick_all();
    tick("temp");
    QSignalSpy busy(page(), &AutoCleanPage::busy_changed);
    named<QPushButton>("btn_plan_simulate")->click();
    ASSERT_GE(busy.size(), 1);
    EXPECT_TRUE(busy[0][0].toBool());
    EXPECT_FALSE(named<QPushButton>("btn_scan")->isEnabled());  // the window waits for it
    ASSERT_TRUE(busy.size() >= 2 || busy.wait(30000)) << "no report of the simulation";
    EXPECT_FALSE(busy.last()[0].toBool());
    EXPECT_EQ(named<QLabel>("lbl_plan_would_free")->text(), "Would free 3.00 KB in 2 items");
    EXPECT_TRUE(platform::exists(first));
    EXPECT_TRUE(platform::exists(second));
    EXPECT_TRUE(named<QPushButton>("btn_scan")->isEnabled());
    EXPECT_FALSE(platform::exists(settings_file()));  // nothing was saved by it
    EXPECT_EQ(history()->topLevelItemCount(), 0);     // nor recorded as a clean
}

// Escape, as Cancel, asks the simulation to stop; the page waits for its report either way.
TEST_F(PlanRuns, EscapeAsksTheSimulationToStopAndAScanBlocksIt) {
    layout_.file("C:\\Windows\\Temp\\a.tmp", 1024);
    open_page();
    window_->start_scan();  // while the window scans, the page neither saves nor simulates
    EXPECT_FALSE(named<QPushButton>("btn_plan_simulate")->isEnabled());
    EXPECT_FALSE(named<QPushButton>("btn_plan_save")->isEnabled());
    wait_for_scan();
    ASSERT_TRUE(named<QPushButton>("btn_plan_simulate")->isEnabled());

    QSignalSpy busy(page(), &AutoCleanPage::busy_changed);
    named<QPushButton>("btn_plan_simulate")->click();
    QTest::keyClick(window_.get(), Qt::Key_Escape);
    EXPECT_EQ(named<QLabel>("lbl_plan_would_free")->text(), "Cancelling...");
    EXPECT_FALSE(named<QPushButton>("btn_plan_cancel")->isEnabled());
    EXPECT_FALSE(named<QPushButton>("btn_plan_save")->isEnabled());
    ASSERT_TRUE(busy.size() >= 2 || busy.wait(30000)) << "no report of the simulation";
    // Stopped, or done before the stop came.
    const QString line = named<QLabel>("lbl_plan_would_free")->text();
    EXPECT_TRUE(line == "Simulation cancelled" || line.startsWith("Would free"))
        << line.toStdString();
    EXPECT_TRUE(named<QPushButton>("btn_plan_save")->isEnabled());
    EXPECT_FALSE(named<QPushButton>("btn_plan_cancel")->isVisibleTo(page()));
}

// Every real clean by hand is recorded, and a plan's run beside it; the newest comes first,
// and a run's backup set is one click away on the Backups page.
TEST_F(PlanRuns, TheHistoryListsRealCleansNewestFirstAndLeadsToTheirBackupSets) {
    const std::string file = layout_.file("C:\\Windows\\Temp\\old.tmp", 300);
    CleanerWindow& window = open_window();
    window.set_language("en");
    window.show_page(3);
    EXPECT_TRUE(named<QLabel>("lbl_history_empty")->isVisibleTo(page()));

    named<QCheckBox>("chk_backup")->setChecked(true);
    named<QLineEdit>("edit_backup_dir")
        ->setText(QString::fromStdString(join_path(scratch_.path(), "bk")));
    boxes_.answer_with({QMessageBox::Yes});
    clean_and_wait([&] { window.start_clean_all(); });
    ASSERT_FALSE(platform::exists(file));
    ASSERT_EQ(history()->topLevelItemCount(), 1);  // refreshed after the clean
    const QTreeWidgetItem* run = history()->topLevelItem(0);
    EXPECT_EQ(run->text(1), "manual");
    EXPECT_EQ(run->text(2), "1");
    EXPECT_EQ(run->text(3), "300 B");
    EXPECT_EQ(run->text(4), "0");
    const std::string set = run->toolTip(5).toStdString();
    ASSERT_FALSE(set.empty());
    EXPECT_EQ(window.engine().get_backup_info().backups.at(0).path, set);

    // A run of a plan, as the command line records it.
    const HistoryRecord nightly{.time = "2999-01-02T03:04:05Z",
                                .plan = "Nightly",
                                .items = 2,
                                .deleted_bytes = 2048,
                                .errors = 1,
                                .cancelled = true};
    ASSERT_TRUE(append_history(history_path_for(settings_file()), nightly));
    window.show_page(0);
    window.show_page(3);
    ASSERT_EQ(history()->topLevelItemCount(), 2);
    EXPECT_EQ(history()->topLevelItem(0)->text(1), "Nightly, cancelled");
    EXPECT_EQ(history()->topLevelItem(0)->text(3), "2.00 KB");
    EXPECT_EQ(history()->topLevelItem(0)->text(4), "1");
    EXPECT_FALSE(named<QPushButton>("btn_history_show_set")->isEnabled());
    window.set_language("zh");
    EXPECT_EQ(history()->topLevelItem(1)->text(1).toStdString(), "手动");

    history()->setCurrentItem(history()->topLevelItem(1));
    named<QPushButton>("btn_history_show_set")->click();
    EXPECT_TRUE(named("page_backups")->isVisibleTo(&window));
    EXPECT_FALSE(page()->isVisibleTo(&window));
    auto* sets = named<QTreeWidget>("tree_backup_sets");
    ASSERT_NE(sets->currentItem(), nullptr);
    EXPECT_EQ(sets->currentItem()->toolTip(0).toStdString(), set);
}

}  // namespace
}  // namespace tesvane
