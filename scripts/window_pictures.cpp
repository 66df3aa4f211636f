// Pictures of the window in states a plain start cannot reach: a scan under way with its
// progress, a selection with its line, the clean summary with errors and its details open, the
// Chinese question before a real clean of everything selected, and the Kept items and Backups
// pages in both languages. Run on the offscreen platform with WINEPREFIX set to a prefix whose
// drive holds downloads, and XDG_CONFIG_HOME to a folder whose settings keep a few paths. Usage:
// window_pictures OUTPUT_FOLDER BACKUP_FOLDER With --front, only the README's pictures instead: the
// window after a scan, the largest first, with a few rows selected, in English and in Chinese.
// Usage: window_pictures --front OUTPUT_FOLDER
// With --overview, the first view after a scan with the keyboard's focus on the results, the
// question before Clean All, and the Kept items and Backups pages with nothing on them (no
// keep list, and EMPTY_FOLDER as the backup folder), in English and in Chinese, named after
// SUFFIX (the scale the caller set with QT_SCALE_FACTOR).
// Usage: window_pictures --overview OUTPUT_FOLDER SUFFIX EMPTY_FOLDER
#include <QAbstractButton>
#include <QApplication>
#include <QEventLoop>
#include <QMessageBox>
#include <QTimer>
#include <QTreeView>

#include <functional>

#include "accessible_text.h"
#include "qt_app.h"

namespace {

using tesvane::CleanerWindow;

void wait_for(CleanerWindow& window, void (CleanerWindow::*ended)()) {
    QEventLoop loop;
    QObject::connect(&window, ended, &loop, &QEventLoop::quit);
    loop.exec();
}

// While `open_box` runs, each message box that opens is handed to `with_box` and then closed.
void with_boxes(const std::function<void()>& open_box,
                const std::function<void(QMessageBox&)>& with_box) {
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            with_box(*box);
            box->done(QMessageBox::No);
        }
    });
    poll.start(50);
    open_box();
    poll.stop();
}

QTreeView* tree_named(CleanerWindow& window, const QString& id) {
    for (QTreeView* view : window.findChildren<QTreeView*>()) {
        if (tesvane::control_id(*view) == id) {
            return view;
        }
    }
    return nullptr;
}

// The README's pictures: what a newcomer sees first.
void front_pictures(CleanerWindow& window, const QString& out) {
    // The largest category open and chosen whole, as a click on its row chooses it.
    QTreeView* tree = tree_named(window, "tree_results");
    const QModelIndex largest = tree->model()->index(0, 0);
    tree->expand(largest);
    tree->selectionModel()->select(largest,
                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);
    for (const QString lang : {"en", "zh"}) {
        window.set_language(lang);
        QApplication::processEvents();
        window.grab().save(out + "/window-" + lang + ".png");
    }
}

// What a newcomer sees after the first scan, the focus on the results; then the question Clean
// All asks.
void overview_pictures(CleanerWindow& window, const QString& out, const QString& suffix,
                       const QString& empty_store) {
    QTreeView* tree = tree_named(window, "tree_results");
    tree->setCurrentIndex(tree->model()->index(0, 0));
    for (const QString lang : {"en", "zh"}) {
        window.set_language(lang);
        window.activateWindow();
        tree->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
        window.grab().save(out + "/overview-" + lang + "-" + suffix + ".png");
        with_boxes([&] { window.start_clean_all(); },
                   [&](QMessageBox& box) {
                       QApplication::processEvents();
                       box.grab().save(out + "/question-" + lang + "-" + suffix + ".png");
                   });
    }
    // The pages with nothing on them: no keep list, a backup folder without sets, no plans.
    window.engine().set_options({.backup_dir = empty_store.toStdString()});
    for (const QString lang : {"en", "zh"}) {
        window.set_language(lang);
        for (const auto& [page, name] :
             {std::pair{1, "kept"}, std::pair{2, "backups"}, std::pair{3, "auto"}}) {
            window.show_page(page);
            QApplication::processEvents();
            window.grab().save(out + "/empty-" + name + "-" + lang + "-" + suffix + ".png");
        }
    }
    window.show_page(0);
}

}  // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    const bool front = argc > 1 && QString(argv[1]) == "--front";
    const bool overview = argc > 1 && QString(argv[1]) == "--overview";
    const QString out = argc > 1 + int(front || overview) ? argv[1 + int(front || overview)] : ".";
    tesvane::load_styles(app);
    CleanerWindow window;
    window.resize(1150, 720);  // the offscreen screen is smaller than the window's own size
    window.show();
    window.start();
    with_boxes([&] { wait_for(window, &CleanerWindow::scan_ended); }, [](QMessageBox&) {});
    if (front) {
        front_pictures(window, out);
        return 0;
    }
    if (overview) {
        overview_pictures(window, out, argc > 3 ? argv[3] : "100",
                          argc > 4 ? argv[4] : out + "/no-sets");
        return 0;
    }
    window.set_language("en");

    // A scan under way: a progress report as the engine sends it, drawn before the scan's end
    // can arrive (only layout requests are handled, not the worker's queued report).
    window.start_scan();
    QMetaObject::invokeMethod(
        &window, "on_scan_progress",
        Q_ARG(tesvane::ScanProgress, (tesvane::ScanProgress{.scanners_done = 21,
                                                            .scanners_total = 33,
                                                            .last_finished = "logs",
                                                            .items_found = 18204,
                                                            .folders_read = 0})));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    window.grab().save(out + "/scanning-en.png");
    wait_for(window, &CleanerWindow::scan_ended);

    // A selection across categories and the line that sums it.
    QTreeView* tree = tree_named(window, "tree_results");
    QAbstractItemModel* model = tree->model();
    for (int category = 0; category < model->rowCount(); ++category) {
        const QModelIndex row = model->index(0, 0, model->index(category, 0));
        tree->selectionModel()->select(row,
                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    QApplication::processEvents();  // the new texts laid out
    window.grab().save(out + "/selection-en.png");

    // The summary of a clean with errors, its details shown.
    const tesvane::CleanReport report{
        .cleaned_items = {"C:\\Windows\\Temp\\MpSigStub.log"},
        .errors = {{"C:\\Windows\\Logs\\CBS\\CBS.log", "The file is in use by another process."},
                   {"C:\\Windows\\Prefetch\\CHROME.EXE-5A1F2C3D.pf", "Access is denied."},
                   {"C:\\Users\\demo\\AppData\\Local\\Temp\\setup-4711.tmp", "Access is denied."},
                   {"C:\\Windows\\SoftwareDistribution\\Download\\a8f1",
                    "The folder is not empty."}},
        .freed_space = 412300,
        .backup_set = {}};
    with_boxes(
        [&] {
            QMetaObject::invokeMethod(&window, "on_clean_finished",
                                      Q_ARG(tesvane::CleanReport, report), Q_ARG(bool, false));
        },
        [&](QMessageBox& box) {
            for (QAbstractButton* button : box.buttons()) {
                if (box.buttonRole(button) == QMessageBox::ActionRole) {
                    button->click();  // "Show Details..."
                }
            }
            box.adjustSize();
            box.grab().save(out + "/summary-errors-en.png");
        });
    wait_for(window, &CleanerWindow::scan_ended);

    // The question before a real clean of everything, in Chinese.
    window.set_language("zh");
    tree->clearSelection();
    tree->selectAll();
    with_boxes([&] { window.start_clean_selected(); },
               [&](QMessageBox& box) { box.grab().save(out + "/confirm-zh.png"); });

    // The two pages, on a backup folder with sets of two cleans and a folder of someone else's.
    if (argc > 2) {
        window.engine().set_options({.backup_dir = argv[2], .create_backup_dir = false});
    }
    for (const QString lang : {"en", "zh"}) {
        window.set_language(lang);
        window.show_page(1);
        QApplication::processEvents();
        window.grab().save(out + "/kept-" + lang + ".png");
        window.show_page(2);
        QTreeView* files = tree_named(window, "tree_backup_files");
        files->selectionModel()->select(
            QItemSelection(files->model()->index(0, 0), files->model()->index(1, 1)),
            QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        QApplication::processEvents();
        window.grab().save(out + "/backups-" + lang + ".png");
        window.show_page(3);
        QApplication::processEvents();
        window.grab().save(out + "/auto-" + lang + ".png");
    }
    return 0;
}
