// tesvane: the desktop program.
#include <QApplication>

#include "qt_app.h"
#include "tesvane/engine_log.h"

int main(int argc, char* argv[]) {
    tesvane::engine_log::open_file();  // first, so the interface's lines reach the log too
    QApplication app(argc, argv);
    tesvane::load_styles(app);
    tesvane::CleanerWindow window;
    window.show();
    window.start();
    return app.exec();
}
