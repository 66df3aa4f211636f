// The keep list's path tests: which paths it keeps, and what it leaves out of a listing.
#include <gtest/gtest.h>

#include <algorithm>

#include "tesvane/keep_list.h"

namespace tesvane {
namespace {

TEST(KeepList, KeepsAPathAndEverythingBeneathItIgnoringLetterCase) {
    const KeepList keep({"C:\\a", "c:/Users/Me/Downloads/x.iso", "C:\\Temp\\..\\Temp\\kept\\",
                         "C:\\A", "relative\\b", "\\\\server\\share"});
    EXPECT_EQ(keep.paths(), (std::vector<std::string>{"C:\\a", "C:\\Temp\\kept",
                                                      "C:\\Users\\Me\\Downloads\\x.iso"}));
    struct Case {
        std::string_view path;
        bool kept;
        bool kept_beneath;
    };
    const Case cases[] = {
        {"C:\\a", true, false},
        {"C:\\A\\b\\c", true, false},
        {"C:\\a b", false, false},
        {"C:\\ab", false, false},
        {"C:\\", false, true},
        {"C:\\Temp", false, true},
        {"C:\\TEMP\\KEPT", true, false},
        {"C:\\Temp\\kept2", false, false},
        {"C:\\Temp\\other", false, false},
        {"C:\\Users\\me\\downloads", false, true},
        {"C:\\Users\\me\\downloads\\X.ISO", true, false},
        {"C:\\Users\\me\\downloads\\x.iso.part", false, false},
        {"C:\\Users\\me\\downloads\\x.iso::$DATA", true, false},
        {"C:\\Users\\me\\downloads\\x.iso:hidden", true, false},
        {"D:\\a", false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(keep.keeps(c.path), c.kept) << c.path;
        EXPECT_EQ(keep.keeps_beneath(c.path), c.kept_beneath) << c.path;
    }
}

TEST(KeepList, DriveRootKeepsEverythingOnItAndTheEmptyListNothing) {
    const KeepList root({"C:\\"});
    EXPECT_TRUE(root.keeps("C:\\"));
    EXPECT_TRUE(root.keeps("C:\\Windows\\Temp\\x.tmp"));
    EXPECT_FALSE(root.keeps("D:\\x"));
    EXPECT_FALSE(root.keeps_beneath("C:\\Windows"));

    const KeepList none;
    EXPECT_TRUE(none.empty());
    EXPECT_FALSE(none.keeps("C:\\x"));
    EXPECT_FALSE(none.keeps_beneath("C:\\"));
}

TEST(KeepList, LeavesKeptEntriesOutOfAListing) {
    const KeepList keep({"C:\\f\\kept", "C:\\g"});
    const auto entries = [](std::initializer_list<const char*> names) {
        std::vector<platform::DirEntry> listing(names.size());
        std::transform(names.begin(), names.end(), listing.begin(), [](const char* name) {
            platform::DirEntry entry;
            entry.name = name;
            return entry;
        });
        return listing;
    };
    const auto names = [](const std::vector<platform::DirEntry>& listing) {
        std::vector<std::string> result;
        for (const auto& entry : listing) {
            result.push_back(entry.name);
        }
        return result;
    };
    std::vector<platform::DirEntry> listing = entries({"a", "KEPT", "kept."});
    EXPECT_TRUE(leave_out_kept(keep, "C:\\f", listing));
    EXPECT_EQ(names(listing), std::vector<std::string>{"a"});  // "kept." is "kept" to Windows

    listing = entries({"a"});
    EXPECT_TRUE(leave_out_kept(keep, "c:/g/sub", listing));
    EXPECT_TRUE(listing.empty());

    listing = entries({"a"});
    EXPECT_FALSE(leave_out_kept(keep, "C:\\h", listing));
    EXPECT_EQ(listing.size(), 1u);
}

// Kept by a stream's name, the file itself is kept: scans and cleans meet it by its own name.
TEST(KeepList, AStreamSpellingKeepsItsFile) {
    const KeepList keep({"C:\\f\\kept.txt:stream", "C:\\g\\x.iso::$DATA"});
    EXPECT_EQ(keep.paths(), (std::vector<std::string>{"C:\\f\\kept.txt", "C:\\g\\x.iso"}));
    EXPECT_TRUE(keep.keeps("C:\\f\\KEPT.TXT"));
    EXPECT_TRUE(keep.keeps("C:\\g\\x.iso:other"));
    EXPECT_FALSE(keep.keeps("C:\\f\\kept.txt2"));
    EXPECT_EQ(canonical_keep_path("c:/f/kept.txt:stream"), "C:\\f\\kept.txt");

    std::vector<platform::DirEntry> listing(2);
    listing[0].name = "kept.txt";
    listing[1].name = "other.txt";
    EXPECT_TRUE(leave_out_kept(keep, "C:\\f", listing));
    ASSERT_EQ(listing.size(), 1u);
    EXPECT_EQ(listing[0].name, "other.txt");
}

// One rule for both front ends: what `keep add` puts on the list, and which entries a
// `keep remove` of a spelling takes off. The folder is on no machine, Wine's prefix included,
// so the system spells each path as its text does.
TEST(KeepList, OneRuleForAddingAndRemovingAPathInAnySpelling) {
    const struct {
        const char* text;
        const char* entry;  // what keep add puts on the list; nullptr: refused
        bool removes;       // whether keep remove of the text takes C:\KeepRule\Me\Kept off
    } cases[] = {
        {"C:\\KeepRule\\Me\\Kept", "C:\\KeepRule\\Me\\Kept", true},
        {"c:\\keeprule\\me\\KEPT", "C:\\keeprule\\me\\KEPT", true},
        {"C:/KeepRule/Me/Kept", "C:\\KeepRule\\Me\\Kept", true},
        {"C:\\KeepRule\\Me\\Kept\\", "C:\\KeepRule\\Me\\Kept", true},
        {"C:\\KeepRule\\.\\Me\\x\\..\\Kept. ", "C:\\KeepRule\\Me\\Kept", true},
        {"C:\\KeepRule\\Me\\Kept:stream", "C:\\KeepRule\\Me\\Kept", true},
        {"C:\\KeepRule\\Me\\Kept2", "C:\\KeepRule\\Me\\Kept2", false},
        {"C:\\KeepRule\\Me", "C:\\KeepRule\\Me", false},
        {"D:\\KeepRule\\Me\\Kept", nullptr, false},
        {"KeepRule\\Me\\Kept", nullptr, false},
        {"\\\\server\\share\\Kept", nullptr, false},
    };
    for (const auto& c : cases) {
        const auto entry = keep_entry_for(c.text);
        ASSERT_EQ(entry.has_value(), c.entry != nullptr) << c.text;
        if (entry) {
            EXPECT_EQ(*entry, c.entry) << c.text;
        }
        EXPECT_EQ(names_kept_path("C:\\KeepRule\\Me\\Kept", c.text), c.removes) << c.text;
        // An entry the file spells otherwise is the same path too.
        EXPECT_EQ(names_kept_path("c:/keeprule/me/kept/", c.text), c.removes) << c.text;
    }
    EXPECT_TRUE(names_kept_path("relative\\x", "Relative/X"));  // a bad entry, as written
}

}  // namespace
}  // namespace tesvane
