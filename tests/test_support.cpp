#include "test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <iostream>

#include "tesvane/engine_log.h"
#include "tesvane/path_text.h"

namespace tesvane::testing {

namespace {
// Bumped for every scratch folder, so two folders made within the same clock tick still get
// different names.
std::atomic<int> scratch_counter{0};
}

ScratchFolder::ScratchFolder() {
    const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    // The name takes the form C:\tesvane-test-<stamp>-<n>, for example C:\tesvane-test-123456-0
    // for the first folder of a run.
    path_ = "C:\\tesvane-test-" + std::to_string(stamp) + "-" + std::to_string(scratch_counter++);
    const auto created = platform::create_directories(path_);
    if (!created) {
        // A failure is recorded but construction goes on, so path_ is set even when the folder is
        // missing.
        ADD_FAILURE() << "cannot create " << path_ << ": " << created.error().description;
    }
}

ScratchFolder::~ScratchFolder() {
    // Best effort: a test that fails may leave something held; the prefix is the tests' own.
    (void)platform::remove_tree(path_);
}

std::string ScratchFolder::make_folder(const std::string& relative) const {
    const std::string folder = join_path(path_, relative);
    const auto created = platform::create_directories(folder);
    if (!created) {
        ADD_FAILURE() << "cannot create " << folder << ": " << created.error().description;
    }
    return folder;
}

std::string ScratchFolder::write_file(const std::string& relative,
                                      const std::string& contents) const {
    const std::string file = join_path(path_, relative);
    // path_ always starts with "C:\", so a backslash is always found and the substring is the
    // parent folder.
    const std::size_t separator = file.find_last_of('\\');
    EXPECT_TRUE(platform::create_directories(file.substr(0, separator)));
    write_file_at(file, contents);
    return file;
}

std::string contents_of(const std::string& path) {
    auto read = platform::read_small_file(path, 1 << 24);
    // Any read failure gives the marker text instead, so a comparison fails with a readable value.
    return read ? read.value() : "<unreadable>";
}

std::vector<std::string> names_in(const std::string& folder) {
    std::vector<std::string> names;
    // A folder that cannot be listed leaves names empty rather than failing the test.
    if (const auto listed = platform::list_directory(folder)) {
        for (const auto& entry : listed.value()) {
            names.push_back(entry.name);
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

LogCapture::LogCapture() {
    engine_log::open_stream(stream_);
}

LogCapture::~LogCapture() {
    // Always switches back to std::cerr, whatever stream was in use before the capture began.
    engine_log::open_stream(std::cerr);
}

std::vector<LogRecord> LogCapture::records() const {
    std::vector<LogRecord> records;
    const std::string all = stream_.str();
    for (std::size_t start = 0; start < all.size();) {
        // Records are separated by CR LF; a last line without one runs to the end of the text.
        std::size_t end = all.find("\r\n", start);
        if (end == std::string::npos) {
            end = all.size();
        }
        const std::string line = all.substr(start, end - start);
        // Skipping two characters passes over the CR LF; after the last line, start goes past the
        // size and the loop ends.
        start = end + 2;
        // "date time,ms - Tesvane - LEVEL - message"
        const std::size_t level_start = line.find(" - Tesvane - ");
        // Lines without the " - Tesvane - " marker are skipped and produce no record.
        if (level_start == std::string::npos) {
            continue;
        }
        // 13 is the length of " - Tesvane - ", so level_begin points at the first letter of the
        // level.
        const std::size_t level_begin = level_start + 13;
        const std::size_t level_end = line.find(" - ", level_begin);
        // For "d t,ms - Tesvane - WARNING - disk full" the level is "WARNING" and the message is
        // "disk full"; the +3 skips " - ".
        records.push_back(
            {line.substr(level_begin, level_end - level_begin), line.substr(level_end + 3)});
    }
    return records;
}

std::vector<std::string> LogCapture::messages() const {
    std::vector<std::string> messages;
    for (const LogRecord& record : records()) {
        messages.push_back(record.message);
    }
    return messages;
}

}  // namespace tesvane::testing
