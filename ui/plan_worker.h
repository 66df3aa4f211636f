// PlanWorker runs one saved cleaning plan off the interface thread.
#pragma once

#include <QMetaType>
#include <QString>
#include <QThread>

#include <stop_token>

#include "tesvane/clean_plan.h"
#include "tesvane/clean_report.h"
#include "tesvane/progress.h"

namespace tesvane {

class CleanerLogic;

// Runs one run_plan on its own thread and reports once, by `finished` or `error`; on the way,
// how far its scan and then its clean have come.
class PlanWorker : public QThread, private ProgressObserver {
    Q_OBJECT
  public:
    PlanWorker(CleanerLogic& cleaner, CleanPlan plan, bool simulate, QObject* parent = nullptr);

    // Asks the run to stop; from any thread, before or while it runs.
    void cancel() { stop.request_stop(); }

  signals:
    void finished(const tesvane::CleanReport& report);
    void error(const QString& message);
    void scanning(const tesvane::ScanProgress& progress);
    void cleaning(const tesvane::CleanProgress& progress);

  protected:
    void run() override;

  private:
    void scan_progress(const ScanProgress& figures) override { emit scanning(figures); }
    void clean_progress(const CleanProgress& figures) override { emit cleaning(figures); }

    CleanerLogic& cleaner;  // the window's engine; not owned
    const CleanPlan plan;
    const bool simulate;
    std::stop_source stop;  // this run's alone
};

}  // namespace tesvane
