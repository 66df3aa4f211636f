// The "Backups" page: the backup sets newest first, the files of the chosen set with their
// original paths, and restoring, opening and deleting a set. A restore runs on its own
// thread with a progress bar and Cancel.
#pragma once

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeView>
#include <QTreeWidget>
#include <QWidget>

#include <cstdint>
#include <string>

#include "backup_files_model.h"
#include "tesvane/backup_restore.h"
#include "tesvane/backup_store.h"
#include "tesvane/size_text.h"
#include "texts.h"

namespace tesvane {

class CleanerLogic;
class RestoreWorker;

class BackupsPage : public QWidget {
    Q_OBJECT
  public:
    explicit BackupsPage(CleanerLogic& cleaner, QWidget* parent = nullptr);
    // Stops a restore that still runs and waits for it: the engine outlives the page only so
    // long.
    ~BackupsPage() override;

    void set_language(const QString& lang);
    // Lists the store afresh, keeping the chosen set while it is still there.
    void refresh();
    // Lists the store afresh and chooses the set in `set_folder` when it is there.
    void show_set(const std::string& set_folder);
    // The page's controls in the order Tab reaches them.
    QList<QWidget*> tab_chain() const;
    // While a scan or a clean runs, nothing is restored or deleted.
    void set_blocked(bool blocked);

    // Asks the restore to stop; with `quietly`, its report is not shown (the window closes).
    void cancel_restore(bool quietly = false);

    void restore_set();
    void restore_selected_files();
    void open_set_folder();
    void delete_set();

  signals:
    void busy_changed(bool busy);
    // After a restore's report has been handled (its box closed).
    void restore_ended();

  private:
    QWidget* build_sets_card();
    QWidget* build_files_card();
    QString t(const QString& key, NamedValues values = {}) const;
    static QString size_of(std::uint64_t bytes) {
        return QString::fromStdString(format_size(static_cast<double>(bytes)));
    }
    const BackupEntry* chosen_set() const;
    void show_chosen_set();
    void update_states();
    void start_restore(RestoreRequest request, std::uint64_t files, std::uint64_t bytes);
    void on_restore_progress(const RestoreProgress& progress);
    void on_restore_finished(const RestoreReport& report);
    void on_restore_error(const QString& error);
    void end_restore();
    void show_restoring(bool restoring);

    CleanerLogic& cleaner;  // the window's; not owned
    QString lang = "en";
    bool blocked = false;
    bool is_restoring = false;
    bool report_quietly = false;
    BackupListing listing;
    RestoreWorker* restore_worker = nullptr;

    QLabel* title_label = nullptr;
    QLabel* folder_label = nullptr;
    QPushButton* refresh_button = nullptr;
    QTreeWidget* sets_tree = nullptr;
    QLabel* empty_label = nullptr;
    QWidget* files_card = nullptr;
    QLabel* files_label = nullptr;
    BackupFilesModel* files_model = nullptr;
    QTreeView* files_view = nullptr;
    QPushButton* restore_set_button = nullptr;
    QPushButton* restore_selected_button = nullptr;
    QPushButton* open_button = nullptr;
    QPushButton* delete_button = nullptr;
    QProgressBar* progress_bar = nullptr;
    QLabel* progress_label = nullptr;
    QPushButton* cancel_button = nullptr;
};

}  // namespace tesvane
