// Times the window's results tree with N scan items spread over the categories: filling it,
// sorting it by size and then by path, selecting every row (Ctrl+A) with every category open
// and the selection line's update after it; prints the seconds of each and the process's peak
// resident memory once the tree is shown (before the sort by path). Fails when Ctrl+A
// did not select every item, as then nothing worth timing was selected.
// Usage: tree_fill N   (run with QT_QPA_PLATFORM=offscreen)
#include <QApplication>
#include <QKeyEvent>
#include <QMetaObject>
#include <QTreeView>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "accessible_text.h"
#include "qt_app.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    const long count = argc > 1 ? std::atol(argv[1]) : 100000;

    // Mostly temp files, as a real scan lists them one by one.
    tesvane::ScanResults results;
    // Reserved: the doubling of a growing list is the generator's cost, not the window's.
    results.list(0).reserve(static_cast<std::size_t>(count - count / 10));
    results.list(3).reserve(static_cast<std::size_t>(count / 10 + 1));
    for (long index = 0; index < count; ++index) {
        const std::size_t category = index % 10 == 0 ? 3 : 0;  // logs or temp
        const std::string key(tesvane::CATEGORY_KEYS[category]);
        std::string path = "C:\\Users\\bench\\AppData\\Local\\Temp\\d" +
                           std::to_string(index / 50) + "\\tmp" + std::to_string(index) + ".tmp";
        path.shrink_to_fit();  // as tight as the scanners' joined paths
        results[key].push_back({.path = std::move(path),
                                .size = static_cast<std::uint64_t>(1000 + index % 70000),
                                .type = key});
    }

    // The report as the scan worker makes it, distinct sizes included.
    auto report = tesvane::make_scan_report(std::move(results));
    // Not started: no scan of this machine's prefix runs beside the measured report.
    tesvane::CleanerWindow window;
    window.show();
    // The report of a scan: keeps the results and fills the tree once.
    QMetaObject::invokeMethod(&window, "on_scan_finished", Qt::DirectConnection,
                              Q_ARG(tesvane::ScanReport, report));
    report.reset();  // the worker's reference, dropped after the report
    const auto seconds_of = [](auto work) {
        const auto start = std::chrono::steady_clock::now();
        work();
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    // Each step until the view has laid out and drawn its rows.
    const double fill = seconds_of([&] {
        window.populate_results_tree();
        QApplication::processEvents();
    });
    const double sort = seconds_of([&] {
        window.sort_results(1, Qt::DescendingOrder);
        QApplication::processEvents();
    });
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // The first sort by path, which builds that column's order from the texts.
    const double path_sort = seconds_of([&] {
        window.sort_results(2, Qt::AscendingOrder);
        QApplication::processEvents();
    });
    // By the id the window gives it: the window holds other trees (the backups' among them).
    const QList<QTreeView*> trees = window.findChildren<QTreeView*>();
    const auto found = std::find_if(trees.begin(), trees.end(), [](const QTreeView* view) {
        return tesvane::control_id(*view) == "tree_results";
    });
    if (found == trees.end()) {
        std::fprintf(stderr, "tree_fill: the window has no tree with the id tree_results\n");
        return 1;
    }
    QTreeView* tree = *found;
    // Every row shown, as after a user opened the categories: what Ctrl+A then selects.
    for (int row = 0; row < tree->model()->rowCount(); ++row) {
        tree->expand(tree->model()->index(row, 0));
    }
    QApplication::processEvents();
    // Ctrl+A as the keyboard sends it (Qt's selection model included), and the selection
    // line's own update.
    const double select_all = seconds_of([&] {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::ControlModifier);
        QApplication::sendEvent(tree, &press);
        QApplication::processEvents();
    });
    const double selection_line = seconds_of([&] { window.update_selection_line(); });

    std::printf(
        "%ld items: fill %.3f s, sort %.3f s, path sort %.3f s, select all %.3f s, "
        "selection line %.3f s, peak %.1f MiB, %llu selected\n",
        count, fill, sort, path_sort, select_all, selection_line, usage.ru_maxrss / 1024.0,
        static_cast<unsigned long long>(window.selected_count()));
    if (window.selected_count() != static_cast<std::uint64_t>(count)) {
        std::fprintf(stderr, "tree_fill: Ctrl+A selected %llu of the %ld items\n",
                     static_cast<unsigned long long>(window.selected_count()), count);
        return 1;
    }
    return 0;
}
