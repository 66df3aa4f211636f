#include "progress_display.h"

#include <cstdio>

#include "tesvane/size_text.h"

namespace tesvane::cli {

namespace {

// "18,204": digits in groups of three, whatever the locale.
std::string grouped(std::uint64_t value) {
    const std::string digits = std::to_string(value);
    std::string text;
    for (std::size_t index = 0; index < digits.size(); ++index) {
        if (index > 0 && (digits.size() - index) % 3 == 0) {
            text += ',';
        }
        text += digits[index];
    }
    return text;
}

std::string seconds_text(std::chrono::duration<double> elapsed) {
    char text[32];
    std::snprintf(text, sizeof text, "[%.1f s] ", elapsed.count());
    return text;
}

std::string fitted(std::string line) {
    if (line.size() > kLineWidth) {
        line.resize(kLineWidth);
    }
    return line;
}

}  // namespace

std::string scan_progress_line(const ScanProgress& progress,
                               std::chrono::duration<double> elapsed) {
    std::string line =
        seconds_text(elapsed) + "Scanning " + std::to_string(progress.scanners_done) + "/" +
        std::to_string(progress.scanners_total) + ", " + grouped(progress.items_found) +
        " items, " + grouped(progress.folders_read) + " folders";
    if (!progress.last_finished.empty()) {
        line += ", last: " + progress.last_finished;
    }
    return fitted(std::move(line));
}

std::string clean_progress_line(const CleanProgress& progress, bool simulate,
                                std::chrono::duration<double> elapsed) {
    const std::string counts = std::to_string(progress.items_done) + "/" +
                               std::to_string(progress.items_total) + " items, " +
                               grouped(progress.files_removed) + " files";
    const std::string size = format_size(static_cast<double>(progress.bytes_freed));
    return fitted(seconds_text(elapsed) +
                  (simulate ? "Simulating " + counts + ", " + size + " would be freed"
                            : "Cleaning " + counts + " removed, " + size + " freed"));
}

std::string restore_progress_line(const RestoreProgress& progress, bool simulate,
                                  std::chrono::duration<double> elapsed) {
    const std::string counts = std::to_string(progress.files_done) + "/" +
                               std::to_string(progress.files_total) + " files, ";
    const std::string size = format_size(static_cast<double>(progress.bytes_restored));
    return fitted(seconds_text(elapsed) +
                  (simulate ? "Simulating restore " + counts + size + " would be restored"
                            : "Restoring " + counts + size + " restored"));
}

ProgressDisplay::ProgressDisplay(std::FILE* stream, bool simulate)
    : stream_(stream), simulate_(simulate), start_(std::chrono::steady_clock::now()) {}

void ProgressDisplay::scan_progress(const ScanProgress& progress) {
    show(scan_progress_line(progress, std::chrono::steady_clock::now() - start_));
}

void ProgressDisplay::clean_progress(const CleanProgress& progress) {
    show(clean_progress_line(progress, simulate_, std::chrono::steady_clock::now() - start_));
}

void ProgressDisplay::restore_progress(const RestoreProgress& progress) {
    show(restore_progress_line(progress, simulate_, std::chrono::steady_clock::now() - start_));
}

void ProgressDisplay::show(const std::string& line) {
    // What is left of a longer line before is blanked.
    const std::string blank(shown_ > line.size() ? shown_ - line.size() : 0, ' ');
    std::fprintf(stream_, "\r%s%s", line.c_str(), blank.c_str());
    std::fflush(stream_);
    shown_ = line.size();
}

void ProgressDisplay::clear() {
    if (shown_ == 0) {
        return;
    }
    std::fprintf(stream_, "\r%s\r", std::string(shown_, ' ').c_str());
    std::fflush(stream_);
    shown_ = 0;
}

}  // namespace tesvane::cli
