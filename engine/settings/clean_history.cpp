#include "tesvane/clean_history.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "platform/file_lock.h"
#include "tesvane/engine_log.h"
#include "tesvane/json_input.h"
#include "tesvane/path_text.h"

namespace tesvane {

using Json = nlohmann::json;

namespace {

// Far above kMaxHistoryRecords lines, and still a bound on what a stray file makes us read.
constexpr std::uint64_t kMaxHistoryBytes = 32ull << 20;

Json record_to_json(const HistoryRecord& record) {
    return {{"time", record.time},
            {"plan", record.plan ? Json(*record.plan) : Json()},
            {"items", record.items},
            {"deleted_bytes", record.deleted_bytes},
            {"recycled_bytes", record.recycled_bytes},
            {"backed_up_bytes", record.backed_up_bytes},
            {"errors", record.errors},
            {"backup_set", record.backup_set ? Json(*record.backup_set) : Json()},
            {"cancelled", record.cancelled}};
}

std::optional<std::string> optional_text(const Json& object, const char* key, bool& ok) {
    const auto found = object.find(key);
    if (found == object.end() || found->is_null()) {
        return std::nullopt;
    }
    ok = ok && found->is_string();
    return found->is_string() ? std::optional(found->get<std::string>()) : std::nullopt;
}

std::uint64_t count(const Json& object, const char* key, bool& ok) {
    const auto found = object.find(key);
    ok = ok && found != object.end() && found->is_number_unsigned();
    return ok ? found->get<std::uint64_t>() : 0;
}

// The record of one line, or nullopt for a line that is none.
std::optional<HistoryRecord> record_of_line(std::string_view line) {
    const ParsedJson parsed = parse_json_bounded(line);
    if (!parsed.ok() || !parsed.value.is_object()) {
        return std::nullopt;
    }
    const Json& object = parsed.value;
    const auto time = object.find("time");
    const auto cancelled = object.find("cancelled");
    bool ok = time != object.end() && time->is_string() &&
              (cancelled == object.end() || cancelled->is_boolean());
    HistoryRecord record{
        .time = ok ? time->get<std::string>() : std::string(),
        .plan = optional_text(object, "plan", ok),
        .items = count(object, "items", ok),
        .deleted_bytes = count(object, "deleted_bytes", ok),
        .recycled_bytes = count(object, "recycled_bytes", ok),
        .backed_up_bytes = count(object, "backed_up_bytes", ok),
        .errors = count(object, "errors", ok),
        .backup_set = optional_text(object, "backup_set", ok),
        .cancelled = ok && cancelled != object.end() && cancelled->get<bool>(),
    };
    return ok ? std::optional(std::move(record)) : std::nullopt;
}

std::vector<std::string_view> lines_of(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const std::size_t end = std::min(text.find('\n'), text.size());
        lines.push_back(text.substr(0, end));
        text.remove_prefix(std::min(end + 1, text.size()));
    }
    return lines;
}

// The file's text; empty for a missing file.
platform::Result<std::string> history_text(const std::string& path) {
    auto text = platform::read_small_file(path, kMaxHistoryBytes);
    if (!text && text.error().kind == platform::ErrorKind::not_found) {
        return std::string();
    }
    return text;
}

}  // namespace

std::string history_path_for(const std::string& settings_path) {
    return join_path(std::string(parent_of(settings_path)), "history.jsonl");
}

std::string utc_time_text(platform::FileTime time) {
    using namespace std::chrono;
    const auto second = floor<seconds>(time);
    const auto day = floor<days>(second);
    const year_month_day date(day);
    const hh_mm_ss clock(second - day);
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02dZ",
                  static_cast<int>(date.year()), static_cast<unsigned>(date.month()),
                  static_cast<unsigned>(date.day()), static_cast<int>(clock.hours().count()),
                  static_cast<int>(clock.minutes().count()),
                  static_cast<int>(clock.seconds().count()));
    return text;
}

std::string history_line(const HistoryRecord& record) {
    return record_to_json(record).dump(-1, ' ', false, Json::error_handler_t::replace);
}

HistoryRecord history_record(const CleanReport& report, const std::optional<std::string>& plan,
                             platform::FileTime time) {
    return {
        .time = utc_time_text(time),
        .plan = plan,
        .items = report.cleaned_items.size(),
        .deleted_bytes = report.deleted_bytes,
        .recycled_bytes = report.recycled_bytes,
        .backed_up_bytes = report.backed_up_bytes,
        .errors = report.errors.size(),
        .backup_set = report.backup_set.empty() ? std::nullopt : std::optional(report.backup_set),
        .cancelled = report.cancelled};
}

platform::Result<void> append_history(const std::string& path, const HistoryRecord& record,
                                      std::size_t keep) {
    if (const std::string folder(parent_of(path)); !folder.empty()) {
        if (auto made = platform::create_directories(folder); !made) {
            return made.error();
        }
    }
    // Held from the read to the rename: two cleans ending at once each keep the other's line.
    const std::string lock_path = path + ".lock";
    auto lock = platform::FileLock::acquire(lock_path);
    if (!lock) {
        return platform::OsError{lock.error().kind,
                                 "cannot lock " + lock_path + ": " + lock.error().description};
    }
    const auto text = history_text(path);
    if (!text) {
        return text.error();
    }
    // The lines as they were, so that what a later version adds to a record stays.
    std::vector<std::string_view> kept;
    for (const std::string_view line : lines_of(text.value())) {
        if (record_of_line(line)) {
            kept.push_back(line);
        }
    }
    const std::size_t older = keep == 0 ? 0 : keep - 1;
    const std::size_t first = kept.size() > older ? kept.size() - older : 0;
    std::string next;
    for (std::size_t at = first; at < kept.size(); ++at) {
        next.append(kept[at]).push_back('\n');
    }
    if (keep > 0) {
        next += history_line(record) + "\n";
    }
    return platform::replace_file_atomically(path, next, platform::FileReaders::user_only);
}

std::vector<HistoryRecord> read_history(const std::string& path, std::size_t limit) {
    const auto text = history_text(path);
    if (!text) {
        engine_log::warning("无法读取清理历史: " + path + ": " + text.error().description);
        return {};
    }
    std::vector<HistoryRecord> records;
    const std::vector<std::string_view> lines = lines_of(text.value());
    for (auto line = lines.rbegin(); line != lines.rend() && records.size() < limit; ++line) {
        if (auto record = record_of_line(*line)) {
            records.push_back(std::move(*record));
        }
    }
    return records;
}

}  // namespace tesvane
