#include "scan_tasks.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>

#include "cleaner_logic.h"
#include "engine_log.h"
#include "large_file_scope.h"
#include "shared_listings.h"

namespace tesvane {

namespace {

#define TESVANE_SCAN_TASK(key, member)                                                       \
    ScanTask {                                                                               \
        key, #member,                                                                        \
            [](const CleanerLogic& engine, ScanResults& results) { engine.member(results); } \
    }

struct Outcome {
    std::string_view name;
    std::optional<std::string> failure;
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

Outcome run_one(const ScanTask& task, const CleanerLogic& engine, ScanResults& results) {
    try {
        task.scanner(engine, results);
        return {task.name, std::nullopt};
    } catch (const std::exception& failure) {
        return {task.name, failure.what()};
    } catch (...) {
        return {task.name, "unknown failure"};
    }
}

}  // namespace

const std::vector<ScanTask>& scan_task_list() {
    static const std::vector<ScanTask> tasks = {
        TESVANE_SCAN_TASK("temp", _scan_temp_files),
        TESVANE_SCAN_TASK("recycle", _scan_recycle_bin),
        TESVANE_SCAN_TASK("cache", _scan_browser_cache),
        TESVANE_SCAN_TASK("logs", _scan_system_logs),
        TESVANE_SCAN_TASK("updates", _scan_windows_updates),
        TESVANE_SCAN_TASK("thumbnails", _scan_thumbnails_cache),
        TESVANE_SCAN_TASK("prefetch", _scan_prefetch),
        TESVANE_SCAN_TASK("old_windows", _scan_old_windows),
        TESVANE_SCAN_TASK("error_reports", _scan_error_reports),
        TESVANE_SCAN_TASK("service_packs", _scan_service_packs),
        TESVANE_SCAN_TASK("memory_dumps", _scan_memory_dumps),
        TESVANE_SCAN_TASK("font_cache", _scan_font_cache),
        TESVANE_SCAN_TASK("disk_cleanup", _scan_disk_cleanup_backup),
        TESVANE_SCAN_TASK("app_cache", _scan_app_cache),
        TESVANE_SCAN_TASK("media_cache", _scan_media_cache),
        TESVANE_SCAN_TASK("search_index", _scan_search_index),
        TESVANE_SCAN_TASK("backup_temp", _scan_backup_temp),
        TESVANE_SCAN_TASK("update_temp", _scan_update_temp),
        TESVANE_SCAN_TASK("driver_backup", _scan_driver_backup),
        TESVANE_SCAN_TASK("app_crash", _scan_app_crash),
        TESVANE_SCAN_TASK("app_logs", _scan_app_logs),
        TESVANE_SCAN_TASK("recent_items", _scan_recent_items),
        TESVANE_SCAN_TASK("notification", _scan_notification_cache),
        TESVANE_SCAN_TASK("dns_cache", _scan_dns_cache),
        TESVANE_SCAN_TASK("printer_temp", _scan_printer_temp),
        TESVANE_SCAN_TASK("device_temp", _scan_device_temp),
        TESVANE_SCAN_TASK("windows_defender", _scan_windows_defender),
        TESVANE_SCAN_TASK("store_cache", _scan_store_cache),
        TESVANE_SCAN_TASK("onedrive_cache", _scan_onedrive_cache),
        TESVANE_SCAN_TASK("downloads", _scan_downloads_immediate),
        TESVANE_SCAN_TASK("installer_cache", _scan_installer_cache_safe),
        TESVANE_SCAN_TASK("delivery_opt", _scan_delivery_optimization),
        TESVANE_SCAN_TASK("large_files", _scan_large_files),
    };
    return tasks;
}

ScanResults run_scan_tasks(const CleanerLogic& engine, const std::vector<ScanTask>& tasks) {
    engine_log::info("开始扫描系统");
    ScanResults results;  // every list exists before the first scanner starts

    // The large-file scanner walks whole profiles; the folders the other scanners list inside
    // its roots are handed to it rather than read from the disk a second time.
    std::optional<SharedListings> shared;
    if (std::any_of(tasks.begin(), tasks.end(),
                    [](const ScanTask& task) { return task.key == "large_files"; })) {
        shared.emplace(std::vector<std::string>(kLargeFileRoots.begin(), kLargeFileRoots.end()));
        results.set_shared_listings(&*shared);
    }

    OutcomeQueue outcomes;
    std::mutex next_mutex;
    std::size_t next_task = 0;
    {
        std::vector<std::jthread> pool;
        const std::size_t thread_count = std::min(kScanPoolThreads, tasks.size());
        for (std::size_t t = 0; t < thread_count; ++t) {
            pool.emplace_back([&] {
                for (;;) {
                    std::size_t index;
                    {
                        std::lock_guard lock(next_mutex);
                        if (next_task == tasks.size()) {
                            return;
                        }
                        index = next_task++;
                    }
                    outcomes.push(run_one(tasks[index], engine, results));
                }
            });
        }
        for (std::size_t taken = 0; taken < tasks.size(); ++taken) {
            const Outcome outcome = outcomes.pop();
            if (outcome.failure) {
                engine_log::error("Task " + std::string(outcome.name) +
                                  " generated an exception: " + *outcome.failure);
            } else {
                engine_log::info("Task " + std::string(outcome.name) + " completed successfully.");
            }
        }
    }  // the pool's threads have ended here
    results.set_shared_listings(nullptr);

    engine_log::info("扫描完成，找到 " + std::to_string(results.total_items()) + " 个可清理项目");
    return results;
}

}  // namespace tesvane
