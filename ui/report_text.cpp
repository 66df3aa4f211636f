#include "report_text.h"

#include <QDir>
#include <QFileInfo>

#include <utility>

#include "engine_log.h"
#include "size_text.h"
#include "texts.h"

namespace tesvane {

QString error_line(const CleanError& entry) {
    const QString path = QString::fromStdString(entry.path);
    const QString error = QString::fromStdString(entry.error);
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
        if (bytes > 0) {
            lines << translate(
                lang, key,
                {{"size", QString::fromStdString(format_size(static_cast<double>(bytes)))}});
        }
    }
    return lines;
}

QString with_log_file(QStringList lines, const QString& lang) {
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
