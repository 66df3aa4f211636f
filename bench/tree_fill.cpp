// Times filling the window's results tree with N scan items spread over the categories, and
// prints the seconds of the fill and the process's peak resident memory afterwards.
// Usage: tree_fill N   (run with QT_QPA_PLATFORM=offscreen)
#include <QApplication>
#include <QMetaObject>

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "qt_app.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    const long count = argc > 1 ? std::atol(argv[1]) : 100000;

    // Mostly temp files, as a real scan lists them one by one.
    auto report = std::make_shared<tesvane::ScanResults>();
    tesvane::ScanResults& results = *report;
    for (long index = 0; index < count; ++index) {
        const std::size_t category = index % 10 == 0 ? 3 : 0;  // logs or temp
        const std::string key(tesvane::CATEGORY_KEYS[category]);
        results[key].push_back({.path = "C:\\Users\\bench\\AppData\\Local\\Temp\\d" +
                                        std::to_string(index / 50) + "\\tmp" +
                                        std::to_string(index) + ".tmp",
                                .size = static_cast<std::uint64_t>(1000 + index % 70000),
                                .type = key});
    }

    tesvane::CleanerWindow window;
    // The report of a scan: keeps the results and fills the tree once.
    QMetaObject::invokeMethod(&window, "on_scan_finished", Qt::DirectConnection,
                              Q_ARG(tesvane::ScanReport, report));
    report.reset();  // the worker's reference, dropped after the report
    const auto start = std::chrono::steady_clock::now();
    window.populate_results_tree();
    const std::chrono::duration<double> fill = std::chrono::steady_clock::now() - start;

    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("%ld items: fill %.3f s, peak %.1f MiB\n", count, fill.count(),
                usage.ru_maxrss / 1024.0);
    return 0;
}
