// CleanWorker: one clean of the chosen items on its own thread, reported exactly once.
#include "clean_worker.h"

#include <optional>
#include <stdexcept>

#include "tesvane/clean_history.h"
#include "tesvane/clean_lock.h"
#include "tesvane/cleaner_logic.h"
#include "worker_thread.h"

namespace tesvane {

namespace {

// The lock for a real clean; throws, before anything is touched, while another clean holds it.
CleanLock take_clean_lock(const std::string& settings_path) {
    // try_acquire has two ways to say no: an operating system failure in the outer result, thrown
    // as OsFailure, and an empty inner value when another clean already holds the lock. Both throw
    // before any item is touched.
    auto locked = CleanLock::try_acquire(settings_path);
    if (!locked) {
        throw platform::OsFailure(locked.error());
    }
    if (!locked.value()) {
        throw std::runtime_error("another clean of this machine is running (it holds " +
                                 CleanLock::path_for(settings_path) + "); nothing was cleaned");
    }
    // The lock is moved out to the caller's optional, which keeps it through the clean and the
    // history record.
    return std::move(*locked.value());
}

// A failed history write only logs a warning. The clean has already happened, so the report still
// goes out through finished.
void add_to_history(const std::string& settings_path, const CleanReport& report,
                    const CleanerLogic& cleaner) {
    const std::string path = history_path_for(settings_path);
    if (auto added = append_history(path, history_record(report, std::nullopt, cleaner.now()));
        !added) {
        engine_log::warning("无法写入清理历史: " + path + ": " + added.error().description);
    }
}

}  // namespace

// `real` is fixed here from the options the window has just set. A later set_options on the shared
// engine does not change whether this worker locks and records.
CleanWorker::CleanWorker(CleanerLogic& cleaner, std::vector<ScanItem> items,
                         std::string settings_path, QObject* parent)
    : QThread(parent),
      cleaner(cleaner),
      items(std::move(items)),
      settings_path(std::move(settings_path)),
      real(!cleaner.options().simulate) {}

void CleanWorker::run() {
    // A throw from the body, such as take_clean_lock's refusal, ends in the error callback, so
    // each run emits either finished or error.
    run_reporting(
        "Clean",
        [this] {
            // Only a real clean with a settings path takes the lock and writes history. A
            // simulation, or an empty path, does neither.
            const bool recorded = real && !settings_path.empty();
            std::optional<CleanLock> lock;
            if (recorded) {
                lock = take_clean_lock(settings_path);
            }
            // The worker passes itself as the ProgressObserver, so the engine's figures come back
            // through clean_progress as the progress signal. cancel() stops the clean through this
            // token.
            const CleanReport report = cleaner.clean_selected(items, stop.get_token(), this);
            if (recorded) {
                add_to_history(settings_path, report, cleaner);
            }
            // Emitted after the history write, so the window's refresh of the history already
            // finds this clean.
            emit finished(report);
        },
        [this](const QString& text) { emit error(text); });
}

}  // namespace tesvane
