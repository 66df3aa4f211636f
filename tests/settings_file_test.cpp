// The settings file: entries it skips while the rest stays in force, files that cannot be used
// and stay as they are, what may stand at its path, and a round trip that keeps what a later
// version wrote.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include "tesvane/platform/wine_prefix.h"
#endif

#include "test_support.h"
#include "tesvane/path_text.h"
#include "tesvane/settings_file.h"

namespace tesvane {
namespace {

class SettingsFile : public ::testing::Test {
  protected:
    static std::string read(const std::string& path) {
        const auto text = platform::read_small_file(path, 1 << 20);
        return text ? text.value() : std::string("<missing>");
    }

    // The whole settings replaced, as one locked change.
    static platform::Result<LoadedSettings> save(const std::string& path, const Settings& next) {
        return update_settings(path, [&](Settings& settings) {
            settings = next;
            return true;
        });
    }

    testing::ScratchFolder scratch_;
    std::string path_ = join_path(scratch_.path(), "settings.json");
};

TEST_F(SettingsFile, MissingFileGivesEmptySettingsSilently) {
    testing::LogCapture log;
    const LoadedSettings loaded = load_settings(path_);
    EXPECT_EQ(loaded.settings, Settings{});
    EXPECT_TRUE(loaded.problem.empty());
    EXPECT_TRUE(log.records().empty());
}

// One bad entry leaves the others in force, is warned about, and stays in the file.
TEST_F(SettingsFile, BadEntriesAreSkippedAndTheRestStaysInForce) {
    testing::write_file_at(
        path_, R"({"keep": ["C:\\a", 7, "a\\relative", null, "c:/b"], "theme": "dark"})");
    testing::LogCapture log;
    const LoadedSettings loaded = load_settings(path_);
    EXPECT_TRUE(loaded.problem.empty());
    EXPECT_EQ(loaded.settings.keep, (std::vector<std::string>{"C:\\a", "C:\\b"}));
    EXPECT_EQ(loaded.skipped,
              (std::vector<std::string>{"not a text: 7", "not a full path on a drive: a\\relative",
                                        "not a text: null"}));
    const auto records = log.records();
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].level, "WARNING");
    EXPECT_NE(records[1].message.find(path_), std::string::npos) << records[1].message;

    const auto changed = update_settings(path_, [](Settings& settings) {
        settings.keep.push_back("C:\\c");
        return true;
    });
    ASSERT_TRUE(changed) << changed.error().description;
    EXPECT_EQ(changed.value().settings.keep, (std::vector<std::string>{"C:\\a", "C:\\b", "C:\\c"}));
    const std::string text = read(path_);
    for (const char* kept : {"\"a\\\\relative\"", "7,", "null", "\"theme\": \"dark\""}) {
        EXPECT_NE(text.find(kept), std::string::npos) << kept << " in " << text;
    }
}

// A file that cannot be read as settings is reported, never renamed nor written: the user may
// want it back, and until it is fixed nothing is known to be kept.
TEST_F(SettingsFile, UnusableFileIsReportedAndStaysAsItIs) {
    const std::string cases[] = {
        "{\"keep\": [\"C:\\\\a\"",  // cut short
        "[\"C:\\\\a\"]",
        "{\"keep\": \"C:\\\\a\"}",
        "",
        "{\"keep\": [], \"x\": " + std::string(100000, '[') + std::string(100000, ']') + "}",
    };
    for (const std::string& text : cases) {
        testing::write_file_at(path_, text);
        testing::LogCapture log;

        const LoadedSettings loaded = load_settings(path_);
        EXPECT_EQ(loaded.settings, Settings{}) << text.substr(0, 40);
        EXPECT_NE(loaded.problem.find(path_), std::string::npos) << loaded.problem;
        const auto records = log.records();
        ASSERT_EQ(records.size(), 1u) << text.substr(0, 40);
        EXPECT_EQ(records[0].level, "WARNING");

        bool changed = false;
        const auto refused = update_settings(path_, [&](Settings&) { return changed = true; });
        ASSERT_FALSE(refused) << text.substr(0, 40);
        EXPECT_NE(refused.error().description.find(path_), std::string::npos);
        EXPECT_FALSE(changed);
        EXPECT_EQ(read(path_), text);
        EXPECT_FALSE(platform::exists(path_ + ".bad"));
    }
}

// A settings file kept elsewhere behind a link (as dotfile tools do) is read and written where
// it points, so the link keeps working; a broken one is reported and both stay.
TEST_F(SettingsFile, ALinkAtThePathIsReadAndWrittenThrough) {
    const std::string mine_text = R"({"keep": ["C:\\kept"]})";
    const std::string mine = scratch_.write_file("dotfiles\\settings.json", mine_text);
    if (!testing::make_file_link(mine, path_)) {
        GTEST_SKIP() << "no file link can be made here";
    }
    testing::LogCapture log;
    EXPECT_EQ(load_settings(path_).settings, Settings{.keep = {"C:\\kept"}});
    EXPECT_TRUE(log.records().empty()) << log.text();

    const Settings more{.keep = {"C:\\kept", "C:\\more"}};
    ASSERT_TRUE(save(path_, more));
    EXPECT_EQ(load_settings(path_).settings, more);
    EXPECT_EQ(load_settings(mine).settings, more);  // the link still leads to the user's file

    const std::string broken = scratch_.write_file("dotfiles\\broken.json", "{");
    EXPECT_TRUE(platform::remove_file(path_));
    ASSERT_TRUE(testing::make_file_link(broken, path_));
    EXPECT_FALSE(load_settings(path_).problem.empty());
    EXPECT_FALSE(save(path_, more));
    EXPECT_EQ(read(broken), "{");
    EXPECT_EQ(load_settings(mine).settings, more);
}

#ifndef _WIN32
// What stands at the settings path (or where a link there leads) and is no regular file is
// never replaced nor opened in a way that blocks: the change fails and the node stays.
TEST_F(SettingsFile, OnlyARegularFileIsEverReplaced) {
    testing::LogCapture log;
    const std::string folder = platform::native_path(scratch_.path());
    const std::string canary = scratch_.write_file("canary.txt", "canary");
    const std::string fifo = folder + "/fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    const bool root = ::geteuid() == 0;
    const std::string device = folder + "/zero";
    if (root) {  // a node of the test's own, never a real /dev entry
        ASSERT_EQ(::mknod(device.c_str(), S_IFCHR | 0644, ::makedev(1, 5)), 0);
    }
    struct Case {
        std::string name;
        std::string node;  // what the path is or leads to, which must stay as it is
        bool link;
        bool lock;  // at the lock file's place instead
    };
    std::vector<Case> cases = {
        {"fifo", fifo, false, false},
        {"link to a fifo", fifo, true, false},
        {"fifo as the lock", fifo, false, true},
        {"folder", platform::native_path(scratch_.make_folder("a folder")), false, false}};
    if (root) {
        cases.push_back({"device", device, false, false});
        cases.push_back({"link to a device", device, true, false});
    }
    for (const Case& c : cases) {
        const std::string path = folder + "/settings.json";
        const std::string at = c.lock ? path + ".lock" : path;
        ASSERT_EQ(
            c.link ? ::symlink(c.node.c_str(), at.c_str()) : ::rename(c.node.c_str(), at.c_str()),
            0)
            << c.name;
        struct stat before;
        ASSERT_EQ(::stat(at.c_str(), &before), 0);

        const auto saved = save(path, Settings{.keep = {"C:\\x"}});
        EXPECT_FALSE(saved) << c.name;
        if (!saved) {
            EXPECT_FALSE(saved.error().description.empty()) << c.name;
        }
        struct stat after;
        ASSERT_EQ(::stat(at.c_str(), &after), 0) << c.name;
        EXPECT_EQ(after.st_mode & S_IFMT, before.st_mode & S_IFMT) << c.name;
        EXPECT_EQ(after.st_ino, before.st_ino) << c.name;
        if (c.link) {
            ::unlink(at.c_str());
        } else {
            ASSERT_EQ(::rename(at.c_str(), c.node.c_str()), 0) << c.name;
        }
    }
    EXPECT_EQ(read(canary), "canary");

    // A link to a file not made yet, in a folder that exists, is written through.
    const std::string later = folder + "/elsewhere/settings.json";
    scratch_.make_folder("elsewhere");
    ASSERT_EQ(::symlink(later.c_str(), (folder + "/settings.json").c_str()), 0);
    ASSERT_TRUE(save(folder + "/settings.json", Settings{.keep = {"C:\\x"}}));
    EXPECT_EQ(load_settings(later).settings, Settings{.keep = {"C:\\x"}});
    struct stat link;
    ASSERT_EQ(::lstat((folder + "/settings.json").c_str(), &link), 0);
    EXPECT_TRUE(S_ISLNK(link.st_mode));
}
#endif

TEST_F(SettingsFile, SaveThenLoadRoundTripsAndKeepsUnknownKeys) {
    testing::write_file_at(path_, R"({"theme": "dark", "keep": [], "window": {"width": 800}})");
    const Settings settings{.keep = {"C:\\Users\\me\\Downloads\\x.iso", "C:\\Temp\\kept"}};
    ASSERT_TRUE(save(path_, settings));

    EXPECT_EQ(load_settings(path_).settings, settings);
    const std::string text = read(path_);
    EXPECT_NE(text.find("\"theme\": \"dark\""), std::string::npos) << text;
    EXPECT_NE(text.find("\"width\": 800"), std::string::npos) << text;

    // A change that declines writes nothing.
    const auto unchanged = update_settings(path_, [](Settings& next) {
        next.keep.clear();
        return false;
    });
    ASSERT_TRUE(unchanged);
    EXPECT_EQ(read(path_), text);

    // A fresh place: the folder is made.
    const std::string nested = join_path(scratch_.path(), "new\\folder\\settings.json");
    ASSERT_TRUE(save(nested, settings));
    EXPECT_EQ(load_settings(nested).settings, settings);
}

TEST_F(SettingsFile, SaveIntoAFolderThatCannotTakeItFailsAndLosesNothing) {
    const Settings settings{.keep = {"C:\\x"}};
    // The folder is a file.
    const std::string blocker = scratch_.write_file("blocker", "x");
    EXPECT_FALSE(save(join_path(blocker, "settings.json"), settings));
    EXPECT_EQ(read(blocker), "x");

    const std::string locked = scratch_.make_folder("locked");
    const std::string path = join_path(locked, "settings.json");
    const std::string before = R"({"keep": ["C:\\old"]})";
    testing::write_file_at(path, before);
    if (!testing::make_read_only_folder(locked)) {
        GTEST_SKIP() << "no folder can be made read-only here";
    }
    const auto saved = save(path, settings);
    testing::make_readable(locked);
    EXPECT_FALSE(saved);
    EXPECT_EQ(read(path), before);
}

}  // namespace
}  // namespace tesvane
