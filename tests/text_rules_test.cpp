// The small text rules the scan relies on: wildcard matching, placeholders and joining of
// location texts, suffixes of names, letter case, size texts, and names escaped for a
// terminal.
#include <gtest/gtest.h>

#include "test_support.h"
#include "tesvane/control_escapes.h"
#include "tesvane/location_rules.h"
#include "tesvane/path_text.h"
#include "tesvane/size_text.h"
#include "text_case.h"
#include "wildcard.h"

namespace tesvane {
namespace {

TEST(Wildcard, MatchesAsAFolderListingIsFiltered) {
    const struct {
        const char* pattern;
        const char* name;
        bool matches;
    } cases[] = {
        {"iconcache*", "iconcache_32.db", true},
        {"iconcache*", "IconCache_idx.db", true},  // letter case is ignored
        {"iconcache*", "xiconcache", false},
        {"*.log", "setup.log", true},
        {"*.log", "setup.log.old", false},
        {"*.log", ".hidden.log", false},  // a leading dot needs a pattern with one
        {".*.log", ".hidden.log", true},
        {"thumbcache_*.db", "thumbcache_.db", true},
        {"thumbcache_*.db", "thumbcache_256.dbx", false},
        {"a?c", "abc", true},
        {"a?c", "ac", false},
        {"a?c", "a清c", true},  // "?" is one character, not one byte
        {"[ab]x", "bx", true},
        {"[ab]x", "cx", false},
        {"[!ab]x", "cx", true},
        {"[a-c]9", "B9", true},
        {"[x", "[x", true},  // an open set is a plain "["
        {"*a*b*c", "aXbYc", true},
        {"*a*b*c", "aXcYb", false},
        {"*", "", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(wildcard_match(c.pattern, c.name), c.matches) << c.pattern << " ~ " << c.name;
    }
}

TEST(LocationText, PlaceholdersAndJoining) {
    const testing::FakeEnvironment environment({{"LOCALAPPDATA", "C:\\Users\\me\\AppData\\Local"},
                                                {"APPDATA", "C:\\Roaming\\"},
                                                {"USERNAME", ""}});
    const struct {
        const char* text;
        const char* expanded;
    } cases[] = {
        {"C:\\Windows\\Temp", "C:\\Windows\\Temp"},
        {"{LOCALAPPDATA}\\Microsoft\\Windows\\WER",
         "C:\\Users\\me\\AppData\\Local\\Microsoft\\Windows\\WER"},
        {"{APPDATA}\\vlc\\art", "C:\\Roaming\\vlc\\art"},  // no second separator
        {"C:\\Users\\{USERNAME}\\Downloads", "C:\\Users\\Downloads"},
        {"{TEMP}", "C:\\Windows\\Temp"},  // TEMP unset
        {"{HOME}\\Downloads", "~\\Downloads"},
        {"{USERPROFILE}\\x", "x"},  // unset: relative
    };
    for (const auto& c : cases) {
        EXPECT_EQ(expand_location(c.text, environment), c.expanded) << c.text;
    }
    EXPECT_EQ(
        expand_location("{HOME}\\Downloads",
                        testing::FakeEnvironment({{"HOMEDRIVE", "C:"}, {"HOMEPATH", "\\me"}})),
        "C:\\me\\Downloads");
    EXPECT_EQ(expand_location("{HOME}\\Downloads",
                              testing::FakeEnvironment(
                                  {{"USERPROFILE", "C:\\Users\\u"}, {"HOMEPATH", "\\other"}})),
              "C:\\Users\\u\\Downloads");
}

TEST(PathText, JoiningKeepsTheSeparatorOfTheBase) {
    const struct {
        const char* base;
        const char* joined;
    } cases[] = {
        {"C:\\Backup", "C:\\Backup\\set"},
        {"C:\\Backup\\", "C:\\Backup\\set"},
        {"/tmp/Tesvane_Backup", "/tmp/Tesvane_Backup/set"},  // a Linux host folder
        {"/tmp/", "/tmp/set"},
        {"", "set"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(join_path(c.base, "set"), c.joined) << c.base;
    }
}

TEST(PathText, SuffixIgnoringLetterCase) {
    const struct {
        const char* name;
        const char* lower_suffix;
        bool matches;
    } cases[] = {
        {"SETUP.DLL", ".dll", true},      {"setup.Dll", ".dll", true},
        {"setup.dll.bak", ".dll", false}, {"dll", ".dll", false},  // shorter than the suffix
        {".dll", ".dll", true},           {"清理.MSI.cache", ".msi.cache", true},
        {"x.ÄLL", ".äll", false},  // only ASCII letters are folded
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ends_with_ignoring_case(c.name, c.lower_suffix), c.matches) << c.name;
    }
}

TEST(TextCase, EveryLetterWithCaseIsLowered) {
    const struct {
        const char* text;
        const char* lowered;
    } cases[] = {
        {".ÄVI", ".ävi"},
        {".ΑΒΓ", ".αβγ"},
        {"ВИДЕО.МКВ", "видео.мкв"},
        {"ԱԲԳ", "աբգ"},        // Armenian
        {"ＡＢＣ", "ａｂｃ"},  // fullwidth Latin
        {"ŸĲǄ", "ÿĳǆ"},        // Latin Extended-A and -B, pairs that are not neighbours
        {"İ", "i"},            // a plain i, not "i" with a dot above
        {"Ⱥ", "ⱥ"},            // the lower case takes three bytes, not two
        {"ß清理ǅ", "ß清理ǆ"},  // no case, or title case
        {"\xFF"
         "A\xC3",
         "\xFF"
         "a\xC3"},  // bytes that are no UTF-8 stay
        {"\xED\xA0\x80"
         "B",
         "\xED\xA0\x80"
         "b"},  // nor is a surrogate
        {"\xC0\x81"
         "C",
         "\xC0\x81"
         "c"},  // nor an overlong form
    };
    for (const auto& c : cases) {
        EXPECT_EQ(lower_case(c.text), c.lowered) << c.text;
    }
}

TEST(SizeText, PicksTheUnitAndRounds) {
    const struct {
        std::optional<double> bytes;
        const char* text;
    } cases[] = {
        {std::nullopt, "0 B"},
        {0, "0 B"},
        {1023, "1023 B"},
        {1024, "1.00 KB"},
        {1536, "1.50 KB"},
        {1048575, "1024.00 KB"},  // the unit is chosen before rounding
        {1048576, "1.00 MB"},
        {11.28 * 1073741824, "11.28 GB"},
        {1099511627776.0, "1.00 TB"},
        {1024.0 * 1099511627776.0, "1.00 PB"},
        {2048.0 * 1125899906842624.0, "2048.00 PB"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(format_size(c.bytes), c.text);
    }
}

TEST(ControlEscapes, ControlsBidiAndStrayBytesAreEscapedAndTheRestKept) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"C:\\Users\\me\\报告 (1).txt", "C:\\Users\\me\\报告 (1).txt"},
        {"red\x1b[31m\x07", "red\\x1b[31m\\x07"},
        {"line\nbreak\rtab\t\x7f", "line\\x0abreak\\x0dtab\\x09\\x7f"},
        {"csi\xc2\x9b"
         "2J",
         "csi\\u009b2J"},                                   // C1 CSI
        {"evil\xe2\x80\xaegnp.exe", "evil\\u202egnp.exe"},  // right-to-left override
        {"\xe2\x81\xa6x\xe2\x81\xa9", "\\u2066x\\u2069"},   // isolates
        {"stray\xff\xc3", "stray\\xff\\xc3"},               // no UTF-8, cut sequence
        {std::string("nul\0x", 5), "nul\\x00x"},
    };
    for (const auto& [raw, shown] : cases) {
        EXPECT_EQ(escape_controls(raw), shown) << shown;
    }
    EXPECT_EQ(escape_controls("a\x1b\nb", LineBreaks::keep), "a\\x1b\nb");
}

}  // namespace
}  // namespace tesvane
