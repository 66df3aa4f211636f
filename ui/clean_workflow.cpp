// The clean workflow: collecting the items, the question before every real clean, the
// CleanWorker, and the two backup folder buttons.
#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>

#include <deque>
#include <numeric>

#include "clean_question.h"
#include "cleaner_window.h"
#include "config.h"
#include "folder_opener.h"
#include "tesvane/engine_log.h"
#include "tesvane/path_key.h"
#include "worker_thread.h"

namespace tesvane {

namespace {

// The places whose items have a path: one without names nothing to clean.
std::vector<ItemRowData> named_places(std::vector<ItemRowData> places, const ScanResults& results) {
    std::erase_if(places, [&](const ItemRowData& place) {
        return results.list(place.category)[place.item].path.empty();
    });
    return places;
}

}  // namespace

// The items at `places` in their order; with `distinct`, a path met before (two categories
// listing one file) is handed over once.
std::vector<ScanItem> CleanerWindow::items_at(std::span<const ItemRowData> places,
                                              bool distinct) const {
    std::vector<const ScanItem*> candidates;
    candidates.reserve(places.size());
    for (const ItemRowData& place : places) {
        candidates.push_back(&scan_results.list(place.category)[place.item]);
    }
    std::vector<bool> repeat(candidates.size());
    if (distinct) {
        // A stable sort by path marks every repeat after its first: no set of a million texts.
        // Paths are told apart as the engine tells them (letter case, "/" and the like aside).
        std::deque<std::string> spare;
        std::vector<std::string_view> keys;
        keys.reserve(candidates.size());
        for (const ScanItem* candidate : candidates) {
            keys.push_back(path_key(candidate->path, spare));
        }
        std::vector<std::uint32_t> by_path(candidates.size());
        std::iota(by_path.begin(), by_path.end(), 0u);
        std::stable_sort(by_path.begin(), by_path.end(), [&](std::uint32_t a, std::uint32_t b) {
            return compare_path_keys(keys[a], keys[b]) < 0;
        });
        for (std::size_t index = 1; index < by_path.size(); ++index) {
            repeat[by_path[index]] =
                compare_path_keys(keys[by_path[index]], keys[by_path[index - 1]]) == 0;
        }
    }
    std::vector<ScanItem> items;
    items.reserve(candidates.size());
    for (std::size_t index = 0; index < candidates.size(); ++index) {
        if (!repeat[index]) {
            items.push_back(*candidates[index]);
        }
    }
    return items;
}

// The selected rows in the selection's order, each path once; rows without a path are left out.
std::vector<ScanItem> CleanerWindow::_collect_selected_items() const {
    return items_at(named_places(selected_places(), scan_results), true);
}

void CleanerWindow::start_clean_selected() {
    std::vector<ItemRowData> places = named_places(selected_places(), scan_results);
    std::vector<ScanItem> items = items_at(places, true);
    if (items.empty()) {
        QMessageBox::information(this, APP_NAME, t("select_prompt"));
        return;
    }
    _start_clean(std::move(items), std::move(places), true);
}

// Every item in category order, a path two categories list handed over twice.
void CleanerWindow::start_clean_all() {
    std::vector<ItemRowData> places;
    for (std::size_t category = 0; category < kCategoryCount; ++category) {
        for (std::size_t item = 0; item < scan_results.list(category).size(); ++item) {
            places.push_back(
                {static_cast<std::uint8_t>(category), static_cast<std::uint32_t>(item)});
        }
    }
    std::vector<ScanItem> items = items_at(places, false);
    if (items.empty()) {
        QMessageBox::information(this, APP_NAME, t("no_items"));
        return;
    }
    _start_clean(std::move(items), std::move(places), false);
}

bool CleanerWindow::confirm_clean(std::span<const ItemRowData> places) {
    std::optional<QString> backup_folder;
    if (backup_checkbox->isChecked()) {
        const QString field = backup_dir_edit->text().trimmed();
        backup_folder = field.isEmpty() ? QString::fromStdString(cleaner->backup_dir()) : field;
    }
    const QuestionText question =
        clean_question(preview_clean(scan_results, scan_sizes, places), lang, backup_folder);
    QMessageBox box(QMessageBox::Question, APP_NAME, question.text,
                    QMessageBox::Yes | QMessageBox::No, this);
    box.setObjectName("box_confirm_clean");
    box.setDefaultButton(QMessageBox::No);
    box.setEscapeButton(QMessageBox::No);
    if (!question.details.isEmpty()) {
        box.setDetailedText(question.details);
    }
    return box.exec() == QMessageBox::Yes;
}

bool CleanerWindow::_start_clean(std::vector<ScanItem> items, std::vector<ItemRowData> places,
                                 bool distinct, std::optional<bool> simulate_choice) {
    if (busy()) {
        return false;
    }
    const bool simulate = simulate_choice.value_or(simulate_checkbox->isChecked());
    // The keep list as the file holds it now, not as it was when the window opened: a path
    // kept from the command line meanwhile is left alone too.
    reload_user_settings();
    // A real clean the settings file forbids is refused by the engine before it touches
    // anything; that refusal is the answer, not a question.
    const bool refused = !simulate && !cleaner->options().settings_problem.empty();
    // While the question is open a timer may have started a scan, which may even have ended.
    const std::uint64_t scans_before = scans_started;
    if (!simulate && !refused &&
        (!confirm_clean(places) || busy() || scans_started != scans_before)) {
        return false;
    }
    cleaner->set_options({.simulate = simulate,
                          .backup = backup_checkbox->isChecked(),
                          .backup_dir = backup_dir_edit->text().trimmed().toStdString()});
    last_clean.places = std::move(places);
    last_clean.distinct = distinct;

    is_cleaning = true;
    show_busy(static_cast<int>(std::min<std::size_t>(items.size(), INT_MAX)));
    show_status("status_cleaning");
    update_button_states();

    retire_worker(clean_worker);
    clean_worker = new CleanWorker(*cleaner, std::move(items), settings_path);
    connect(
        clean_worker, &CleanWorker::finished, this,
        [this, simulate](const CleanReport& report) { on_clean_finished(report, simulate); },
        Qt::QueuedConnection);
    connect(clean_worker, &CleanWorker::error, this, &CleanerWindow::on_clean_error,
            Qt::QueuedConnection);
    connect(clean_worker, &CleanWorker::progress, this, &CleanerWindow::on_clean_progress,
            Qt::QueuedConnection);
    connect(clean_worker, &CleanWorker::finished, this, &CleanerWindow::_reset_clean_state,
            Qt::QueuedConnection);
    connect(clean_worker, &CleanWorker::error, this, &CleanerWindow::_reset_clean_state,
            Qt::QueuedConnection);
    clean_worker->start();
    return true;
}

// No scan has run since the simulation, so its places still name the same items.
bool CleanerWindow::clean_again_for_real() {
    std::vector<ItemRowData> places = last_clean.places;
    std::erase_if(places, [&](const ItemRowData& place) {
        return place.category >= kCategoryCount ||
               place.item >= scan_results.list(place.category).size();
    });
    std::vector<ScanItem> items = items_at(places, last_clean.distinct);
    return !items.empty() &&
           _start_clean(std::move(items), std::move(places), last_clean.distinct, false);
}

// Also called first by the report handlers, as for the scan.
void CleanerWindow::_reset_clean_state() {
    if (!is_cleaning || (sender() != nullptr && sender() != clean_worker)) {
        return;
    }
    is_cleaning = false;
    hide_busy();
    update_button_states();
    close_if_pending();
}

void CleanerWindow::choose_backup_dir() {
    const QString folder =
        QFileDialog::getExistingDirectory(this, t("backup_dir"), backup_dir_edit->text());
    if (!folder.isEmpty()) {
        backup_dir_edit->setText(folder);
    }
}

void CleanerWindow::open_backup_dir() {
    QString folder = backup_dir_edit->text().trimmed();
    if (folder.isEmpty()) {
        folder = QString::fromStdString(cleaner->backup_dir());
    }
    const std::string path = folder.toStdString();
    std::optional<QString> failure;
    if (platform::exists(path) && !platform::is_directory(path)) {
        failure = t("backup_dir_not_folder", {{"path", folder}});
    } else if (auto made = platform::create_private_directories(path); !made) {
        failure = t("backup_dir_not_created", {{"path", folder}}) + "\n" +
                  QString::fromStdString(made.error().description);
    } else if (const auto opened = open_folder_in_file_manager(folder)) {
        failure = opened->system_message.isEmpty() ? t("no_application", {{"path", opened->folder}})
                                                   : opened->system_message;
    }
    if (failure) {
        QMessageBox::warning(this, t("backup_manager"), *failure);
    }
}

}  // namespace tesvane
