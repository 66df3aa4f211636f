#include "backup_files_model.h"

#include "tesvane/keep_list.h"
#include "tesvane/size_text.h"
#include "texts.h"

namespace tesvane {

BackupFilesModel::BackupFilesModel(QObject* parent) : QAbstractTableModel(parent) {}

void BackupFilesModel::show_files(std::vector<BackupSetFile> files) {
    beginResetModel();
    files_ = std::move(files);
    shown_.assign(files_.size(), QString());
    endResetModel();
}

const QString& BackupFilesModel::shown_path(int row) const {
    QString& shown = shown_[static_cast<std::size_t>(row)];
    if (shown.isEmpty()) {
        const std::string& original = file_at(row).original;
        shown = QString::fromStdString(canonical_keep_path(original).value_or(original));
    }
    return shown;
}

void BackupFilesModel::set_language(const QString& lang) {
    lang_ = lang;
    emit headerDataChanged(Qt::Horizontal, 0, kColumnCount - 1);
}

int BackupFilesModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(files_.size());
}

int BackupFilesModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kColumnCount;
}

QVariant BackupFilesModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) {
        return {};
    }
    const BackupSetFile& file = file_at(index.row());
    const bool size_column = index.column() == kSizeColumn;
    switch (role) {
        case Qt::DisplayRole:
            return size_column ? QString::fromStdString(format_size(static_cast<double>(file.size)))
                               : shown_path(index.row());
        case Qt::ToolTipRole:
            return size_column ? QVariant() : shown_path(index.row());
        case Qt::TextAlignmentRole:
            return size_column
                       ? QVariant::fromValue(Qt::Alignment(Qt::AlignRight | Qt::AlignVCenter))
                       : QVariant();
        default:
            return {};
    }
}

QVariant BackupFilesModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) {
        return {};
    }
    return translate(lang_, section == kSizeColumn ? "size" : "original_path");
}

}  // namespace tesvane
