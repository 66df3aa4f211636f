// For tests only: a clean that waits after its first file until Ctrl+C comes, so that a
// test's interrupt lands in the middle of a clean. Only the test build of tesvane-cli
// (TESVANE_CLI_TEST_HOOKS) can be asked for it; in the program it is never wanted.
#pragma once

#include <atomic>

namespace tesvane::cli {

// Whether this run was asked to hold its clean after the first file.
bool clean_hold_wanted();
// Waits until `interrupted` is set, 30 s at most.
void hold_until_interrupted(const std::atomic<bool>& interrupted);

}  // namespace tesvane::cli
