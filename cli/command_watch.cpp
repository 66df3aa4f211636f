/*
 * Ties a running command to its progress display, Ctrl+C and the test hold. The constructor
 * decides whether there is a display and whether progress is observed at all. It then installs an
 * interrupt watch whose callback sets interrupted_ and stops stop_. finish() drops that watch
 * before it blanks the display. The destructor calls it as well.
 */
#include "command_watch.h"

#include "clean_hold.h"

namespace tesvane::cli {

CommandWatch::CommandWatch(const DisplayChoice& choice, bool simulate)
    : hold_after_first_file_(clean_hold_wanted()) {
    if (!choice.quiet && (choice.progress || standard_error_is_terminal())) {
        display_.emplace(stderr, simulate);
    }
    // Observed even without a display when the hold is wanted, because clean_progress is where the
    // hold happens.
    observing_ = display_ || hold_after_first_file_;
    // On the watch's own thread, never in the signal handler: both requests are ordinary calls.
    interrupts_.emplace([this] {
        interrupted_.store(true);
        stop_.request_stop();
    });
}

CommandWatch::~CommandWatch() {
    finish();
}

void CommandWatch::clear_display() {
    if (display_) {
        display_->clear();
    }
}

void CommandWatch::finish() {
    interrupts_.reset();
    observing_ = false;
    clear_display();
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
        // Cleared before the wait, so a watch holds at most once.
        hold_after_first_file_ = false;
        hold_until_interrupted(interrupted_);
    }
}

void CommandWatch::restore_progress(const RestoreProgress& progress) {
    if (display_) {
        display_->restore_progress(progress);
    }
}

}  // namespace tesvane::cli
