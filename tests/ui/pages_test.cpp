// The Kept items and Backups pages: "Always keep" on item rows, taking a path off the keep
// list, and restoring and deleting a backup set made by a clean.
#include <QAction>
#include <QListWidget>
#include <QMenu>
#include <QTreeWidget>

#include "tesvane/keep_list.h"
#include "tesvane/path_text.h"
#include "window_fixture.h"

namespace tesvane {
namespace {

class Pages : public testing::WindowFixture {
  protected:
    std::string settings_file() const {
#ifdef _WIN32
        return scratch_.path() + "\\Roaming\\Tesvane\\settings.json";
#else
        return platform::native_path(scratch_.path()) + "/config/tesvane/settings.json";
#endif
    }
    QString status() const {
        return named<QLabel>("lbl_status")->text();
    }
    // A path as the system spells it, as the window keeps and lists it: Wine's drive C: has
    // "windows" and "users" in lower case.
    static std::string spelled(const std::string& path) {
        return canonical_keep_path(path).value_or(path);
    }

    void keep_row(testing::Row row) {
        std::unique_ptr<QMenu> menu(window_->item_menu(row.index()));
        ASSERT_NE(menu, nullptr);
        QAction* keep = menu->findChild<QAction*>("act_keep");
        ASSERT_NE(keep, nullptr);
        EXPECT_EQ(keep->text(), "Always keep");
        keep->trigger();
    }

    void rescan() {
        window_->start_scan();
        wait_for_scan();
    }

    testing::ScopedTrash trash_;  // what a clean recycles stays out of the next tests' scans
};

TEST_F(Pages, AlwaysKeepTakesAnItemOutOfEveryTotalAndEveryScanUntilItIsRemoved) {
    const std::string log = spelled(layout_.file("C:\\Windows\\Logs\\CBS\\CBS.log", 2048));
    layout_.file("C:\\Windows\\Temp\\other.tmp", 24);
    CleanerWindow& window = open_window();
    window.set_language("en");
    rescan();
    ASSERT_EQ(status(), "Scan complete, space can be freed: 2.02 KB");

    keep_row(category_row("logs")->child(0));
    // The log and everything counting it: the CBS folder item of disk_cleanup holds it.
    EXPECT_EQ(category_row("logs"), nullptr);
    EXPECT_EQ(category_row("disk_cleanup")->child(0)->text(1), "0 B");
    EXPECT_EQ(status(), "Scan complete, space can be freed: 24 B");
    EXPECT_EQ(window.settings().keep, std::vector<std::string>{log});
    const auto saved = platform::read_small_file(settings_file(), 4096);
    ASSERT_TRUE(saved) << saved.error().description;
    EXPECT_NE(saved.value().find("CBS.log"), std::string::npos);

    window.show_page(1);
    auto* kept = named<QListWidget>("list_kept");
    ASSERT_EQ(kept->count(), 1);
    EXPECT_EQ(kept->item(0)->text().toStdString(), log);
    rescan();
    EXPECT_EQ(category_row("logs"), nullptr);

    kept->item(0)->setSelected(true);
    named<QPushButton>("btn_kept_remove")->click();
    EXPECT_TRUE(window.settings().keep.empty());
    EXPECT_EQ(kept->count(), 0);
    EXPECT_TRUE(named<QLabel>("lbl_kept_empty")->isVisibleTo(named<QWidget>("page_kept")));
    rescan();
    EXPECT_NE(category_row("logs"), nullptr);
    EXPECT_TRUE(platform::exists(log));
}

// Always keep changes the file as it is then, under its lock: a path another process kept
// since the window read the file stays on the list.
TEST_F(Pages, AlwaysKeepRereadsTheFileSoAnotherProcessesEntryStays) {
    const std::string log = spelled(layout_.file("C:\\Windows\\Logs\\CBS\\CBS.log", 2048));
    const std::string other = spelled("C:\\Users\\tester\\kept elsewhere");
    CleanerWindow& window = open_window();
    window.set_language("en");
    rescan();
    const auto elsewhere = update_settings(settings_file(), [&](Settings& settings) {
        settings.keep.push_back(other);
        return true;
    });
    ASSERT_TRUE(elsewhere) << elsewhere.error().description;

    keep_row(category_row("logs")->child(0));
    const std::vector<std::string> both = {other, log};
    EXPECT_EQ(load_settings(settings_file()).settings.keep, both);
    EXPECT_EQ(window.settings().keep, both);
    EXPECT_EQ(named<QListWidget>("list_kept")->count(), 2);

    // Removing one keeps the other, also when the file spells it otherwise.
    ASSERT_TRUE(update_settings(settings_file(), [&](Settings& settings) {
        settings.keep = {log, "c:/users/TESTER/kept elsewhere/"};
        return true;
    }));
    named<QListWidget>("list_kept")->item(0)->setSelected(true);
    named<QPushButton>("btn_kept_remove")->click();
    EXPECT_EQ(load_settings(settings_file()).settings.keep, std::vector<std::string>{log});
}

// The window keeps and forgets by the command line's rule: only a path on drive C: is kept,
// and any spelling of a kept path takes it off the list.
TEST_F(Pages, KeepingFollowsTheCommandLinesRule) {
    const std::string log = spelled(layout_.file("C:\\Windows\\Logs\\CBS\\CBS.log", 2048));
    CleanerWindow& window = open_window();
    window.set_language("en");
    rescan();
    ScanResults results;
    results["temp"].push_back({.path = "D:\\Temp\\x.tmp", .size = 5, .type = "temp"});
    QMetaObject::invokeMethod(&window, "on_scan_finished",
                              Q_ARG(tesvane::ScanReport, make_scan_report(std::move(results))));
    boxes_.clear();
    keep_row(category_row("temp")->child(0));
    ASSERT_EQ(boxes_.shown().size(), 1u);
    EXPECT_EQ(boxes_.shown()[0].text,
              "Only paths on drive C: can be kept, so these are not: D:\\Temp\\x.tmp");
    EXPECT_TRUE(window.settings().keep.empty());
    EXPECT_NE(category_row("temp"), nullptr);

    for (const std::string& spelling :
         std::vector<std::string>{lower_ascii(log), "C:/Windows/Logs/CBS/CBS.log", log + "\\",
                                  "C:\\WINDOWS\\x\\..\\Logs\\CBS\\CBS.log"}) {
        ASSERT_TRUE(update_settings(settings_file(), [&](Settings& settings) {
            settings.keep = {log};
            return true;
        }));
        window.forget_kept({QString::fromStdString(spelling)});
        EXPECT_TRUE(load_settings(settings_file()).settings.keep.empty()) << spelling;
    }
}

// A bad entry is shown on the Kept items page while the rest stays kept; a file that cannot
// be parsed stops a real clean with a message naming it, and stays as it is.
TEST_F(Pages, SettingsProblemsReachTheUser) {
    const std::string kept = spelled(layout_.file("C:\\Windows\\Temp\\kept.tmp", 10));
    const std::string other = layout_.file("C:\\Windows\\Temp\\other.tmp", 20);
    ASSERT_TRUE(platform::create_directories(std::string(parent_of(settings_file()))));
    testing::write_file_at(settings_file(),
                           R"({"keep": ["relative\\x", "C:\\Windows\\Temp\\kept.tmp"]})");
    CleanerWindow& window = open_window();
    window.set_language("en");
    auto* warning = named<QLabel>("lbl_kept_warning");
    EXPECT_TRUE(warning->isVisibleTo(named<QWidget>("page_kept")));
    EXPECT_TRUE(warning->text().contains("relative\\x")) << warning->text().toStdString();
    EXPECT_EQ(window.settings().keep, std::vector<std::string>{kept});

    const std::string broken = "{\"keep\": [";
    testing::write_file_at(settings_file(), broken);
    named<QCheckBox>("chk_simulate")->setChecked(false);
    boxes_.clear();
    clean_and_wait([&] { window.start_clean_all(); }, false);
    ASSERT_EQ(boxes_.shown().size(), 1u);
    EXPECT_EQ(boxes_.shown()[0].icon, QMessageBox::Critical);
    EXPECT_TRUE(boxes_.shown()[0].text.contains(QString::fromStdString(settings_file())))
        << boxes_.shown()[0].text.toStdString();
    EXPECT_TRUE(platform::exists(kept));
    EXPECT_TRUE(platform::exists(other));
    EXPECT_EQ(platform::read_small_file(settings_file(), 4096).value(), broken);
    EXPECT_TRUE(warning->text().contains(QString::fromStdString(settings_file())));
}

TEST_F(Pages, BackupsPageRestoresACleanedSetBesideWhatExistsAndDeletesItOnlyWhenAsked) {
    // The scan lists the file as its location is spelt, the backup set as the system spells it.
    const std::string listed = layout_.file("C:\\Windows\\Temp\\old.tmp", 300);
    const std::string file = spelled(listed);
    CleanerWindow& window = open_window();
    window.set_language("en");
    named<QCheckBox>("chk_backup")->setChecked(true);
    named<QLineEdit>("edit_backup_dir")
        ->setText(QString::fromStdString(join_path(scratch_.path(), "bk")));
    boxes_.answer_with({QMessageBox::Yes});
    clean_and_wait([&] { window.start_clean_all(); });
    ASSERT_FALSE(platform::exists(file));

    window.show_page(2);
    auto* sets = named<QTreeWidget>("tree_backup_sets");
    ASSERT_EQ(sets->topLevelItemCount(), 1);
    EXPECT_EQ(sets->topLevelItem(0)->text(2), "1");
    EXPECT_EQ(sets->topLevelItem(0)->text(3), "Restorable");
    auto* files = named<QTreeView>("tree_backup_files");
    ASSERT_EQ(files->model()->rowCount(), 1);
    EXPECT_EQ(files->model()->index(0, 0).data().toString().toStdString(), file);

    // Each restore is followed by a rescan, so that Home shows what came back.
    const auto restore = [&](const char* button) {
        QSignalSpy scanned(&window, &CleanerWindow::scan_ended);
        boxes_.clear();
        boxes_.answer_with({QMessageBox::Yes});
        named<QPushButton>(button)->click();
        ASSERT_TRUE(!scanned.isEmpty() || scanned.wait(30000)) << "no rescan after the restore";
    };
    restore("btn_restore_set");
    ASSERT_EQ(boxes_.shown().size(), 2u);  // the question, then the report
    EXPECT_EQ(boxes_.shown()[1].text, "Restored: 1 file, 300 B");
    ASSERT_TRUE(platform::is_regular_file(file));
    EXPECT_EQ(platform::status(file).value().size, 300u);
    ASSERT_NE(category_row("temp"), nullptr);
    EXPECT_EQ(category_row("temp")->child(0)->text(2).toStdString(), listed);

    // Again: the file is there now, so the copy goes beside it.
    files->selectAll();
    restore("btn_restore_selected");
    ASSERT_EQ(boxes_.shown().size(), 2u);
    EXPECT_EQ(boxes_.shown()[1].text,
              "Restored: 1 file, 300 B\nRestored beside an existing file: 1 file");
    const std::string beside = "C:\\Windows\\Temp\\old (restored).tmp";
    EXPECT_TRUE(platform::is_regular_file(beside));
    EXPECT_TRUE(platform::remove_file(beside));

    boxes_.clear();  // the question's default: No
    named<QPushButton>("btn_delete_set")->click();
    EXPECT_EQ(sets->topLevelItemCount(), 1);
    boxes_.answer_with({QMessageBox::Yes});
    named<QPushButton>("btn_delete_set")->click();
    EXPECT_EQ(sets->topLevelItemCount(), 0);
    EXPECT_EQ(window.engine().get_backup_info().backup_count, 0u);
    EXPECT_FALSE(named<QPushButton>("btn_restore_set")->isEnabled());
}

// A set whose manifest cannot be read is shown as damaged, and nothing restores or deletes it.
TEST_F(Pages, BackupsPageShowsADamagedSetApartFromAForeignFolder) {
    const std::string store = join_path(scratch_.path(), "bk");
    EXPECT_TRUE(platform::create_directories(join_path(store, "20240101_120000")));
    EXPECT_TRUE(platform::create_directories(join_path(store, "20230101_120000")));
    testing::write_file_at(join_path(store, "20240101_120000\\tesvane-set.json"), "{");
    CleanerWindow& window = open_window();
    window.set_language("en");
    window.engine().set_options({.backup_dir = store});

    window.show_page(2);
    auto* sets = named<QTreeWidget>("tree_backup_sets");
    ASSERT_EQ(sets->topLevelItemCount(), 2);
    EXPECT_EQ(sets->topLevelItem(0)->text(3), "Damaged (manifest unreadable)");
    EXPECT_EQ(sets->topLevelItem(1)->text(3), "Not restorable (no manifest)");
    sets->setCurrentItem(sets->topLevelItem(0));
    EXPECT_FALSE(named<QPushButton>("btn_restore_set")->isEnabled());
    EXPECT_FALSE(named<QPushButton>("btn_delete_set")->isEnabled());
    window.set_language("zh");
    window.show_page(0);
    window.show_page(2);  // read again when shown
    EXPECT_EQ(sets->topLevelItem(0)->text(3).toStdString(), "已损坏（备份清单无法读取）");
}

}  // namespace
}  // namespace tesvane
