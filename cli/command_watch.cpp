#include "command_watch.h"

#include "clean_hold.h"

namespace tesvane::cli {

CommandWatch::CommandWatch(CleanerLogic& engine, const DisplayChoice& choice, bool simulate)
    : engine_(engine), hold_after_first_file_(clean_hold_wanted()) {
    if (!choice.quiet && (choice.progress || standard_error_is_terminal())) {
        display_.emplace(stderr, simulate);
    }
    if (display_ || hold_after_first_file_) {
        engine_.set_progress_observer(this);
    }
    interrupts_.emplace([this] {
        interrupted_.store(true);
        engine_.request_cancel();
    });
}

CommandWatch::~CommandWatch() {
    finish();
}

void CommandWatch::finish() {
    interrupts_.reset();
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
        hold_until_interrupted(interrupted_);
    }
}

void CommandWatch::restore_progress(const RestoreProgress& progress) {
    if (display_) {
        display_->restore_progress(progress);
    }
}

}  // namespace tesvane::cli
