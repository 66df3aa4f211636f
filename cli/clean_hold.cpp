/*
 * Lets a test hold a clean. Setting the variable asks for the hold, whatever its value. The wait
 * polls the flag that the watch sets. Without TESVANE_CLI_TEST_HOOKS, neither call does anything.
 */
#include "clean_hold.h"

#ifdef TESVANE_CLI_TEST_HOOKS

#include <chrono>
#include <cstdlib>
#include <thread>

namespace tesvane::cli {

namespace {

constexpr const char* kHoldVariable = "TESVANE_CLI_TEST_HOLD_AFTER_FIRST_FILE";

}  // namespace

bool clean_hold_wanted() {
    return std::getenv(kHoldVariable) != nullptr;
}

void hold_until_interrupted(const std::atomic<bool>& interrupted) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // Polls every 5 ms, so a set flag ends the wait within about that.
    while (!interrupted.load() && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

}  // namespace tesvane::cli

#else

namespace tesvane::cli {

bool clean_hold_wanted() {
    return false;
}

void hold_until_interrupted(const std::atomic<bool>&) {}

}  // namespace tesvane::cli

#endif
