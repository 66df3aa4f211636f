// What tesvane-cli reads: the items file, refused before reading unless it is a regular file
// of bounded size, and its items, with sizes checked and repeats dropped.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <streambuf>

#include "items_input.h"
#include "json_output.h"
#include "tesvane/age_cutoff.h"

namespace tesvane {
namespace {

namespace fs = std::filesystem;

// Two shapes are accepted: a bare array of items, or an object keyed by category as to_json writes
// a scan. A missing size reads as 0.
TEST(CliInput, ReadsItemsFromAnArrayOrAWholeScan) {
    const auto array = cli::Json::parse(
        R"([{"path":"C:\\a.tmp","size":3,"type":"temp"},{"path":"C:\\b","subtype":"temp_installer"}])");
    const std::vector<ScanItem> items = cli::scan_items_from_json(array);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0], (ScanItem{.path = "C:\\a.tmp", .size = 3, .type = "temp"}));
    EXPECT_EQ(items[1].size, 0u);
    EXPECT_EQ(items[1].subtype, "temp_installer");

    ScanResults results;
    results["logs"].push_back({.path = "C:\\l.log", .size = 1, .type = "logs"});
    results["temp"].push_back({.path = "C:\\t.tmp", .size = 2, .type = "temp"});
    const std::vector<ScanItem> scanned = cli::scan_items_from_json(cli::to_json(results));
    ASSERT_EQ(scanned.size(), 2u);
    // to_json writes categories in their fixed order, so temp comes out before logs although logs
    // was filled first.
    EXPECT_EQ(scanned[0].path, "C:\\t.tmp");  // category order, not insertion order
}

// Each text is valid JSON, so every throw here comes from scan_items_from_json: not a list, no
// path, a path that is not text, an entry that is no object, an object with no category key, and a
// size given as text.
TEST(CliInput, RejectsWhatIsNotAListOfItems) {
    for (const char* text : {R"("text")", R"([{"size":1}])", R"([{"path":5}])", R"([3])",
                             R"({"nope":[]})", R"([{"path":"a","size":"big"}])"}) {
        EXPECT_THROW(cli::scan_items_from_json(cli::Json::parse(text)), std::invalid_argument)
            << text;
    }
}

// Item 0 is always good and item 1 bad, so each message must begin with the index and the path
// before naming the field.
TEST(CliInput, RejectsSizesAndCountsThatAreNoWholeNumberOfBytes) {
    const std::string named = R"(item 1 (C:\b): )";
    const std::vector<std::pair<std::string, std::string>> cases = {
        {R"("size":-1)", named + R"("size" must be a whole number from 0 to )"},
        {R"("size":1.5)", named + R"("size")"},
        {R"("size":1e3)", named + R"("size")"},
        {R"("size":9223372036854775808)", named + R"("size")"},   // 2^63
        {R"("size":18446744073709551616)", named + R"("size")"},  // 2^64
        {R"("size":"5")", named + R"("size")"},
        {R"("size":true)", named + R"("size")"},
        {R"("file_count":-2)", named + R"("file_count")"},
        {R"("file_count":2.0)", named + R"("file_count")"},
        {R"("type":7)", named + R"("type" must be text)"},
        {R"("nopath":"C:\\b")", R"(item 1 has no "path")"},
    };
    for (const auto& [field, message] : cases) {
        // The nopath case leaves the path out, so its message can name only the index.
        const std::string path = field.starts_with(R"("nopath")") ? "" : R"("path":"C:\\b",)";
        const std::string text = R"([{"path":"C:\\a","size":1},{)" + path + field + "}]";
        try {
            cli::scan_items_from_json(cli::Json::parse(text));
            ADD_FAILURE() << "accepted " << text;
        } catch (const std::invalid_argument& failure) {
            EXPECT_TRUE(std::string(failure.what()).starts_with(message))
                << text << ": " << failure.what();
        }
    }
    // 9223372036854775807 is 2^63 − 1, one below the first refused size, and is accepted; a null
    // size reads as 0.
    const auto largest = cli::scan_items_from_json(cli::Json::parse(
        R"([{"path":"a","size":9223372036854775807,"file_count":0},{"path":"b","size":null}])"));
    EXPECT_EQ(largest[0].size, 9223372036854775807u);
    EXPECT_EQ(largest[0].file_count, 0u);
    EXPECT_EQ(largest[1].size, 0u);
}

// A scan's JSON fed back keeps each item's age rule, however it was written out.
TEST(CliInput, AnAgeRulesCutoffGoesOutAndComesBackAsUtcText) {
    const AgeCutoff cutoff = *parse_age_cutoff("2026-11-18T01:03:20Z");
    ScanResults results;
    results["temp"].push_back(
        {.path = "C:\\t.tmp", .size = 2, .type = "temp", .older_than = cutoff});
    results["logs"].push_back({.path = "C:\\l.log", .size = 1, .type = "logs"});
    const cli::Json built = cli::to_json(results);
    EXPECT_EQ(built["temp"][0]["older_than"], "2026-11-18T01:03:20Z");
    EXPECT_FALSE(built["logs"][0].contains("older_than"));
    std::ostringstream streamed;
    // The in-memory Json and the text that write_json streams must both read back to items equal
    // to the originals.
    cli::write_json(streamed, results, false);
    for (const cli::Json& written : {built, cli::Json::parse(streamed.str())}) {
        const std::vector<ScanItem> items = cli::scan_items_from_json(written);
        ASSERT_EQ(items.size(), 2u);
        EXPECT_EQ(items[0], results["temp"][0]);
        EXPECT_EQ(items[1], results["logs"][0]);
    }

    const auto read = [](const std::string& field) {
        return cli::scan_items_from_json(cli::Json::parse(R"([{"path":"C:\\a",)" + field + "}]"))[0]
            .older_than;
    };
    EXPECT_EQ(read(R"("older_than":null)"), kNoAgeCutoff);
    // Half a second adds 5000000 to the cutoff, so one unit of a cutoff is 100 ns.
    EXPECT_EQ(read(R"("older_than":"2026-11-18T01:03:20.5Z")"), cutoff + 5000000);
    // An empty text, a bare date, a number, an offset written other than Z, the epoch itself and a
    // trailing NUL are each refused with a message naming item 0 and the field.
    for (const char* refused :
         {R"("older_than":"")", R"("older_than":"2026-11-18")", R"("older_than":1763427800)",
          R"("older_than":"2026-11-18T01:03:20+00:00")", R"("older_than":"1970-01-01T00:00:00Z")",
          R"("older_than":"2026-11-18T01:03:20Z\u0000")"}) {
        try {
            read(refused);
            ADD_FAILURE() << "accepted " << refused;
        } catch (const std::invalid_argument& failure) {
            EXPECT_TRUE(std::string(failure.what()).starts_with(R"(item 0 (C:\a): "older_than")"))
                << refused << ": " << failure.what();
        }
    }
}

// Json::parse itself copes with this depth, as the third case shows. The nesting is refused where
// an item is expected, both in a bare array and in a category's list, but passed over inside an
// unknown field of an item, whose item is kept.
TEST(CliInput, DeeplyNestedValuesAreRefusedOrPassedOverWithoutRecursion) {
    constexpr std::size_t kDepth = 200000;  // deeper than a stack holds copies
    const std::string nested = std::string(kDepth, '[') + std::string(kDepth, ']');
    EXPECT_THROW(cli::scan_items_from_json(cli::Json::parse("[" + nested + "]")),
                 std::invalid_argument);
    EXPECT_THROW(cli::scan_items_from_json(cli::Json::parse(R"({"temp":[)" + nested + "]}")),
                 std::invalid_argument);
    const auto items = cli::scan_items_from_json(
        cli::Json::parse(R"({"temp":[{"path":"a","extra":)" + nested + "}]}"));
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].path, "a");
}

// Two items are repeats only when both type and path match: item 2 repeats item 0 and item 4
// repeats item 1, while item 3 differs by type. The last path is built to equal a length, type and
// path run together, and it is still kept.
TEST(CliInput, RepeatsAreDroppedInTheOrderOfFirstAppearance) {
    const std::vector<ScanItem> items = {
        {.path = "C:\\a", .size = 1, .type = "temp"},
        {.path = "C:\\b", .size = 2, .type = "temp"},
        {.path = "C:\\a", .size = 3, .type = "temp"},
        {.path = "C:\\a", .size = 4, .type = "logs"},
        {.path = "C:\\b", .size = 5, .type = "temp"},
        {.path = "5:tempC:\\a", .size = 6, .type = ""},  // the same key text, taken apart
    };
    const std::vector<ScanItem> unique = cli::unique_items(items);
    ASSERT_EQ(unique.size(), 4u);
    EXPECT_EQ(unique[0], items[0]);
    EXPECT_EQ(unique[1], items[1]);
    EXPECT_EQ(unique[2], items[3]);
    EXPECT_EQ(unique[3], items[5]);
    // unique_keys keeps the first appearance of each key and drops later ones, preserving order.
    EXPECT_EQ(cli::unique_keys({"temp", "logs", "temp", "logs", "cache"}),
              (std::vector<std::string>{"temp", "logs", "cache"}));
}

// Repeats are told apart as the engine tells paths apart, not by their exact text.
TEST(CliInput, RepeatsAreOnePathInAnySpelling) {
    const struct {
        const char* spelling;
        bool repeat;  // of C:\Users\Me\Temp
    } cases[] = {
        {"C:\\Users\\Me\\Temp", true},
        {"c:\\users\\me\\TEMP", true},
        {"C:/Users/Me/Temp", true},
        {"C:\\Users\\Me\\Temp\\", true},
        {"C:\\Users\\.\\Me\\x\\..\\Temp", true},
        {"D:\\Users\\Me\\Temp", false},
        {"C:\\Users\\Me\\Temp2", false},
        {"Users\\Me\\Temp", false},
    };
    // Item 0 is always kept. With a repeat the temp item in the other spelling is dropped, giving
    // 2; otherwise 3. The logs item is always last, since another type makes another item.
    for (const auto& c : cases) {
        const std::vector<ScanItem> items = {{.path = "C:\\Users\\Me\\Temp", .type = "temp"},
                                             {.path = c.spelling, .type = "temp"},
                                             {.path = c.spelling, .type = "logs"}};
        const std::vector<ScanItem> unique = cli::unique_items(items);
        ASSERT_EQ(unique.size(), c.repeat ? 2u : 3u) << c.spelling;
        EXPECT_EQ(unique[0], items[0]);
        EXPECT_EQ(unique.back(), items[2]);  // another type is another item
    }
}

// Bytes without end, as from a device or a pipe that is never closed.
class EndlessBuffer : public std::streambuf {
  protected:
    // The get area is refilled on every call and end-of-file is never returned, so a reader stops
    // only by its own limit.
    int_type underflow() override {
        setg(chunk_, chunk_, chunk_ + sizeof chunk_);
        return 'x';
    }

  private:
    char chunk_[4096] = {};
};

// Exactly the limit is accepted and one byte more is refused, so read_at_most has to try for one
// byte past the limit. The message names the source and shows the 1 << 20 limit as 1 MiB.
TEST(CliInput, ReadingStopsOneBytePastTheLimit) {
    std::istringstream within("0123456789");
    EXPECT_EQ(cli::read_at_most(within, 10, "input"), "0123456789");
    std::istringstream beyond("0123456789A");
    EXPECT_THROW(cli::read_at_most(beyond, 10, "input"), std::invalid_argument);
    EndlessBuffer endless;
    std::istream never_ending(&endless);
    try {
        cli::read_at_most(never_ending, 1 << 20, "standard input");
        ADD_FAILURE() << "an endless stream was read to its end";
    } catch (const std::invalid_argument& failure) {
        EXPECT_STREQ(failure.what(), "standard input holds more than 1 MiB");
    }
}

class ItemsFile : public ::testing::Test {
  protected:
    ItemsFile() {
        // A process-wide counter is added to the clock ticks, so fixtures made within the same
        // tick still get separate folders.
        static std::atomic<int> counter{0};
        folder_ = fs::temp_directory_path() /
                  ("tesvane-items-" +
                   std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()) +
                   "-" + std::to_string(counter++));
        fs::create_directories(folder_);
    }
    ~ItemsFile() override {
        // Removal errors are collected, not thrown, so a leftover entry cannot make the destructor
        // throw.
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
    }

    std::string write(const std::string& name, const std::string& text) const {
        const fs::path file = folder_ / name;
        // The temporary stream is flushed and closed at the end of the statement, before the path
        // is returned.
        std::ofstream(file, std::ios::binary) << text;
        return file.string();
    }

    // The message load_items refuses `file` with.
    static std::string refusal(const std::string& file) {
        // Any exception other than std::invalid_argument passes through and fails the test.
        try {
            cli::load_items(file);
        } catch (const std::invalid_argument& failure) {
            return failure.what();
        }
        return "(accepted)";
    }

    fs::path folder_;
};

TEST_F(ItemsFile, RegularFileIsReadWithoutRepeats) {
    const std::string file = write(
        "items.json",
        R"([{"path":"C:\\a","size":1,"type":"temp"},{"path":"C:\\a","size":1,"type":"temp"}])");
    // load_items drops repeats itself, so the two equal entries come back as one.
    EXPECT_EQ(cli::load_items(file),
              (std::vector<ScanItem>{{.path = "C:\\a", .size = 1, .type = "temp"}}));
    // rfind with position 0 returns 0 only when the message begins with the given prefix.
    EXPECT_EQ(refusal(write("bad.json", "[{")).rfind("invalid JSON in ", 0), 0u);
    // Nesting is bounded before anything walks the document; brackets inside texts are text.
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    // The refusal names the nesting, showing that depth is bounded while the text is being read.
    EXPECT_NE(refusal(write("deep.json", deep)).find("nested deeper than"), std::string::npos);
    const std::string brackets = std::string(100, '[') + R"(\"\\)" + std::string(100, '{');
    const auto named = cli::load_items(
        write("brackets.json", R"([{"path":"C:\\)" + brackets + R"(","type":"temp"}])"));
    ASSERT_EQ(named.size(), 1u);
    EXPECT_EQ(named[0].path, "C:\\" + std::string(100, '[') + "\"\\" + std::string(100, '{'));
}

TEST_F(ItemsFile, WhatIsNoRegularFileOrTooLargeIsRefusedBeforeReading) {
    const std::string large = write("large.json", "");
    // Resizing makes the file report the size without writing its bytes, so only a size check made
    // before reading can refuse it quickly.
    fs::resize_file(large, cli::kItemsFileLimit + 1);  // sparse: nothing to read in it
    const std::string folder = (folder_ / "folder").string();
    fs::create_directory(folder);

    EXPECT_EQ(refusal(folder), "the items file " + folder + " is a folder");
    EXPECT_EQ(refusal(large), "the items file " + large + " is larger than 512 MiB");
    EXPECT_EQ(refusal((folder_ / "missing.json").string())
                  .rfind("cannot read " + (folder_ / "missing.json").string(), 0),
              0u);
    // /dev/zero is a character device whose reading would never end; it must be refused by its
    // kind before any byte is read.
    if (fs::exists("/dev/zero")) {
        EXPECT_EQ(refusal("/dev/zero"), "the items file /dev/zero is not a regular file");
    }
}

}  // namespace
}  // namespace tesvane
