// The checked form of a path and the rule by which two path texts name one path.
#include <gtest/gtest.h>

#include <set>
#include <unordered_set>

#include "tesvane/checked_path.h"

namespace tesvane {
namespace {

TEST(CheckedPath, IsMadeOnlyOfAFullPathOnADrive) {
    const struct {
        const char* text;
        // Where a text is accepted, the expected text shows its canonical form: the drive letter
        // is upper-cased, '/' becomes '\', "." and ".." segments are resolved and trailing dots,
        // spaces and separators are dropped; the letter case of the rest is kept. For example,
        // "c:/temp/./x/../a.tmp" becomes "C:\temp\a.tmp".
        const char* checked;  // nullptr: none is made
    } cases[] = {
        {"C:\\Temp\\a.tmp", "C:\\Temp\\a.tmp"},
        {"c:/temp/./x/../a.tmp", "C:\\temp\\a.tmp"},
        {"C:\\Temp\\a.tmp. ", "C:\\Temp\\a.tmp"},
        {"C:\\Temp\\", "C:\\Temp"},
        {"C:\\", "C:\\"},
        {"D:\\Temp", "D:\\Temp"},  // another drive is a path; the target check refuses it
        {"Temp\\a.tmp", nullptr},
        {"C:Temp", nullptr},
        {"\\\\server\\share\\a", nullptr},
        {"\\\\?\\C:\\Temp", nullptr},
        {"/tmp/a", nullptr},
        {"C:\\Temp\\a.tmp:stream", nullptr},
        {"C:\\Temp\\a.tmp::$DATA", nullptr},
        {"C:\\Temp\\a\nb", nullptr},
        {"", nullptr},
    };
    for (const auto& c : cases) {
        const auto checked = CheckedPath::from_read(c.text);
        ASSERT_EQ(checked.has_value(), c.checked != nullptr) << c.text;
        if (checked) {
            EXPECT_EQ(checked->text(), c.checked) << c.text;
            // from_written must accept exactly the texts from_read accepts; only from_read's
            // result text is compared.
            EXPECT_TRUE(CheckedPath::from_written(c.text)) << c.text;
        } else {
            EXPECT_FALSE(CheckedPath::from_written(c.text)) << c.text;
        }
    }
    EXPECT_TRUE(CheckedPath::from_read("C:\\x")->on_drive_c());
    EXPECT_FALSE(CheckedPath::from_read("D:\\x")->on_drive_c());
    // "c:/" reduces to "C:\", which is a drive root.
    EXPECT_TRUE(CheckedPath::from_read("c:/")->is_drive_root());
    EXPECT_FALSE(CheckedPath::from_read("C:\\x")->is_drive_root());
}

// One table for both: checked paths are equal exactly when their texts name one path.
TEST(CheckedPath, OnePathWhateverItsSpelling) {
    // Each pair is checked three ways below: by same_path on the raw texts, by equality of their
    // checked forms, and by hash of their comparison keys.
    const struct {
        const char* a;
        const char* b;
        bool same;
    } cases[] = {
        {"C:\\Users\\Me\\Temp", "c:\\users\\me\\TEMP", true},
        {"C:\\Users\\Me\\Temp", "C:/Users/Me/Temp", true},
        {"C:\\Users\\Me\\Temp", "C:\\Users\\Me\\Temp\\", true},
        {"C:\\Users\\Me\\Temp", "C:\\Users\\.\\Me\\x\\..\\Temp", true},
        {"C:\\ÄRGER", "c:\\ärger", true},
        {"C:\\Users\\Me\\Temp", "D:\\Users\\Me\\Temp", false},
        {"C:\\Users\\Me\\Temp", "C:\\Users\\Me\\Temp2", false},
        {"C:\\a\\b", "C:\\a b", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(same_path(c.a, c.b), c.same) << c.a << " / " << c.b;
        EXPECT_EQ(*CheckedPath::from_read(c.a) == *CheckedPath::from_read(c.b), c.same)
            << c.a << " / " << c.b;
        if (c.same) {
            // Only pairs that name one path must hash alike; different paths may still collide.
            EXPECT_EQ(PathKeyHash{}(path_comparison_key(c.a)),
                      PathKeyHash{}(path_comparison_key(c.b)));
        }
    }
    // A text that is no drive path is only itself, letter case aside.
    EXPECT_TRUE(same_path("Temp\\a", "temp/a"));
    // A relative text never matches a drive path, even when the tail is the same.
    EXPECT_FALSE(same_path("Temp\\a", "C:\\Temp\\a"));
    // An empty text is no drive path, so it is compared as itself and matches nothing else.
    EXPECT_FALSE(same_path("", "C:\\"));
}

TEST(CheckedPath, OrdersAFolderDirectlyBeforeWhatLiesBeneathIt) {
    std::set<CheckedPath> paths;
    // "C:\a" and "C:\A\" are one path, so the set keeps only the first inserted and its text.
    for (const char* text : {"C:\\a b", "c:\\A\\b", "C:\\a", "C:\\A\\"}) {
        paths.insert(*CheckedPath::from_read(text));
    }
    std::vector<std::string> ordered;
    for (const CheckedPath& path : paths) {
        ordered.push_back(path.text());
    }
    // A separator sorts before any other character. Plain byte order would put "C:\a b" (space,
    // 0x20) before "C:\a\b" ('\', 0x5C), separating a folder from what lies beneath it.
    EXPECT_EQ(ordered, (std::vector<std::string>{"C:\\a", "C:\\A\\b", "C:\\a b"}));

    std::unordered_set<std::string, PathKeyHash, PathKeyEqual> keys;
    for (const char* text : {"C:\\x\\y", "c:/X/Y/", "C:\\x\\z"}) {
        keys.insert(path_comparison_key(text));
    }
    // "C:\x\y" and "c:/X/Y/" give one key, so three texts leave two entries.
    EXPECT_EQ(keys.size(), 2u);
}

}  // namespace
}  // namespace tesvane
