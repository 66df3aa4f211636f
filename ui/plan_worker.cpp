// PlanWorker: one run of a saved plan on its own thread, reported exactly once.
#include "plan_worker.h"

#include "tesvane/cleaner_logic.h"
#include "worker_thread.h"

namespace tesvane {

PlanWorker::PlanWorker(CleanerLogic& cleaner, CleanPlan plan, bool simulate, QObject* parent)
    : QThread(parent), cleaner(cleaner), plan(std::move(plan)), simulate(simulate) {}

void PlanWorker::run() {
    run_reporting(
        "Plan run",
        [this] {
            const CleanReport report = cleaner.run_plan(plan, simulate, stop.get_token(), this);
            emit finished(report);
        },
        [this](const QString& text) { emit error(text); });
}

}  // namespace tesvane
