// The clean history: records read back newest first, bounded to the newest, lines that are no
// record passed over, and a file that is the user's alone and never written through a link.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>

#include "tesvane/platform/wine_prefix.h"
#endif

#include <thread>

#include "test_support.h"
#include "tesvane/clean_history.h"
#include "tesvane/path_text.h"

namespace tesvane {
namespace {

class CleanHistory : public ::testing::Test {
  protected:
    std::string text() const {
        const auto read = platform::read_small_file(path_, 1 << 20);
        return read ? read.value() : std::string("<missing>");
    }

    static HistoryRecord numbered(std::uint64_t items) {
        return {.time = "2026-01-01T00:00:00Z", .items = items};
    }

    testing::ScratchFolder scratch_;
    std::string path_ = join_path(scratch_.path(), "settings\\history.jsonl");
};

TEST_F(CleanHistory, RecordsOfAReportReadBackNewestFirst) {
    using namespace std::chrono;
    const platform::FileTime ended = sys_days{year{2026} / 12 / 18} + 1h + 3min + 20s + 999ms;
    EXPECT_EQ(utc_time_text(ended), "2026-12-18T01:03:20Z");
    const CleanReport report{.cleaned_items = {"C:\\a", "C:\\b"},
                             .errors = {{"C:\\c", "denied"}},
                             .freed_space = 30,
                             .deleted_bytes = 10,
                             .recycled_bytes = 20,
                             .backed_up_bytes = 25,
                             .backup_set = "/backups/20261218_010320"};
    const HistoryRecord by_plan = history_record(report, "Weekly \"tidy\"", ended);
    EXPECT_EQ(by_plan, (HistoryRecord{.time = "2026-12-18T01:03:20Z",
                                      .plan = "Weekly \"tidy\"",
                                      .items = 2,
                                      .deleted_bytes = 10,
                                      .recycled_bytes = 20,
                                      .backed_up_bytes = 25,
                                      .errors = 1,
                                      .backup_set = "/backups/20261218_010320"}));
    const HistoryRecord by_hand = history_record(
        CleanReport{.cleaned_items = {}, .errors = {}, .cancelled = true}, std::nullopt, ended);
    EXPECT_EQ(by_hand.backup_set, std::nullopt);
    EXPECT_TRUE(by_hand.cancelled);

    EXPECT_TRUE(read_history(path_).empty());
    ASSERT_TRUE(append_history(path_, by_plan));
    ASSERT_TRUE(append_history(path_, by_hand));
    EXPECT_EQ(read_history(path_), (std::vector<HistoryRecord>{by_hand, by_plan}));
    EXPECT_EQ(read_history(path_, 1), (std::vector<HistoryRecord>{by_hand}));
    const std::string lines = text();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), 2);
}

TEST_F(CleanHistory, OnlyTheNewestRecordsAreKept) {
    for (std::uint64_t items = 1; items <= 5; ++items) {
        ASSERT_TRUE(append_history(path_, numbered(items), 3));
    }
    EXPECT_EQ(read_history(path_),
              (std::vector<HistoryRecord>{numbered(5), numbered(4), numbered(3)}));
}

// Cleans ending at once, as the window's and a plan's run may: each append is made to the
// file as the others left it.
TEST_F(CleanHistory, AppendsAtOnceLoseNoRecord) {
    constexpr int kWriters = 8;
    constexpr int kEach = 10;
    std::vector<std::thread> writers;
    for (int writer = 0; writer < kWriters; ++writer) {
        writers.emplace_back([this] {
            for (int record = 0; record < kEach; ++record) {
                EXPECT_TRUE(append_history(path_, numbered(1)));
            }
        });
    }
    for (std::thread& writer : writers) {
        writer.join();
    }
    EXPECT_EQ(read_history(path_).size(), std::size_t{kWriters * kEach});
}

// Lines written by hand, cut short or of the wrong shape are passed over and dropped by the
// next append; a record with a key this version does not know keeps it.
TEST_F(CleanHistory, LinesThatAreNoRecordArePassedOver) {
    const std::string later =
        R"({"time":"t1","plan":null,"items":1,"deleted_bytes":0,"recycled_bytes":0,)"
        R"("backed_up_bytes":0,"errors":0,"backup_set":null,"cancelled":false,"host":"pc"})";
    const std::vector<std::string> bad = {
        "not json",
        R"({"time":"t2","items":1)",
        "[1,2]",
        R"({"time":5,"items":1,"deleted_bytes":0,"recycled_bytes":0,"backed_up_bytes":0,"errors":0})",
        R"({"time":"t3","items":-1,"deleted_bytes":0,"recycled_bytes":0,"backed_up_bytes":0,"errors":0})",
        R"({"time":"t4","plan":7,"items":1,"deleted_bytes":0,"recycled_bytes":0,"backed_up_bytes":0,"errors":0})",
        R"({"time":"t5","items":1,"deleted_bytes":0.5,"recycled_bytes":0,"backed_up_bytes":0,"errors":0})",
        std::string(100, '['),
        "",
    };
    std::string file;
    for (const std::string& line : bad) {
        file += line + "\n";
    }
    scratch_.write_file("settings\\history.jsonl", file + later + "\n" + bad[0]);
    const std::vector<HistoryRecord> read = read_history(path_);
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0].time, "t1");

    ASSERT_TRUE(append_history(path_, numbered(2)));
    EXPECT_EQ(text().find(later + "\n"), 0u) << text();
    EXPECT_EQ(read_history(path_).size(), 2u);
}

#ifndef _WIN32
// The history says what was cleaned and where the copies went: the user's alone. A link put
// at its place is neither followed nor replaced.
TEST_F(CleanHistory, TheFileIsTheUsersAloneAndNeverALink) {
    ASSERT_TRUE(append_history(path_, numbered(1)));
    struct stat info;
    ASSERT_EQ(::stat(platform::native_path(path_).c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    const std::string target = scratch_.write_file("elsewhere.txt", "mine");
    ASSERT_TRUE(platform::remove_file(path_));
    ASSERT_TRUE(testing::make_file_link(target, path_));
    EXPECT_FALSE(append_history(path_, numbered(2)));
    EXPECT_TRUE(read_history(path_).empty());
    EXPECT_EQ(platform::read_small_file(target, 16).value(), "mine");
}
#endif

}  // namespace
}  // namespace tesvane
