// The editor of one cleaning plan on the Automatic cleaning page: its name, the categories it
// cleans with their age rules, the backup choice and when it runs by itself.
#pragma once

#include <QWidget>

#include <array>

#include "tesvane/category.h"
#include "tesvane/clean_plan.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTimeEdit;
class QTreeWidget;

namespace tesvane {

class PlanEditor : public QWidget {
    Q_OBJECT
  public:
    explicit PlanEditor(QWidget* parent = nullptr);

    // Fills every field from `plan`.
    void show_plan(const CleanPlan& plan);
    // The plan the fields say, checked by nobody yet: the categories in their fixed order, an
    // age rule for each checked one that takes a rule and has one, the backup folder trimmed.
    CleanPlan plan() const;
    void set_language(const QString& lang);
    // The editor's controls in the order Tab reaches them.
    QList<QWidget*> tab_chain() const;

  private:
    QWidget* build_categories();
    QWidget* build_backup();
    QWidget* build_schedule();
    void show_repeat_fields();

    QString lang = "en";
    QLabel* name_label = nullptr;
    QLineEdit* name_edit = nullptr;
    QTreeWidget* category_tree = nullptr;
    // For the categories that take an age rule; null for the others.
    std::array<QSpinBox*, kCategoryCount> age_spins{};
    QCheckBox* backup_check = nullptr;
    QLabel* backup_dir_label = nullptr;
    QLineEdit* backup_dir_edit = nullptr;
    QPushButton* browse_button = nullptr;
    QLabel* when_label = nullptr;
    QComboBox* repeat_combo = nullptr;
    QLabel* at_label = nullptr;
    QTimeEdit* time_edit = nullptr;
    QWidget* weekday_row = nullptr;
    std::array<QCheckBox*, 7> weekday_checks{};
    QLabel* day_label = nullptr;
    QSpinBox* day_spin = nullptr;
    QCheckBox* free_check = nullptr;
    QSpinBox* free_spin = nullptr;
};

}  // namespace tesvane
