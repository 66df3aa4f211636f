/*
 * Turns parts of a CleanReport into translated lines for the window's report boxes. reason_key
 * maps every ErrorReason except os_error to a text key. reason_text wraps the entry's own message
 * in that text, and error_line puts the path in front of it. clean_part_lines lists the nonzero
 * parts of a clean, and with_log_file adds the log's path and joins the lines with newlines.
 */
#include "report_text.h"

#include <QDir>
#include <QFileInfo>

#include <utility>

#include "tesvane/engine_log.h"
#include "tesvane/size_text.h"
#include "texts.h"

namespace tesvane {

namespace {

// os_error, and any value the switch does not name, leaves the switch and gets nullptr, so
// reason_text shows the entry's message unchanged.
const char* reason_key(ErrorReason reason) {
    switch (reason) {
        case ErrorReason::unsafe_path:
            return "reason_unsafe_path";
        case ErrorReason::protected_path:
            return "reason_protected_path";
        case ErrorReason::backup_store:
            return "reason_backup_store";
        case ErrorReason::kept:
            return "reason_kept";
        case ErrorReason::link:
            return "reason_link";
        case ErrorReason::mount:
            return "reason_mount";
        case ErrorReason::backup_failed:
            return "reason_backup_failed";
        case ErrorReason::cancelled:
            return "reason_cancelled";
        case ErrorReason::not_in_set:
            return "reason_not_in_set";
        case ErrorReason::exists:
            return "reason_exists";
        case ErrorReason::displaced:
            return "reason_displaced";
        case ErrorReason::os_error:
            break;
    }
    return nullptr;
}

}  // namespace

QString reason_text(const CleanError& entry, const QString& lang) {
    const QString detail = QString::fromStdString(entry.error);
    const char* key = reason_key(entry.reason);
    // Each translated reason is given the entry's message as "error", so its text may quote the
    // system's words.
    return key == nullptr ? detail : translate(lang, key, {{"error", detail}});
}

QString error_line(const CleanError& entry, const QString& lang) {
    const QString path = QString::fromStdString(entry.path);
    const QString error = reason_text(entry, lang);
    // Uses ": " only when both parts are present; with one empty the other comes back alone, and
    // with both empty the line is empty.
    if (!path.isEmpty() && !error.isEmpty()) {
        return path + ": " + error;
    }
    return path + error;
}

QStringList clean_part_lines(const CleanReport& report, const QString& lang) {
    QStringList lines;
    for (const auto& [key, bytes] : {std::pair{"clean_deleted", report.deleted_bytes},
                                     std::pair{"clean_recycled", report.recycled_bytes},
                                     std::pair{"clean_backed_up", report.backed_up_bytes}}) {
        // A part of zero bytes adds no line; the lines that remain keep the order deleted,
        // recycled, backed up.
        if (bytes > 0) {
            lines << translate(
                lang, key,
                {{"size", QString::fromStdString(format_size(static_cast<double>(bytes)))}});
        }
    }
    return lines;
}

QString with_log_file(QStringList lines, const QString& lang) {
    // An empty path means no log file, and then the lines are joined as they are, with no blank
    // line.
    if (const std::string& log = engine_log::file_path(); !log.empty()) {
        lines << ""
              << translate(
                     lang, "log_file",
                     {{"path", QDir::toNativeSeparators(
                                   QFileInfo(QString::fromStdString(log)).absoluteFilePath())}});
    }
    return lines.join("\n");
}

}  // namespace tesvane
