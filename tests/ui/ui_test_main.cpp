// Runs the interface tests on Qt's offscreen platform, on the tests' own Wine prefix.
#include <QApplication>

#include <gtest/gtest.h>

#include "test_support.h"

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    testing::InitGoogleTest(&argc, argv);
    tesvane::testing::prepare_test_machine();
    QApplication app(argc, argv);
    const int result = RUN_ALL_TESTS();
    tesvane::testing::release_test_machine();
    return result;
}
