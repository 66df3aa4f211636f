#include "report_text.h"

#include <QDir>
#include <QFileInfo>

#include "engine_log.h"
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
