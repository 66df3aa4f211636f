// The files of one backup set as a two-column table (original path, size), read from the
// set's manifest; a set of a hundred thousand copies needs no object per row. Paths show as
// the engine spells kept paths (the drive's own letter case), looked up for the rows drawn.
#pragma once

#include <QAbstractTableModel>

#include <vector>

#include "tesvane/backup_restore.h"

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
    const QString& shown_path(int row) const;

    std::vector<BackupSetFile> files_;
    mutable std::vector<QString> shown_;  // per row; empty until first drawn
    QString lang_ = "en";
};

}  // namespace tesvane
