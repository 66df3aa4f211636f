#include "tesvane/engine_log.h"

#include <spdlog/logger.h>
#include <spdlog/pattern_formatter.h>
#include <spdlog/sinks/ostream_sink.h>
#include <spdlog/sinks/stdout_sinks.h>

#include <cstdlib>
#include <memory>
#include <mutex>

#include "log_file_sink.h"
#include "tesvane/control_escapes.h"
#include "tesvane/platform/platform.h"

namespace tesvane::engine_log {

namespace {

constexpr const char* kLoggerName = "Tesvane";
// Milliseconds (%e) are cut off, not rounded; %* is the level name below.
constexpr const char* kPattern = "%Y-%m-%d %H:%M:%S,%e - %n - %* - %v";

class LevelName : public spdlog::custom_flag_formatter {
  public:
    void format(const spdlog::details::log_msg& message, const std::tm&,
                spdlog::memory_buf_t& destination) override {
        std::string_view name = "INFO";
        if (message.level == spdlog::level::warn) {
            name = "WARNING";
        } else if (message.level >= spdlog::level::err) {
            name = "ERROR";
        }
        destination.append(name.data(), name.data() + name.size());
    }
    std::unique_ptr<custom_flag_formatter> clone() const override {
        return std::make_unique<LevelName>();
    }
};

// Records at `flush_level` and above are written out before the call returns; a stream's
// every record is, the log file's warnings and errors with all lines before them.
std::shared_ptr<spdlog::logger> make_logger(spdlog::sink_ptr sink,
                                            spdlog::level::level_enum flush_level) {
    auto formatter =
        std::make_unique<spdlog::pattern_formatter>(spdlog::pattern_time_type::local, "\r\n");
    formatter->add_flag<LevelName>('*').set_pattern(kPattern);
    sink->set_formatter(std::move(formatter));
    auto logger = std::make_shared<spdlog::logger>(kLoggerName, std::move(sink));
    logger->set_level(spdlog::level::info);
    logger->flush_on(flush_level);
    return logger;
}

void flush_at_exit();

// Replaced only at start-up or in a test's set-up; records are written under the sink's lock.
// Never destroyed: a thread still logging while the program ends would find the log file's
// sink half gone (its writer joined, then the base's pure virtual write), so instead an exit
// handler writes out the lines it holds back.
std::shared_ptr<spdlog::logger>& current_logger() {
    static auto* const logger = [] {
        auto* made = new std::shared_ptr<spdlog::logger>(
            make_logger(std::make_shared<spdlog::sinks::stderr_sink_mt>(), spdlog::level::info));
        std::atexit(flush_at_exit);
        return made;
    }();
    return *logger;
}

void flush_at_exit() {
    current_logger()->flush();
}

// Set with the logger, as it is; never destroyed, as the logger.
std::string& current_file_path() {
    static auto* const path = new std::string;
    return *path;
}

void write(spdlog::level::level_enum level, std::string_view message) {
    // Without a log file the lines reach a terminal, where a name's controls must not act.
    const std::string encoded = platform::to_log_encoding(
        current_file_path().empty() ? escape_controls(message, LineBreaks::keep)
                                    : std::string(message));
    current_logger()->log(level, spdlog::string_view_t(encoded.data(), encoded.size()));
}

}  // namespace

void open_file(const std::string& path) {
    try {
        current_logger() = make_logger(std::make_shared<LogFileSink>(path), spdlog::level::warn);
        current_file_path() = path;
    } catch (const spdlog::spdlog_ex& failure) {
        current_logger() =
            make_logger(std::make_shared<spdlog::sinks::stderr_sink_mt>(), spdlog::level::info);
        current_file_path().clear();
        warning("无法打开日志文件 " + path + ": " + failure.what());
    }
}

void open_stream(std::ostream& stream) {
    current_logger() = make_logger(std::make_shared<spdlog::sinks::ostream_sink_mt>(stream, true),
                                   spdlog::level::info);
    current_file_path().clear();
}

const std::string& file_path() {
    return current_file_path();
}

void flush() {
    current_logger()->flush();
}

void info(std::string_view message) {
    write(spdlog::level::info, message);
}
void warning(std::string_view message) {
    write(spdlog::level::warn, message);
}
void error(std::string_view message) {
    write(spdlog::level::err, message);
}

}  // namespace tesvane::engine_log
