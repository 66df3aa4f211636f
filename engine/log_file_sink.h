// The log file's sink: records are gathered in memory and written as whole lines in few
// writes, so a clean of many files does not pay a system call per line. A warning or error
// goes at once with every line before it (the logger flushes on them); the other lines go
// when 64 KiB have gathered, at most kLongestWait after the first of them, on flush() and
// when the sink is dropped: a killed process loses at most that last fraction of a second.
#pragma once

#include <spdlog/details/file_helper.h>
#include <spdlog/sinks/base_sink.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace tesvane::engine_log {

class LogFileSink final : public spdlog::sinks::base_sink<std::mutex> {
  public:
    static constexpr std::chrono::milliseconds kLongestWait{200};

    // Opens `path` for appending, creating it when missing; throws spdlog::spdlog_ex when it
    // cannot.
    explicit LogFileSink(const std::string& path);
    ~LogFileSink() override;
    LogFileSink(const LogFileSink&) = delete;
    LogFileSink& operator=(const LogFileSink&) = delete;

  protected:
    void sink_it_(const spdlog::details::log_msg& message) override;
    void flush_() override;

  private:
    void write_waiting();  // with mutex_ held
    void write_in_time();  // the writer thread's loop

    spdlog::details::file_helper file_;
    spdlog::memory_buf_t waiting_;  // whole formatted lines not yet written
    std::condition_variable lines_waiting_;
    bool closing_ = false;
    std::thread writer_;  // last: started once everything it uses is in place
};

}  // namespace tesvane::engine_log
