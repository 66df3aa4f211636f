// The Automatic cleaning page: a plan made, saved into the settings file beside what else it
// holds, refused with a message when it cannot be saved, deleted after a question and
// simulated; and the history of cleans, which leads to a run's backup set.
#include <QComboBox>
#include <QListWidget>
#include <QSpinBox>
#include <QTimeEdit>
#include <QTreeWidget>

#include "auto_page.h"
#include "plan_editor.h"
#include "tesvane/clean_history.h"
#include "tesvane/path_text.h"
#include "window_fixture.h"

namespace tesvane {
namespace {

class AutoPage : public testing::WindowFixture {
  protected:
    std::string settings_file() const {
#ifdef _WIN32
        return scratch_.path() + "\\Roaming\\Tesvane\\settings.json";
#else
        return platform::native_path(scratch_.path()) + "/config/tesvane/settings.json";
#endif
    }
    void write_settings(const std::string& text) const {
        ASSERT_TRUE(platform::create_directories(std::string(parent_of(settings_file()))));
        testing::write_file_at(settings_file(), text);
    }
    std::vector<CleanPlan> saved_plans() const {
        return load_settings(settings_file()).settings.plans;
    }

    // The window, idle on its Automatic cleaning page, in English.
    void open_page() {
        build_window().set_language("en");
        window_->show_page(3);
    }

    // Ticks a category of the editor, with an age rule when given one.
    void tick(const QString& key, int days = 0) const {
        auto* rows = named<QTreeWidget>("tree_plan_categories");
        for (int row = 0; row < rows->topLevelItemCount(); ++row) {
            if (rows->topLevelItem(row)->data(0, Qt::UserRole).toString() == key) {
                rows->topLevelItem(row)->setCheckState(0, Qt::Checked);
            }
        }
        if (days > 0) {
            named<QSpinBox>("spin_age_" + key)->setValue(days);
        }
    }
    void untick_all() const {
        auto* rows = named<QTreeWidget>("tree_plan_categories");
        for (int row = 0; row < rows->topLevelItemCount(); ++row) {
            rows->topLevelItem(row)->setCheckState(0, Qt::Unchecked);
        }
    }
    void set_name(const QString& name) const {
        named<QLineEdit>("edit_plan_name")->setText(name);
    }
    void save() const {
        named<QPushButton>("btn_plan_save")->click();
    }
    QString message() const {
        return named<QLabel>("lbl_plan_message")->text();
    }
    AutoCleanPage* page() const {
        return window_->findChild<AutoCleanPage*>();
    }
    QTreeWidget* history() const {
        return named<QTreeWidget>("tree_history");
    }
    QStringList listed() const {
        QStringList names;
        auto* list = named<QListWidget>("list_plans");
        for (int row = 0; row < list->count(); ++row) {
            names << list->item(row)->text();
        }
        return names;
    }

    testing::ScopedTrash trash_;  // what a clean recycles stays out of the next tests' scans
};

TEST_F(AutoPage, APlanMadeOnThePageIsSavedBesideTheKeepListAndUnknownKeys) {
    write_settings(R"({"keep": ["C:\\Users\\tester\\kept"], "theme": "dark"})");
    open_page();
    named<QPushButton>("btn_plan_new")->click();
    set_name("Weekly tidy");
    untick_all();
    tick("temp", 7);
    tick("logs");
    named<QComboBox>("combo_plan_repeat")->setCurrentIndex(2);  // weekly
    named<QCheckBox>("chk_weekday_1")->setChecked(true);
    named<QCheckBox>("chk_weekday_5")->setChecked(true);
    named<QTimeEdit>("time_plan")->setTime(QTime(4, 30));
    named<QCheckBox>("chk_plan_free")->setChecked(true);
    named<QSpinBox>("spin_plan_free")->setValue(15);
    named<QCheckBox>("chk_plan_backup")->setChecked(false);
    save();

    const CleanPlan expected{
        .name = "Weekly tidy",
        .categories = {{.category = Category::temp, .min_age_days = 7u},
                       {.category = Category::logs}},
        .backup = false,
        .schedule = {.repeat = Repeat::weekly,
                     .hour = 4,
                     .minute = 30,
                     .weekdays = {1, 5},
                     .free_below_percent = 15},
    };
    EXPECT_EQ(saved_plans(), std::vector<CleanPlan>{expected});
    EXPECT_EQ(message(), "Saved: Weekly tidy");
    EXPECT_EQ(listed(), QStringList{"Weekly tidy"});
    EXPECT_EQ(window_->settings().plans, std::vector<CleanPlan>{expected});
    const LoadedSettings after = load_settings(settings_file());
    EXPECT_EQ(after.settings.keep, std::vector<std::string>{"C:\\Users\\tester\\kept"});
    EXPECT_NE(platform::read_small_file(settings_file(), 4096).value().find("\"theme\""),
              std::string::npos);

    // Saved again under a new name, the plan is replaced, not repeated.
    set_name("Tidy");
    save();
    ASSERT_EQ(saved_plans().size(), 1u);
    EXPECT_EQ(saved_plans()[0].name, "Tidy");
    EXPECT_EQ(listed(), QStringList{"Tidy"});
}

TEST_F(AutoPage, ARefusedPlanGetsAMessageAndNothingIsSaved) {
    open_page();
    const struct {
        QString name;
        bool category;
        QString expected;
    } cases[] = {
        {"", true, "Give the plan a name."},
        {"a/b", true, "This name cannot be used: "},
        {"..", true, "This name cannot be used: "},
        {" leading", true, "This name cannot be used: "},
        {"say \"hi\"", true, "This name cannot be used: "},
        {"100%", true, "This name cannot be used: "},
        {QString(65, 'x'), true, "This name cannot be used: "},
        {"Fine", false, "Choose at least one category to clean."},
    };
    for (const auto& c : cases) {
        set_name(c.name);
        untick_all();
        if (c.category) {
            tick("temp");
        }
        save();
        EXPECT_TRUE(message().startsWith(c.expected))
            << c.name.toStdString() << ": " << message().toStdString();
        EXPECT_TRUE(named<QLabel>("lbl_plan_message")->isVisibleTo(named<QWidget>("page_auto")));
        EXPECT_FALSE(platform::exists(settings_file())) << c.name.toStdString();
    }

    // Weekly on no day.
    set_name("Fine");
    tick("temp");
    named<QComboBox>("combo_plan_repeat")->setCurrentIndex(2);
    save();
    EXPECT_EQ(message(), "Choose at least one day of the week.");
    EXPECT_FALSE(platform::exists(settings_file()));

    // A second plan of a name there is, in any letter case.
    named<QComboBox>("combo_plan_repeat")->setCurrentIndex(0);
    save();
    ASSERT_EQ(saved_plans().size(), 1u);
    named<QPushButton>("btn_plan_new")->click();
    set_name("FINE");
    save();
    EXPECT_EQ(message(), "Another plan is already called FINE.");
    ASSERT_EQ(saved_plans().size(), 1u);
    EXPECT_EQ(saved_plans()[0].name, "Fine");

    // One another process saved since the page read the file is as much there.
    ASSERT_TRUE(update_settings(settings_file(), [](Settings& settings) {
        settings.plans.push_back({.name = "Theirs", .categories = {{.category = Category::logs}}});
        return true;
    }));
    set_name("theirs");
    save();
    EXPECT_EQ(message(), "Another plan is already called theirs.");
    ASSERT_EQ(saved_plans().size(), 2u);
    EXPECT_EQ(saved_plans()[1].categories[0].category, Category::logs);
}

// The editor gives back the plan it was shown, whatever it holds.
TEST_F(AutoPage, TheEditorGivesBackThePlanItShows) {
    const CleanPlan plans[] = {
        {.name = "Täglich 清理 v1.2", .categories = {{.category = Category::temp}}},
        {.name = "every rule",
         .categories = {{.category = Category::temp, .min_age_days = 1u},
                        {.category = Category::recycle, .min_age_days = 30u},
                        {.category = Category::logs, .min_age_days = 7u},
                        {.category = Category::prefetch},
                        {.category = Category::downloads, .min_age_days = 90u},
                        {.category = Category::installer_cache, .min_age_days = kMaxAgeRuleDays},
                        {.category = Category::large_files, .min_age_days = 365u}},
         .backup = false,
         .backup_dir = "C:\\Backups\\plans",
         .schedule = {.repeat = Repeat::monthly, .hour = 23, .minute = 59, .day_of_month = 31}},
        {.name = "weekly",
         .categories = {{.category = Category::large_files}},
         .schedule = {.repeat = Repeat::weekly, .hour = 0, .weekdays = {0, 3, 6}}},
        {.name = "low space",
         .categories = {{.category = Category::cache}},
         .schedule = {.repeat = Repeat::daily, .free_below_percent = 99}},
    };
    PlanEditor editor;
    for (const CleanPlan& plan : plans) {
        editor.show_plan(plan);
        EXPECT_EQ(editor.plan(), plan) << plan.name;
    }
}

// A file the page cannot read is left as it is: the page says why and saves nothing.
TEST_F(AutoPage, ASettingsFileWithAProblemIsSaidAndNeverWritten) {
    const std::string broken = R"({"plans": {"not": "a list"}})";
    write_settings(broken);
    open_page();
    auto* warning = named<QLabel>("lbl_auto_warning");
    EXPECT_TRUE(warning->isVisibleTo(named<QWidget>("page_auto")));
    EXPECT_TRUE(warning->text().contains(QString::fromStdString(settings_file())))
        << warning->text().toStdString();
    EXPECT_FALSE(named<QPushButton>("btn_plan_save")->isEnabled());
    page()->save_plan();
    EXPECT_EQ(platform::read_small_file(settings_file(), 4096).value(), broken);
}

// A plan entry the page cannot use is named on it and stays in the file through a save.
TEST_F(AutoPage, AHandWrittenEntryThatCannotBeUsedIsSaidAndKept) {
    write_settings(R"({"plans": [{"name": "bad/name", "categories": [{"category": "temp"}]},
                                 {"name": "Good", "categories": [{"category": "temp"}]}]})");
    open_page();
    auto* warning = named<QLabel>("lbl_auto_warning");
    EXPECT_TRUE(warning->text().contains("bad/name")) << warning->text().toStdString();
    EXPECT_EQ(listed(), QStringList{"Good"});
    set_name("Another");
    save();
    EXPECT_EQ(listed(), (QStringList{"Good", "Another"}));
    EXPECT_NE(platform::read_small_file(settings_file(), 4096).value().find("bad/name"),
              std::string::npos);

    // Broken by hand since the page read it: the save fails with the reason and writes nothing.
    const std::string broken = "{\"plans\": [";
    testing::write_file_at(settings_file(), broken);
    set_name("Third");
    save();
    EXPECT_TRUE(message().startsWith("The plan cannot be saved to " +
                                     QString::fromStdString(settings_file())))
        << message().toStdString();
    EXPECT_EQ(platform::read_small_file(settings_file(), 4096).value(), broken);
}

// What the editor holds unsaved outlives the window reading the file again.
TEST_F(AutoPage, UnsavedChangesSurviveTheFileBeingReadAgain) {
    write_settings(R"({"plans": [{"name": "Old", "categories": [{"category": "temp"}]}]})");
    open_page();
    named<QListWidget>("list_plans")->setCurrentRow(0);
    set_name("Old, changed");
    window_->forget_kept({});  // rewrites the file and hands it to every page
    EXPECT_EQ(named<QLineEdit>("edit_plan_name")->text(), "Old, changed");
    EXPECT_EQ(listed(), QStringList{"Old"});
}

TEST_F(AutoPage, DeletingAPlanAsksFirst) {
    write_settings(R"({"plans": [{"name": "Old", "categories": [{"category": "temp"}]}]})");
    open_page();
    ASSERT_EQ(listed(), QStringList{"Old"});
    named<QListWidget>("list_plans")->setCurrentRow(0);
    EXPECT_EQ(named<QLineEdit>("edit_plan_name")->text(), "Old");

    boxes_.clear();  // the question's default: No
    named<QPushButton>("btn_plan_delete")->click();
    ASSERT_EQ(boxes_.shown().size(), 1u);
    EXPECT_EQ(boxes_.shown()[0].name, "box_confirm_delete_plan");
    EXPECT_EQ(saved_plans().size(), 1u);

    boxes_.answer_with({QMessageBox::Yes});
    named<QPushButton>("btn_plan_delete")->click();
    EXPECT_TRUE(saved_plans().empty());
    EXPECT_TRUE(listed().isEmpty());
    EXPECT_TRUE(named<QLabel>("lbl_plans_empty")->isVisibleTo(named<QWidget>("page_auto")));

    // One another process removed first is simply gone.
    set_name("Twice");
    save();
    ASSERT_TRUE(update_settings(settings_file(), [](Settings& settings) {
        settings.plans.clear();
        return true;
    }));
    boxes_.answer_with({QMessageBox::Yes});
    named<QPushButton>("btn_plan_delete")->click();
    EXPECT_TRUE(saved_plans().empty());
    EXPECT_TRUE(listed().isEmpty());
}

// A simulation measures the editor's plan, saved or not, off the interface thread and
// deletes nothing.
TEST_F(AutoPage, SimulatingAPlanSaysWhatItWouldFreeAndDeletesNothing) {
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

// Every real clean by hand is recorded, and a plan's run beside it; the newest comes first,
// and a run's backup set is one click away on the Backups page.
TEST_F(AutoPage, TheHistoryListsRealCleansNewestFirstAndLeadsToTheirBackupSets) {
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
    ASSERT_TRUE(append_history(history_path_for(settings_file()), {.time = "2999-01-02T03:04:05Z",
                                                                   .plan = "Nightly",
                                                                   .items = 2,
                                                                   .deleted_bytes = 2048,
                                                                   .errors = 1}));
    window.show_page(0);
    window.show_page(3);
    ASSERT_EQ(history()->topLevelItemCount(), 2);
    EXPECT_EQ(history()->topLevelItem(0)->text(1), "Nightly");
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
