// The history card of the Automatic cleaning page: the latest real cleans, by hand or by plan,
// newest first, each leading to its backup set when it made one.
#pragma once

#include <QFrame>
#include <QString>

#include <string>
#include <vector>

#include "tesvane/clean_history.h"

class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace tesvane {

class PlanHistory : public QFrame {
    Q_OBJECT
  public:
    // The runs the card lists at most.
    static constexpr std::size_t kShownRuns = 50;

    explicit PlanHistory(QWidget* parent = nullptr);

    void set_language(const QString& lang);
    // Lists the newest runs of the history file at `path` afresh; none for an empty path.
    void refresh(const std::string& path);
    QList<QWidget*> tab_chain() const;

  signals:
    // The user asked for the backup set a run made.
    void show_backup_set(const std::string& set_folder);

  private:
    void show_records();
    const HistoryRecord* record_of(const QTreeWidgetItem* row) const;
    void open_set(const QTreeWidgetItem* row);
    void update_states();

    QString lang = "en";
    std::vector<HistoryRecord> records;  // newest first
    QLabel* title_label = nullptr;
    QTreeWidget* runs_tree = nullptr;
    QLabel* empty_label = nullptr;
    QPushButton* show_set_button = nullptr;
};

}  // namespace tesvane
