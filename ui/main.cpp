// tesvane: the desktop program.
#include <QApplication>

#include "engine_log.h"
#include "qt_app.h"

int main(int argc, char* argv[]) {
    tesvane::engine_log::open_file();  // first, so the interface's lines reach the log too
    QApplication app(argc, argv);
    tesvane::load_styles(app);
    tesvane::CleanerWindow window;
    window.show();
    window.start();
    return app.exec();
}
