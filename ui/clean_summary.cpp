// The report of a clean: the summary with what was deleted, moved to the Recycle Bin and
// copied to which backup set, then the rescan; after a simulation the offer to clean the same
// items for real, after a backup the way to its set.
#include <QMessageBox>
#include <QPushButton>

#include "auto_page.h"
#include "backups_page.h"
#include "cleaner_window.h"
#include "config.h"
#include "report_text.h"

namespace tesvane {

// The first line, from `done_key`, then the parts, the errors and the backup set.
QString CleanerWindow::clean_summary(const CleanReport& report, const QString& done_key) const {
    QString summary = t(done_key, {{"size", format_size(static_cast<double>(report.freed_space))}});
    if (const QStringList parts = clean_part_lines(report, lang); !parts.isEmpty()) {
        summary += "\n" + parts.join("\n");
    }
    if (!report.errors.empty()) {
        summary += "\n" + t("clean_error_prefix",
                            {{"count", static_cast<qulonglong>(report.errors.size())}});
        QStringList details;
        for (std::size_t index = 0; index < std::min<std::size_t>(3, report.errors.size());
             ++index) {
            if (const QString line = error_line(report.errors[index], lang); !line.isEmpty()) {
                details << line;
            }
        }
        if (!details.isEmpty()) {
            summary += "\n" + details.join("\n");
        }
    }
    if (!report.backup_set.empty()) {
        summary +=
            "\n" + t("backup_set_made", {{"path", QString::fromStdString(report.backup_set)}});
    }
    return summary;
}

void CleanerWindow::on_clean_finished(const CleanReport& report, bool simulate) {
    _reset_clean_state();
    if (close_when_idle) {
        return;  // the window is closing: no summary, no new scan
    }
    // A simulation leaves the selection for the real clean; a real one has dealt with it.
    keep_selection = simulate;
    if (!simulate) {
        auto_page->refresh_history();  // the worker has recorded the clean
    }
    const QString done_key =
        report.cancelled ? "clean_cancelled" : (simulate ? "clean_done_sim" : "clean_done");
    // The status line has the outcome at once, whatever the box then says.
    if (report.errors.empty()) {
        show_status(done_key, report.freed_space);
    } else {
        show_status("clean_errors_title");
    }
    QMessageBox box(report.errors.empty() ? QMessageBox::Information : QMessageBox::Warning,
                    APP_NAME, clean_summary(report, done_key), QMessageBox::Ok, this);
    box.setObjectName("box_clean_summary");
    if (!report.errors.empty()) {
        box.setDetailedText(clean_summary_details(report));
    }
    QPushButton* for_real = nullptr;
    if (simulate && !report.cancelled && !last_clean.places.empty()) {
        for_real = box.addButton(t("clean_for_real"), QMessageBox::AcceptRole);
        for_real->setObjectName("btn_clean_for_real");
    }
    QPushButton* show_set = nullptr;
    if (!report.backup_set.empty()) {
        show_set = box.addButton(t("show_backup_set"), QMessageBox::AcceptRole);
        show_set->setObjectName("btn_show_backup_set");
    }
    box.setDefaultButton(QMessageBox::Ok);
    box.exec();
    update_disk_info();
    emit clean_ended();
    if (show_set != nullptr && box.clickedButton() == show_set) {
        show_page(2);
        backups_page->show_set(report.backup_set);
    }
    // Asked again, as every real clean is; a no leads to the rescan as any summary does.
    if (for_real != nullptr && box.clickedButton() == for_real && clean_again_for_real()) {
        return;
    }
    start_scan();
}

// Every error of the clean, and where the log keeps the rest of the story.
QString CleanerWindow::clean_summary_details(const CleanReport& report) const {
    QStringList lines;
    for (const CleanError& entry : report.errors) {
        if (const QString line = error_line(entry, lang); !line.isEmpty()) {
            lines << line;
        }
    }
    return with_log_file(lines, lang);
}

void CleanerWindow::on_clean_error(const QString& error) {
    _reset_clean_state();
    if (close_when_idle) {
        return;
    }
    QMessageBox::critical(this, t("clean_errors_title"), error);
    show_status("clean_errors_title");
    emit clean_ended();
}

}  // namespace tesvane
