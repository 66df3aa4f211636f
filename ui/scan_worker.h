// ScanWorker runs one scan of the system off the interface thread; ScanOutcome is what it
// hands to the window.
#pragma once

#include <QMetaType>
#include <QString>
#include <QThread>

#include <memory>
#include <stop_token>

#include "tesvane/distinct_sizes.h"
#include "tesvane/progress.h"
#include "tesvane/scan_results.h"

namespace tesvane {

class CleanerLogic;

// What a scan hands to the window: its results, moved, never copied, since a scan can list
// hundreds of thousands of items, and the space they free, worked out on the worker's thread.
struct ScanOutcome {
    ScanResults results;
    DistinctSizes sizes;
};
using ScanReport = std::shared_ptr<ScanOutcome>;

ScanReport make_scan_report(ScanResults results);

// Runs one scan_system on its own thread and reports once, by `finished`, `cancelled` or
// `error`; on the way, its progress as the engine reports it.
class ScanWorker : public QThread, private ProgressObserver {
    Q_OBJECT
  public:
    explicit ScanWorker(CleanerLogic& cleaner, QObject* parent = nullptr);

    // Asks the scan to stop, from any thread, also before it has started: one still running
    // then ends by `cancelled` within 0.2 s.
    void cancel() { stop.request_stop(); }

  signals:
    // Named like QThread's own end-of-thread signal, which it hides; this one carries the map.
    void finished(const tesvane::ScanReport& results);
    void cancelled();
    void error(const QString& message);
    void progress(const tesvane::ScanProgress& progress);

  protected:
    void run() override;

  private:
    void scan_progress(const ScanProgress& figures) override { emit progress(figures); }

    CleanerLogic& cleaner;  // the window's engine; not owned
    std::stop_source stop;  // this scan's alone
};

}  // namespace tesvane

Q_DECLARE_METATYPE(tesvane::ScanReport)
Q_DECLARE_METATYPE(tesvane::ScanProgress)
