// The engine log's line format, written from several threads at once, and the log file's
// batched writes.
#include "tesvane/engine_log.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <regex>
#include <set>
#include <sstream>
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

// The log file as it is on the disk now.
std::string file_text(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// The messages of the file's whole lines, and whether a part line follows them.
std::pair<std::vector<std::string>, bool> file_messages(const std::string& path) {
    const std::string text = file_text(path);
    std::vector<std::string> messages;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
        const std::string line = text.substr(start, end - start);
        messages.push_back(line.substr(line.find(" - ", line.find(" - Tesvane - ") + 13) + 3));
    }
    return {messages, start != text.size()};
}

class LogFile : public ::testing::Test {
  protected:
    void SetUp() override {
        // A file of each test's own: ctest runs the tests side by side in one folder.
        path_ = std::string("tesvane-log-") +
                ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".log";
        std::remove(path_.c_str());
        engine_log::open_file(path_);
    }
    void TearDown() override {
        engine_log::open_stream(std::cerr);
        std::remove(path_.c_str());
    }
    std::string path_;
};

TEST_F(LogFile, WarningsErrorsAndFlushWriteEveryLineBeforeThem) {
    const std::vector<std::pair<std::function<void()>, std::vector<std::string>>> steps = {
        {[] {
             engine_log::info("one");
             engine_log::info("two");
             engine_log::warning("three");
         },
         {"one", "two", "three"}},
        {[] {
             engine_log::info("four");
             engine_log::error("five");
         },
         {"one", "two", "three", "four", "five"}},
        {[] {
             engine_log::info("six");
             engine_log::flush();
         },
         {"one", "two", "three", "four", "five", "six"}},
    };
    for (const auto& [step, expected] : steps) {
        step();
        EXPECT_EQ(file_messages(path_), std::make_pair(expected, false));
    }
}

TEST_F(LogFile, LinesReachTheFileUnaskedSoon) {
    engine_log::info("on its own");
    // Far longer than the writer waits: the line must come without a flush or a warning.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (file_messages(path_).first.empty() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_EQ(file_messages(path_), std::make_pair(std::vector<std::string>{"on its own"}, false));
}

TEST_F(LogFile, ManyThreadsLinesAreWholeAndAllThereOnceTheFileIsClosed) {
    constexpr int kThreads = 8;
    constexpr int kRecords = 300;  // several batches' worth
    {
        std::vector<std::jthread> writers;
        for (int t = 0; t < kThreads; ++t) {
            writers.emplace_back([t] {
                for (int r = 0; r < kRecords; ++r) {
                    engine_log::info(std::to_string(t) + "." + std::to_string(r) + " " +
                                     std::string(150, 'x'));
                }
            });
        }
    }
    engine_log::open_stream(std::cerr);  // drops the file's sink, which writes what it holds
    const auto [messages, part_line] = file_messages(path_);
    EXPECT_FALSE(part_line);
    std::set<std::string> seen;
    for (const std::string& message : messages) {
        EXPECT_TRUE(message.ends_with(" " + std::string(150, 'x'))) << message;
        seen.insert(message.substr(0, message.find(' ')));
    }
    EXPECT_EQ(messages.size(), static_cast<std::size_t>(kThreads * kRecords));
    EXPECT_EQ(seen.size(), static_cast<std::size_t>(kThreads * kRecords));
}

#ifndef _WIN32
// A program that ends by exit(), from its main thread, from another, or while other threads
// are still logging, keeps its exit code and finds every line it logged before in the file.
// (POSIX only: gtest's death tests do not run under Wine.)
TEST(EngineLog, EndingByExitKeepsTheExitCodeAndTheLinesBefore) {
    // The test's own log is a stream, with no writer thread that a forked child would lack.
    const std::string path = "tesvane-log-ending-by-exit.log";
    const std::vector<std::pair<std::string, std::function<void()>>> endings = {
        {"from main", [] { std::exit(3); }},
        {"from a thread", [] { std::thread([] { std::exit(3); }).join(); }},
        {"while threads log",
         [] {
             for (int t = 0; t < 4; ++t) {
                 std::thread([] {
                     for (int r = 0;; ++r) {
                         engine_log::info("busy " + std::to_string(r));
                     }
                 }).detach();
             }
             std::this_thread::sleep_for(std::chrono::milliseconds(20));
             std::exit(3);
         }},
    };
    for (const auto& [name, end] : endings) {
        SCOPED_TRACE(name);
        std::remove(path.c_str());
        EXPECT_EXIT(
            {
                engine_log::open_file(path);
                for (int r = 0; r < 1000; ++r) {
                    engine_log::info("line " + std::to_string(r));
                }
                end();
            },
            ::testing::ExitedWithCode(3), "");
        const std::vector<std::string> messages = file_messages(path).first;
        ASSERT_GE(messages.size(), 1000u);
        EXPECT_EQ(messages[999], "line 999");
    }
    std::remove(path.c_str());
}
#endif

}  // namespace
}  // namespace tesvane
