// KeptItemsPage: a card with the kept paths, one per row, and a button that takes the
// selected ones off the list.
#include "kept_page.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "accessible_text.h"
#include "texts.h"

namespace tesvane {

KeptItemsPage::KeptItemsPage(QWidget* parent) : QWidget(parent) {
    describe(this, "page_kept", "nav_kept");
    auto* page_layout = new QVBoxLayout(this);
    page_layout->setContentsMargins(0, 0, 0, 0);
    auto* card = new QFrame;
    card->setObjectName("card");
    page_layout->addWidget(card);

    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(18, 14, 18, 14);
    layout->setSpacing(10);
    title_label = new QLabel;
    title_label->setObjectName("cardTitle");
    hint_label = new QLabel;
    hint_label->setObjectName("mutedText");
    hint_label->setWordWrap(true);
    warning_label = new QLabel;
    describe(warning_label, "lbl_kept_warning");
    warning_label->setObjectName("warningText");
    warning_label->setWordWrap(true);
    warning_label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    path_list = new QListWidget;
    describe(path_list, "list_kept", "a11y_kept_list");
    path_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    path_list->setTextElideMode(Qt::ElideMiddle);
    empty_label = new QLabel;
    describe(empty_label, "lbl_kept_empty");
    empty_label->setObjectName("mutedText");
    empty_label->setWordWrap(true);
    empty_label->setAlignment(Qt::AlignCenter);
    remove_button = new QPushButton;
    describe(remove_button, "btn_kept_remove");
    connect(path_list, &QListWidget::itemSelectionChanged, this, &KeptItemsPage::update_states);
    connect(remove_button, &QPushButton::clicked, this, [this] {
        QStringList paths;
        for (const QListWidgetItem* row : path_list->selectedItems()) {
            paths << row->text();
        }
        if (!paths.isEmpty()) {
            emit remove_requested(paths);
        }
    });

    layout->addWidget(title_label);
    layout->addWidget(hint_label);
    layout->addWidget(warning_label);
    // The list, or in its place the text that says how to fill it.
    layout->addWidget(path_list, 1);
    layout->addWidget(empty_label, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(remove_button);
    layout->addLayout(buttons);
    set_language(lang);
    show_paths({});
    show_settings_state({}, {}, {});
}

void KeptItemsPage::show_paths(const std::vector<std::string>& paths) {
    path_list->clear();
    for (const std::string& path : paths) {
        auto* row = new QListWidgetItem(QString::fromStdString(path), path_list);
        row->setToolTip(row->text());
    }
    path_list->setVisible(!paths.empty());
    remove_button->setVisible(!paths.empty());
    empty_label->setVisible(paths.empty());
    update_states();
}

void KeptItemsPage::show_settings_state(const QString& path, const QStringList& skipped,
                                        const QString& problem) {
    settings_path = path;
    skipped_entries = skipped;
    settings_problem = problem;
    update_warning();
}

void KeptItemsPage::update_warning() {
    if (!settings_problem.isEmpty()) {
        warning_label->setText(translate(lang, "kept_unusable", {{"problem", settings_problem}}));
    } else if (!skipped_entries.isEmpty()) {
        warning_label->setText(
            translate(lang, "kept_skipped",
                      {{"path", settings_path}, {"entries", skipped_entries.join("; ")}}));
    }
    warning_label->setVisible(!settings_problem.isEmpty() || !skipped_entries.isEmpty());
}

void KeptItemsPage::set_language(const QString& lang_code) {
    lang = lang_code;
    title_label->setText(translate(lang, "nav_kept"));
    hint_label->setText(translate(lang, "kept_hint"));
    empty_label->setText(translate(lang, "kept_empty"));
    remove_button->setText(translate(lang, "kept_remove"));
    update_warning();
}

QList<QWidget*> KeptItemsPage::tab_chain() const {
    return {path_list, remove_button};
}

void KeptItemsPage::set_blocked(bool is_blocked) {
    blocked = is_blocked;
    update_states();
}

void KeptItemsPage::update_states() {
    remove_button->setEnabled(!blocked && !path_list->selectedItems().isEmpty());
}

}  // namespace tesvane
