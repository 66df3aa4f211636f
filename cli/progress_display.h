// tesvane-cli's one-line progress display: elapsed time, the count so far and what is being
// done, rewritten in place with a carriage return as the engine reports, and cleared at the
// end so that nothing of it stays on the screen.
#pragma once

#include <chrono>
#include <cstdio>
#include <string>

#include "tesvane/progress.h"

namespace tesvane::cli {

// The lines, at most kLineWidth characters, so that a carriage return finds their start on
// any usual terminal.
inline constexpr std::size_t kLineWidth = 79;
std::string scan_progress_line(const ScanProgress& progress, std::chrono::duration<double> elapsed);
std::string clean_progress_line(const CleanProgress& progress, bool simulate,
                                std::chrono::duration<double> elapsed);
std::string restore_progress_line(const RestoreProgress& progress, bool simulate,
                                  std::chrono::duration<double> elapsed);

class ProgressDisplay : public ProgressObserver {
  public:
    // Writes to `stream`; the elapsed time counts from now.
    ProgressDisplay(std::FILE* stream, bool simulate);

    void scan_progress(const ScanProgress& progress) override;
    void clean_progress(const CleanProgress& progress) override;
    void restore_progress(const RestoreProgress& progress) override;
    // Blanks the line and returns to its start; nothing when nothing is shown.
    void clear();

  private:
    void show(const std::string& line);

    std::FILE* stream_;
    bool simulate_;
    std::chrono::steady_clock::time_point start_;
    std::size_t shown_ = 0;  // characters of the line on screen
};

}  // namespace tesvane::cli
