// The desktop interface: the frameless main window CleanerWindow, which owns the engine, and
// the two worker threads that run a scan and a clean off the interface thread.
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMetaType>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <QTreeWidget>

#include <memory>
#include <optional>
#include <vector>

#include "cleaner_logic.h"
#include "texts.h"

class QApplication;

namespace tesvane {

// The user data of an item row: which scan item of the window's scan results it shows (the
// category and the item's place in its list). The rows live only as long as those results:
// the tree is cleared whenever they are replaced.
struct ItemRowData {
    std::uint8_t category = 0;  // index into CATEGORY_KEYS
    std::uint32_t item = 0;     // index into that category's list
};

// The scan results as the scan worker hands them over: moved, never copied, since a scan can
// list hundreds of thousands of items.
using ScanReport = std::shared_ptr<ScanResults>;

// Runs one scan_system on its own thread and reports once, by `finished` or `error`.
class ScanWorker : public QThread {
    Q_OBJECT
  public:
    explicit ScanWorker(CleanerLogic& cleaner, QObject* parent = nullptr);

  signals:
    // Named like QThread's own end-of-thread signal, which it hides; this one carries the map.
    void finished(const tesvane::ScanReport& results);
    void error(const QString& message);

  protected:
    void run() override;

  private:
    CleanerLogic& cleaner;  // the window's engine; not owned
};

// Runs one clean_selected on its own thread and reports once, by `finished` or `error`.
class CleanWorker : public QThread {
    Q_OBJECT
  public:
    CleanWorker(CleanerLogic& cleaner, std::vector<ScanItem> items, QObject* parent = nullptr);

  signals:
    void finished(const tesvane::CleanReport& report);
    void error(const QString& message);

  protected:
    void run() override;

  private:
    CleanerLogic& cleaner;  // the window's engine; not owned
    const std::vector<ScanItem> items;
};

// Releases a replaced worker once its thread has ended (it may still be finishing after its
// report); never while the thread runs. Does nothing for nullptr.
void retire_worker(QThread* worker);

// Applies styles.qss from the program's folder; a missing file is silently skipped.
void load_styles(QApplication& app);

// A 12 by 12 glyph for the window buttons: "minus", or else a cross.
QIcon build_window_icon(const QString& kind, const QString& color);

// The drive-usage line: "C drive total: 237.87 GB | Used: … | Free: … GB", in Chinese for any
// language other than "en".
QString disk_usage_line(const DiskUsage& usage, const QString& lang);

class CleanerWindow : public QMainWindow {
    Q_OBJECT
  public:
    // Reads the process environment.
    CleanerWindow();
    // Reads `environment`, which must outlive the window.
    explicit CleanerWindow(const platform::Environment& environment);
    ~CleanerWindow() override;

    QString t(const QString& key, NamedValues values = {}) const;
    QString get_category_name(const QString& key) const;
    static QString format_size(std::optional<double> bytes);

    void set_language(const QString& lang_code);
    void refresh_texts();
    void update_status(const QString& text);
    void update_disk_info();

    // ---- Scan (starts a scan unless one or a clean runs) ----
    void start_scan();
    void populate_results_tree();
    void update_button_states();

    // ---- Clean ----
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
    const ScanItem* item_of_row(const QTreeWidgetItem* row) const;
    bool scanning() const { return is_scanning; }
    bool cleaning() const { return is_cleaning; }

  signals:
    // After the report of a scan or a clean has been handled (its box closed).
    void scan_ended();
    void clean_ended();

  protected:
    // Drag handles (the top card and its plain labels) and closing while busy.
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void _build_ui();
    QWidget* build_navigation();
    QWidget* build_top_card();
    QWidget* build_control_card();
    QWidget* build_result_card();
    QPushButton* add_nav_btn(const QString& key, bool current);
    void apply_title_style();

    void _start_drag(QMouseEvent* event);
    void _do_drag(QMouseEvent* event);
    void _end_drag(QMouseEvent* event);

    bool confirm_personal_files(const std::vector<ScanItem>& items);
    void _start_clean(const std::vector<ScanItem>& items);
    void close_if_pending();

  private slots:
    // The workers' reports, delivered as queued calls on the interface thread.
    void _reset_scan_state();
    void on_scan_finished(const tesvane::ScanReport& results);
    void on_scan_error(const QString& error);
    void _reset_clean_state();
    void on_clean_finished(const tesvane::CleanReport& report, bool simulate);
    void on_clean_error(const QString& error);

  private:
    QString lang;
    std::unique_ptr<CleanerLogic> cleaner;
    ScanResults scan_results;
    bool is_scanning = false;
    bool is_cleaning = false;
    std::optional<QPoint> drag_position;
    // The latest workers. A replaced one deletes itself once its thread has ended.
    ScanWorker* scan_worker = nullptr;
    CleanWorker* clean_worker = nullptr;
    bool close_when_idle = false;  // a close asked for while a worker ran

    const QStringList nav_item_keys = {"nav_home"};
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
    QTreeWidget* result_tree = nullptr;
    QProgressBar* progress_bar = nullptr;
    QWidget* top_card = nullptr;
};

}  // namespace tesvane

Q_DECLARE_METATYPE(tesvane::ScanReport)
Q_DECLARE_METATYPE(tesvane::CleanReport)
Q_DECLARE_METATYPE(tesvane::ItemRowData)
