// The keep list's path tests and the settings file that holds it: its bad cases and a round
// trip that keeps what a later version wrote.
#include <gtest/gtest.h>

#include <algorithm>

#include "keep_list.h"
#include "path_text.h"
#include "settings_file.h"
#include "test_support.h"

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

class SettingsFile : public ::testing::Test {
  protected:
    static std::string read(const std::string& path) {
        const auto text = platform::read_small_file(path, 1 << 20);
        return text ? text.value() : std::string("<missing>");
    }

    testing::ScratchFolder scratch_;
    std::string path_ = join_path(scratch_.path(), "settings.json");
    std::string bad_ = path_ + ".bad";
};

TEST_F(SettingsFile, MissingFileGivesEmptySettingsSilently) {
    testing::LogCapture log;
    EXPECT_EQ(load_settings(path_), Settings{});
    EXPECT_TRUE(log.records().empty());
    EXPECT_FALSE(platform::exists(bad_));
}

TEST_F(SettingsFile, InvalidFileIsPutAsideWithOneWarning) {
    const std::string cases[] = {
        "{\"keep\": [\"C:\\\\a\"",  // cut short
        "[\"C:\\\\a\"]",
        "{\"keep\": \"C:\\\\a\"}",
        "{\"keep\": [\"C:\\\\a\", 7]}",
        "{\"keep\": [\"a\\\\relative\"]}",
        "",
    };
    for (const std::string& text : cases) {
        testing::write_file_at(bad_, "an older bad file");
        testing::write_file_at(path_, text);
        testing::LogCapture log;

        EXPECT_EQ(load_settings(path_), Settings{}) << text;
        const auto records = log.records();
        ASSERT_EQ(records.size(), 1u) << text;
        EXPECT_EQ(records[0].level, "WARNING");
        EXPECT_NE(records[0].message.find(path_), std::string::npos) << records[0].message;
        EXPECT_FALSE(platform::exists(path_)) << text;
        EXPECT_EQ(read(bad_), text);
    }

    // A folder named by mistake is no file to put aside.
    const std::string inside = scratch_.write_file("settings.json\\mine.txt", "x");
    testing::LogCapture log;
    EXPECT_EQ(load_settings(path_), Settings{});
    EXPECT_EQ(log.records().size(), 1u);
    EXPECT_TRUE(platform::is_regular_file(inside));
}

// A settings file kept elsewhere behind a link (as dotfile tools do) is read and written where
// it points, so the link keeps working; an invalid one moves aside as the link.
TEST_F(SettingsFile, ALinkAtThePathIsReadAndWrittenThrough) {
    const std::string mine_text = R"({"keep": ["C:\\kept"]})";
    const std::string mine = scratch_.write_file("dotfiles\\settings.json", mine_text);
    if (!testing::make_file_link(mine, path_)) {
        GTEST_SKIP() << "no file link can be made here";
    }
    testing::LogCapture log;
    EXPECT_EQ(load_settings(path_), Settings{.keep = {"C:\\kept"}});
    EXPECT_TRUE(log.records().empty()) << log.text();
    EXPECT_FALSE(platform::exists(bad_));

    const Settings more{.keep = {"C:\\kept", "C:\\more"}};
    ASSERT_TRUE(save_settings(path_, more));
    EXPECT_EQ(load_settings(path_), more);
    EXPECT_EQ(load_settings(mine), more);  // the link still leads to the user's file

    const std::string broken = scratch_.write_file("dotfiles\\broken.json", "{");
    platform::remove_file(path_);
    ASSERT_TRUE(testing::make_file_link(broken, path_));
    EXPECT_EQ(load_settings(path_), Settings{});
    EXPECT_FALSE(platform::exists(path_));
    EXPECT_TRUE(platform::exists(bad_));  // the link, put aside
    EXPECT_EQ(read(broken), "{");
}

TEST_F(SettingsFile, SaveThenLoadRoundTripsAndKeepsUnknownKeys) {
    testing::write_file_at(path_, R"({"theme": "dark", "keep": [], "window": {"width": 800}})");
    const Settings settings{.keep = {"C:\\Users\\me\\Downloads\\x.iso", "C:\\Temp\\kept"}};
    ASSERT_TRUE(save_settings(path_, settings));

    EXPECT_EQ(load_settings(path_), settings);
    const std::string text = read(path_);
    EXPECT_NE(text.find("\"theme\": \"dark\""), std::string::npos) << text;
    EXPECT_NE(text.find("\"width\": 800"), std::string::npos) << text;

    // A fresh place: the folder is made.
    const std::string nested = join_path(scratch_.path(), "new\\folder\\settings.json");
    ASSERT_TRUE(save_settings(nested, settings));
    EXPECT_EQ(load_settings(nested), settings);
}

TEST_F(SettingsFile, SaveIntoAFolderThatCannotTakeItFailsAndLosesNothing) {
    const Settings settings{.keep = {"C:\\x"}};
    // The folder is a file.
    const std::string blocker = scratch_.write_file("blocker", "x");
    EXPECT_FALSE(save_settings(join_path(blocker, "settings.json"), settings));
    EXPECT_EQ(read(blocker), "x");

    const std::string locked = scratch_.make_folder("locked");
    const std::string path = join_path(locked, "settings.json");
    const std::string before = R"({"keep": ["C:\\old"]})";
    testing::write_file_at(path, before);
    if (!testing::make_read_only_folder(locked)) {
        GTEST_SKIP() << "no folder can be made read-only here";
    }
    const auto saved = save_settings(path, settings);
    testing::make_readable(locked);
    EXPECT_FALSE(saved);
    EXPECT_EQ(read(path), before);
}

}  // namespace
}  // namespace tesvane
