// One clean's watch over itself: the figures its observer is sent and the stop request it
// obeys between two files. The clean runs on one thread; only the request comes from others.
#pragma once

#include <cstdint>
#include <stop_token>

#include "progress_relay.h"
#include "tesvane/progress.h"
#include "tesvane/saturating.h"

namespace tesvane {

class CleanMonitor {
  public:
    // `stop` is the caller's, watched for the whole clean; `observer` may be null.
    CleanMonitor(ProgressObserver* observer, std::stop_token stop, std::size_t items_total)
        : stop_(std::move(stop)), relay_(observer) {
        progress_.items_total = items_total;
    }

    bool cancelled() const { return stop_.stop_requested(); }
    // Before a file is touched: throws OperationCancelled once the clean has been asked to stop.
    void stop_if_cancelled() const {
        if (cancelled()) {
            throw OperationCancelled();
        }
    }

    // A file went (or a simulation counted it), or the recycle bin was emptied.
    void freed(std::uint64_t files, std::uint64_t bytes) {
        progress_.files_removed += files;
        progress_.bytes_freed = saturating_add(progress_.bytes_freed, bytes);
        relay_.offer([this] { return progress_; });
    }
    void item_done() {
        ++progress_.items_done;
        relay_.offer([this] { return progress_; });
    }
    void finish() {
        relay_.finish([this] { return progress_; });
    }

    std::uint64_t files_removed() const { return progress_.files_removed; }
    std::uint64_t bytes_freed() const { return progress_.bytes_freed; }

  private:
    std::stop_token stop_;
    ProgressRelay relay_;
    CleanProgress progress_;
};

}  // namespace tesvane
