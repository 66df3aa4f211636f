// CleanWorker runs one clean of the chosen items off the interface thread.
#pragma once

#include <QMetaType>
#include <QString>
#include <QThread>

#include <vector>

#include "clean_report.h"
#include "progress.h"
#include "scan_results.h"

namespace tesvane {

class CleanerLogic;

// Runs one clean_selected on its own thread and reports once, by `finished` or `error`; on
// the way, its progress as the engine reports it.
class CleanWorker : public QThread, private ProgressObserver {
    Q_OBJECT
  public:
    CleanWorker(CleanerLogic& cleaner, std::vector<ScanItem> items, QObject* parent = nullptr);

  signals:
    void finished(const tesvane::CleanReport& report);
    void error(const QString& message);
    void progress(const tesvane::CleanProgress& progress);

  protected:
    void run() override;

  private:
    void clean_progress(const CleanProgress& figures) override { emit progress(figures); }

    CleanerLogic& cleaner;  // the window's engine; not owned
    const std::vector<ScanItem> items;
};

}  // namespace tesvane

Q_DECLARE_METATYPE(tesvane::CleanReport)
Q_DECLARE_METATYPE(tesvane::CleanProgress)
