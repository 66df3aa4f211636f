// CleanWorker runs one clean of the chosen items off the interface thread.
#pragma once

#include <QMetaType>
#include <QString>
#include <QThread>

#include <stop_token>
#include <string>
#include <vector>

#include "tesvane/clean_report.h"
#include "tesvane/progress.h"
#include "tesvane/scan_results.h"

namespace tesvane {

class CleanerLogic;

// Runs one clean_selected on its own thread and reports once, by `finished` or `error`; on
// the way, its progress as the engine reports it.
class CleanWorker : public QThread, private ProgressObserver {
    Q_OBJECT
  public:
    // A real clean is recorded in the history file at `history_path` before it reports; an
    // empty path records nothing, as for a simulation.
    CleanWorker(CleanerLogic& cleaner, std::vector<ScanItem> items, std::string history_path = {},
                QObject* parent = nullptr);

    // Asks the clean to stop after the file it is working on; from any thread, before or
    // while it runs.
    void cancel() { stop.request_stop(); }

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
    const std::string history_path;
    std::stop_source stop;  // this clean's alone
};

}  // namespace tesvane

Q_DECLARE_METATYPE(tesvane::CleanReport)
Q_DECLARE_METATYPE(tesvane::CleanProgress)
