// CleanerWindow: the frameless main window, which owns the engine and runs the scan, the clean
// and the keep list's changes on its pages.
#pragma once

#include <QList>
#include <QMainWindow>
#include <QModelIndex>
#include <QPoint>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "category_selection.h"
#include "clean_worker.h"
#include "results_model.h"
#include "scan_worker.h"
#include "tesvane/cleaner_logic.h"
#include "tesvane/distinct_sizes.h"
#include "tesvane/settings_file.h"
#include "texts.h"

class QCheckBox;
class QComboBox;
class QEvent;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QMenu;
class QMouseEvent;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QTranslator;
class QTreeView;

namespace tesvane {

class AutoCleanPage;
class BackupsPage;
class KeptItemsPage;

class CleanerWindow : public QMainWindow {
    Q_OBJECT
  public:
    // Reads the process environment.
    CleanerWindow();
    // Reads `environment`, which must outlive the window.
    explicit CleanerWindow(const platform::Environment& environment);
    ~CleanerWindow() override;

    // Schedules the first scan a moment after the caller's return, once the shown window has
    // been drawn; the constructor starts no scan.
    void start();

    QString t(const QString& key, NamedValues values = {}) const;
    static QString format_size(std::optional<double> bytes);

    void set_language(const QString& lang_code);
    void refresh_texts();
    void update_status(const QString& text);
    void update_disk_info();
    // 1150 by 720 where the screen has room, else the largest size that fits, centred.
    void fit_to_screen();
    // A double-click on the title area: maximised and back, as frameless windows do.
    void toggle_maximized();
    // Makes Qt's own texts (standard buttons, dialogs, context menus) follow the language.
    void load_qt_translations();

    // ---- Scan (starts a scan unless one or a clean runs) ----
    void start_scan();
    void populate_results_tree();
    void update_button_states();
    // Sorts the item rows by a column (-1: the scan's order), keeping the selection.
    void sort_results(int column, Qt::SortOrder order);
    // "Selected: N items, X" under the tree; the size counts every byte once.
    void update_selection_line();
    // Asks the running scan or clean to stop (the Cancel button, Escape).
    void cancel_work();
    // The menu of an item row (open its folder, copy its path, select its category), owned
    // by the caller; nullptr for any other row.
    QMenu* item_menu(const QModelIndex& row);

    // ---- Pages ----
    // Home, Kept items, Backups or Automatic cleaning, by their place in the navigation column.
    void show_page(int index);
    // Puts the items on the keep list, saved at once, and takes them and what they hold out
    // of the results and every total.
    void keep_items(const std::vector<ItemRowData>& places);
    // Takes paths off the keep list; the next scan lists them again.
    void forget_kept(const QStringList& paths);

    // ---- Clean (a real one only after the user's yes) ----
    std::vector<ScanItem> _collect_selected_items() const;
    void start_clean_selected();
    void start_clean_all();
    void choose_backup_dir();
    void open_backup_dir();

    // The window's state, for the workflows and for tests.
    const QString& language() const { return lang; }
    CleanerLogic& engine() { return *cleaner; }
    const ScanResults& results() const { return scan_results; }
    // The scan item behind an item row; nullptr for any other row.
    const ScanItem* item_of_row(const QModelIndex& row) const;
    std::uint64_t selected_count() const { return selection_count; }
    bool scanning() const { return is_scanning; }
    bool cleaning() const { return is_cleaning; }
    const Settings& settings() const { return user_settings; }

  signals:
    // After the report of a scan or a clean has been handled (its box closed); for a clean,
    // before the scan that follows it starts.
    void scan_ended();
    void clean_ended();

  protected:
    // Drag handles (the top card and its plain labels), closing while busy, and the results
    // tree's Delete key and resizing.
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void _build_ui();
    QWidget* build_navigation();
    QWidget* build_top_card();
    QWidget* build_control_card();
    QWidget* build_result_card();
    QPushButton* add_nav_btn(const QString& key, int page);
    QWidget* build_pages();
    void load_user_settings(const platform::Environment& environment);
    void reload_user_settings();
    void take_user_settings(const LoadedSettings& loaded);
    bool change_keep_list(const std::function<void(std::vector<std::string>&)>& change);
    bool busy() const { return is_scanning || is_cleaning || is_restoring || is_running_plan; }
    void on_restore_busy(bool busy);
    void on_plan_busy(bool busy);
    void apply_title_style();

    void keyPressEvent(QKeyEvent* event) override;
    bool results_tree_event(QEvent* event);
    void _start_drag(QMouseEvent* event);
    void _do_drag(QMouseEvent* event);
    void _end_drag(QMouseEvent* event);

    void set_tab_order();
    void show_item_menu(const QModelIndex& row, const QPoint& global);
    void fit_item_column();
    std::vector<ItemRowData> selected_places() const;
    SelectedRows selected_rows() const;
    void select_places(const std::vector<ItemRowData>& places, const CategorySet& whole = {});
    std::array<bool, kCategoryCount> expanded_categories() const;
    void expand_categories(const std::array<bool, kCategoryCount>& expanded);
    // What the rows of a new scan take over from those before: the selected paths, sorted,
    // and the open categories.
    struct RememberedRows {
        std::array<std::vector<std::string>, kCategoryCount> selected;
        std::array<bool, kCategoryCount> expanded;
    };
    RememberedRows remember_rows() const;
    void restore_rows(const RememberedRows& kept);
    void show_status(QString key, std::optional<std::uint64_t> size = std::nullopt);
    // "· 0.9% of the 150.12 GB used on drive C:" beside the status line, while there are rows.
    void update_share_line();
    QString clean_summary(const CleanReport& report, const QString& done_key) const;
    QString clean_summary_details(const CleanReport& report) const;
    void show_busy(int total);
    void hide_busy();

    // The scan items at `places`; with `distinct`, a path met before is left out.
    std::vector<ScanItem> items_at(std::span<const ItemRowData> places, bool distinct) const;
    bool confirm_clean(std::span<const ItemRowData> places);
    // Starts a clean of `items`, those at `places`, unless work runs or the user says no to a
    // real one; `simulate` replaces the check box's choice. True when it started.
    bool _start_clean(std::vector<ScanItem> items, std::vector<ItemRowData> places, bool distinct,
                      std::optional<bool> simulate = std::nullopt);
    // The items of the simulation just reported, cleaned for real (after the question).
    bool clean_again_for_real();
    void close_if_pending();

  private slots:
    // The workers' reports, delivered as queued calls on the interface thread.
    void _reset_scan_state();
    void on_scan_finished(const tesvane::ScanReport& results);
    void on_scan_error(const QString& error);
    void on_scan_cancelled();
    void on_scan_progress(const tesvane::ScanProgress& progress);
    void on_clean_progress(const tesvane::CleanProgress& progress);
    void _reset_clean_state();
    void on_clean_finished(const tesvane::CleanReport& report, bool simulate);
    void on_clean_error(const QString& error);

  private:
    QString lang;
    std::unique_ptr<CleanerLogic> cleaner;
    ScanResults scan_results;
    DistinctSizes scan_sizes;  // of scan_results
    std::uint64_t selection_count = 0;
    // Whether the rows of the next scan take over the selection: not after a real clean, which
    // dealt with it.
    bool keep_selection = true;
    // The last clean's items, by their places in scan_results, which stay until the next scan.
    struct {
        std::vector<ItemRowData> places;
        bool distinct = true;
    } last_clean;
    DiskUsage disk_usage;  // as last read
    // What the status line says, kept as its text key so that a language switch re-renders
    // it; an empty key: a text set as it is.
    QString status_key;
    std::optional<std::uint64_t> status_size;
    QTranslator* qt_translator = nullptr;  // installed in the application; owned by the window
    bool is_scanning = false;
    // Scans started so far: a question the user answered after a scan began (and perhaps
    // already ended) named rows that are gone.
    std::uint64_t scans_started = 0;
    bool is_cleaning = false;
    bool is_restoring = false;     // the Backups page's restore
    bool is_running_plan = false;  // the Automatic cleaning page's simulation
    // The settings file and what it holds; the keep list also goes to the engine.
    std::string settings_path;
    Settings user_settings;
    std::optional<QPoint> drag_position;
    // The latest workers. A replaced one deletes itself once its thread has ended.
    ScanWorker* scan_worker = nullptr;
    CleanWorker* clean_worker = nullptr;
    bool close_when_idle = false;  // a close asked for while a worker ran

    const QStringList nav_item_keys = {"nav_home", "nav_kept", "nav_backups", "nav_auto"};
    QList<QPushButton*> nav_buttons;
    const QList<std::pair<QString, QString>> _lang_items = {{"lang_zh", "zh"}, {"lang_en", "en"}};

    // Widgets, owned by the widget tree.
    QLabel* title_label = nullptr;
    QLabel* version_label = nullptr;
    QLabel* hero_title = nullptr;
    QLabel* hero_icon = nullptr;
    QLabel* tagline_label = nullptr;
    QLabel* language_label = nullptr;
    QComboBox* language_combo = nullptr;
    QLabel* disk_label = nullptr;
    QLabel* status_label = nullptr;
    QLabel* share_label = nullptr;
    QPushButton* scan_button = nullptr;
    QPushButton* clean_selected_button = nullptr;
    QPushButton* clean_all_button = nullptr;
    QCheckBox* simulate_checkbox = nullptr;
    QCheckBox* backup_checkbox = nullptr;
    QLabel* backup_dir_label = nullptr;
    QLineEdit* backup_dir_edit = nullptr;
    QPushButton* browse_button = nullptr;
    QPushButton* backup_manager_button = nullptr;
    QLabel* result_title = nullptr;
    ResultsModel* results_model = nullptr;
    QTreeView* result_tree = nullptr;
    QLabel* selection_label = nullptr;
    QProgressBar* progress_bar = nullptr;
    QLabel* progress_label = nullptr;
    QPushButton* cancel_button = nullptr;
    QWidget* top_card = nullptr;
    QPushButton* min_button = nullptr;
    QPushButton* close_button = nullptr;
    QStackedWidget* page_stack = nullptr;
    KeptItemsPage* kept_page = nullptr;
    BackupsPage* backups_page = nullptr;
    AutoCleanPage* auto_page = nullptr;
};

}  // namespace tesvane
