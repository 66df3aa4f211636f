/*
 * Turns a clean's outcome into records: one error entry per failed path, and one history record
 * summing up a whole report.
 */
#include "tesvane/clean_report.h"

namespace tesvane {

CleanError error_entry(std::string path, const platform::OsError& error, ErrorReason reason) {
    return {std::move(path), error.description, reason, error.code};
}

HistoryRecord history_record(const CleanReport& report, const std::optional<std::string>& plan,
                             platform::FileTime time) {
    // Items and errors are kept as counts, not lists; an empty backup_set becomes nullopt, so a
    // clean without copies records no set.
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

}  // namespace tesvane
