// Lines of the reports the window shows after a clean or a restore.
#pragma once

#include <QString>
#include <QStringList>

#include "tesvane/clean_report.h"

namespace tesvane {

// Why the entry's path was left or failed, in `lang`; the system's own message for a failure
// of the system, as the entry holds it.
QString reason_text(const CleanError& entry, const QString& lang);

// "path: reason", or whichever of the two there is.
QString error_line(const CleanError& entry, const QString& lang);

// A real clean's parts, one line each that is not empty: deleted, moved to the Recycle Bin
// (which the drive does not get back until the bin is emptied), copied to the backup set.
QStringList clean_part_lines(const CleanReport& report, const QString& lang);

// `lines`, then the log file's path under a blank line when the engine writes a log: the
// details of a report box.
QString with_log_file(QStringList lines, const QString& lang);

}  // namespace tesvane
