// BackupsPage: building the page, listing the sets and the chosen set's files, and the
// states of its buttons.
#include "backups_page.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QVBoxLayout>

#include "accessible_text.h"
#include "restore_worker.h"
#include "tesvane/cleaner_logic.h"
#include "tesvane/keep_list.h"

namespace tesvane {

namespace {

enum SetColumn { kTimeColumn, kSizeColumn, kFilesColumn, kStateColumn, kSetColumnCount };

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

BackupsPage::BackupsPage(CleanerLogic& cleaner, QWidget* parent)
    : QWidget(parent), cleaner(cleaner) {
    describe(this, "page_backups", "nav_backups");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(build_sets_card(), 2);
    files_card = build_files_card();
    layout->addWidget(files_card, 3);
    set_language(lang);
    update_states();
}

BackupsPage::~BackupsPage() {
    if (restore_worker != nullptr) {
        if (is_restoring) {
            restore_worker->cancel();  // the user is gone: no more files go back
        }
        restore_worker->wait();
        delete restore_worker;
    }
}

QWidget* BackupsPage::build_sets_card() {
    auto [card, layout] = page_card();

    auto* title_row = new QHBoxLayout;
    title_label = new QLabel;
    title_label->setObjectName("cardTitle");
    refresh_button = new QPushButton;
    describe(refresh_button, "btn_backups_refresh");
    connect(refresh_button, &QPushButton::clicked, this, &BackupsPage::refresh);
    title_row->addWidget(title_label);
    title_row->addStretch(1);
    title_row->addWidget(refresh_button);
    layout->addLayout(title_row);
    folder_label = new QLabel;
    folder_label->setObjectName("mutedText");
    folder_label->setTextFormat(Qt::PlainText);
    layout->addWidget(folder_label);

    sets_tree = new QTreeWidget;
    describe(sets_tree, "tree_backup_sets", "a11y_sets");
    sets_tree->setColumnCount(kSetColumnCount);
    sets_tree->setRootIsDecorated(false);
    sets_tree->setUniformRowHeights(true);
    sets_tree->header()->setStretchLastSection(true);
    connect(sets_tree, &QTreeWidget::currentItemChanged, this, &BackupsPage::show_chosen_set);
    layout->addWidget(sets_tree, 1);
    // In the list's place while the store holds no set.
    empty_label = new QLabel;
    empty_label->setObjectName("mutedText");
    empty_label->setWordWrap(true);
    empty_label->setAlignment(Qt::AlignCenter);
    describe(empty_label, "lbl_backups_empty");
    empty_label->hide();
    layout->addWidget(empty_label, 1);
    return card;
}

QWidget* BackupsPage::build_files_card() {
    auto [card, layout] = page_card();
    files_label = new QLabel;
    files_label->setObjectName("cardTitle");
    files_label->setTextFormat(Qt::PlainText);
    layout->addWidget(files_label);

    files_model = new BackupFilesModel(this);
    files_view = new QTreeView;
    describe(files_view, "tree_backup_files", "a11y_set_files");
    files_view->setModel(files_model);
    files_view->setRootIsDecorated(false);
    files_view->setUniformRowHeights(true);
    files_view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    files_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    files_view->setTextElideMode(Qt::ElideMiddle);
    files_view->header()->setStretchLastSection(false);
    files_view->header()->setSectionResizeMode(BackupFilesModel::kOriginalColumn,
                                               QHeaderView::Stretch);
    connect(files_view->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &BackupsPage::update_states);
    layout->addWidget(files_view, 1);

    auto* actions = new QHBoxLayout;
    actions->setSpacing(8);
    restore_set_button = new QPushButton;
    restore_set_button->setProperty("class", "primary");
    describe(restore_set_button, "btn_restore_set");
    connect(restore_set_button, &QPushButton::clicked, this, &BackupsPage::restore_set);
    restore_selected_button = new QPushButton;
    describe(restore_selected_button, "btn_restore_selected");
    connect(restore_selected_button, &QPushButton::clicked, this,
            &BackupsPage::restore_selected_files);
    open_button = new QPushButton;
    describe(open_button, "btn_open_set");
    connect(open_button, &QPushButton::clicked, this, &BackupsPage::open_set_folder);
    delete_button = new QPushButton;
    describe(delete_button, "btn_delete_set");
    connect(delete_button, &QPushButton::clicked, this, &BackupsPage::delete_set);
    for (QPushButton* button :
         {restore_set_button, restore_selected_button, open_button, delete_button}) {
        actions->addWidget(button);
    }
    actions->addStretch(1);
    layout->addLayout(actions);

    auto* progress_row = new QHBoxLayout;
    progress_bar = new QProgressBar;
    describe(progress_bar, "bar_restore", "a11y_restore_progress");
    progress_bar->setTextVisible(false);
    progress_label = new QLabel;
    describe(progress_label, "lbl_restore_progress");
    cancel_button = new QPushButton;
    describe(cancel_button, "btn_restore_cancel");
    connect(cancel_button, &QPushButton::clicked, this, [this] { cancel_restore(); });
    progress_row->addWidget(progress_bar, 1);
    progress_row->addWidget(progress_label);
    progress_row->addWidget(cancel_button);
    layout->addLayout(progress_row);
    progress_bar->hide();
    progress_label->hide();
    cancel_button->hide();
    return card;
}

QString BackupsPage::t(const QString& key, NamedValues values) const {
    return translate(lang, key, values);
}

void BackupsPage::set_language(const QString& lang_code) {
    lang = lang_code;
    title_label->setText(t("nav_backups"));
    refresh_button->setText(t("backups_refresh"));
    sets_tree->setHeaderLabels({t("backup_time"), t("size"), t("backup_files"), t("backup_state")});
    files_model->set_language(lang);
    restore_set_button->setText(t("restore_set"));
    restore_selected_button->setText(t("restore_selected"));
    open_button->setText(t("open_set_folder"));
    delete_button->setText(t("delete_set"));
    cancel_button->setText(t("cancel"));
    empty_label->setText(t("backups_empty"));
    // The listing reads every set's tree: only for a page someone looks at.
    if (isVisible()) {
        refresh();
    }
}

void BackupsPage::refresh() {
    const QString chosen = chosen_set() ? QString::fromStdString(chosen_set()->path) : QString();
    try {
        listing = cleaner.get_backup_info();
    } catch (const std::exception&) {
        listing = BackupListing{.backup_dir = cleaner.backup_dir()};  // logged: no sets to show
    }
    folder_label->setText(
        t("backups_hint",
          {{"folder", QString::fromStdString(
                          canonical_keep_path(listing.backup_dir).value_or(listing.backup_dir))}}));
    const QSignalBlocker quiet(sets_tree);
    sets_tree->clear();
    QTreeWidgetItem* current = nullptr;
    for (std::size_t index = 0; index < listing.backups.size(); ++index) {
        const BackupEntry& entry = listing.backups[index];
        auto* row = new QTreeWidgetItem(sets_tree);
        row->setText(kTimeColumn, QString::fromStdString(entry.time));
        row->setText(kSizeColumn, size_of(entry.size));
        row->setTextAlignment(kSizeColumn, Qt::AlignRight | Qt::AlignVCenter);
        row->setText(kFilesColumn, QString::number(entry.file_count));
        row->setTextAlignment(kFilesColumn, Qt::AlignRight | Qt::AlignVCenter);
        row->setText(kStateColumn, t(entry.restorable ? "restorable"
                                     : entry.damaged  ? "damaged"
                                                      : "not_restorable"));
        row->setToolTip(kTimeColumn, QString::fromStdString(entry.path));
        row->setData(kTimeColumn, Qt::UserRole, static_cast<qulonglong>(index));
        if (QString::fromStdString(entry.path) == chosen || current == nullptr) {
            current = row;  // the chosen set, else the newest
        }
    }
    sets_tree->setCurrentItem(current);
    for (int column = 0; column < kStateColumn; ++column) {
        sets_tree->resizeColumnToContents(column);
    }
    const bool none = listing.backups.empty();
    sets_tree->setVisible(!none);
    empty_label->setVisible(none);
    files_card->setVisible(!none);
    show_chosen_set();
}

void BackupsPage::show_set(const std::string& set_folder) {
    refresh();
    for (int row = 0; row < sets_tree->topLevelItemCount(); ++row) {
        QTreeWidgetItem* item = sets_tree->topLevelItem(row);
        const auto index = item->data(kTimeColumn, Qt::UserRole).toULongLong();
        if (index < listing.backups.size() && listing.backups[index].path == set_folder) {
            sets_tree->setCurrentItem(item);
            return;
        }
    }
}

QList<QWidget*> BackupsPage::tab_chain() const {
    return {refresh_button,          sets_tree,   files_view,    restore_set_button,
            restore_selected_button, open_button, delete_button, cancel_button};
}

const BackupEntry* BackupsPage::chosen_set() const {
    const QTreeWidgetItem* row = sets_tree->currentItem();
    if (row == nullptr) {
        return nullptr;
    }
    const auto index = row->data(kTimeColumn, Qt::UserRole).toULongLong();
    return index < listing.backups.size() ? &listing.backups[index] : nullptr;
}

void BackupsPage::show_chosen_set() {
    const BackupEntry* set = chosen_set();
    std::vector<BackupSetFile> files;
    if (set != nullptr && set->restorable) {
        try {
            files = cleaner.backup_set_files(set->path);
        } catch (const std::exception&) {
            // Not listable after all (gone, or its manifest damaged since): no files to show.
        }
    }
    files_label->setText(set == nullptr
                             ? QString()
                             : QString::fromStdString(set->name) + " · " +
                                   files_text(lang, set->file_count) + " · " + size_of(set->size));
    files_model->show_files(std::move(files));
    update_states();
}

void BackupsPage::set_blocked(bool is_blocked) {
    blocked = is_blocked;
    update_states();
}

void BackupsPage::update_states() {
    const BackupEntry* set = chosen_set();
    const bool free = !blocked && !is_restoring;
    const bool restorable = set != nullptr && set->restorable;
    restore_set_button->setEnabled(free && restorable && files_model->rowCount() > 0);
    restore_selected_button->setEnabled(free && restorable &&
                                        files_view->selectionModel()->hasSelection());
    open_button->setEnabled(set != nullptr);
    // Only the store's own sets: any folder in a backup folder the user chose is listed.
    delete_button->setEnabled(free && restorable);
    refresh_button->setEnabled(!is_restoring);
}

}  // namespace tesvane
