// The desktop interface's chief header: the main window CleanerWindow, which owns the engine,
// the worker threads that run a scan, a clean and a restore off the interface thread, and the
// free helpers of the window's look and texts. With the widgets the window is built of, for
// code that reaches its controls.
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMetaType>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <QTreeView>

#include "clean_worker.h"
#include "cleaner_window.h"
#include "restore_worker.h"
#include "scan_worker.h"
#include "worker_thread.h"

class QApplication;

namespace tesvane {

// Applies styles.qss from the program's folder; a missing file is silently skipped.
void load_styles(QApplication& app);

// A 12 by 12 glyph for the window buttons: "minus", or else a cross.
QIcon build_window_icon(const QString& kind, const QString& color);

// The drive-usage line: "C drive total: 237.87 GB | Used: … | Free: … GB", in Chinese for any
// language other than "en".
QString disk_usage_line(const DiskUsage& usage, const QString& lang);

}  // namespace tesvane
