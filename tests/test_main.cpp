/*
 * Runs every registered gtest test between preparing the test machine and releasing it, and
 * returns gtest's result.
 */
#include <gtest/gtest.h>

#include "test_support.h"

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    tesvane::testing::prepare_test_machine();
    const int result = RUN_ALL_TESTS();
    tesvane::testing::release_test_machine();
    return result;
}
