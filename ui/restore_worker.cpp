// RestoreWorker: one restore of a backup set on its own thread, reported exactly once.
#include "restore_worker.h"

#include "tesvane/cleaner_logic.h"
#include "worker_thread.h"

namespace tesvane {

RestoreWorker::RestoreWorker(CleanerLogic& cleaner, RestoreRequest request, QObject* parent)
    : QThread(parent), cleaner(cleaner), request(std::move(request)) {}

void RestoreWorker::run() {
    run_reporting(
        "Restore",
        [this] {
            const RestoreReport report = cleaner.restore_backup(request, stop.get_token(), this);
            emit finished(report);
        },
        [this](const QString& text) { emit error(text); });
}

}  // namespace tesvane
