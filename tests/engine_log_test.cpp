// The engine log's line format, written from several threads at once.
#include "engine_log.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <regex>
#include <set>
#include <thread>

#include "test_support.h"

namespace tesvane {
namespace {

using testing::LogCapture;

TEST(EngineLog, WritesOneFormattedLinePerRecord) {
    LogCapture log;
    engine_log::info("开始扫描系统");
    engine_log::warning("careful");
    engine_log::error("broken");

    const std::string text = log.text();
    const std::regex line(
        R"(\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2},\d{3} - Tesvane - (INFO|WARNING|ERROR) - [^\r\n]*\r\n)");
    std::string rest = text;
    std::smatch match;
    std::vector<std::string> levels;
    while (std::regex_search(rest, match, line, std::regex_constants::match_continuous)) {
        levels.push_back(match[1]);
        rest = match.suffix();
    }
    EXPECT_TRUE(rest.empty()) << "unparsed: " << rest;
    EXPECT_EQ(levels, (std::vector<std::string>{"INFO", "WARNING", "ERROR"}));
    EXPECT_NE(text.find(" - Tesvane - INFO - " + testing::logged("开始扫描系统") + "\r\n"),
              std::string::npos);
}

TEST(EngineLog, NamesItsFileOnlyWhileWritingToOne) {
    const std::string path = "tesvane-log-name-test.log";
    engine_log::open_file(path);
    EXPECT_EQ(engine_log::file_path(), path);
    {
        testing::LogCapture log;  // a stream: no file to name
        EXPECT_EQ(engine_log::file_path(), "");
    }
    std::remove(path.c_str());
}

TEST(EngineLog, KeepsLineBreaksInsideMessages) {
    LogCapture log;
    engine_log::warning("Clear-RecycleBin stderr: first\nsecond");
    EXPECT_TRUE(
        log.text().ends_with(" - Tesvane - WARNING - Clear-RecycleBin stderr: first\nsecond\r\n"));
    // A stream may be a terminal: a name's controls are shown, not obeyed.
    engine_log::info("C:\\x\x1b[2J\xe2\x80\xae.tmp");
    EXPECT_TRUE(log.text().ends_with(" - INFO - C:\\x\\x1b[2J\\u202e.tmp\r\n")) << log.text();
}

TEST(EngineLog, LinesFromManyThreadsNeverInterleave) {
    constexpr int kThreads = 8;
    constexpr int kRecords = 200;
    LogCapture log;
    {
        std::vector<std::jthread> writers;
        for (int t = 0; t < kThreads; ++t) {
            writers.emplace_back([t] {
                for (int r = 0; r < kRecords; ++r) {
                    engine_log::info("thread " + std::to_string(t) + " record " +
                                     std::to_string(r) + " " + std::string(100, 'x'));
                }
            });
        }
    }
    std::set<std::string> seen;
    for (const auto& record : log.records()) {
        EXPECT_EQ(record.level, "INFO");
        EXPECT_TRUE(record.message.ends_with(std::string(100, 'x'))) << record.message;
        seen.insert(record.message.substr(0, record.message.find(" x")));
    }
    EXPECT_EQ(seen.size(), static_cast<std::size_t>(kThreads * kRecords));
}

}  // namespace
}  // namespace tesvane
