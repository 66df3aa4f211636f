// What a long scan, clean or restore tells whoever watches it, and how a stopped scan ends.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "tesvane/category.h"

namespace tesvane {

struct ScanProgress {
    std::size_t scanners_done = 0;
    std::size_t scanners_total = kCategoryCount;  // 33
    std::string last_finished;                    // key of the scanner that finished last
    std::uint64_t items_found = 0;                // scan items so far
    std::uint64_t folders_read = 0;               // by the large-file walk so far
};

struct CleanProgress {
    std::size_t items_done = 0;
    std::size_t items_total = 0;
    std::uint64_t files_removed = 0;  // in a simulation, the files it would remove
    std::uint64_t bytes_freed = 0;    // in a simulation, what it would free
};

struct RestoreProgress {
    std::size_t files_done = 0;  // restored, skipped or failed
    std::size_t files_total = 0;
    std::uint64_t bytes_restored = 0;  // in a simulation, what it would restore
};

// The clock that spaces the reports out, read at every figure that changes.
using ProgressClock = std::chrono::steady_clock::time_point (*)();

inline std::chrono::steady_clock::time_point steady_clock_now() {
    return std::chrono::steady_clock::now();
}

// Called from the engine's threads (never two calls at once), at most about 20 times a second,
// and always once more with the final figures when the operation ends (also when cancelled).
class ProgressObserver {
  public:
    virtual ~ProgressObserver() = default;
    virtual void scan_progress(const ScanProgress& progress) { (void)progress; }
    virtual void clean_progress(const CleanProgress& progress) { (void)progress; }
    virtual void restore_progress(const RestoreProgress& progress) { (void)progress; }
    // The steady clock; a test that wants every report gives a clock it moves on itself.
    virtual ProgressClock report_clock() const { return &steady_clock_now; }
};

// Thrown by scan_system when the scan was cancelled; its results are discarded.
class OperationCancelled : public std::runtime_error {
  public:
    OperationCancelled() : std::runtime_error("cancelled") {}
};

}  // namespace tesvane
