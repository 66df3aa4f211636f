// What a clean returns, what emptying the recycle bin returns to it, and the history record a
// real clean leaves.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tesvane/clean_history.h"
#include "tesvane/error_reason.h"

namespace tesvane {

// An item or file the clean (or a restore) left, and why.
struct CleanError {
    std::string path;
    std::string error;  // as the log and the JSON say it; for an os_error the system's text
    ErrorReason reason = ErrorReason::os_error;
    int code = 0;  // the system's error number for an os_error, when it gave one

    bool operator==(const CleanError&) const = default;
};

// The entry for a failure the system or the engine reported.
CleanError error_entry(std::string path, const platform::OsError& error, ErrorReason reason);

struct [[nodiscard]] CleanReport {
    std::vector<std::string> cleaned_items;  // paths, in the order of the items
    std::vector<CleanError> errors;          // one per failed item, in the order of the items
    // Bytes gone from their places, each byte once: a real clean's deleted_bytes plus
    // recycled_bytes, or what a simulation would remove, counted as the selection line sums.
    std::uint64_t freed_space = 0;
    // The parts of a real clean (all 0 in a simulation): removed for good (the emptied bin
    // included), which the drive gets back; moved to the recycle bin, which stays on the
    // drive until the bin is emptied; and copied into the backup set.
    std::uint64_t deleted_bytes = 0;
    std::uint64_t recycled_bytes = 0;
    std::uint64_t backed_up_bytes = 0;
    std::string backup_set{};  // the set folder the copies went to; empty if none
    bool cancelled = false;    // stopped on request before every item was dealt with
};

struct [[nodiscard]] RecycleBinResult {
    bool success = false;
    std::string error;  // empty on success; else the first step's message
};

// The record of the real clean that `report` tells of, ended at `time`.
HistoryRecord history_record(const CleanReport& report, const std::optional<std::string>& plan,
                             platform::FileTime time);

}  // namespace tesvane
