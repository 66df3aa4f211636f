/*
 * Runs a saved plan in two steps. First the scan is narrowed to the tasks whose category the plan
 * names, then every item found in those categories is cleaned. run_plan works on a copy of the
 * context that carries the plan's simulate, backup and folder choices, so the caller's options
 * stay as they were.
 */
#include "plan_run.h"

#include <algorithm>

#include "clean_operations.h"
#include "tesvane/category_table.h"
#include "tesvane/engine_log.h"
#include "tesvane/scan_tasks.h"

namespace tesvane {

ScanResults scan_for_plan(const EngineContext& context, const CleanPlan& plan, std::stop_token stop,
                          ProgressObserver* observer) {
    std::vector<ScanTask> tasks;
    // Tasks keep the shared list's order. A category the plan does not name gets no task, and its
    // list stays empty.
    for (const ScanTask& task : scan_task_list()) {
        const auto category = category_of(task.key);
        if (std::any_of(plan.categories.begin(), plan.categories.end(),
                        [&](const PlanCategory& entry) { return entry.category == category; })) {
            tasks.push_back(task);
        }
    }
    return run_scan_tasks(context, tasks, std::move(stop), observer, plan.age_rules());
}

CleanReport run_plan(const EngineContext& context, const CleanPlan& plan, bool simulate,
                     std::stop_token stop, ProgressObserver* observer) {
    if (auto problem = plan_problem(plan)) {
        throw platform::OsFailure({platform::ErrorKind::other, "cannot run the plan: " + *problem});
    }
    // The plan's options for this run alone: the window's or the command line's stay theirs.
    EngineContext run = context;
    run.options.simulate = simulate;
    run.options.backup = plan.backup;
    if (plan.backup_dir) {
        // The engine's store holds the copies of earlier cleans: a run writing its copies
        // elsewhere still leaves it, as it would leave its own.
        std::vector<std::string> keep = run.options.keep;
        keep.push_back(run.backup_dir);
        run.set_keep(keep);
        run.options.backup_dir = plan.backup_dir;
        run.backup_dir = *plan.backup_dir;
    }
    engine_log::info("运行清理计划: " + plan.name + (simulate ? " (模拟)" : ""));
    ScanResults results;
    try {
        results = scan_for_plan(run, plan, stop, observer);
    } catch (const OperationCancelled&) {
        return CleanReport{.cleaned_items = {}, .errors = {}, .cancelled = true};
    }
    // A stop that arrives after the scan has returned still ends the run with nothing cleaned.
    if (stop.stop_requested()) {
        return CleanReport{.cleaned_items = {}, .errors = {}, .cancelled = true};
    }
    std::vector<ScanItem> items;
    // Items are gathered in the plan's category order, and clean_selected receives them in that
    // order.
    for (const PlanCategory& entry : plan.categories) {
        const auto& found = results.list(index_of(entry.category));
        items.insert(items.end(), found.begin(), found.end());
    }
    return clean_selected(run, items, std::move(stop), observer);
}

}  // namespace tesvane
