// Writing the restore report: the JSON document in pieces, and the summary of its counts.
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

std::string count_line(const char* label, std::size_t count, const std::string& rest) {
    char line[64];
    std::snprintf(line, sizeof line, "%-13s %8zu", label, count);
    return line + rest + "\n";
}

}  // namespace

void write_json(std::ostream& out, const RestoreReport& report) {
    std::string text = "{\n";
    text.reserve(2 * kJsonPiece);
    write_list(out, text, "restored", report.restored, [&](const RestoredFile& file) {
        text += "{\"original\": ";
        write_string(text, file.original);
        text += ", \"restored_to\": ";
        write_string(text, file.restored_to);
        text += ", \"size\": ";
        append_number(text, file.size);
        text += '}';
    });
    const auto error = [&](const CleanError& entry) { write_error(text, entry); };
    write_list(out, text, "skipped", report.skipped, error);
    write_list(out, text, "errors", report.errors, error);
    text += "  \"restored_bytes\": ";
    append_number(text, report.restored_bytes);
    text += ",\n";
    text += report.simulated ? "  \"simulated\": true" : "  \"simulated\": false";
    text += report.cancelled ? ",\n  \"cancelled\": true\n}\n" : "\n}\n";
    write_piece(out, text, 0);
}

std::string restore_summary(const RestoreReport& report) {
    std::string summary =
        count_line(report.simulated ? "would restore" : "restored", report.restored.size(),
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
