// The two worker threads: each runs one engine operation and reports exactly once.
#include "engine_log.h"
#include "qt_app.h"

namespace tesvane {

ScanWorker::ScanWorker(CleanerLogic& cleaner, QObject* parent)
    : QThread(parent), cleaner(cleaner) {}

void ScanWorker::run() {
    try {
        emit finished(std::make_shared<ScanResults>(cleaner.scan_system()));
    } catch (const std::exception& failure) {
        engine_log::error(std::string("Scan failed: ") + failure.what());
        emit error(QString::fromStdString(failure.what()));
    }
}

CleanWorker::CleanWorker(CleanerLogic& cleaner, std::vector<ScanItem> items, QObject* parent)
    : QThread(parent), cleaner(cleaner), items(std::move(items)) {}

void CleanWorker::run() {
    try {
        emit finished(cleaner.clean_selected(items));
    } catch (const std::exception& failure) {
        engine_log::error(std::string("Clean failed: ") + failure.what());
        emit error(QString::fromStdString(failure.what()));
    }
}

void retire_worker(QThread* worker) {
    if (worker == nullptr) {
        return;
    }
    QObject::connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    if (worker->isFinished()) {
        worker->deleteLater();  // ended before the connection: the signal will not come again
    }
}

}  // namespace tesvane
