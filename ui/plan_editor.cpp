// PlanEditor: its fields, filled from a plan and read back into one, and the schedule fields
// shown as the kind of repeat asks for them.
#include "plan_editor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTimeEdit>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

#include "accessible_text.h"
#include "tesvane/category_table.h"
#include "texts.h"

namespace tesvane {

namespace {

constexpr int kDefaultFreePercent = 10;

QString key_of(Category category) {
    const std::string_view key = category_row(category).key;
    return QString::fromUtf8(key.data(), qsizetype(key.size()));
}

}  // namespace

PlanEditor::PlanEditor(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    auto* name_row = new QHBoxLayout;
    name_label = new QLabel;
    name_edit = new QLineEdit;
    describe(name_edit, "edit_plan_name", "plan_name");
    name_label->setBuddy(name_edit);
    name_row->addWidget(name_label);
    name_row->addWidget(name_edit, 1);
    layout->addLayout(name_row);
    layout->addWidget(build_categories(), 1);
    layout->addWidget(build_backup());
    layout->addWidget(build_schedule());
    set_language(lang);
    show_plan({});
}

QWidget* PlanEditor::build_categories() {
    category_tree = new QTreeWidget;
    describe(category_tree, "tree_plan_categories", "a11y_plan_categories");
    category_tree->setColumnCount(2);
    category_tree->setRootIsDecorated(false);
    category_tree->header()->setStretchLastSection(false);
    category_tree->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    category_tree->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    // Every row tall enough for the spin boxes some of them hold, which are cut off otherwise.
    const int row_height = category_tree->fontMetrics().height() + 12;
    for (const CategoryRow& row : category_rows()) {
        auto* item = new QTreeWidgetItem(category_tree);
        item->setSizeHint(0, QSize(0, row_height));
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(0, Qt::Unchecked);
        item->setData(0, Qt::UserRole, key_of(row.category));
        if (takes_age_rule(row.category)) {
            auto* spin = new QSpinBox;
            spin->setRange(0, static_cast<int>(kMaxAgeRuleDays));
            describe(spin, ("spin_age_" + key_of(row.category)).toUtf8().constData());
            category_tree->setItemWidget(item, 1, spin);
            age_spins[index_of(row.category)] = spin;
        }
    }
    return category_tree;
}

QWidget* PlanEditor::build_backup() {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    backup_check = new QCheckBox;
    describe(backup_check, "chk_plan_backup");
    backup_dir_label = new QLabel;
    backup_dir_edit = new QLineEdit;
    describe(backup_dir_edit, "edit_plan_backup_dir", "plan_backup_dir");
    backup_dir_label->setBuddy(backup_dir_edit);
    browse_button = new QPushButton;
    describe(browse_button, "btn_plan_browse");
    connect(browse_button, &QPushButton::clicked, this, [this] {
        const QString folder = QFileDialog::getExistingDirectory(
            this, translate(lang, "plan_backup_dir"), backup_dir_edit->text());
        if (!folder.isEmpty()) {
            backup_dir_edit->setText(folder);
        }
    });
    connect(backup_check, &QCheckBox::toggled, this, [this](bool on) {
        backup_dir_edit->setEnabled(on);
        browse_button->setEnabled(on);
    });
    layout->addWidget(backup_check);
    layout->addWidget(backup_dir_label);
    layout->addWidget(backup_dir_edit, 1);
    layout->addWidget(browse_button);
    return row;
}

QWidget* PlanEditor::build_schedule() {
    auto* box = new QWidget;
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* repeat_row = new QHBoxLayout;
    when_label = new QLabel;
    repeat_combo = new QComboBox;
    describe(repeat_combo, "combo_plan_repeat", "a11y_plan_repeat");
    when_label->setBuddy(repeat_combo);
    for (const Repeat repeat : {Repeat::none, Repeat::daily, Repeat::weekly, Repeat::monthly}) {
        repeat_combo->addItem({}, static_cast<int>(repeat));
    }
    connect(repeat_combo, &QComboBox::currentIndexChanged, this, &PlanEditor::show_repeat_fields);
    at_label = new QLabel;
    time_edit = new QTimeEdit;
    time_edit->setDisplayFormat("HH:mm");
    describe(time_edit, "time_plan", "a11y_plan_time");
    at_label->setBuddy(time_edit);
    day_label = new QLabel;
    day_spin = new QSpinBox;
    day_spin->setRange(1, 31);
    describe(day_spin, "spin_plan_day", "a11y_plan_day");
    day_label->setBuddy(day_spin);
    // "Monthly on day 15 at 03:00"; a weekly plan's days on a row of their own beneath.
    for (QWidget* field : {static_cast<QWidget*>(when_label), static_cast<QWidget*>(repeat_combo),
                           static_cast<QWidget*>(day_label), static_cast<QWidget*>(day_spin),
                           static_cast<QWidget*>(at_label), static_cast<QWidget*>(time_edit)}) {
        repeat_row->addWidget(field);
    }
    repeat_row->addStretch(1);
    layout->addLayout(repeat_row);
    weekday_row = new QWidget;
    auto* weekdays = new QHBoxLayout(weekday_row);
    weekdays->setContentsMargins(0, 0, 0, 0);
    for (int day = 0; day < 7; ++day) {
        weekday_checks[day] = new QCheckBox;
        describe(weekday_checks[day], ("chk_weekday_" + QString::number(day)).toUtf8().constData());
        weekdays->addWidget(weekday_checks[day]);
    }
    weekdays->addStretch(1);
    layout->addWidget(weekday_row);

    auto* free_row = new QHBoxLayout;
    free_check = new QCheckBox;
    describe(free_check, "chk_plan_free");
    free_spin = new QSpinBox;
    free_spin->setRange(1, 99);
    free_spin->setSuffix(" %");
    describe(free_spin, "spin_plan_free", "a11y_plan_free");
    connect(free_check, &QCheckBox::toggled, free_spin, &QWidget::setEnabled);
    free_row->addWidget(free_check);
    free_row->addWidget(free_spin);
    free_row->addStretch(1);
    layout->addLayout(free_row);
    return box;
}

void PlanEditor::show_repeat_fields() {
    const auto repeat = static_cast<Repeat>(repeat_combo->currentData().toInt());
    at_label->setVisible(repeat != Repeat::none);
    time_edit->setVisible(repeat != Repeat::none);
    weekday_row->setVisible(repeat == Repeat::weekly);
    day_label->setVisible(repeat == Repeat::monthly);
    day_spin->setVisible(repeat == Repeat::monthly);
}

void PlanEditor::show_plan(const CleanPlan& plan) {
    name_edit->setText(QString::fromStdString(plan.name));
    for (int row = 0; row < category_tree->topLevelItemCount(); ++row) {
        category_tree->topLevelItem(row)->setCheckState(0, Qt::Unchecked);
        if (QSpinBox* spin = age_spins[static_cast<std::size_t>(row)]) {
            spin->setValue(0);
        }
    }
    for (const PlanCategory& entry : plan.categories) {
        const std::size_t row = index_of(entry.category);
        category_tree->topLevelItem(static_cast<int>(row))->setCheckState(0, Qt::Checked);
        if (age_spins[row] != nullptr) {
            age_spins[row]->setValue(static_cast<int>(entry.min_age_days.value_or(0)));
        }
    }
    backup_check->setChecked(plan.backup);
    backup_dir_edit->setEnabled(plan.backup);
    browse_button->setEnabled(plan.backup);
    backup_dir_edit->setText(QString::fromStdString(plan.backup_dir.value_or("")));
    const PlanSchedule& schedule = plan.schedule;
    repeat_combo->setCurrentIndex(repeat_combo->findData(static_cast<int>(schedule.repeat)));
    time_edit->setTime(QTime(schedule.hour, schedule.minute));
    for (int day = 0; day < 7; ++day) {
        weekday_checks[day]->setChecked(std::find(schedule.weekdays.begin(),
                                                  schedule.weekdays.end(),
                                                  day) != schedule.weekdays.end());
    }
    day_spin->setValue(schedule.day_of_month);
    free_check->setChecked(schedule.free_below_percent.has_value());
    free_spin->setEnabled(schedule.free_below_percent.has_value());
    free_spin->setValue(schedule.free_below_percent.value_or(kDefaultFreePercent));
    show_repeat_fields();
}

CleanPlan PlanEditor::plan() const {
    CleanPlan plan;
    plan.name = name_edit->text().toStdString();
    for (int row = 0; row < category_tree->topLevelItemCount(); ++row) {
        if (category_tree->topLevelItem(row)->checkState(0) != Qt::Checked) {
            continue;
        }
        PlanCategory entry{.category = static_cast<Category>(row)};
        if (const QSpinBox* spin = age_spins[static_cast<std::size_t>(row)];
            spin != nullptr && spin->value() > 0) {
            entry.min_age_days = static_cast<std::uint32_t>(spin->value());
        }
        plan.categories.push_back(entry);
    }
    plan.backup = backup_check->isChecked();
    if (const QString folder = backup_dir_edit->text().trimmed(); !folder.isEmpty()) {
        plan.backup_dir = folder.toStdString();
    }
    PlanSchedule& schedule = plan.schedule;
    schedule.repeat = static_cast<Repeat>(repeat_combo->currentData().toInt());
    schedule.hour = time_edit->time().hour();
    schedule.minute = time_edit->time().minute();
    for (int day = 0; day < 7; ++day) {
        if (weekday_checks[day]->isChecked()) {
            schedule.weekdays.push_back(day);
        }
    }
    schedule.day_of_month = day_spin->value();
    if (free_check->isChecked()) {
        schedule.free_below_percent = free_spin->value();
    }
    return plan;
}

void PlanEditor::set_language(const QString& lang_code) {
    lang = lang_code;
    const auto t = [this](const char* key) { return translate(lang, key); };
    name_label->setText(t("plan_name"));
    category_tree->setHeaderLabels({t("plan_category"), t("plan_older_than")});
    for (const CategoryRow& row : category_rows()) {
        QTreeWidgetItem* item =
            category_tree->topLevelItem(static_cast<int>(index_of(row.category)));
        const QString key = key_of(row.category);
        item->setText(0, category_name(lang, key));
        item->setToolTip(0, category_tip(lang, key));
        if (QSpinBox* spin = age_spins[index_of(row.category)]) {
            spin->setSpecialValueText(t("plan_any_age"));
            spin->setSuffix(t("plan_days_suffix"));
            spin->setAccessibleName(
                translate(lang, "a11y_age_rule", {{"name", category_name(lang, key)}}));
        }
    }
    backup_check->setText(t("plan_backup"));
    backup_dir_label->setText(t("plan_backup_dir"));
    backup_dir_edit->setPlaceholderText(t("plan_backup_dir_usual"));
    browse_button->setText(t("browse"));
    when_label->setText(t("plan_when"));
    for (const auto& [index, key] : {std::pair{0, "repeat_none"},
                                     {1, "repeat_daily"},
                                     {2, "repeat_weekly"},
                                     {3, "repeat_monthly"}}) {
        repeat_combo->setItemText(index, t(key));
    }
    at_label->setText(t("plan_at"));
    for (int day = 0; day < 7; ++day) {
        weekday_checks[day]->setText(translate(lang, "weekday_" + QString::number(day)));
    }
    day_label->setText(t("plan_on_day"));
    free_check->setText(t("plan_free_below"));
}

QList<QWidget*> PlanEditor::tab_chain() const {
    QList<QWidget*> chain{name_edit, category_tree};
    for (QSpinBox* spin : age_spins) {
        if (spin != nullptr) {
            chain << spin;
        }
    }
    chain << backup_check << backup_dir_edit << browse_button << repeat_combo << day_spin
          << time_edit;
    for (QCheckBox* check : weekday_checks) {
        chain << check;
    }
    chain << free_check << free_spin;
    return chain;
}

}  // namespace tesvane
