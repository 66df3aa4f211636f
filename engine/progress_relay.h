// Hands an operation's figures to its progress observer from any of the operation's threads:
// at most one report every 50 ms of the observer's report clock (a figure that changes a
// million times costs a clock read each, not a call), one at a time, and the final one always.
// Without an observer it does nothing at all.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>

#include "tesvane/progress.h"

namespace tesvane {

class ProgressRelay {
  public:
    static constexpr std::chrono::milliseconds kInterval{50};

    explicit ProgressRelay(ProgressObserver* observer)
        : observer_(observer), clock_(observer != nullptr ? observer->report_clock() : nullptr) {}

    bool watched() const { return observer_ != nullptr; }

    // Builds and sends a report when the last one is at least kInterval old and no other
    // thread is sending one; otherwise the figures wait for the next offer.
    template <typename Build>
    void offer(Build&& build) {
        if (observer_ == nullptr) {
            return;
        }
        const std::int64_t now = clock_().time_since_epoch().count();
        if (now < next_due_.load(std::memory_order_relaxed)) {
            return;
        }
        std::unique_lock lock(mutex_, std::try_to_lock);
        if (!lock.owns_lock() || now < next_due_.load(std::memory_order_relaxed)) {
            return;
        }
        next_due_.store(now + std::chrono::duration_cast<Clock::duration>(kInterval).count(),
                        std::memory_order_relaxed);
        send(build());
    }

    // The last report of the operation, whenever the one before it was sent.
    template <typename Build>
    void finish(Build&& build) {
        if (observer_ == nullptr) {
            return;
        }
        std::lock_guard lock(mutex_);
        send(build());
    }

  private:
    using Clock = std::chrono::steady_clock;

    void send(const ScanProgress& progress) { observer_->scan_progress(progress); }
    void send(const CleanProgress& progress) { observer_->clean_progress(progress); }
    void send(const RestoreProgress& progress) { observer_->restore_progress(progress); }

    ProgressObserver* observer_;  // not owned; may be null
    ProgressClock clock_;         // the observer's; null without one
    std::mutex mutex_;
    std::atomic<std::int64_t> next_due_{0};  // steady-clock ticks
};

}  // namespace tesvane
