// The "Automatic cleaning" page: the saved cleaning plans, the editor of the chosen one with
// saving, deleting and a simulation of what it would free now, and the history of cleans.
#pragma once

#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QWidget>

#include <optional>
#include <string>
#include <vector>

#include "plan_schedule_hook.h"
#include "tesvane/clean_plan.h"
#include "tesvane/clean_report.h"
#include "tesvane/progress.h"
#include "tesvane/settings_file.h"
#include "texts.h"

namespace tesvane {

class CleanerLogic;
class PlanEditor;
class PlanHistory;
class PlanWorker;

class AutoCleanPage : public QWidget {
    Q_OBJECT
  public:
    explicit AutoCleanPage(CleanerLogic& cleaner, QWidget* parent = nullptr);
    // Stops a simulation that still runs and waits for it: the engine outlives the page only
    // so long.
    ~AutoCleanPage() override;

    void set_language(const QString& lang);
    // Where saved plans' schedules go; the system's scheduler unless replaced.
    void set_scheduler(PlanScheduler replacement) { scheduler = std::move(replacement); }
    // What the settings file at `path` holds now: its plans, the plan entries it skipped and
    // why it cannot be used (which wins). The plan being edited keeps unsaved changes.
    void show_settings(const std::string& path, const LoadedSettings& loaded);
    // While a scan, a clean or a restore runs, nothing is saved, deleted or simulated.
    void set_blocked(bool blocked);
    // Lists the newest runs of the history file again.
    void refresh_history();
    // The page's controls in the order Tab reaches them.
    QList<QWidget*> tab_chain() const;

    // An unsaved plan in the editor, named after the plans there are.
    void new_plan();
    // Checks the editor's plan and writes it into the settings file, then applies its
    // schedule; a refused plan gets a message and nothing is written.
    void save_plan();
    // After a question, removes the chosen plan from the settings file and its schedule.
    void delete_plan();
    // Measures on its own thread what the editor's plan would free now, the page busy until
    // it reports; a plan that cannot run gets a message instead.
    void simulate_plan();
    void cancel_simulation();

  signals:
    void busy_changed(bool busy);
    // The user asked for the backup set a run of the history made.
    void show_backup_set(const std::string& set_folder);
    // After the page changed the settings file: what it holds now.
    void settings_changed(const tesvane::LoadedSettings& loaded);

  private:
    QWidget* build_plans_card();
    QWidget* build_editor_card();
    QString t(const QString& key, NamedValues values = {}) const;
    const CleanPlan* stored_plan(const std::string& name) const;
    void list_plans();
    void choose_plan(int row);
    // Whether the editor may show another plan: nothing in it is unsaved, or the user lets
    // it go.
    bool may_leave_editor();
    // Why the editor's plan cannot be saved, as the page says it; nullopt when it can.
    std::optional<QString> refusal(const CleanPlan& plan) const;
    // Runs `change` on the settings file; nullopt, with the failure on the page, when it fails.
    std::optional<LoadedSettings> change_plans(const SettingsChange& change);
    // Shows what the settings file holds after the page changed it, and tells the window.
    void take_changed(const LoadedSettings& loaded);
    void show_message(const QString& text, bool warning);
    void update_warning();
    void update_states();
    void on_scan_progress(const ScanProgress& progress);
    void on_clean_progress(const CleanProgress& progress);
    void on_simulation_finished(const CleanReport& report);
    void on_simulation_error(const QString& error);
    void show_simulating(bool simulating);

    CleanerLogic& cleaner;  // the window's; not owned
    QString lang = "en";
    bool blocked = false;
    bool is_simulating = false;
    PlanWorker* plan_worker = nullptr;  // the latest; a replaced one deletes itself
    std::string settings_path;
    PlanScheduler scheduler;
    std::vector<CleanPlan> plans;  // as the settings file holds them
    QStringList skipped_plans;
    QString settings_problem;
    // The name of the saved plan in the editor; none for a new one.
    std::optional<std::string> editing;
    CleanPlan draft;  // the new plan as new_plan made it, untouched

    QLabel* plans_title = nullptr;
    QListWidget* plan_list = nullptr;
    QLabel* plans_empty = nullptr;
    QPushButton* new_button = nullptr;
    QPushButton* delete_button = nullptr;
    QLabel* warning_label = nullptr;
    PlanEditor* editor = nullptr;
    QLabel* message_label = nullptr;
    QPushButton* save_button = nullptr;
    QPushButton* simulate_button = nullptr;
    QPushButton* cancel_button = nullptr;
    QProgressBar* progress_bar = nullptr;
    QLabel* result_label = nullptr;
    PlanHistory* history = nullptr;
};

}  // namespace tesvane
