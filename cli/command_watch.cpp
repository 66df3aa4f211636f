#include "command_watch.h"

#include <chrono>
#include <cstdlib>
#include <thread>

namespace tesvane::cli {

namespace {

// For tests only: a clean waits after its first file until Ctrl+C comes (30 s at most), so
// that a test's interrupt lands in the middle of a clean.
constexpr const char* kHoldVariable = "TESVANE_CLI_TEST_HOLD_AFTER_FIRST_FILE";

}  // namespace

CommandWatch::CommandWatch(CleanerLogic& engine, const DisplayChoice& choice, bool simulate)
    : engine_(engine), hold_after_first_file_(std::getenv(kHoldVariable) != nullptr) {
    if (!choice.quiet && (choice.progress || standard_error_is_terminal())) {
        display_.emplace(stderr, simulate);
    }
    observing_ = display_ || hold_after_first_file_;
    if (observing_) {
        engine_.set_progress_observer(this);  // the scan still reports through the engine
    }
    // On the watch's own thread, never in the signal handler: both requests are ordinary calls.
    interrupts_.emplace([this] {
        interrupted_.store(true);
        stop_.request_stop();
        engine_.request_cancel();  // the scan still watches the engine's flag
    });
}

CommandWatch::~CommandWatch() {
    finish();
}

void CommandWatch::finish() {
    interrupts_.reset();
    observing_ = false;
    engine_.set_progress_observer(nullptr);
    if (display_) {
        display_->clear();
    }
}

void CommandWatch::scan_progress(const ScanProgress& progress) {
    if (display_) {
        display_->scan_progress(progress);
    }
}

void CommandWatch::clean_progress(const CleanProgress& progress) {
    if (display_) {
        display_->clean_progress(progress);
    }
    if (hold_after_first_file_ && progress.files_removed > 0) {
        hold_after_first_file_ = false;
        hold_until_interrupted();
    }
}

void CommandWatch::restore_progress(const RestoreProgress& progress) {
    if (display_) {
        display_->restore_progress(progress);
    }
}

void CommandWatch::hold_until_interrupted() {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!interrupted() && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

}  // namespace tesvane::cli
