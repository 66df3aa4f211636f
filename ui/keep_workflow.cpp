// CleanerWindow's keep list: read from the settings file at start, "Always keep" on item rows,
// which takes the items out of the results at once, and taking paths off the list again.
#include <QMessageBox>

#include "auto_page.h"
#include "cleaner_window.h"
#include "config.h"
#include "kept_page.h"
#include "tesvane/engine_log.h"
#include "tesvane/keep_list.h"
#include "tesvane/kept_results.h"

namespace tesvane {

void CleanerWindow::load_user_settings(const platform::Environment& environment) {
    settings_path = default_settings_path(environment);
    reload_user_settings();
}

// Another process (tesvane-cli keep, a second window) may have changed the file since.
void CleanerWindow::reload_user_settings() {
    take_user_settings(settings_path.empty() ? LoadedSettings{} : load_settings(settings_path));
}

// Hands what the settings file holds to the engine, and to the Kept items and Automatic
// cleaning pages with what the file could not give.
void CleanerWindow::take_user_settings(const LoadedSettings& loaded) {
    cleaner->set_options({.keep = loaded.settings.keep, .settings_problem = loaded.problem});
    // As the engine reads them, so that the page, the file and the engine name each path alike.
    user_settings.keep = cleaner->options().keep;
    user_settings.plans = loaded.settings.plans;
    kept_page->show_paths(user_settings.keep);
    QStringList skipped;
    for (const std::string& entry : loaded.skipped) {
        skipped << QString::fromStdString(entry);
    }
    kept_page->show_settings_state(QString::fromStdString(settings_path), skipped,
                                   QString::fromStdString(loaded.problem));
    auto_page->show_settings(settings_path, loaded);
}

// Changes the keep list of the settings file as it is now, under its lock, so that what
// another process added meanwhile stays; then hands the result on. A failure is shown and
// changes nothing.
bool CleanerWindow::change_keep_list(const std::function<void(std::vector<std::string>&)>& change) {
    const auto changed =
        settings_path.empty()
            ? platform::Result<LoadedSettings>(platform::OsError{
                  platform::ErrorKind::not_found,
                  "no settings folder: APPDATA, XDG_CONFIG_HOME and HOME name none"})
            : update_settings(settings_path, [&](Settings& settings) {
                  change(settings.keep);
                  settings.keep = KeepList(settings.keep).paths();
                  return true;
              });
    if (!changed) {
        engine_log::warning("保存设置失败: " + settings_path + ", " + changed.error().description);
        QMessageBox::warning(this, APP_NAME,
                             t("keep_save_failed",
                               {{"path", QString::fromStdString(settings_path)},
                                {"error", QString::fromStdString(changed.error().description)}}));
        return false;
    }
    take_user_settings(changed.value());
    return true;
}

void CleanerWindow::keep_items(const std::vector<ItemRowData>& places) {
    if (busy() || places.empty()) {
        return;
    }
    std::vector<ScanItem> kept;
    std::vector<std::string> added;
    QStringList refused;
    for (const ItemRowData& place : places) {
        const ScanItem& item = scan_results.list(place.category)[place.item];
        if (const auto entry = keep_entry_for(item.path)) {
            added.push_back(*entry);
            kept.push_back(item);
        } else {
            refused << QString::fromStdString(item.path);
        }
    }
    if (!refused.isEmpty()) {
        QMessageBox::information(this, APP_NAME,
                                 t("keep_not_on_c", {{"paths", refused.join(", ")}}));
    }
    if (kept.empty() || !change_keep_list([&](std::vector<std::string>& keep) {
            keep.insert(keep.end(), added.begin(), added.end());
        })) {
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
    change_keep_list([&](std::vector<std::string>& keep) {
        for (const QString& path : paths) {
            // The page shows each path as the engine spells it, the file as it was written:
            // any spelling of the path takes it off, as on the command line.
            const std::string shown = path.toStdString();
            std::erase_if(keep,
                          [&](const std::string& kept) { return names_kept_path(kept, shown); });
        }
    });
}

}  // namespace tesvane
