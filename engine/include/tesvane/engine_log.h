// The engine logger "Tesvane": the one log the whole program writes, from any thread.
// Each record is one whole line, "2024-05-01 14:03:07,045 - Tesvane - INFO - message",
// ended by CR LF. A stream gets each record before the call returns; the log file gets a
// warning or error at once, with every line before it, and other lines in batches, within a
// fifth of a second, on flush() and when the program ends.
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

// Writes out the lines the log file still holds back: at the end of a clean.
void flush();

void info(std::string_view message);
void warning(std::string_view message);
void error(std::string_view message);

}  // namespace tesvane::engine_log
