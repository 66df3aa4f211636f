// The Automatic cleaning page's plans: made, saved into the settings file beside what else it
// holds, refused with a message when they cannot be saved, and deleted after a question.
#include <QComboBox>
#include <QTimeEdit>

#include "auto_page_fixture.h"
#include "plan_editor.h"

namespace tesvane {
namespace {

using AutoPage = testing::AutoPageFixture;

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
    EXPECT_EQ(schedule_calls,
              std::vector<std::string>{"apply Weekly tidy reading " + settings_file()});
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
    EXPECT_EQ(schedule_calls,
              (std::vector<std::string>{"apply Weekly tidy reading " + settings_file(),
                                        "withdraw Weekly tidy",
                                        "apply Tidy reading " + settings_file()}));

    // A scheduler that fails leaves the plan saved and says so.
    schedule_failure = "the task scheduler is away";
    named<QSpinBox>("spin_plan_free")->setValue(20);
    save();
    EXPECT_EQ(message(),
              "The plan is saved, but its schedule cannot be set: the task scheduler is away");
    EXPECT_EQ(saved_plans()[0].schedule.free_below_percent, 20);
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

    // A backup folder that is no full path: a scheduled run starts in a folder of its own.
    named<QComboBox>("combo_plan_repeat")->setCurrentIndex(1);
    named<QLineEdit>("edit_plan_backup_dir")->setText("backups\\here");
    save();
    EXPECT_TRUE(message().startsWith("The plan cannot be saved: ")) << message().toStdString();
    EXPECT_FALSE(platform::exists(settings_file()));
    named<QLineEdit>("edit_plan_backup_dir")->clear();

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

// Another plan, or a new one, takes the editor only once the user lets unsaved changes go.
TEST_F(AutoPage, UnsavedChangesAreLetGoOnlyAfterAQuestion) {
    write_settings(R"({"plans": [{"name": "One", "categories": [{"category": "temp"}]},
                                 {"name": "Two", "categories": [{"category": "logs"}]}]})");
    open_page();
    auto* list = named<QListWidget>("list_plans");
    list->setCurrentRow(0);
    set_name("One, changed");
    boxes_.clear();  // the question's default: No
    list->setCurrentRow(1);
    ASSERT_EQ(boxes_.shown().size(), 1u);
    EXPECT_EQ(boxes_.shown()[0].name, "box_discard_plan");
    EXPECT_EQ(boxes_.shown()[0].text, "Discard the changes to One that are not saved?");
    EXPECT_EQ(named<QLineEdit>("edit_plan_name")->text(), "One, changed");
    EXPECT_EQ(list->currentRow(), 0);
    named<QPushButton>("btn_plan_new")->click();
    EXPECT_EQ(named<QLineEdit>("edit_plan_name")->text(), "One, changed");

    boxes_.answer_with({QMessageBox::Yes});
    list->setCurrentRow(1);
    EXPECT_EQ(named<QLineEdit>("edit_plan_name")->text(), "Two");
    boxes_.clear();
    named<QPushButton>("btn_plan_new")->click();  // nothing unsaved: no question
    EXPECT_TRUE(boxes_.shown().empty());
    EXPECT_EQ(named<QLineEdit>("edit_plan_name")->text(), "Plan 3");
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
    EXPECT_EQ(schedule_calls, std::vector<std::string>{"withdraw Old"});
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

}  // namespace
}  // namespace tesvane
