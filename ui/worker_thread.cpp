// What the worker threads share: the details of a failure and the release of a replaced worker.
#include "worker_thread.h"

#include <QThread>

namespace tesvane {

std::string nested_details(const std::exception& failure) {
    try {
        std::rethrow_if_nested(failure);
    } catch (const std::exception& inner) {
        return std::string("\n  caused by: ") + inner.what() + nested_details(inner);
    } catch (...) {
        return "\n  caused by: an unknown failure";
    }
    return {};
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
