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

// Runs `operation` with the engine's progress pointed at `observer`, and points it away again
// before anything is reported: once a report is out, the window may start the next operation,
// whose observer this one must not clear.
template <typename Operation>
auto observed(CleanerLogic& cleaner, ProgressObserver& observer, Operation operation) {
    const ObservedBy watching(cleaner, observer);
    return operation();
}

}  // namespace

ScanWorker::ScanWorker(CleanerLogic& cleaner, QObject* parent)
    : QThread(parent), cleaner(cleaner) {}

void ScanWorker::run() {
    run_reporting(
        "Scan",
        [this] {
            const std::optional<ScanReport> report =
                observed(cleaner, *this, [this]() -> std::optional<ScanReport> {
                    try {
                        return make_scan_report(cleaner.scan_system());
                    } catch (const OperationCancelled&) {
                        return std::nullopt;  // asked for, so no failure
                    }
                });
            if (report) {
                emit finished(*report);
            } else {
                emit cancelled();
            }
        },
        [this](const QString& text) { emit error(text); });
}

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
