/*
 * Keeps one scan's cancel state and progress figures in relaxed atomics shared by the pool's
 * threads. The stop callback raises cancel_, which every folder report checks before anything
 * else. Counters change only while the relay is watched, and each change offers the relay a fresh
 * snapshot, which sums the per-category item counts.
 */
#include "scan_monitor.h"

namespace tesvane {

ScanMonitor::ScanMonitor(ProgressObserver* observer, std::stop_token stop,
                         std::size_t scanners_total)
    : on_stop_(std::move(stop), RaiseFlag{&cancel_}),
      relay_(observer),
      scanners_total_(scanners_total) {}

void ScanMonitor::stop_if_cancelled() const {
    if (cancelled()) {
        throw OperationCancelled();
    }
}

void ScanMonitor::folder_listed(std::size_t category, std::size_t items) {
    // The cancel check runs even when no observer watches, so an unwatched scan still stops.
    stop_if_cancelled();
    if (relay_.watched()) {
        // The locations of one scanner read side by side each report their own items: the
        // figure stays at the most of them until the scanner ends.
        std::uint64_t shown = items_[category].load(std::memory_order_relaxed);
        // Raises the figure only upward: with 3 stored, a report of 5 stores 5 and a later 2
        // changes nothing; a failed exchange reloads shown and retries.
        while (shown < items &&
               !items_[category].compare_exchange_weak(shown, items, std::memory_order_relaxed)) {
        }
        relay_.offer([this] { return snapshot(); });
    }
}

void ScanMonitor::large_file_folder_read() {
    stop_if_cancelled();
    if (relay_.watched()) {
        folders_read_.fetch_add(1, std::memory_order_relaxed);
        relay_.offer([this] { return snapshot(); });
    }
}

void ScanMonitor::scanner_finished(std::size_t category, std::size_t items) {
    if (relay_.watched()) {
        // The scanner's final count replaces the highest figure its locations reported.
        items_[category].store(items, std::memory_order_relaxed);
        last_finished_.store(category, std::memory_order_relaxed);
        scanners_done_.fetch_add(1, std::memory_order_relaxed);
        relay_.offer([this] { return snapshot(); });
    }
}

void ScanMonitor::finish() {
    relay_.finish([this] { return snapshot(); });
}

ScanProgress ScanMonitor::snapshot() const {
    ScanProgress progress;
    progress.scanners_done = scanners_done_.load(std::memory_order_relaxed);
    progress.scanners_total = scanners_total_;
    // last_finished_ starts at kCategoryCount, so no name is shown until a scanner ends.
    if (const std::size_t last = last_finished_.load(std::memory_order_relaxed);
        last < kCategoryCount) {
        progress.last_finished = std::string(CATEGORY_KEYS[last]);
    }
    for (const auto& items : items_) {
        progress.items_found += items.load(std::memory_order_relaxed);
    }
    progress.folders_read = folders_read_.load(std::memory_order_relaxed);
    return progress;
}

}  // namespace tesvane
