// The run of a saved plan: a scan of its categories with its age rules, then a clean of every
// item found with its backup choice and folder, on a copy of the engine's context.
#pragma once

#include <stop_token>

#include "tesvane/clean_plan.h"
#include "tesvane/clean_report.h"
#include "tesvane/engine_context.h"
#include "tesvane/progress.h"
#include "tesvane/scan_results.h"

namespace tesvane {

// The scan of the plan's categories alone, measured with its age rules; the other lists stay
// empty. Throws OperationCancelled as run_scan_tasks does.
ScanResults scan_for_plan(const EngineContext& context, const CleanPlan& plan, std::stop_token stop,
                          ProgressObserver* observer);

// Scans as scan_for_plan, then cleans every item of the plan's categories in their order,
// simulated or for real, with the plan's backup choice and folder; `context` itself is left
// as it is. A stop during the scan or before the clean ends with `cancelled` and nothing
// cleaned. Throws OsFailure for a plan with a plan_problem, and as clean_selected does.
CleanReport run_plan(const EngineContext& context, const CleanPlan& plan, bool simulate,
                     std::stop_token stop, ProgressObserver* observer);

}  // namespace tesvane
