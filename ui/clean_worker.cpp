// CleanWorker: one clean of the chosen items on its own thread, reported exactly once.
#include "clean_worker.h"

#include "tesvane/cleaner_logic.h"
#include "worker_thread.h"

namespace tesvane {

CleanWorker::CleanWorker(CleanerLogic& cleaner, std::vector<ScanItem> items, QObject* parent)
    : QThread(parent), cleaner(cleaner), items(std::move(items)) {}

void CleanWorker::run() {
    run_reporting(
        "Clean",
        [this] {
            const CleanReport report = cleaner.clean_selected(items, stop.get_token(), this);
            emit finished(report);
        },
        [this](const QString& text) { emit error(text); });
}

}  // namespace tesvane
