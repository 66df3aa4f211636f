// What a clean returns, and what emptying the recycle bin returns to it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tesvane {

struct CleanError {
    std::string path;
    std::string error;

    bool operator==(const CleanError&) const = default;
};

struct CleanReport {
    std::vector<std::string> cleaned_items;  // paths, in the order of the items
    std::vector<CleanError> errors;          // one per failed item, in the order of the items
    std::uint64_t freed_space = 0;           // bytes freed, or that a simulation would free
    std::string backup_set{};                // the set folder the copies went to; empty if none
    bool cancelled = false;                  // stopped on request before every item was dealt with
};

struct RecycleBinResult {
    bool success = false;
    std::string error;  // empty on success; else the first step's message
};

}  // namespace tesvane
