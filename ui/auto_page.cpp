// AutoCleanPage: building the page, listing the plans of the settings file and filling the
// editor with the chosen one, and the states of its buttons.
#include "auto_page.h"

#include <QHBoxLayout>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

#include "accessible_text.h"
#include "plan_editor.h"
#include "plan_history.h"
#include "plan_worker.h"
#include "tesvane/clean_history.h"
#include "tesvane/cleaner_logic.h"

namespace tesvane {

namespace {

// A card of the page and its layout.
std::pair<QFrame*, QVBoxLayout*> page_card() {
    auto* frame = new QFrame;
    frame->setObjectName("card");
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(18, 14, 18, 14);
    layout->setSpacing(8);
    return {frame, layout};
}

}  // namespace

AutoCleanPage::AutoCleanPage(CleanerLogic& cleaner, QWidget* parent)
    : QWidget(parent), cleaner(cleaner), scheduler(system_plan_scheduler(cleaner.environment())) {
    describe(this, "page_auto", "nav_auto");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    auto* top = new QHBoxLayout;
    top->setSpacing(4);
    top->addWidget(build_plans_card());
    top->addWidget(build_editor_card(), 1);
    layout->addLayout(top, 3);
    history = new PlanHistory;
    connect(history, &PlanHistory::show_backup_set, this, &AutoCleanPage::show_backup_set);
    layout->addWidget(history, 1);
    set_language(lang);
    new_plan();
}

QWidget* AutoCleanPage::build_plans_card() {
    auto [card, layout] = page_card();
    // Narrower on a small screen, where the editor needs the room.
    card->setMinimumWidth(170);
    card->setMaximumWidth(230);
    plans_title = new QLabel;
    plans_title->setObjectName("cardTitle");
    layout->addWidget(plans_title);
    plan_list = new QListWidget;
    describe(plan_list, "list_plans", "a11y_plans");
    plan_list->setTextElideMode(Qt::ElideMiddle);
    connect(plan_list, &QListWidget::currentRowChanged, this, &AutoCleanPage::choose_plan);
    layout->addWidget(plan_list, 1);
    // In the list's place while there is no plan.
    plans_empty = new QLabel;
    describe(plans_empty, "lbl_plans_empty");
    plans_empty->setObjectName("mutedText");
    plans_empty->setWordWrap(true);
    plans_empty->setAlignment(Qt::AlignCenter);
    layout->addWidget(plans_empty, 1);
    new_button = new QPushButton;
    describe(new_button, "btn_plan_new");
    connect(new_button, &QPushButton::clicked, this, [this] {
        if (may_leave_editor()) {
            new_plan();
        }
    });
    delete_button = new QPushButton;
    describe(delete_button, "btn_plan_delete");
    connect(delete_button, &QPushButton::clicked, this, &AutoCleanPage::delete_plan);
    layout->addWidget(new_button);
    layout->addWidget(delete_button);
    return card;
}

QWidget* AutoCleanPage::build_editor_card() {
    auto [card, layout] = page_card();
    warning_label = new QLabel;
    describe(warning_label, "lbl_auto_warning");
    warning_label->setObjectName("warningText");
    warning_label->setWordWrap(true);
    warning_label->setTextFormat(Qt::PlainText);
    warning_label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    warning_label->hide();
    layout->addWidget(warning_label);
    editor = new PlanEditor;
    layout->addWidget(editor, 1);
    message_label = new QLabel;
    describe(message_label, "lbl_plan_message");
    message_label->setWordWrap(true);
    message_label->setTextFormat(Qt::PlainText);
    message_label->hide();
    layout->addWidget(message_label);
    auto* actions = new QHBoxLayout;
    save_button = new QPushButton;
    save_button->setProperty("class", "primary");
    describe(save_button, "btn_plan_save");
    connect(save_button, &QPushButton::clicked, this, &AutoCleanPage::save_plan);
    simulate_button = new QPushButton;
    describe(simulate_button, "btn_plan_simulate");
    connect(simulate_button, &QPushButton::clicked, this, &AutoCleanPage::simulate_plan);
    result_label = new QLabel;
    describe(result_label, "lbl_plan_would_free");
    result_label->setTextFormat(Qt::PlainText);
    progress_bar = new QProgressBar;
    describe(progress_bar, "bar_plan", "a11y_plan_progress");
    progress_bar->setTextVisible(false);
    cancel_button = new QPushButton;
    describe(cancel_button, "btn_plan_cancel");
    connect(cancel_button, &QPushButton::clicked, this, &AutoCleanPage::cancel_simulation);
    actions->addWidget(save_button);
    actions->addWidget(simulate_button);
    actions->addWidget(result_label, 1);
    actions->addWidget(progress_bar, 1);
    actions->addWidget(cancel_button);
    progress_bar->hide();
    cancel_button->hide();
    layout->addLayout(actions);
    return card;
}

QString AutoCleanPage::t(const QString& key, NamedValues values) const {
    return translate(lang, key, values);
}

void AutoCleanPage::set_language(const QString& lang_code) {
    // A new plan nobody has touched yet is named in the language.
    const bool untouched = !editing && editor->plan() == draft;
    lang = lang_code;
    plans_title->setText(t("auto_plans"));
    plans_empty->setText(t("plans_empty"));
    new_button->setText(t("plan_new"));
    delete_button->setText(t("plan_delete"));
    save_button->setText(t("plan_save"));
    simulate_button->setText(t("plan_simulate"));
    cancel_button->setText(t("cancel"));
    editor->set_language(lang);
    history->set_language(lang);
    update_warning();
    if (untouched) {
        new_plan();
    }
}

void AutoCleanPage::show_settings(const std::string& path, const LoadedSettings& loaded) {
    // Unsaved changes are those that make the editor differ from the plan as it was saved.
    const CleanPlan* before = editing ? stored_plan(*editing) : nullptr;
    const bool unchanged = before != nullptr && editor->plan() == *before;
    settings_path = path;
    plans = loaded.settings.plans;
    skipped_plans.clear();
    for (const std::string& entry : loaded.skipped_plans) {
        skipped_plans << QString::fromStdString(entry);
    }
    settings_problem = QString::fromStdString(loaded.problem);
    update_warning();
    const CleanPlan* now = editing ? stored_plan(*editing) : nullptr;
    if (editing && now == nullptr && unchanged) {
        editing.reset();  // gone from the file, and nothing of it unsaved: start afresh
        list_plans();
        new_plan();
        return;
    }
    if (now != nullptr && unchanged) {
        editor->show_plan(*now);
    }
    list_plans();
}

const CleanPlan* AutoCleanPage::stored_plan(const std::string& name) const {
    const auto found = std::find_if(plans.begin(), plans.end(), [&](const CleanPlan& plan) {
        return same_plan_name(plan.name, name);
    });
    return found == plans.end() ? nullptr : &*found;
}

// The list shows the saved plans, the one being edited chosen.
void AutoCleanPage::list_plans() {
    const QSignalBlocker quiet(plan_list);
    plan_list->clear();
    for (const CleanPlan& plan : plans) {
        auto* row = new QListWidgetItem(QString::fromStdString(plan.name), plan_list);
        row->setToolTip(row->text());
        if (editing && same_plan_name(plan.name, *editing)) {
            plan_list->setCurrentItem(row);
        }
    }
    plan_list->setVisible(!plans.empty());
    plans_empty->setVisible(plans.empty());
    update_states();
}

void AutoCleanPage::choose_plan(int row) {
    if (row < 0 || static_cast<std::size_t>(row) >= plans.size()) {
        return;
    }
    if (!may_leave_editor()) {
        // Back to the plan being edited, if it is one of the list's.
        const auto edited = std::find_if(plans.begin(), plans.end(), [&](const CleanPlan& plan) {
            return editing && same_plan_name(plan.name, *editing);
        });
        const QSignalBlocker quiet(plan_list);
        plan_list->setCurrentRow(edited == plans.end() ? -1
                                                       : static_cast<int>(edited - plans.begin()));
        return;
    }
    editing = plans[static_cast<std::size_t>(row)].name;
    editor->show_plan(plans[static_cast<std::size_t>(row)]);
    message_label->hide();
    result_label->clear();
    update_states();
}

void AutoCleanPage::new_plan() {
    CleanPlan plan{.categories = {{.category = Category::temp}}};
    for (int number = static_cast<int>(plans.size()) + 1;; ++number) {
        plan.name = t("plan_default_name", {{"number", number}}).toStdString();
        if (stored_plan(plan.name) == nullptr) {
            break;
        }
    }
    editing.reset();
    {
        const QSignalBlocker quiet(plan_list);
        plan_list->setCurrentRow(-1);
    }
    editor->show_plan(plan);
    draft = editor->plan();
    message_label->hide();
    result_label->clear();
    update_states();
}

void AutoCleanPage::show_message(const QString& text, bool warning) {
    message_label->setObjectName(warning ? "warningText" : "mutedText");
    // The style sheet picks the look by the name: apply it again.
    message_label->style()->unpolish(message_label);
    message_label->style()->polish(message_label);
    message_label->setText(text);
    message_label->setVisible(!text.isEmpty());
}

void AutoCleanPage::update_warning() {
    if (!settings_problem.isEmpty()) {
        warning_label->setText(t("plans_unusable", {{"problem", settings_problem}}));
    } else if (!skipped_plans.isEmpty()) {
        warning_label->setText(t("plans_skipped", {{"path", QString::fromStdString(settings_path)},
                                                   {"entries", skipped_plans.join("; ")}}));
    }
    warning_label->setVisible(!settings_problem.isEmpty() || !skipped_plans.isEmpty());
}

void AutoCleanPage::set_blocked(bool is_blocked) {
    blocked = is_blocked;
    update_states();
}

void AutoCleanPage::refresh_history() {
    history->refresh(settings_path.empty() ? std::string() : history_path_for(settings_path));
}

// While a simulation runs, the plan it measures stays as it is, and so does the file.
void AutoCleanPage::update_states() {
    const bool free = !blocked && !is_simulating;
    const bool writable = free && settings_problem.isEmpty();
    save_button->setEnabled(writable);
    delete_button->setEnabled(writable && editing.has_value());
    simulate_button->setEnabled(free);
    plan_list->setEnabled(!is_simulating);
    new_button->setEnabled(!is_simulating);
    editor->setEnabled(!is_simulating);
}

QList<QWidget*> AutoCleanPage::tab_chain() const {
    QList<QWidget*> chain{plan_list, new_button, delete_button};
    chain << editor->tab_chain() << save_button << simulate_button << cancel_button;
    chain << history->tab_chain();
    return chain;
}

}  // namespace tesvane
