// The window's real clean and the other cleans of the machine: it holds the clean lock beside
// the settings file, stops touching nothing while another clean holds it, and adds its record
// to the history there; a simulation does neither.
#include <QCheckBox>
#include <QLineEdit>

#include "tesvane/clean_history.h"
#include "tesvane/clean_lock.h"
#include "tesvane/settings_file.h"
#include "window_fixture.h"

namespace tesvane {
namespace {

class WindowCleanLock : public testing::WindowFixture {
  protected:
    std::string settings_path() const { return default_settings_path(environment_); }
};

TEST_F(WindowCleanLock, ARealCleanWaitsForNoOtherAndIsInTheHistory) {
    const std::string file = layout_.file("C:\\Windows\\Temp\\old.tmp", 300);
    CleanerWindow& window = open_window();
    window.set_language("en");
    named<QCheckBox>("chk_backup")->setChecked(false);
    auto held = CleanLock::try_acquire(settings_path());
    ASSERT_TRUE(held && held.value());
    boxes_.clear();
    boxes_.answer_with({QMessageBox::Yes});
    clean_and_wait([&] { window.start_clean_all(); }, false);
    ASSERT_EQ(boxes_.shown().size(), 2u);  // the question, then the refusal
    EXPECT_EQ(boxes_.shown()[1].icon, QMessageBox::Critical);
    EXPECT_TRUE(boxes_.shown()[1].text.contains("another clean of this machine is running"))
        << boxes_.shown()[1].text.toStdString();
    EXPECT_TRUE(platform::exists(file));
    EXPECT_TRUE(read_history(history_path_for(settings_path())).empty());

    held.value().reset();
    named<QCheckBox>("chk_simulate")->setChecked(true);
    clean_and_wait([&] { window.start_clean_all(); });
    EXPECT_TRUE(platform::exists(file));
    EXPECT_TRUE(read_history(history_path_for(settings_path())).empty());

    named<QCheckBox>("chk_simulate")->setChecked(false);
    boxes_.answer_with({QMessageBox::Yes});
    clean_and_wait([&] { window.start_clean_all(); });
    EXPECT_FALSE(platform::exists(file));
    const std::vector<HistoryRecord> history = read_history(history_path_for(settings_path()));
    ASSERT_EQ(history.size(), 1u);
    EXPECT_EQ(history[0].plan, std::nullopt);
    EXPECT_EQ(history[0].items, 1u);
    EXPECT_EQ(history[0].recycled_bytes, 300u);
}

}  // namespace
}  // namespace tesvane
