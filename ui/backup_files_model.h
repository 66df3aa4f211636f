// The files of one backup set as a two-column table (original path, size), read from the
// set's manifest; a set of a hundred thousand copies needs no object per row.
#pragma once

#include <QAbstractTableModel>

#include <vector>

#include "backup_restore.h"

namespace tesvane {

class BackupFilesModel : public QAbstractTableModel {
    Q_OBJECT
  public:
    enum Column { kOriginalColumn, kSizeColumn, kColumnCount };

    explicit BackupFilesModel(QObject* parent = nullptr);

    void show_files(std::vector<BackupSetFile> files);
    void set_language(const QString& lang);
    const BackupSetFile& file_at(int row) const { return files_[static_cast<std::size_t>(row)]; }
    const std::vector<BackupSetFile>& files() const { return files_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  private:
    std::vector<BackupSetFile> files_;
    QString lang_ = "en";
};

}  // namespace tesvane
