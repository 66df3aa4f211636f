// Writing the restore report: the JSON document in pieces as the restore goes, and the summary
// of its counts.
#include "restore_output.h"

#include <cstdio>

#include "json_output.h"
#include "tesvane/control_escapes.h"
#include "tesvane/size_text.h"

namespace tesvane::cli {

namespace {

// `"key": [` then each entry on a line of its own, then `]`.
template <typename Entry, typename Write>
void write_list(std::ostream& out, std::string& text, const char* key,
                const std::vector<Entry>& entries, Write write_entry) {
    text += "  \"";
    text += key;
    text += "\": [";
    for (std::size_t index = 0; index < entries.size(); ++index) {
        text += index > 0 ? ",\n    " : "\n    ";
        write_entry(entries[index]);
        write_piece(out, text);
    }
    text += entries.empty() ? "],\n" : "\n  ],\n";
}

void write_error(std::string& text, const CleanError& entry) {
    text += "{\"path\": ";
    write_string(text, entry.path);
    text += ", \"error\": ";
    write_string(text, entry.error);
    text += '}';
}

// Restored entries stream out as the restore confirms them: a reader of a pipe sees them a few
// KiB at a time, not once the restore is done.
constexpr std::size_t kRestoredPiece = 8 << 10;

std::string count_line(const char* label, std::size_t count, const std::string& rest) {
    char line[64];
    std::snprintf(line, sizeof line, "%-13s %8zu", label, count);
    return line + rest + "\n";
}

}  // namespace

RestoreJsonWriter::RestoreJsonWriter(std::ostream& out, std::function<void()> before_write)
    : out_(out), before_write_(std::move(before_write)) {
    text_ = "{\n  \"restored\": [";
    text_.reserve(2 * kRestoredPiece);
}

void RestoreJsonWriter::restored(const RestoredFile& file) {
    // The line before ends here: a piece written now leaves no line half written.
    text_ += entries_ > 0 ? ",\n" : "\n";
    ++entries_;
    write_if_full();
    text_ += "    {\"original\": ";
    write_string(text_, file.original);
    text_ += ", \"restored_to\": ";
    write_string(text_, file.restored_to);
    text_ += ", \"size\": ";
    append_number(text_, file.size);
    text_ += '}';
}

void RestoreJsonWriter::finish(const RestoreReport& report) {
    for (const RestoredFile& file : report.restored) {
        restored(file);
    }
    text_ += entries_ == 0 ? "],\n" : "\n  ],\n";
    const auto error = [&](const CleanError& entry) { write_error(text_, entry); };
    write_list(out_, text_, "skipped", report.skipped, error);
    write_list(out_, text_, "errors", report.errors, error);
    text_ += "  \"restored_bytes\": ";
    append_number(text_, report.restored_bytes);
    text_ += ",\n";
    text_ += report.simulated ? "  \"simulated\": true" : "  \"simulated\": false";
    text_ += report.cancelled ? ",\n  \"cancelled\": true\n}\n" : "\n}\n";
    write_piece(out_, text_, 0);
}

void RestoreJsonWriter::write_if_full() {
    if (text_.size() >= kRestoredPiece) {
        if (before_write_) {
            before_write_();
        }
        write_piece(out_, text_, 0);
    }
}

void write_json(std::ostream& out, const RestoreReport& report) {
    RestoreJsonWriter(out).finish(report);
}

std::string restore_summary(const RestoreReport& report) {
    std::string summary =
        count_line(report.simulated ? "would restore" : "restored", report.restored_files(),
                   "  " + format_size(static_cast<double>(report.restored_bytes))) +
        count_line("skipped", report.skipped.size(), "") +
        count_line("errors", report.errors.size(), "");
    for (const CleanError& entry : report.errors) {
        // Terminal text: a name's line break or escape sequence could forge a line.
        summary += "  " + escape_controls(entry.path) + ": " + escape_controls(entry.error) + "\n";
    }
    return report.cancelled ? summary + "cancelled\n" : summary;
}

}  // namespace tesvane::cli
