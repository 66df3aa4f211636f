#include "tesvane/scan_tasks.h"

#include <algorithm>
#include <bit>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>

#include "large_file_scope.h"
#include "scan_monitor.h"
#include "scan_pool.h"
#include "scanners.h"
#include "shared_listings.h"
#include "tesvane/category_table.h"
#include "tesvane/engine_log.h"
#include "tesvane/path_key.h"

namespace tesvane {

namespace {

struct Outcome {
    std::string_view name;
    std::optional<std::string> failure;
    bool cancelled = false;
};

// Outcomes in the order the scanners end, handed from the pool to the waiting scan thread.
class OutcomeQueue {
  public:
    void push(Outcome outcome) {
        {
            std::lock_guard lock(mutex_);
            outcomes_.push_back(std::move(outcome));
        }
        ready_.notify_one();
    }
    Outcome pop() {
        std::unique_lock lock(mutex_);
        ready_.wait(lock, [this] { return !outcomes_.empty(); });
        Outcome outcome = std::move(outcomes_.front());
        outcomes_.pop_front();
        return outcome;
    }

  private:
    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<Outcome> outcomes_;
};

// Locations of one category can name the same file or folder: two texts for one folder,
// letter-case variants of one file, a file that two passes list. Each is kept once, at its
// first place. Paths are compared where they lie; an open-addressed table of positions and
// hashes finds a repeat in about one memory access per item, as the temp folder alone gives
// tens of thousands.
void keep_first_of_each_path(std::vector<ScanItem>& items) {
    if (items.size() < 2) {
        return;
    }
    std::deque<std::string> spare;
    std::vector<std::string_view> keys;
    keys.reserve(items.size());
    for (const ScanItem& item : items) {
        keys.push_back(path_key(item.path, spare));
    }
    struct Slot {
        std::size_t hash = 0;
        std::size_t index = 0;  // of the item, plus one; 0: free
    };
    std::vector<Slot> table(std::bit_ceil(2 * items.size()));
    const std::size_t mask = table.size() - 1;
    std::vector<bool> first(items.size());
    for (std::size_t index = 0; index < items.size(); ++index) {
        // An item without a path names nothing another one could repeat.
        first[index] = true;
        if (keys[index].empty()) {
            continue;
        }
        const std::size_t hash = hash_path_key(keys[index]);
        for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
            Slot& slot = table[at];
            if (slot.index == 0) {
                slot = Slot{hash, index + 1};
                break;
            }
            if (slot.hash == hash && compare_path_keys(keys[slot.index - 1], keys[index]) == 0) {
                first[index] = false;
                break;
            }
        }
    }
    std::size_t kept = 0;
    for (std::size_t index = 0; index < items.size(); ++index) {
        if (first[index]) {
            if (kept != index) {
                items[kept] = std::move(items[index]);
            }
            ++kept;
        }
    }
    items.resize(kept);
}

Outcome run_one(const ScanTask& task, const EngineContext& context, ScanResults& results,
                ScanMonitor& monitor) {
    Outcome outcome{task.name, std::nullopt};
    if (monitor.cancelled()) {
        outcome.cancelled = true;  // not started: the scan is over
        return outcome;
    }
    try {
        task.scanner(context, results);
    } catch (const OperationCancelled&) {
        outcome.cancelled = true;  // its results go with the scan's
        return outcome;
    } catch (const std::exception& failure) {
        outcome.failure = failure.what();
    } catch (...) {
        outcome.failure = "unknown failure";
    }
    // What a failed scanner appended before it ended stays, merged like the rest.
    if (const auto category = category_index(task.key)) {
        keep_first_of_each_path(results.list(*category));
        monitor.scanner_finished(*category, results.list(*category).size());
    }
    return outcome;
}

// Each category's scanner once, at its first place: a second would list everything again,
// into the same list at the same time.
std::vector<const ScanTask*> first_task_of_each_category(const std::vector<ScanTask>& tasks) {
    std::vector<const ScanTask*> unique;
    for (const ScanTask& task : tasks) {
        if (std::none_of(unique.begin(), unique.end(),
                         [&task](const ScanTask* kept) { return kept->key == task.key; })) {
            unique.push_back(&task);
        }
    }
    return unique;
}

}  // namespace

const std::vector<ScanTask>& scan_task_list() {
    static const std::vector<ScanTask> tasks = [] {
        std::vector<ScanTask> list;
        for (const CategoryRow& row : category_rows()) {
            list.push_back(ScanTask{
                row.key, row.scanner_name,
                [category = row.category](const EngineContext& context, ScanResults& results) {
                    scan_category(context, category, results);
                }});
        }
        return list;
    }();
    return tasks;
}

ScanResults run_scan_tasks(const EngineContext& context, const std::vector<ScanTask>& all_tasks,
                           std::stop_token stop, ProgressObserver* observer,
                           const AgeRules& rules) {
    engine_log::info("开始扫描系统");
    // The large-file scanner, the longest, starts first; the others follow in list order.
    std::vector<const ScanTask*> tasks = first_task_of_each_category(all_tasks);
    std::stable_partition(tasks.begin(), tasks.end(), [](const ScanTask* task) {
        return category_of(task->key) == Category::large_files;
    });
    ScanResults results;  // every list exists before the first scanner starts
    results.set_age_rules(rules, context.now());
    ScanMonitor monitor(observer, std::move(stop), tasks.size());
    results.set_monitor(&monitor);

    // The large-file scanner walks whole profiles; the folders the other scanners list inside
    // its roots are handed to it rather than read from the disk a second time.
    std::optional<SharedListings> shared;
    if (std::any_of(tasks.begin(), tasks.end(), [](const ScanTask* task) {
            return category_of(task->key) == Category::large_files;
        })) {
        shared.emplace(std::vector<std::string>(kLargeFileRoots.begin(), kLargeFileRoots.end()));
        results.set_shared_listings(&*shared);
        // The trees the other scanners read, made known before the large-file walk starts, so
        // that it keeps what it lists there first although they start after it.
        for (const ScanTask* task : tasks) {
            if (const auto category = category_of(task->key)) {
                expect_location_trees(context, *category, results);
            }
        }
    }

    OutcomeQueue outcomes;
    {
        // All of them, also for fewer scanners: the idle ones take up the scanners' pieces.
        ScanPool pool(kScanPoolThreads);
        results.set_pool(&pool);
        pool.start(tasks.size(), [&](std::size_t index) {
            outcomes.push(run_one(*tasks[index], context, results, monitor));
        });
        for (std::size_t taken = 0; taken < tasks.size(); ++taken) {
            const Outcome outcome = outcomes.pop();
            if (outcome.cancelled) {
                continue;
            }
            if (outcome.failure) {
                engine_log::error("Task " + std::string(outcome.name) +
                                  " generated an exception: " + *outcome.failure);
            } else {
                engine_log::info("Task " + std::string(outcome.name) + " completed successfully.");
            }
        }
    }  // the pool's threads have ended here
    results.set_pool(nullptr);
    results.set_shared_listings(nullptr);
    results.set_monitor(nullptr);

    monitor.finish();
    if (monitor.cancelled()) {
        engine_log::info("扫描已取消");
        throw OperationCancelled();
    }
    engine_log::info("扫描完成，找到 " + std::to_string(results.total_items()) + " 个可清理项目");
    return results;
}

}  // namespace tesvane
