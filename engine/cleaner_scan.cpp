// The facade's scan: the whole scan on the pool, and one category's scanner on its own.
#include "tesvane/category_table.h"
#include "tesvane/cleaner_logic.h"
#include "tesvane/scan_tasks.h"

namespace tesvane {

ScanResults CleanerLogic::scan_system(std::stop_token stop, ProgressObserver* observer,
                                      const AgeRules& rules) const {
    return run_scan_tasks(context_, scan_task_list(), std::move(stop), observer, rules);
}

void CleanerLogic::scan_category(Category category, ScanResults& results) const {
    tesvane::scan_category(context_, category, results);
}

}  // namespace tesvane
