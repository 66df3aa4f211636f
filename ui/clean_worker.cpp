// CleanWorker: one clean of the chosen items on its own thread, recorded in the history when
// it was real, and reported exactly once.
#include "clean_worker.h"

#include "tesvane/clean_history.h"
#include "tesvane/cleaner_logic.h"
#include "tesvane/engine_log.h"
#include "worker_thread.h"

namespace tesvane {

CleanWorker::CleanWorker(CleanerLogic& cleaner, std::vector<ScanItem> items,
                         std::string history_path, QObject* parent)
    : QThread(parent),
      cleaner(cleaner),
      items(std::move(items)),
      history_path(std::move(history_path)) {}

void CleanWorker::run() {
    run_reporting(
        "Clean",
        [this] {
            const CleanReport report = cleaner.clean_selected(items, stop.get_token(), this);
            if (!history_path.empty()) {
                // The clean happened whatever becomes of its record: a failure is only logged.
                const auto recorded = append_history(
                    history_path, history_record(report, std::nullopt, cleaner.now()));
                if (!recorded) {
                    engine_log::warning("清理记录无法写入: " + history_path + ", " +
                                        recorded.error().description);
                }
            }
            emit finished(report);
        },
        [this](const QString& text) { emit error(text); });
}

}  // namespace tesvane
