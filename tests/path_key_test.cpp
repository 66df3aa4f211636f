// Path identity: paths that name one file or folder however they are spelt, and the order in
// which a folder comes directly before what lies beneath it.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <random>

#include "path_sort.h"
#include "tesvane/path_key.h"

namespace tesvane {
namespace {

int compare_paths(const std::string& a, const std::string& b) {
    std::deque<std::string> spare;
    return compare_path_keys(path_key(a, spare), path_key(b, spare));
}

TEST(PathKey, OnePathWhateverItsSpelling) {
    const struct {
        const char* a;
        const char* b;
        bool same;
    } cases[] = {
        {"C:\\Users\\x\\Downloads", "c:\\users\\X\\DOWNLOADS", true},
        {"C:/Users/x", "C:\\Users\\x", true},
        {"C:\\a\\.\\b\\..\\c\\", "C:\\A\\C", true},
        {"C:\\a. \\b", "C:\\a\\b", true},  // Windows drops trailing dots and spaces
        {"C:\\ÄRGER\\İ", "c:\\ärger\\i", true},
        {"Microsoft\\WER", "microsoft/wer", true},  // relative: as written
        // Letter case and separators at every place of the words a hash folds at once, and a
        // letter of two bytes whose lower case is ASCII, before, inside and after them.
        {"C:\\Program Files/Common Files\\SYSTEM\\x", "c:/program files\\common files/system/X",
         true},
        {"C:\\İnstaller\\ABCDEFGHIJ", "C:\\installer\\abcdefghij", true},
        {"C:\\abcdefgİ\\abcdefghij", "C:\\ABCDEFGI\\abcdefghij", true},
        {"C:\\abcdefghijklmnİ", "c:\\ABCDEFGHIJKLMNi", true},
        {"C:\\ärger-ÄRGER-ärger\\Straße", "c:\\ÄRGER-ärger-ÄRGER\\straße", true},
        {"C:\\a", "C:\\a b", false},
        {"C:\\straße", "C:\\strasse", false},
        {"C:\\a\\b", "D:\\a\\b", false},
        {"", "C:\\", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(compare_paths(c.a, c.b) == 0, c.same) << c.a << " / " << c.b;
        if (c.same) {
            std::deque<std::string> spare;
            EXPECT_EQ(hash_path_key(path_key(c.a, spare)), hash_path_key(path_key(c.b, spare)))
                << c.a;
        }
    }
}

TEST(PathKey, CoversThePathItselfAndWhatLiesBeneath) {
    const struct {
        const char* folder;
        const char* path;
        bool covers;
    } cases[] = {
        {"C:\\a", "C:\\a", true},    {"C:\\a", "c:\\A\\b\\c", true}, {"C:\\a", "C:\\a b", false},
        {"C:\\a", "C:\\ab", false},  {"C:\\a\\b", "C:\\a", false},   {"C:\\", "C:\\x", true},
        {"C:\\Ä", "c:\\ä\\x", true}, {"C:\\Ä", "c:\\äx", false},     {"", "", false},
        {"", "C:\\a", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(path_key_covers(c.folder, c.path), c.covers) << c.folder << " / " << c.path;
    }
}

std::vector<std::string> sorted_by_path(const std::vector<std::string>& paths) {
    std::vector<PathSortEntry> entries;
    for (std::uint32_t index = 0; index < paths.size(); ++index) {
        entries.emplace_back(paths[index], index);
    }
    sort_by_path_key(entries);
    std::vector<std::string> sorted;
    for (const PathSortEntry& entry : entries) {
        sorted.push_back(paths[entry.index()]);
    }
    return sorted;
}

TEST(PathSort, FolderComesDirectlyBeforeWhatLiesBeneathIt) {
    // " " and "-" sort before any letter, but after the separator.
    EXPECT_EQ(sorted_by_path({"C:\\a b", "C:\\a\\b", "C:\\a-b\\c", "C:\\a", "C:\\A\\z",
                              "C:\\a\\b\\c", "C:\\a b\\c"}),
              (std::vector<std::string>{"C:\\a", "C:\\a\\b", "C:\\a\\b\\c", "C:\\A\\z", "C:\\a b",
                                        "C:\\a b\\c", "C:\\a-b\\c"}));
    // Equal paths keep their order.
    EXPECT_EQ(sorted_by_path({"C:\\X", "C:\\b", "c:\\x", "C:/x"}),
              (std::vector<std::string>{"C:\\b", "C:\\X", "c:\\x", "C:/x"}));
}

// The sort reads keys a few bytes per pass; its order must be the comparison's, whatever
// characters straddle those bytes (case pairs of different lengths, bytes that are no UTF-8).
TEST(PathSort, AgreesWithTheComparison) {
    const std::vector<std::string> pieces = {
        "a",
        "A",
        "a b",
        "ab",
        "ä",
        "Ä",
        "İ",
        "i",
        "Ⱥ",
        "ⱥ",
        "清理",
        "\xFF",
        "\xC3",
        "folder-with-a-long-name",
        "FOLDER-WITH-A-LONG-NAME",
        "x.tmp",
        "\\",
        "/",
        ".",
    };
    std::mt19937 random(13);
    std::vector<std::string> paths;
    for (int n = 0; n < 3000; ++n) {
        std::string path = random() % 2 ? "C:\\" : "c:/";
        const std::size_t count = 1 + random() % 8;
        for (std::size_t k = 0; k < count; ++k) {
            path += pieces[random() % pieces.size()];
        }
        paths.push_back(path);
    }
    std::vector<std::uint32_t> expected(paths.size());
    for (std::uint32_t index = 0; index < paths.size(); ++index) {
        expected[index] = index;
    }
    std::sort(expected.begin(), expected.end(), [&](std::uint32_t a, std::uint32_t b) {
        const int by_key = compare_path_keys(paths[a], paths[b]);
        return by_key != 0 ? by_key < 0 : a < b;
    });

    std::vector<PathSortEntry> entries;
    for (std::uint32_t index = 0; index < paths.size(); ++index) {
        entries.emplace_back(paths[index], index);
    }
    sort_by_path_key(entries);
    std::vector<std::uint32_t> sorted;
    for (const PathSortEntry& entry : entries) {
        sorted.push_back(entry.index());
    }
    EXPECT_EQ(sorted, expected);
}

}  // namespace
}  // namespace tesvane
