// ScanWorker: one scan of the system on its own thread, reported exactly once.
#include "scan_worker.h"

#include <optional>

#include "tesvane/cleaner_logic.h"
#include "worker_thread.h"

namespace tesvane {

ScanReport make_scan_report(ScanResults results) {
    auto report = std::make_shared<ScanOutcome>();
    report->sizes = DistinctSizes(results);
    report->results = std::move(results);
    return report;
}

ScanWorker::ScanWorker(CleanerLogic& cleaner, QObject* parent)
    : QThread(parent), cleaner(cleaner) {}

void ScanWorker::run() {
    run_reporting(
        "Scan",
        [this] {
            const std::optional<ScanReport> report = [this]() -> std::optional<ScanReport> {
                try {
                    return make_scan_report(cleaner.scan_system(stop.get_token(), this));
                } catch (const OperationCancelled&) {
                    return std::nullopt;  // asked for, so no failure
                }
            }();
            if (report) {
                emit finished(*report);
            } else {
                emit cancelled();
            }
        },
        [this](const QString& text) { emit error(text); });
}

}  // namespace tesvane
