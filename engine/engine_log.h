// The engine logger "Tesvane": the one log the whole program writes, from any thread.
// Each record is one whole line, "2024-05-01 14:03:07,045 - Tesvane - INFO - message",
// ended by CR LF and flushed before the call returns.
#pragma once

#include <ostream>
#include <string>
#include <string_view>

namespace tesvane::engine_log {

// Opens the log file for appending, creating it when missing. When it cannot be opened the
// records go to standard error instead, and the program carries on. Until this is called,
// records go to standard error.
void open_file(const std::string& path = "cleaner.log");

// Sends the records to a stream instead, in the same line format; the stream must outlive
// the logging. For tests and tools.
void open_stream(std::ostream& stream);

// The log file as `open_file` was given it; empty while the records go anywhere else.
const std::string& file_path();

void info(std::string_view message);
void warning(std::string_view message);
void error(std::string_view message);

}  // namespace tesvane::engine_log
