// The worker threads: each runs one engine operation and reports exactly once, whatever
// the operation throws.
#include "engine_log.h"
#include "qt_app.h"

namespace tesvane {

namespace {

// The texts of the exceptions nested in `failure`, one per line: the failure's details.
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

// Runs `operation`; on any failure logs "<what> failed: <text>" with its details and hands
// the text to `report_error`.
template <typename Operation, typename ReportError>
void run_reporting(const char* what, Operation operation, ReportError report_error) {
    std::string text;
    std::string details;
    try {
        operation();
        return;
    } catch (const std::exception& failure) {
        text = failure.what();
        details = nested_details(failure);
    } catch (...) {
        text = "unknown failure";
    }
    engine_log::error(std::string(what) + " failed: " + text + details);
    report_error(QString::fromStdString(text));
}

// Points the engine's progress at a worker for as long as its operation runs.
class ObservedBy {
  public:
    ObservedBy(CleanerLogic& cleaner, ProgressObserver& observer) : cleaner_(cleaner) {
        cleaner_.set_progress_observer(&observer);
    }
    ~ObservedBy() { cleaner_.set_progress_observer(nullptr); }
    ObservedBy(const ObservedBy&) = delete;
    ObservedBy& operator=(const ObservedBy&) = delete;

  private:
    CleanerLogic& cleaner_;
};

}  // namespace

ScanWorker::ScanWorker(CleanerLogic& cleaner, QObject* parent)
    : QThread(parent), cleaner(cleaner) {}

void ScanWorker::run() {
    const ObservedBy observed(cleaner, *this);
    run_reporting(
        "Scan",
        [this] {
            try {
                emit finished(make_scan_report(cleaner.scan_system()));
            } catch (const OperationCancelled&) {
                emit cancelled();  // asked for, so no failure
            }
        },
        [this](const QString& text) { emit error(text); });
}

CleanWorker::CleanWorker(CleanerLogic& cleaner, std::vector<ScanItem> items, QObject* parent)
    : QThread(parent), cleaner(cleaner), items(std::move(items)) {}

void CleanWorker::run() {
    const ObservedBy observed(cleaner, *this);
    run_reporting(
        "Clean", [this] { emit finished(cleaner.clean_selected(items)); },
        [this](const QString& text) { emit error(text); });
}

RestoreWorker::RestoreWorker(CleanerLogic& cleaner, RestoreRequest request, QObject* parent)
    : QThread(parent), cleaner(cleaner), request(std::move(request)) {}

void RestoreWorker::run() {
    const ObservedBy observed(cleaner, *this);
    run_reporting(
        "Restore", [this] { emit finished(cleaner.restore_backup(request)); },
        [this](const QString& text) { emit error(text); });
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
