// One scan's watch over itself: the figures its observer is sent and the stop request its
// walks obey. Shared by the scan pool's threads and the walks the scanners run on them.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <stop_token>
#include <string_view>

#include "progress_relay.h"
#include "tesvane/progress.h"
#include "tesvane/scan_results.h"

namespace tesvane {

class ScanMonitor {
  public:
    // A stop of `stop`, also one asked for before the scan starts, cancels the scan.
    ScanMonitor(ProgressObserver* observer, std::stop_token stop, std::size_t scanners_total);

    bool cancelled() const { return cancel_.load(std::memory_order_relaxed); }
    // For listings that stop part-way once the scan is cancelled.
    const std::atomic<bool>* cancel_flag() const { return &cancel_; }
    // Throws OperationCancelled once the scan has been asked to stop.
    void stop_if_cancelled() const;

    // A scanner's walk is about to read a folder; its category holds `items` so far. Stops a
    // cancelled scan. A listing made under way must be followed by stop_if_cancelled, so
    // that one cut short by the cancel is never taken for the folder's contents.
    void folder_listed(std::size_t category, std::size_t items);
    // The large-file walk is about to read a folder. Stops a cancelled scan.
    void large_file_folder_read();
    // A scanner ended, normally or with a failure, leaving `items` in its category.
    void scanner_finished(std::size_t category, std::size_t items);
    // The final report.
    void finish();

  private:
    // Raises the flag the walks and listings poll: a load is all a folder's check costs.
    struct RaiseFlag {
        std::atomic<bool>* flag;
        void operator()() const { flag->store(true, std::memory_order_relaxed); }
    };

    ScanProgress snapshot() const;

    std::atomic<bool> cancel_{false};
    std::stop_callback<RaiseFlag> on_stop_;  // after cancel_, which it raises
    ProgressRelay relay_;
    const std::size_t scanners_total_;
    std::array<std::atomic<std::uint64_t>, kCategoryCount> items_{};
    std::atomic<std::uint64_t> folders_read_{0};
    std::atomic<std::size_t> scanners_done_{0};
    std::atomic<std::size_t> last_finished_{kCategoryCount};  // a category; none yet
};

}  // namespace tesvane
