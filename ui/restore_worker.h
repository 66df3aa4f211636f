// RestoreWorker runs one restore of a backup set off the interface thread.
#pragma once

#include <QMetaType>
#include <QString>
#include <QThread>

#include <stop_token>
#include "tesvane/backup_restore.h"
#include "tesvane/progress.h"

namespace tesvane {

class CleanerLogic;

// Runs one restore_backup on its own thread and reports once, by `finished` or `error`; on the
// way, its progress as the engine reports it.
class RestoreWorker : public QThread, private ProgressObserver {
    Q_OBJECT
  public:
    RestoreWorker(CleanerLogic& cleaner, RestoreRequest request, QObject* parent = nullptr);

    // Asks the restore to stop between two files; from any thread, before or while it runs.
    void cancel() { stop.request_stop(); }

  signals:
    void finished(const tesvane::RestoreReport& report);
    void error(const QString& message);
    void progress(const tesvane::RestoreProgress& progress);

  protected:
    void run() override;

  private:
    void restore_progress(const RestoreProgress& figures) override { emit progress(figures); }

    CleanerLogic& cleaner;  // the window's engine; not owned
    const RestoreRequest request;
    std::stop_source stop;  // this restore's alone
};

}  // namespace tesvane

Q_DECLARE_METATYPE(tesvane::RestoreReport)
Q_DECLARE_METATYPE(tesvane::RestoreProgress)
