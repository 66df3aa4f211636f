// What tesvane-cli does around a scan, clean or restore while it runs: the progress display on
// standard error (when it is a terminal, or when asked for) and Ctrl+C, which asks the
// operation to stop. Both end with finish() or with the object.
#pragma once

#include <atomic>
#include <optional>
#include <stop_token>

#include "interrupt.h"
#include "progress_display.h"
#include "tesvane/progress.h"

namespace tesvane::cli {

struct DisplayChoice {
    bool quiet = false;     // never a display
    bool progress = false;  // a display even when standard error is no terminal
};

class CommandWatch : private ProgressObserver {
  public:
    CommandWatch(const DisplayChoice& choice, bool simulate);
    ~CommandWatch() override;
    CommandWatch(const CommandWatch&) = delete;
    CommandWatch& operator=(const CommandWatch&) = delete;

    // Whether Ctrl+C came while watching.
    bool interrupted() const { return interrupted_.load(); }
    // For the scan, clean or restore it watches: stopped by Ctrl+C, and the observer of its
    // progress (null when nothing shows it).
    std::stop_token stop_token() const { return stop_.get_token(); }
    ProgressObserver* observer() { return observing_ ? this : nullptr; }
    // Blanks the display until the next report: before text that goes to the same terminal
    // while the command works.
    void clear_display();
    // Clears the display and gives Ctrl+C its usual effect back; before the command's output.
    void finish();

  private:
    void scan_progress(const ScanProgress& progress) override;
    void clean_progress(const CleanProgress& progress) override;
    void restore_progress(const RestoreProgress& progress) override;

    std::optional<ProgressDisplay> display_;
    bool hold_after_first_file_ = false;
    bool observing_ = false;
    std::atomic<bool> interrupted_{false};
    std::stop_source stop_;
    std::optional<InterruptWatch> interrupts_;
};

}  // namespace tesvane::cli
