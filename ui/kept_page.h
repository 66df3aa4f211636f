// The "Kept items" page: the paths on the user's keep list, and taking them off it.
#pragma once

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStringList>
#include <QWidget>

#include <string>
#include <vector>

namespace tesvane {

class KeptItemsPage : public QWidget {
    Q_OBJECT
  public:
    explicit KeptItemsPage(QWidget* parent = nullptr);

    void show_paths(const std::vector<std::string>& paths);
    // A line on what the settings file at `settings_path` could not give: keep entries it
    // skipped, or why it cannot be used at all (which wins). Nothing when both are empty.
    void show_settings_state(const QString& settings_path, const QStringList& skipped,
                             const QString& problem);
    void set_language(const QString& lang);
    // While a scan or a clean runs, the list stays as that work took it.
    void set_blocked(bool blocked);
    // The page's controls in the order Tab reaches them.
    QList<QWidget*> tab_chain() const;

  signals:
    void remove_requested(const QStringList& paths);

  private:
    void update_states();
    void update_warning();

    QString lang = "en";
    bool blocked = false;
    QLabel* title_label = nullptr;
    QLabel* hint_label = nullptr;
    QListWidget* path_list = nullptr;
    QLabel* empty_label = nullptr;
    QLabel* warning_label = nullptr;
    QString settings_path;
    QStringList skipped_entries;
    QString settings_problem;
    QPushButton* remove_button = nullptr;
};

}  // namespace tesvane
