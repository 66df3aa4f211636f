// CleanerWindow's keep list: read from the settings file at start, "Always keep" on item rows,
// which takes the items out of the results at once, and taking paths off the list again.
#include <QMessageBox>

#include "config.h"
#include "engine_log.h"
#include "kept_page.h"
#include "kept_results.h"
#include "qt_app.h"

namespace tesvane {

void CleanerWindow::load_user_settings(const platform::Environment& environment) {
    settings_path = default_settings_path(environment);
    user_settings = load_settings(settings_path);
    cleaner->set_options({.keep = user_settings.keep});
    // As the engine reads them, so that the page, the file and the engine name each path alike.
    user_settings.keep = cleaner->options().keep;
    kept_page->show_paths(user_settings.keep);
}

// Writes the settings with `keep` as the keep list and hands it to the engine and the page; a
// failure is shown and changes nothing.
bool CleanerWindow::save_keep_list(std::vector<std::string> keep) {
    Settings next = user_settings;
    next.keep = std::move(keep);
    const auto saved = settings_path.empty()
                           ? platform::Result<void>(platform::OsError{
                                 platform::ErrorKind::not_found,
                                 "no settings folder: APPDATA, XDG_CONFIG_HOME and HOME name none"})
                           : save_settings(settings_path, next);
    if (!saved) {
        engine_log::warning("保存设置失败: " + settings_path + ", " + saved.error().description);
        QMessageBox::warning(
            this, APP_NAME,
            t("keep_save_failed", {{"path", QString::fromStdString(settings_path)},
                                   {"error", QString::fromStdString(saved.error().description)}}));
        return false;
    }
    user_settings = std::move(next);
    cleaner->set_options({.keep = user_settings.keep});
    kept_page->show_paths(user_settings.keep);
    return true;
}

void CleanerWindow::keep_items(const std::vector<ItemRowData>& places) {
    if (busy() || places.empty()) {
        return;
    }
    std::vector<ScanItem> kept;
    std::vector<std::string> keep = user_settings.keep;
    for (const ItemRowData& place : places) {
        const ScanItem& item = scan_results.list(place.category)[place.item];
        if (const auto canonical = canonical_keep_path(item.path)) {
            keep.push_back(*canonical);
            kept.push_back(item);
        }
    }
    if (kept.empty()) {
        return;
    }
    if (!save_keep_list(KeepList(keep).paths())) {
        return;
    }

    // The rows read the results: none may outlive the items that move.
    std::vector<ItemRowData> selected = selected_places();
    results_model->show_results(nullptr);
    const ItemMoves moves = remove_kept_items(scan_results, cleaner->keep_list(), kept);
    scan_sizes = DistinctSizes(scan_results);
    std::erase_if(selected, [&](ItemRowData& place) {
        place.item = moves[place.category][place.item];
        return place.item == kLeftOut;
    });
    populate_results_tree();
    select_places(selected);
    update_selection_line();
    show_status(scan_results.total_items() == 0 ? "scan_none" : "scan_done", scan_sizes.total());
    update_button_states();
}

void CleanerWindow::forget_kept(const QStringList& paths) {
    if (busy()) {
        return;
    }
    std::vector<std::string> keep = user_settings.keep;
    for (const QString& path : paths) {
        std::erase(keep, path.toStdString());
    }
    save_keep_list(std::move(keep));
}

}  // namespace tesvane
