// What tesvane-cli prints: records as JSON with their keys in order, the scan and restore
// summaries, and the progress line on standard error.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>

#include "json_output.h"
#include "progress_display.h"
#include "restore_output.h"
#include "scan_summary.h"
#include "tesvane/size_text.h"

namespace tesvane {
namespace {

TEST(CliOutput, DiskRecordIsWholeNumbersOnlyWhenZero) {
    EXPECT_EQ(cli::to_json(DiskUsage{}).dump(), R"({"total":0,"used":0,"free":0,"percent":0})");
    // 512 << 30 bytes total and 128 << 30 free come out as 512.0 and 128.0, so the figures are in
    // units of 2^30 bytes. Used is their difference, 384.0, and percent is used over total: 384 /
    // 512 = 75.0.
    EXPECT_EQ(cli::to_json(disk_usage_from_bytes(512ull << 30, 128ull << 30)).dump(),
              R"({"total":512.0,"used":384.0,"free":128.0,"percent":75.0})");
}

TEST(CliOutput, ScanResultsKeepKeyOrderAndOptionalFields) {
    ScanResults results;
    results["downloads"].push_back(
        {.path = "C:\\Users\\me\\Downloads", .size = 5, .type = "downloads", .file_count = 2});
    results["large_files"].push_back({.path = "C:\\Users\\me\\a.iso",
                                      .size = 104857600,
                                      .type = "large_files",
                                      .modified = "2024-05-01 14:03:07",
                                      .extension = ".iso"});
    const cli::Json json = cli::to_json(results);

    // Every category key is present even though only two categories hold records. The loop below
    // checks that items() yields the keys in CATEGORY_KEYS order.
    ASSERT_EQ(json.size(), kCategoryCount);
    std::size_t index = 0;
    for (const auto& [key, items] : json.items()) {
        EXPECT_EQ(key, CATEGORY_KEYS[index++]);
    }
    // A record writes only the optional fields it has. The downloads folder has file_count but no
    // modified or extension, and the large file is the reverse. The fixed fields path, size and
    // type come first.
    EXPECT_EQ(json["downloads"][0].dump(),
              R"({"path":"C:\\Users\\me\\Downloads","size":5,"type":"downloads","file_count":2})");
    EXPECT_EQ(json["large_files"][0].dump(),
              R"({"path":"C:\\Users\\me\\a.iso","size":104857600,"type":"large_files",)"
              R"("modified":"2024-05-01 14:03:07","extension":".iso"})");
    // A category with no records is written as an empty array, not left out or null.
    EXPECT_TRUE(json["temp"].is_array() && json["temp"].empty());
}

TEST(CliOutput, SummaryListsNonEmptyCategoriesAndTheTotal) {
    ScanResults results;
    results["temp"].push_back({.path = "a", .size = 1024, .type = "temp"});
    results["temp"].push_back({.path = "b", .size = 512, .type = "temp"});
    results["logs"].push_back({.path = "c", .size = 100, .type = "logs"});
    // Rows list only the categories that hold records: the name padded to a column, then the count
    // and the size. Temp is 1024 + 512 = 1536 bytes, shown as 1.50 KB. The total is 1636 bytes,
    // and 1636 / 1024 = 1.597, shown as 1.60 KB.
    EXPECT_EQ(cli::scan_summary(results),
              "temp                      2  1.50 KB\n"
              "logs                      1  100 B\n"
              "total                     3  1.60 KB\n");
}

// Each category keeps its own sum; the total is what cleaning everything frees.
TEST(CliOutput, SummaryTotalCountsBytesThatCategoriesShareOnce) {
    // The temp and logs paths differ only in letter case, and a.iso lies inside the downloads
    // folder. The total therefore counts 100 + 1024 = 1124 bytes, shown as 1.10 KB, instead of the
    // 1736 the rows add up to, while the item count stays 4.
    ScanResults results;
    results["temp"].push_back({.path = "C:\\Windows\\Temp\\a.tmp", .size = 100, .type = "temp"});
    results["logs"].push_back({.path = "c:\\windows\\temp\\A.TMP", .size = 100, .type = "logs"});
    results["downloads"].push_back(
        {.path = "C:\\Users\\me\\Downloads", .size = 1024, .type = "downloads", .file_count = 2});
    results["large_files"].push_back(
        {.path = "C:\\Users\\me\\Downloads\\a.iso", .size = 512, .type = "large_files"});
    EXPECT_EQ(cli::scan_summary(results),
              "temp                      1  100 B\n"
              "logs                      1  100 B\n"
              "downloads                 1  1.00 KB\n"
              "large_files               1  512 B\n"
              "total                     4  1.10 KB\n");
}

}  // namespace
}  // namespace tesvane

namespace tesvane {
namespace {

TEST(CliOutput, StreamedScanJsonReadsBackAsTheRecords) {
    ScanResults results;
    // Backslashes, a quote, CJK text, a tab and the control byte 0x01 must each come out escaped
    // or unchanged in the streamed text.
    results["temp"].push_back(
        {.path = "C:\\Temp\\\"quoted\" 清理\t\x01.tmp", .size = 7, .type = "temp"});
    results["temp"].push_back({.path = "C:\\Temp\\b", .size = 1, .type = "temp"});
    // A path that opens with a quote and ends in a backslash and a newline puts escapes at both
    // edges of a string.
    results["temp"].push_back({.path = "\"C:\\Temp\\\n", .size = 1, .type = "temp"});
    results["downloads"].push_back(
        {.path = "C:\\Users\\me\\Downloads", .size = 5, .type = "downloads", .file_count = 2});
    // Enough items that the text is written out in several pieces.
    for (std::uint64_t n = 0; n < 3000; ++n) {
        // Sizes go up to 2999 * 1000003, near 3e9, which is past the 32-bit range, so they must be
        // written as 64-bit numbers.
        results["logs"].push_back(
            {.path = "C:\\Windows\\Logs\\CBS\\CbsPersist_" + std::to_string(n) + ".log",
             .size = n * 1000003,
             .type = "logs"});
    }
    // Compact and pretty output must both parse back to exactly the document to_json builds, so
    // the pieces must join without lost or doubled characters.
    for (bool pretty : {false, true}) {
        std::ostringstream out;
        cli::write_json(out, results, pretty);
        EXPECT_EQ(cli::Json::parse(out.str()), cli::to_json(results));
    }
}

TEST(CliOutput, NamesThatAreNoUtf8ComeOutAsUtf8FromBothWriters) {
    // Each ill-formed part becomes one U+FFFD; well-formed characters stay as they are.
    const std::string replacement = "\xEF\xBF\xBD";
    // The bytes of a sequence cut short count as one part: C3 at the end, or F0 9F 98 before x. A
    // byte that cannot continue a sequence where it stands is a part on its own. E0 cannot be
    // followed by 80, ED not by A0, F4 not by 90, and C0 never starts one, so each of those inputs
    // gives one U+FFFD per byte. DEL (0x7F) is well-formed and kept.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"C:\\\xFF.tmp", "C:\\" + replacement + ".tmp"},
        {"a\xC3", "a" + replacement},                               // cut short at the end
        {"\xF0\x9F\x98x", replacement + "x"},                       // cut short inside
        {"\xE0\x80\x80", replacement + replacement + replacement},  // overlong
        {"\xED\xA0\x80", replacement + replacement + replacement},  // a surrogate
        {"\xF4\x90\x80\x80", replacement + replacement + replacement + replacement},
        {"\xC0\xAF\x80", replacement + replacement + replacement},
        {"é 清理 \xF0\x9F\x98\x80 \x7F", "é 清理 \xF0\x9F\x98\x80 \x7F"},
    };
    for (const auto& [name, expected] : cases) {
        ScanResults results;
        results["temp"].push_back({.path = name, .size = 1, .type = "temp"});
        std::ostringstream streamed;
        cli::write_json(streamed, results, false);
        // The built text is dumped with the replace handler because the library's default strict
        // handler throws on bytes that are not UTF-8. Both writers must then agree on the replaced
        // result.
        const std::string built =
            cli::to_json(results).dump(-1, ' ', false, cli::Json::error_handler_t::replace);
        // parse() refuses text that is not UTF-8.
        EXPECT_EQ(cli::Json::parse(streamed.str())["temp"][0]["path"], expected) << name;
        EXPECT_EQ(cli::Json::parse(built)["temp"][0]["path"], expected) << name;
    }
}

TEST(CliOutput, SummaryTotalsStopAtTheLargestSizeInsteadOfWrapping) {
    ScanResults results;
    // Two records of 2^63 bytes sum to 2^64, which would wrap to 0 in a 64-bit total. The temp row
    // and the total of all three records must instead show the largest 64-bit size.
    const std::uint64_t half = std::uint64_t{1} << 63;
    results["temp"].push_back({.path = "a", .size = half, .type = "temp"});
    results["temp"].push_back({.path = "b", .size = half, .type = "temp"});
    results["logs"].push_back({.path = "c", .size = half, .type = "logs"});
    const std::string largest = format_size(18446744073709551615.0);
    const std::string summary = cli::scan_summary(results);
    EXPECT_NE(summary.find("temp                      2  " + largest + "\n"), std::string::npos)
        << summary;
    EXPECT_NE(summary.find("total                     3  " + largest + "\n"), std::string::npos)
        << summary;
}

// The restore report written in pieces is the document to_json builds, keys in order, for an
// empty report, a cancelled simulation and one long enough to be written in several pieces.
TEST(CliOutput, StreamedRestoreJsonReadsBackAsTheReport) {
    RestoreReport empty;
    RestoreReport cancelled{.restored = {{"C:\\\"a\"\t.txt", "C:\\\"a\" (restored)\t.txt", 3}},
                            .skipped = {{"C:\\b\xFF", "文件已存在"}},
                            .errors = {{"C:\\c", "不安全的路径"}, {"C:\\d\n", "x"}},
                            .restored_bytes = 3,
                            .simulated = true,
                            .cancelled = true};
    RestoreReport many;
    for (std::uint64_t n = 0; n < 3000; ++n) {
        const std::string path = "C:\\Users\\me\\AppData\\Local\\Temp\\f" + std::to_string(n);
        many.restored.push_back({path, path, n});
        many.errors.push_back({path + ".x", "恢复的文件已不在原路径"});
    }
    for (const RestoreReport* report : {&empty, &cancelled, &many}) {
        std::ostringstream out;
        cli::write_json(out, *report);
        const std::string built =
            cli::to_json(*report).dump(-1, ' ', false, cli::Json::error_handler_t::replace);
        // Both texts are parsed and dumped again, so they are compared as documents. The built
        // text uses the replace handler because the \xFF in a skipped path would make a strict
        // dump throw.
        EXPECT_EQ(cli::Json::parse(out.str()).dump(), cli::Json::parse(built).dump());
    }
}

TEST(CliOutput, RestoreSummaryCountsEachListAndNamesEveryError) {
    // Each count row pads its label to one column. Only the restored row carries a size, and every
    // error follows on its own indented line as path: reason.
    const RestoreReport report{.restored = {{"C:\\a", "C:\\a", 1000}, {"C:\\b", "C:\\b", 24}},
                               .skipped = {{"C:\\c", "文件已存在"}},
                               .errors = {{"C:\\d", "不安全的路径"}},
                               .restored_bytes = 1024};
    EXPECT_EQ(cli::restore_summary(report), "restored             2  " + format_size(1024) +
                                                "\nskipped              1\n"
                                                "errors               1\n  C:\\d: 不安全的路径\n");
    // A simulated report labels its first row "would restore", and a cancelled one ends with a
    // "cancelled" line.
    RestoreReport simulated{.simulated = true, .cancelled = true};
    EXPECT_EQ(cli::restore_summary(simulated),
              "would restore        0  " + format_size(0) +
                  "\nskipped              0\nerrors               0\ncancelled\n");
}

// A name in the summary is terminal text: a line break or an escape sequence in it is
// written escaped, so it can neither forge a line of counts nor move the cursor.
TEST(CliOutput, RestoreSummaryEscapesTheControlsOfAnErrorsPath) {
    // The newline and ESC in the path and the carriage return in the reason come out as the text
    // \x0a, \x1b and \x0d. The CJK reason stays as it is.
    const RestoreReport report{.errors = {{"C:\\d\nrestored      9999\x1b[2J", "不安全的路径\r"}}};
    EXPECT_EQ(cli::restore_summary(report),
              "restored             0  " + format_size(0) +
                  "\nskipped              0\nerrors               1\n"
                  "  C:\\d\\x0arestored      9999\\x1b[2J: 不安全的路径\\x0d\n");
}

// A cancelled clean says so; the report of a whole clean keeps the keys it always had, and
// the parts of freed_space come beside it.
TEST(CliOutput, CleanReportNamesACancelOnlyWhenThereWasOne) {
    // With cancelled left false, the cancelled key is left out entirely. The three byte fields
    // follow freed_space in that order, written as given.
    CleanReport report{.cleaned_items = {"C:\\a.tmp"},
                       .errors = {},
                       .freed_space = 3,
                       .deleted_bytes = 1,
                       .recycled_bytes = 2,
                       .backed_up_bytes = 3};
    EXPECT_EQ(cli::to_json(report).dump(),
              R"({"cleaned_items":["C:\\a.tmp"],"errors":[],"freed_space":3,)"
              R"("deleted_bytes":1,"recycled_bytes":2,"backed_up_bytes":3})");
    // Setting cancelled adds "cancelled":true as the last key and leaves everything before it
    // unchanged.
    report.cancelled = true;
    EXPECT_EQ(cli::to_json(report).dump(),
              R"({"cleaned_items":["C:\\a.tmp"],"errors":[],"freed_space":3,)"
              R"("deleted_bytes":1,"recycled_bytes":2,"backed_up_bytes":3,"cancelled":true})");
}

TEST(CliOutput, ProgressLinesGiveTimeCountAndWhatIsDoneWithinOneTerminalLine) {
    using std::chrono::duration;
    // This progress holds enough that its line fills kLineWidth, as the check after the loop
    // shows.
    const ScanProgress scanning{.scanners_done = 21,
                                .scanners_total = 33,
                                .last_finished = "installer_cache",
                                .items_found = 18204,
                                .folders_read = 111041337};
    const CleanProgress cleaning{
        .items_done = 3, .items_total = 10, .files_removed = 45210, .bytes_freed = 1288490189};
    // Elapsed time has one decimal, so 0.04 shows as 0.0 and 3.24 as 3.2. Counts get thousands
    // separators. 1288490189 bytes over 2^30 is just over 1.2, shown as 1.20 GB. A default
    // ScanProgress shows /33 with no "last:" part, and a simulation words its line as "would be
    // freed".
    const std::vector<std::pair<std::string, std::string>> cases = {
        {cli::scan_progress_line(ScanProgress{}, duration<double>(0.04)),
         "[0.0 s] Scanning 0/33, 0 items, 0 folders"},
        {cli::scan_progress_line(scanning, duration<double>(3.24)),
         "[3.2 s] Scanning 21/33, 18,204 items, 111,041,337 folders, last: installer_cache"},
        {cli::clean_progress_line(cleaning, false, duration<double>(61)),
         "[61.0 s] Cleaning 3/10 items, 45,210 files removed, 1.20 GB freed"},
        {cli::clean_progress_line(cleaning, true, duration<double>(0.5)),
         "[0.5 s] Simulating 3/10 items, 45,210 files, 1.20 GB would be freed"},
    };
    for (const auto& [line, expected] : cases) {
        // Each line is cut at kLineWidth. Shorter lines come back without padding, since they must
        // equal the whole expected text.
        EXPECT_EQ(line, expected.substr(0, cli::kLineWidth));
    }
    EXPECT_EQ(cli::scan_progress_line(scanning, duration<double>(3.24)).size(), cli::kLineWidth);
}

// Each line overwrites the one before, a shorter one blanks what is left of it, and the end
// leaves the cursor at the start of an empty line.
TEST(CliOutput, ProgressDisplayRewritesItsLineAndClearsIt) {
    // The display writes to a temporary file so that every byte it wrote can be read back.
    std::FILE* stream = std::tmpfile();
    if (stream == nullptr) {
        GTEST_SKIP() << "no temporary file here";
    }
    cli::ProgressDisplay display(stream, false);
    display.clean_progress({.items_done = 1, .items_total = 10, .files_removed = 12345});
    display.clean_progress({.items_done = 2, .items_total = 10, .files_removed = 7});
    display.clear();
    display.clear();  // nothing shown: nothing written

    std::rewind(stream);
    std::string written;
    for (int c = std::fgetc(stream); c != EOF; c = std::fgetc(stream)) {
        written += static_cast<char>(c);
    }
    std::fclose(stream);
    // The output opens with a carriage return, so the search starts at 1. The first line lies
    // between that opening \r and the next one, and the second line between that and the one
    // after.
    const std::size_t first = written.find('\r', 1);
    const std::size_t second = written.find('\r', first + 1);
    ASSERT_NE(second, std::string::npos) << written;
    const std::string first_line = written.substr(1, first - 1);
    const std::string second_line = written.substr(first + 1, second - first - 1);
    EXPECT_NE(first_line.find("Cleaning 1/10 items, 12,345 files removed"), std::string::npos);
    EXPECT_NE(second_line.find("Cleaning 2/10 items, 7 files removed"), std::string::npos);
    EXPECT_EQ(second_line.size(), first_line.size());  // ends in blanks over the longer line
    // shown is the visible text of the second line without its padding. Clearing must blank
    // exactly that many columns between two carriage returns, and the second clear must add
    // nothing after them.
    const std::size_t shown = second_line.find_last_not_of(' ') + 1;
    EXPECT_EQ(written.substr(second), "\r" + std::string(shown, ' ') + "\r");
}

}  // namespace
}  // namespace tesvane
