// The scan and clean workflows of the window, on a laid-out drive C:.
#include <QMetaObject>
#include <QRegularExpression>
#include <QtTest/QTest>

#include "config.h"
#include "tesvane/engine_log.h"
#include "tesvane/path_text.h"
#include "window_fixture.h"

namespace tesvane {
namespace {

using testing::WindowFixture;

// Adds two helpers to the window fixture: marking a tree row selected, and counting captured log
// messages by how they begin.
class Workflow : public WindowFixture {
  protected:
    // Sets selection on the tree item itself; the enabled state of the clean-selected button that
    // later checks read follows from this.
    void select(testing::Row row) { row->setSelected(true); }

    // Each message counts at most once, however often the prefix recurs in it. An exact count of 1
    // therefore shows a step ran once, and 0 shows it never started.
    std::size_t logged_count(const testing::LogCapture& log, const std::string& prefix) const {
        std::size_t count = 0;
        for (const std::string& message : log.messages()) {
            // Matches the start of each message against testing::logged(prefix), not against the
            // bare prefix text.
            count += message.starts_with(testing::logged(prefix)) ? 1 : 0;
        }
        return count;
    }
};

// The overview: the largest category first (equal ones in the scan's order), every category
// closed, each with its share of the space to free.
TEST_F(Workflow, ScanFillsTheTreeLargestFirstWithTheCategoriesClosed) {
    layout_.file("C:\\Windows\\Logs\\CBS\\CBS.log", 2048);  // a logs item and a disk_cleanup total
    // 1024 bytes, half the size of CBS.log, so prefetch has to sort after the two 2048-byte
    // categories.
    layout_.file("C:\\Windows\\Prefetch\\APP.EXE-1.pf", 1024);
    // The tree is already filled here without a call to start_scan, so opening the window runs a
    // scan.
    CleanerWindow& window = open_window();
    window.set_language("en");

    // Three categories: logs and disk_cleanup, both 2048 bytes, then prefetch at 1024. logs comes
    // before disk_cleanup only because the scan found it first.
    ASSERT_EQ(top_level_count(), 3);
    EXPECT_EQ(top_level(0)->data(0, Qt::UserRole).toString(), "logs");
    EXPECT_EQ(top_level(1)->data(0, Qt::UserRole).toString(), "disk_cleanup");
    EXPECT_EQ(top_level(2)->data(0, Qt::UserRole).toString(), "prefetch");
    testing::Row logs = category_row("logs");
    // 2048 bytes shows as 2.00 KB: the size is divided by 1024 and given with two decimals.
    EXPECT_EQ(logs->text(1), "2.00 KB");
    for (int row = 0; row < top_level_count(); ++row) {
        EXPECT_FALSE(top_level(row)->isExpanded()) << row;
    }
    // 2 KB of the 3 KB the scan frees: the same file counts once in the total.
    EXPECT_DOUBLE_EQ(logs->data(2, ResultsModel::kShareRole).toDouble(), 2.0 / 3.0);
    // 2048 / 3072 is 0.666…, rounded to 67%. One child row gives the singular "item".
    EXPECT_EQ(logs->data(2, Qt::AccessibleTextRole).toString(), "67% of the space to free, 1 item");
    // Beside the status line: the space to free against the drive's used space.
    const QRegularExpression share(
        R"(^· (<0\.1|\d+\.\d)% of the \d+(\.\d\d)? (B|KB|MB|GB|TB|PB) used on drive C:$)");
    // The label reads, for example, "· 0.3% of the 120.50 GB used on drive C:". A share under 0.1
    // is written "<0.1" instead of a one-decimal figure.
    EXPECT_TRUE(share.match(named<QLabel>("lbl_share")->text()).hasMatch())
        << named<QLabel>("lbl_share")->text().toStdString();
    // The file row has the file name in column 0, and the full path in column 2 and in the
    // tooltip.
    ASSERT_EQ(logs->childCount(), 1);
    EXPECT_EQ(logs->child(0)->text(0), "CBS.log");
    EXPECT_EQ(logs->child(0)->text(2), "C:\\Windows\\Logs\\CBS\\CBS.log");
    EXPECT_EQ(logs->child(0)->toolTip(0), "C:\\Windows\\Logs\\CBS\\CBS.log");
    // The disk_cleanup item is the CBS folder, shown by its last path component.
    EXPECT_EQ(category_row("disk_cleanup")->child(0)->text(0), "CBS");
    // The status line counts every byte once: CBS.log lies inside the CBS folder item.
    window.start_scan();
    wait_for_scan();
    // 3.00 KB is 2048 + 1024. CBS.log sits inside the CBS folder, so it is not counted again for a
    // total of 5 KB.
    EXPECT_EQ(named<QLabel>("lbl_status")->text(), "Scan complete, space can be freed: 3.00 KB");
    EXPECT_TRUE(named<QPushButton>("btn_clean_all")->isEnabled());
    // Clean selected stays off until a row is selected, even though the scan found items.
    EXPECT_FALSE(named<QPushButton>("btn_clean_selected")->isEnabled());
    select(category_row("logs")->child(0));  // the rescan made new rows
    EXPECT_TRUE(named<QPushButton>("btn_clean_selected")->isEnabled());
}

// With nothing laid out, the scan made while opening finds nothing and shows a box during
// open_window.
TEST_F(Workflow, ScanFindingNothingSaysSoWithTheButtonsAlreadyRight) {
    // Each flag starts opposite to its expected value, so the checks below also fail if no box
    // opened and the lambda never ran.
    bool scan_enabled = false;
    bool clean_all_enabled = true;
    bool progress_visible = true;
    boxes_.while_open([&] {
        scan_enabled = named<QPushButton>("btn_scan")->isEnabled();
        clean_all_enabled = named<QPushButton>("btn_clean_all")->isEnabled();
        // This lambda runs inside open_window, while the box is up, so window_ must already be set
        // by then.
        progress_visible = window_->findChild<QProgressBar*>()->isVisible();
    });
    CleanerWindow& window = open_window();

    // Exactly one box: the empty scan shows no error or other box of its own.
    ASSERT_EQ(boxes_.shown().size(), 1u);
    EXPECT_EQ(boxes_.shown()[0].title, APP_NAME);
    EXPECT_EQ(boxes_.shown()[0].text, window.t("scan_none"));
    EXPECT_TRUE(scan_enabled);
    EXPECT_FALSE(clean_all_enabled);
    EXPECT_FALSE(progress_visible);
    EXPECT_EQ(top_level_count(), 0);
    EXPECT_EQ(named<QLabel>("lbl_status")->text(), window.t("scan_none"));
}

TEST_F(Workflow, FailedScanShowsItsTextAndThenNothingToClean) {
    CleanerWindow& window = open_window();
    window.set_language("en");
    QString status_while_open;
    // Records the status line at the moment the error box opens. Clearing the record afterwards
    // drops the box shown by the opening scan.
    boxes_.while_open([&] { status_while_open = named<QLabel>("lbl_status")->text(); });
    boxes_.clear();
    window.update_status("");

    // Calls the slot by its name, as a queued signal from the scan would. On the window's own
    // thread the call runs at once.
    QMetaObject::invokeMethod(&window, "on_scan_error", Q_ARG(QString, "disk on fire"));
    ASSERT_EQ(boxes_.shown().size(), 1u);
    EXPECT_EQ(boxes_.shown()[0].icon, QMessageBox::Critical);
    EXPECT_EQ(boxes_.shown()[0].title, "Scan Error");
    EXPECT_EQ(boxes_.shown()[0].text, "disk on fire");
    EXPECT_EQ(status_while_open, "");
    // Only after the box closes does the status line report an empty result.
    EXPECT_EQ(named<QLabel>("lbl_status")->text(), "Scan complete, no items to clean");
}

TEST_F(Workflow, SecondStartWhileBusyIsIgnored) {
    CleanerWindow& window = open_window();
    testing::LogCapture log;
    // The spy is made before the scan starts, so a scan_ended emitted early is still caught.
    QSignalSpy scanned(&window, &CleanerWindow::scan_ended);
    window.start_scan();
    EXPECT_TRUE(window.scanning());
    // The scan button turns off as soon as a scan starts.
    EXPECT_FALSE(named<QPushButton>("btn_scan")->isEnabled());
    window.start_scan();
    // The signal may already be recorded. Otherwise the test waits up to 30 seconds for it.
    ASSERT_TRUE(!scanned.isEmpty() || scanned.wait(30000));
    // Only one "start scan" message was logged, so the second start_scan did nothing.
    EXPECT_EQ(logged_count(log, "开始扫描系统"), 1u);
}

TEST_F(Workflow, CleanSelectedDropsDuplicatePathsAndCleanAllKeepsThem) {
    layout_.file("C:\\Windows\\Logs\\CBS\\CBS.log", 100);
    CleanerWindow& window = open_window();
    named<QCheckBox>("chk_simulate")->setChecked(true);

    // The same file under two categories, and a row of a different file.
    const std::string path = "C:\\Windows\\Logs\\CBS\\CBS.log";
    // Copies the window's current results and adds a temp entry for the same file that logs
    // already lists.
    auto results = std::make_shared<ScanResults>(window.results());
    (*results)["temp"].push_back({.path = path, .size = 100, .type = "temp"});
    // Feeding the report through on_scan_finished rebuilds the tree with a temp category.
    QMetaObject::invokeMethod(&window, "on_scan_finished",
                              Q_ARG(tesvane::ScanReport, make_scan_report(*results)));
    // Three rows are selected: the file under temp, the same file under logs, and the CBS folder
    // under disk_cleanup.
    select(category_row("temp")->child(0));
    select(category_row("logs")->child(0));
    select(category_row("disk_cleanup")->child(0));

    // The repeated path is kept once, so three rows give two items. The file comes first and the
    // folder second.
    const std::vector<ScanItem> selected = window._collect_selected_items();
    ASSERT_EQ(selected.size(), 2u);
    EXPECT_EQ(selected[0].path, path);
    EXPECT_EQ(selected[1].path, "C:\\Windows\\Logs\\CBS");

    testing::LogCapture log;
    // Clean all keeps the duplicates: temp, logs and disk_cleanup make three items.
    clean_and_wait([&] { window.start_clean_all(); });  // the summary, then a new scan
    EXPECT_EQ(logged_count(log, "开始清理 3 个项目"), 1u);
    ASSERT_FALSE(boxes_.shown().empty());
    // Three items, one file: its bytes once.
    EXPECT_EQ(boxes_.shown().back().text, window.t("clean_done_sim", {{"size", "100 B"}}));
    EXPECT_TRUE(platform::exists(path));
}

TEST_F(Workflow, BackupFolderFieldIsTrimmedAndAnEmptyOneKeepsTheEngines) {
    layout_.file("C:\\Windows\\Prefetch\\APP.EXE-1.pf", 10);
    CleanerWindow& window = open_window();
    named<QCheckBox>("chk_simulate")->setChecked(true);
    const std::string original = window.engine().backup_dir();
    const std::string chosen = join_path(scratch_.path(), "chosen");

    // Spaces before the path and a tab after it must be stripped before the engine takes the path.
    named<QLineEdit>("edit_backup_dir")->setText(QString::fromStdString("  " + chosen + "\t"));
    clean_and_wait([&] { window.start_clean_all(); });
    EXPECT_EQ(window.engine().backup_dir(), chosen);
    // The clean creates the chosen folder.
    EXPECT_TRUE(platform::is_directory(chosen));

    // A field holding only spaces trims to empty. The engine keeps its current folder, and the
    // options record "".
    named<QLineEdit>("edit_backup_dir")->setText("   ");
    clean_and_wait([&] { window.start_clean_all(); });
    EXPECT_EQ(window.engine().backup_dir(), chosen);
    EXPECT_EQ(window.engine().options().backup_dir, std::optional<std::string>(""));
    EXPECT_NE(original, chosen);
}

TEST_F(Workflow, SummaryWithErrorsWarnsCountsAndListsEveryOneInItsDetails) {
    CleanerWindow& window = open_window();
    window.set_language("en");
    boxes_.clear();
#ifdef _WIN32
    const std::string log = join_path(scratch_.path(), "cleaner.log");
#else
    // Off Windows the path is turned into its native form, the form the summary details show after
    // "Log file: ".
    const std::string log = platform::native_path(join_path(scratch_.path(), "cleaner.log"));
#endif
    engine_log::open_file(log);
    // Five errors: one with both path and text, one with text only, one with neither, and two
    // more.
    const CleanReport report{.cleaned_items = {},
                             .errors = {{"C:\\a", "denied"},
                                        {"", "only an error"},
                                        {"", ""},
                                        {"C:\\d", "x"},
                                        {"C:\\e", "y"}},
                             .freed_space = 1536,
                             .backup_set = "D:\\Tesvane_Backup\\20261215_101500"};
    QString status_while_open;
    boxes_.while_open([&] {
        // Only the first box counts: a rescan after the clean could show boxes of its own.
        if (boxes_.shown().size() == 1) {
            status_while_open = named<QLabel>("lbl_status")->text();
        }
    });

    QSignalSpy scanned(&window, &CleanerWindow::scan_ended);
    // false marks a real clean, not a simulation. Its end starts a new scan, caught by the spy.
    QMetaObject::invokeMethod(&window, "on_clean_finished", Q_ARG(tesvane::CleanReport, report),
                              Q_ARG(bool, false));
    ASSERT_TRUE(!scanned.isEmpty() || scanned.wait(30000));
    engine_log::open_stream(std::cerr);
    ASSERT_GE(boxes_.shown().size(), 1u);
    const testing::ShownBox& summary = boxes_.shown()[0];
    // Any error makes the summary a warning.
    EXPECT_EQ(summary.icon, QMessageBox::Warning);
    EXPECT_EQ(summary.title, APP_NAME);
    // 1536 bytes shows as 1.50 KB, and the count is all 5 errors. The text lists only the first
    // two; an error without a path shows its text alone.
    EXPECT_EQ(summary.text,
              "Clean completed, removed: 1.50 KB\nErrors: 5\nC:\\a: denied\nonly an error\n"
              "Backup copies: D:\\Tesvane_Backup\\20261215_101500");
    // The details list every error with some text and drop the wholly empty one. A blank line then
    // separates the log file path.
    EXPECT_EQ(summary.details, "C:\\a: denied\nonly an error\nC:\\d: x\nC:\\e: y\n\nLog file: " +
                                   QString::fromStdString(log));
    // While the summary is open, the status line already says "Clean Errors".
    EXPECT_EQ(status_while_open, "Clean Errors");
}

TEST_F(Workflow, SummaryWithoutErrorsInformsAndTheStatusLineHasTheFreedSpaceAtOnce) {
    CleanerWindow& window = open_window();
    window.set_language("en");
    boxes_.clear();
    QString status_while_open;
    boxes_.while_open([&] {
        if (boxes_.shown().size() == 1) {
            status_while_open = named<QLabel>("lbl_status")->text();
        }
    });
    const CleanReport report{
        .cleaned_items = {}, .errors = {}, .freed_space = 2048, .backup_set = {}};
    QSignalSpy scanned(&window, &CleanerWindow::scan_ended);
    // true marks a simulation, which changes the summary's wording.
    QMetaObject::invokeMethod(&window, "on_clean_finished", Q_ARG(tesvane::CleanReport, report),
                              Q_ARG(bool, true));
    ASSERT_TRUE(!scanned.isEmpty() || scanned.wait(30000));
    ASSERT_GE(boxes_.shown().size(), 1u);
    EXPECT_EQ(boxes_.shown()[0].icon, QMessageBox::Information);
    EXPECT_EQ(boxes_.shown()[0].text, "Simulation completed, potential free space: 2.00 KB");
    // A clean without errors has no details.
    EXPECT_EQ(boxes_.shown()[0].details, "");
    EXPECT_EQ(status_while_open, "Simulation completed, potential free space: 2.00 KB");
}

// The parts appear below the total: 2048 deleted and 1024 recycled. Zero backed-up bytes add no
// line, and no backup set adds no "Backup copies" line.
TEST_F(Workflow, SummaryOfARealCleanShowsItsPartsUnderTheTotal) {
    CleanerWindow& window = open_window();
    window.set_language("zh");
    boxes_.clear();
    const CleanReport report{.cleaned_items = {},
                             .errors = {},
                             .freed_space = 3072,
                             .deleted_bytes = 2048,
                             .recycled_bytes = 1024,
                             .backed_up_bytes = 0};
    QSignalSpy scanned(&window, &CleanerWindow::scan_ended);
    QMetaObject::invokeMethod(&window, "on_clean_finished", Q_ARG(tesvane::CleanReport, report),
                              Q_ARG(bool, false));
    ASSERT_TRUE(!scanned.isEmpty() || scanned.wait(30000));
    ASSERT_GE(boxes_.shown().size(), 1u);
    EXPECT_EQ(boxes_.shown()[0].text,
              "清理完成，已移除：3.00 KB\n已删除 2.00 KB：磁盘已收回这些空间\n"
              "已移至回收站 1.00 KB：清空回收站之前仍占用磁盘");
}

TEST_F(Workflow, FailedCleanKeepsTheTreeAndTheSelection) {
    layout_.file("C:\\Windows\\Prefetch\\APP.EXE-1.pf", 10);
    CleanerWindow& window = open_window();
    window.set_language("en");
    // A plain file where the backup folder should go, so the backup, and with it the clean, fails.
    const std::string blocker = scratch_.write_file("blocker", "x");  // no set folder fits here
    named<QLineEdit>("edit_backup_dir")->setText(QString::fromStdString(blocker));
    named<QCheckBox>("chk_backup")->setChecked(true);
    testing::Row row = category_row("prefetch")->child(0);
    select(row);
    boxes_.clear();
    // Answers Yes to the confirmation question, so the clean goes ahead.
    boxes_.answer_with({QMessageBox::Yes});

    clean_and_wait([&] { window.start_clean_selected(); }, false);
    // Two boxes: the question first, then the failure.
    ASSERT_EQ(boxes_.shown().size(), 2u);  // the question, then the failure
    EXPECT_EQ(boxes_.shown()[1].icon, QMessageBox::Critical);
    EXPECT_EQ(boxes_.shown()[1].title, "Clean Errors");
    EXPECT_EQ(named<QLabel>("lbl_status")->text(), "Clean Errors");
    ASSERT_NE(category_row("prefetch"), nullptr);
    // The tree was not rebuilt: the same row is still selected, and clean selected stays on.
    EXPECT_TRUE(category_row("prefetch")->child(0)->isSelected());
    EXPECT_TRUE(named<QPushButton>("btn_clean_selected")->isEnabled());
    // The failure left the selected file in place.
    EXPECT_TRUE(platform::exists("C:\\Windows\\Prefetch\\APP.EXE-1.pf"));
}

TEST_F(Workflow, PersonalFilesAreDeletedOnlyAfterAYes) {
    const std::string download = layout_.file("C:\\Users\\tester\\Downloads\\setup.exe", 4096);
    CleanerWindow& window = open_window();
    window.set_language("en");
    // Backup off, so a Yes deletes the file outright.
    named<QCheckBox>("chk_backup")->setChecked(false);
    boxes_.clear();

    // The first answer, No, must stop the clean before it starts.
    boxes_.answer_with({QMessageBox::No});
    testing::LogCapture log;
    window.start_clean_all();
    ASSERT_EQ(boxes_.shown().size(), 1u);
    EXPECT_EQ(boxes_.shown()[0].icon, QMessageBox::Question);
    // One folder, however its profile path is spelt: one item.
    EXPECT_TRUE(boxes_.shown()[0].text.contains("Downloads (instant clean): 1 item, 4.00 KB"));
    // After No, no clean is running, nothing was logged as starting, and the file is still there.
    EXPECT_FALSE(window.cleaning());
    EXPECT_EQ(logged_count(log, "开始清理"), 0u);
    EXPECT_TRUE(platform::exists(download));

    boxes_.answer_with({QMessageBox::Yes});
    // The second answer is Yes: the download goes, and the rescan finds nothing left under
    // downloads.
    clean_and_wait([&] { window.start_clean_all(); });
    EXPECT_FALSE(platform::exists(download));
    EXPECT_EQ(category_row("downloads"), nullptr);  // rescanned: nothing left
}

TEST_F(Workflow, RealCleanEndToEndEmptiesTheDriveAndRescans) {
    // 300 bytes under temp and 700 under updates make 1000 B, below 1024, so it is shown in bytes.
    layout_.file("C:\\Windows\\Temp\\old.tmp", 300);
    layout_.file("C:\\Windows\\SoftwareDistribution\\Download\\x\\update.cab", 700);
    CleanerWindow& window = open_window();
    window.set_language("en");
    named<QCheckBox>("chk_backup")->setChecked(true);
    named<QLineEdit>("edit_backup_dir")
        ->setText(QString::fromStdString(join_path(scratch_.path(), "bk")));
    boxes_.clear();
    boxes_.answer_with({QMessageBox::Yes});

    clean_and_wait([&] { window.start_clean_all(); });
    // Box 0 is the question, box 1 the summary. The update file was deleted and the temp file
    // recycled, and both were copied to the backup set.
    EXPECT_TRUE(boxes_.shown().at(1).text.startsWith(
        "Clean completed, removed: 1000 B\n700 B deleted: the drive has this space back\n"
        "300 B moved to the Recycle Bin: still on the drive until the bin is emptied\n"
        "1000 B copied to the backup set\nBackup copies: " +
        QString::fromStdString(join_path(scratch_.path(), "bk"))))
        << boxes_.shown().at(0).text.toStdString();
    EXPECT_FALSE(platform::exists("C:\\Windows\\Temp\\old.tmp"));
    EXPECT_FALSE(platform::exists("C:\\Windows\\SoftwareDistribution\\Download\\x\\update.cab"));
    // Rescanned: the recycled file now counts in the recycle bin, and nothing else is left.
    EXPECT_EQ(category_row("temp"), nullptr);
    EXPECT_EQ(category_row("updates"), nullptr);
    // A single clean makes a single backup set.
    EXPECT_EQ(window.engine().get_backup_info().backup_count, 1u);
}

}  // namespace
}  // namespace tesvane

namespace tesvane {
namespace {

using testing::WindowFixture;

// The fixture as it is, for tests of closing the window and the backup folder button.
class WindowLifetime : public WindowFixture {};

TEST_F(WindowLifetime, ClosingWhileAScanRunsWaitsForItsReport) {
    CleanerWindow& window = open_window();
    window.show();
    boxes_.clear();
    QSignalSpy scanned(&window, &CleanerWindow::scan_ended);
    window.start_scan();
    // Closing is refused while a scan runs, and the window stays open.
    EXPECT_FALSE(window.close());
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(window.scanning());

    // The report closes the window without a box.
    QTRY_VERIFY_WITH_TIMEOUT(!window.isVisible(), 30000);
    // A close that waited for a scan shows no box, not even the one for an empty scan.
    EXPECT_TRUE(boxes_.shown().empty());
    EXPECT_FALSE(window.scanning());
}

TEST_F(WindowLifetime, BackupFolderButtonOpensOnlyFolders) {
    CleanerWindow& window = open_window();
    window.set_language("en");
    boxes_.clear();
    const std::string file = scratch_.write_file("not-a-folder.txt", "x");
    named<QLineEdit>("edit_backup_dir")->setText(QString::fromStdString(file));
    // A path to a file gives a warning instead of opening anything.
    window.open_backup_dir();
    ASSERT_EQ(boxes_.shown().size(), 1u);
    EXPECT_EQ(boxes_.shown()[0].icon, QMessageBox::Warning);
    EXPECT_EQ(boxes_.shown()[0].title, "Open backup folder");
    EXPECT_EQ(boxes_.shown()[0].text, QString::fromStdString("Not a folder: " + file));

    // A missing folder is made first (whether a file manager then opens it depends on the
    // desktop).
    const std::string missing = scratch_.path() + "\\new\\backups";
    // A folder two levels deep that does not exist yet.
    named<QLineEdit>("edit_backup_dir")->setText(QString::fromStdString(missing));
    window.open_backup_dir();
    // The button creates the folder with its parents.
    EXPECT_TRUE(platform::is_directory(missing));
}

}  // namespace
}  // namespace tesvane
