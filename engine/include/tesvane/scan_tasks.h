// The scan task list (the 33 scanners in the order the scan hands them to its pool) and the
// run of such a list on a pool of threads created for one scan.
#pragma once

#include <functional>
#include <stop_token>
#include <string_view>
#include <vector>

#include "tesvane/age_rules.h"
#include "tesvane/engine_context.h"
#include "tesvane/progress.h"
#include "tesvane/scan_results.h"

namespace tesvane {

struct ScanTask {
    std::string_view key;   // the category whose list the scanner fills
    std::string_view name;  // the scanner's name, as the log lines give it
    std::function<void(const EngineContext&, ScanResults&)> scanner;
};

// One per row of the category table, in the fixed order of the categories.
const std::vector<ScanTask>& scan_task_list();

inline constexpr std::size_t kScanPoolThreads = 10;

// Runs the tasks on a pool of kScanPoolThreads threads, started in list order but for the
// large-file scanner, the longest, which starts first, and logs each outcome as it comes in.
// A scanner's failure is logged and goes no further. A category's task runs once however
// often it is given, and items of one category that name the same file or folder (letter
// case ignored) are one item: the first. Reports to `observer` (may be
// null); throws OperationCancelled within 0.2 s of a stop of `stop`, and at once for one asked
// for before it starts. The categories that take an age rule and have one in `rules` measure
// only what is old enough at the scan's start (ScanResults::age_cutoff).
ScanResults run_scan_tasks(const EngineContext& context, const std::vector<ScanTask>& tasks,
                           std::stop_token stop = {}, ProgressObserver* observer = nullptr,
                           const AgeRules& rules = {});

}  // namespace tesvane
