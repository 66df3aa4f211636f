// PlanHistory: the runs of the history file as rows of a list, the backup set of a run shown
// as a link to it.
#include "plan_history.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "accessible_text.h"
#include "tesvane/path_text.h"
#include "tesvane/size_text.h"
#include "texts.h"

namespace tesvane {

namespace {

enum RunColumn {
    kTimeColumn,
    kPlanColumn,
    kItemsColumn,
    kFreedColumn,
    kErrorsColumn,
    kSetColumn,
    kRunColumnCount
};

QString size_of(std::uint64_t bytes) {
    return QString::fromStdString(format_size(static_cast<double>(bytes)));
}

// The record's UTC time in the user's local time; the text as it is when it reads otherwise.
QString local_time(const std::string& utc) {
    const QDateTime time = QDateTime::fromString(QString::fromStdString(utc), Qt::ISODate);
    return time.isValid() ? time.toLocalTime().toString("yyyy-MM-dd HH:mm:ss")
                          : QString::fromStdString(utc);
}

}  // namespace

PlanHistory::PlanHistory(QWidget* parent) : QFrame(parent) {
    setObjectName("card");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(18, 14, 18, 14);
    layout->setSpacing(8);
    auto* title_row = new QHBoxLayout;
    title_label = new QLabel;
    title_label->setObjectName("cardTitle");
    show_set_button = new QPushButton;
    describe(show_set_button, "btn_history_show_set");
    connect(show_set_button, &QPushButton::clicked, this,
            [this] { open_set(runs_tree->currentItem()); });
    title_row->addWidget(title_label);
    title_row->addStretch(1);
    title_row->addWidget(show_set_button);
    layout->addLayout(title_row);

    runs_tree = new QTreeWidget;
    describe(runs_tree, "tree_history", "a11y_history");
    runs_tree->setColumnCount(kRunColumnCount);
    runs_tree->setRootIsDecorated(false);
    runs_tree->setUniformRowHeights(true);
    runs_tree->header()->setStretchLastSection(true);
    connect(runs_tree, &QTreeWidget::currentItemChanged, this, &PlanHistory::update_states);
    // The set's cell is a link: a click on it, or Enter on the row, shows the set.
    connect(runs_tree, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* row, int column) {
        if (column == kSetColumn) {
            open_set(row);
        }
    });
    connect(runs_tree, &QTreeWidget::itemActivated, this,
            [this](QTreeWidgetItem* row) { open_set(row); });
    layout->addWidget(runs_tree, 1);
    empty_label = new QLabel;
    describe(empty_label, "lbl_history_empty");
    empty_label->setObjectName("mutedText");
    empty_label->setWordWrap(true);
    empty_label->setAlignment(Qt::AlignCenter);
    layout->addWidget(empty_label, 1);
    set_language(lang);
}

void PlanHistory::set_language(const QString& lang_code) {
    lang = lang_code;
    title_label->setText(translate(lang, "history_title"));
    runs_tree->setHeaderLabels({translate(lang, "history_time"), translate(lang, "history_plan"),
                                translate(lang, "history_items"), translate(lang, "history_freed"),
                                translate(lang, "history_errors"),
                                translate(lang, "history_backup")});
    empty_label->setText(translate(lang, "history_empty"));
    show_set_button->setText(translate(lang, "show_backup_set"));
    show_records();
}

void PlanHistory::refresh(const std::string& path) {
    records = path.empty() ? std::vector<HistoryRecord>{} : read_history(path, kShownRuns);
    show_records();
}

void PlanHistory::show_records() {
    const QSignalBlocker quiet(runs_tree);
    runs_tree->clear();
    QFont link_font = runs_tree->font();
    link_font.setUnderline(true);
    const QBrush link_color = runs_tree->palette().brush(QPalette::Link);
    for (std::size_t index = 0; index < records.size(); ++index) {
        const HistoryRecord& record = records[index];
        auto* row = new QTreeWidgetItem(runs_tree);
        row->setData(kTimeColumn, Qt::UserRole, static_cast<qulonglong>(index));
        row->setText(kTimeColumn, local_time(record.time));
        const QString plan =
            record.plan ? QString::fromStdString(*record.plan) : translate(lang, "history_manual");
        row->setText(kPlanColumn, record.cancelled
                                      ? translate(lang, "history_cancelled", {{"plan", plan}})
                                      : plan);
        row->setText(kItemsColumn, QString::number(record.items));
        // Freed counts what left its place, as the clean's summary does; the parts are beside.
        row->setText(kFreedColumn, size_of(record.deleted_bytes + record.recycled_bytes));
        row->setToolTip(kFreedColumn, translate(lang, "history_parts",
                                                {{"deleted", size_of(record.deleted_bytes)},
                                                 {"recycled", size_of(record.recycled_bytes)},
                                                 {"backed_up", size_of(record.backed_up_bytes)}}));
        row->setText(kErrorsColumn, QString::number(record.errors));
        for (const int column : {kItemsColumn, kFreedColumn, kErrorsColumn}) {
            row->setTextAlignment(column, Qt::AlignRight | Qt::AlignVCenter);
        }
        if (record.backup_set) {
            row->setText(kSetColumn,
                         QString::fromStdString(std::string(file_name_of(*record.backup_set))));
            row->setToolTip(kSetColumn, QString::fromStdString(*record.backup_set));
            row->setFont(kSetColumn, link_font);
            row->setForeground(kSetColumn, link_color);
        }
    }
    if (runs_tree->topLevelItemCount() > 0) {
        runs_tree->setCurrentItem(runs_tree->topLevelItem(0));
    }
    for (int column = 0; column < kSetColumn; ++column) {
        runs_tree->resizeColumnToContents(column);
    }
    runs_tree->setVisible(!records.empty());
    empty_label->setVisible(records.empty());
    update_states();
}

const HistoryRecord* PlanHistory::record_of(const QTreeWidgetItem* row) const {
    if (row == nullptr) {
        return nullptr;
    }
    const auto index = row->data(kTimeColumn, Qt::UserRole).toULongLong();
    return index < records.size() ? &records[index] : nullptr;
}

void PlanHistory::open_set(const QTreeWidgetItem* row) {
    if (const HistoryRecord* record = record_of(row); record != nullptr && record->backup_set) {
        emit show_backup_set(*record->backup_set);
    }
}

void PlanHistory::update_states() {
    const HistoryRecord* record = record_of(runs_tree->currentItem());
    show_set_button->setEnabled(record != nullptr && record->backup_set.has_value());
}

QList<QWidget*> PlanHistory::tab_chain() const {
    return {show_set_button, runs_tree};
}

}  // namespace tesvane
