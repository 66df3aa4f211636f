// The history of real cleans: one JSON line per clean, by hand or by plan, in "history.jsonl"
// in the settings folder, the newest kMaxHistoryRecords kept.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tesvane/clean_report.h"
#include "tesvane/platform/platform.h"

namespace tesvane {

inline constexpr std::size_t kMaxHistoryRecords = 5000;

struct HistoryRecord {
    std::string time{};                 // when the clean ended, UTC: "2026-12-18T01:15:07Z"
    std::optional<std::string> plan{};  // the plan that ran; empty: a clean by hand
    std::uint64_t items = 0;            // items cleaned
    std::uint64_t deleted_bytes = 0;    // as the clean's report counts them
    std::uint64_t recycled_bytes = 0;
    std::uint64_t backed_up_bytes = 0;
    std::uint64_t errors = 0;                 // items left, each with its reason in the report
    std::optional<std::string> backup_set{};  // the set folder the copies went to
    bool cancelled = false;
    bool operator==(const HistoryRecord&) const = default;
};

// "history.jsonl" beside the settings file at `settings_path`.
std::string history_path_for(const std::string& settings_path);

// `time` in UTC as ISO 8601 to the second: "2026-12-18T01:15:07Z".
std::string utc_time_text(platform::FileTime time);

// The record of the real clean that `report` tells of, ended at `time`.
HistoryRecord history_record(const CleanReport& report, const std::optional<std::string>& plan,
                             platform::FileTime time);

// The record as the file's line holds it: a JSON object, without the line's end.
std::string history_line(const HistoryRecord& record);

// Adds `record` as the newest line, as one step against every other process doing the same:
// under a lock on "<path>.lock", the file is read, the oldest records beyond `keep` are
// dropped with any line that is no record, and the file is replaced atomically, readable by
// the user alone. Only a regular file is read and replaced; a link, folder or other node at
// the path is an error and stays, as does a file that cannot be read.
platform::Result<void> append_history(const std::string& path, const HistoryRecord& record,
                                      std::size_t keep = kMaxHistoryRecords);

// The newest `limit` records, newest first; lines that are no record are passed over. A
// missing file has none; one that cannot be read is logged and has none.
std::vector<HistoryRecord> read_history(const std::string& path,
                                        std::size_t limit = kMaxHistoryRecords);

}  // namespace tesvane
