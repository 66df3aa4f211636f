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
// the way, its progress as the engine reports it. A real clean holds the clean lock beside
// the settings file and, done, adds its record to the history there; while another clean
// holds the lock it touches nothing and reports an error.
class CleanWorker : public QThread, private ProgressObserver {
    Q_OBJECT
  public:
    // `settings_path`: the settings file, whose folder holds the lock and the history; empty:
    // neither is used. Whether the clean is real is read from the engine's options now.
    CleanWorker(CleanerLogic& cleaner, std::vector<ScanItem> items, std::string settings_path,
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
    const std::string settings_path;
    const bool real;
    std::stop_source stop;  // this clean's alone
};

}  // namespace tesvane

Q_DECLARE_METATYPE(tesvane::CleanReport)
Q_DECLARE_METATYPE(tesvane::CleanProgress)
