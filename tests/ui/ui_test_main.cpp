// Runs the interface tests on Qt's offscreen platform, on the tests' own Wine prefix, with a
// large screen first and a small one beside it: 1280 by 800 pixels at 125 %, 1024 by 640 to
// the window.
#include <QApplication>
#include <QDir>
#include <QTemporaryFile>

#include <gtest/gtest.h>

#include "test_support.h"

namespace {

constexpr const char* kScreens = R"({"screens": [
    {"name": "large", "x": 0, "y": 0, "width": 1920, "height": 1080,
     "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1},
    {"name": "small", "x": 1920, "y": 0, "width": 1024, "height": 640,
     "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1.25}]})";

}  // namespace

int main(int argc, char** argv) {
    QTemporaryFile screens(QDir::temp().filePath("tesvane-screens-XXXXXX.json"));
    if (!screens.open() || screens.write(kScreens) < 0 || !screens.flush()) {
        return 2;
    }
    QString config = screens.fileName();
#ifdef _WIN32
    // The platform's arguments are split at colons: name the file without its drive letter,
    // on the drive the tests run from.
    config = QDir::toNativeSeparators(config).mid(config.indexOf(':') + 1);
#endif
    qputenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + config).toUtf8());
    testing::InitGoogleTest(&argc, argv);
    tesvane::testing::prepare_test_machine();
    QApplication app(argc, argv);
    const int result = RUN_ALL_TESTS();
    tesvane::testing::release_test_machine();
    return result;
}
