// Qt's own texts (standard buttons, the folder picker, context menus of text fields) in the
// window's language, from the translations Qt ships.
#include <QApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include "cleaner_window.h"

namespace tesvane {

namespace {

// Qt's translation of the interface language; English is Qt's own.
const char* qt_locale_of(const QString& lang) {
    return lang == "zh" ? "zh_CN" : nullptr;
}

}  // namespace

void CleanerWindow::load_qt_translations() {
    if (qt_translator != nullptr) {
        QCoreApplication::removeTranslator(qt_translator);
        delete qt_translator;
        qt_translator = nullptr;
    }
    const char* locale = qt_locale_of(lang);
    if (locale == nullptr) {
        return;
    }
    // Beside the program where it is deployed (Windows), else where Qt keeps them.
    auto translator = std::make_unique<QTranslator>();
    // Every Qt module the window uses is in qtbase. The "qt_" catalog would gather all
    // modules, but fails to load as a whole where one of them (qtmultimedia) is not deployed.
    const QString name = QString("qtbase_") + locale;
    if (translator->load(name, QCoreApplication::applicationDirPath() + "/translations") ||
        translator->load(name, QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        qt_translator = translator.release();
        QCoreApplication::installTranslator(qt_translator);
    }
}

}  // namespace tesvane
