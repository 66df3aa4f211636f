// CleanerWindow's texts: the language switch that re-renders every text (Qt's own included,
// and what a screen reader hears), the status line kept as its text key with the scan's share
// of the used space beside it, and the drive-usage line.
#include "accessible_text.h"
#include "auto_page.h"
#include "backups_page.h"
#include "config.h"
#include "kept_page.h"
#include "qt_app.h"
#include "tesvane/engine_log.h"

namespace tesvane {

namespace {

constexpr const char* kEnglishTitleStyle = "font-size: 15px; font-weight: 600;";

}  // namespace

void CleanerWindow::apply_title_style() {
    title_label->setStyleSheet(lang == "en" ? kEnglishTitleStyle : "");
}

void CleanerWindow::set_language(const QString& lang_code) {
    lang = LANG_STRINGS().contains(lang_code) ? lang_code : QString("en");
    load_qt_translations();
    refresh_texts();
}

void CleanerWindow::refresh_texts() {
    title_label->setText(t("title"));
    hero_title->setText(t("title"));
    tagline_label->setText(t("tagline"));
    version_label->setText(t("version_label", {{"version", VERSION}}));
    language_label->setText(t("language"));
    apply_title_style();

    if (const int index = language_combo->findData(lang);
        index >= 0 && index != language_combo->currentIndex()) {
        const QSignalBlocker quiet(language_combo);
        language_combo->setCurrentIndex(index);
    }
    for (qsizetype index = 0; index < _lang_items.size(); ++index) {
        language_combo->setItemText(static_cast<int>(index), t(_lang_items[index].first));
    }
    for (qsizetype index = 0; index < nav_buttons.size(); ++index) {
        nav_buttons[index]->setText(t(nav_item_keys[index]));
    }
    disk_label->setText(t("disk_loading"));

    scan_button->setText(t("scan"));
    clean_selected_button->setText(t("clean_selected"));
    clean_all_button->setText(t("clean_all"));
    simulate_checkbox->setText(t("simulate"));
    backup_checkbox->setText(t("backup_before_delete"));
    backup_dir_label->setText(t("backup_dir"));
    browse_button->setText(t("browse"));
    backup_manager_button->setText(t("backup_manager"));
    result_title->setText(t("scan_results_title"));
    cancel_button->setText(t("cancel"));
    results_model->set_language(lang);
    kept_page->set_language(lang);
    backups_page->set_language(lang);
    auto_page->set_language(lang);
    translate_accessible_texts(*this, lang);

    update_disk_info();
    show_status(status_key, status_size);
    update_selection_line();
}

void CleanerWindow::show_status(QString key, std::optional<std::uint64_t> size) {
    QString text;
    if (!key.isEmpty()) {
        text = size ? t(key, {{"size", format_size(static_cast<double>(*size))}}) : t(key);
    }
    update_status(text);
    status_key = std::move(key);
    status_size = size;
}

// A text set as it is stays until the next language switch.
void CleanerWindow::update_status(const QString& text) {
    status_key.clear();
    status_size.reset();
    status_label->setText(text);
    status_label->setAccessibleDescription(text);
    status_label->setToolTip(text);
}

QString disk_usage_line(const DiskUsage& usage, const QString& lang) {
    const bool english = lang == "en";
    // A drive that could not be measured carries a whole 0, shown without decimals.
    const QString percent = usage.total > 0 ? QString::number(usage.percent, 'f', 1) : "0";
    return QString(english ? "C drive total: " : "C盘总空间: ") +
           QString::number(usage.total, 'f', 2) + (english ? " GB | Used: " : " GB | 已用: ") +
           QString::number(usage.used, 'f', 2) + " GB (" + percent +
           (english ? "%) | Free: " : "%) | 可用: ") + QString::number(usage.free, 'f', 2) + " GB";
}

void CleanerWindow::update_disk_info() {
    DiskUsage usage;
    try {
        usage = cleaner->get_disk_info();
    } catch (const std::exception& failure) {
        engine_log::error(std::string("Get disk info failed: ") + failure.what());
        return;
    }
    disk_usage = usage;
    const QString line = disk_usage_line(usage, lang);
    disk_label->setText(line);
    disk_label->setAccessibleDescription(line);
    disk_label->setToolTip(line);
    update_share_line();
}

void CleanerWindow::update_share_line() {
    const double used = disk_usage.used * 1024.0 * 1024.0 * 1024.0;
    const std::uint64_t reclaimable = scan_sizes.total();
    if (scan_results.total_items() == 0 || used <= 0 || is_scanning || is_cleaning) {
        share_label->clear();
        share_label->hide();
        return;
    }
    const double percent = 100.0 * double(reclaimable) / used;
    share_label->setText(
        t("share_of_used",
          {{"percent", percent > 0 && percent < 0.1 ? QString("<0.1%")
                                                    : QString::number(percent, 'f', 1) + "%"},
           {"used", format_size(used)}}));
    share_label->show();
}

}  // namespace tesvane
