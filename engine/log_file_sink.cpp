#include "log_file_sink.h"

#include <cstdio>

namespace tesvane::engine_log {

namespace {

constexpr std::size_t kBatchBytes = 64 * 1024;

}  // namespace

LogFileSink::LogFileSink(const std::string& path) {
    file_.open(path, false);
    writer_ = std::thread([this] { write_in_time(); });
}

LogFileSink::~LogFileSink() {
    {
        const std::lock_guard lock(mutex_);
        closing_ = true;
    }
    lines_waiting_.notify_one();
    writer_.join();
}

void LogFileSink::sink_it_(const spdlog::details::log_msg& message) {
    const bool none_waiting = waiting_.size() == 0;
    formatter_->format(message, waiting_);
    if (waiting_.size() >= kBatchBytes) {
        write_waiting();
    } else if (none_waiting) {
        lines_waiting_.notify_one();  // the writer's clock starts with the first line
    }
}

void LogFileSink::flush_() {
    write_waiting();
}

void LogFileSink::write_waiting() {
    if (waiting_.size() == 0) {
        return;
    }
    // Tried once: lines that cannot be written are reported by whoever asked and dropped,
    // as the logger does with a line it cannot write.
    try {
        file_.write(waiting_);
        file_.flush();
    } catch (...) {
        waiting_.clear();
        throw;
    }
    waiting_.clear();
}

void LogFileSink::write_in_time() {
    std::unique_lock lock(mutex_);
    while (true) {
        if (waiting_.size() == 0 && !closing_) {
            lines_waiting_.wait(lock);
            continue;
        }
        if (!closing_) {
            lines_waiting_.wait_for(lock, kLongestWait, [this] { return closing_; });
        }
        try {
            write_waiting();
        } catch (const spdlog::spdlog_ex& failure) {
            std::fprintf(stderr, "Tesvane: the log could not be written: %s\n", failure.what());
        }
        if (closing_) {
            return;
        }
    }
}

}  // namespace tesvane::engine_log
