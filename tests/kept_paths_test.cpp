// The keep list in scans and cleans: kept files and folders are neither listed, nor counted in
// a folder's size, nor touched by a clean, whatever spelling names them.
#include <gtest/gtest.h>

#include "scan_fixture.h"
#include "tesvane/path_text.h"
#include "tesvane/settings_file.h"

namespace tesvane {
namespace {

using testing::PathAndSize;
using testing::paths_and_sizes;
using Items = std::vector<PathAndSize>;

class KeptPaths : public testing::ScanFixture {
  protected:
    static ScanItem item(const std::string& path, const std::string& type = "temp") {
        return ScanItem{.path = path, .size = 0, .type = type};
    }

    // An engine with the test's keep list and its own backup folder.
    CleanerLogic& engine(bool simulate, bool backup) {
        engine_.emplace(environment_);
        engine_->set_options({.simulate = simulate,
                              .backup = backup,
                              .backup_dir = join_path(scratch_.path(), "backups"),
                              .keep = keep_});
        return *engine_;
    }

    std::optional<CleanerLogic> engine_;
};

TEST_F(KeptPaths, KeptFolderInTempIsNeitherListedNorCleanedWhileItsNeighboursAre) {
    const std::string temp = kTemp;
    layout_.file(temp + "\\a.tmp", 3);
    layout_.file(temp + "\\kept\\b.tmp", 5);
    layout_.file(temp + "\\kept\\deep\\c.tmp", 7);
    layout_.file(temp + "\\kept2\\d.tmp", 11);
    keep_ = {"c:/users/tester/appdata/local/temp/../Temp/KEPT\\"};

    const std::vector<ScanItem> scanned = scan(Category::temp);
    EXPECT_EQ(paths_and_sizes(scanned),
              Items({{temp + "\\a.tmp", 3}, {temp + "\\kept2\\d.tmp", 11}}));

    // The whole Temp folder as one item: its kept folder stays, its neighbours go.
    const CleanReport report = engine(false, false).clean_selected({item(temp)});
    EXPECT_TRUE(report.errors.empty());
    EXPECT_EQ(report.freed_space, 3u + 11u);
    EXPECT_TRUE(platform::exists(temp + "\\kept\\deep\\c.tmp"));
    EXPECT_FALSE(platform::exists(temp + "\\a.tmp"));
    EXPECT_FALSE(platform::exists(temp + "\\kept2"));
}

TEST_F(KeptPaths, AggregateSizeLeavesKeptContentOutAndAKeptLocationGivesNoItem) {
    const std::string download = "C:\\Windows\\SoftwareDistribution\\Download";
    layout_.file(download + "\\a.cab", 100);
    layout_.file(download + "\\x\\y\\kept.cab", 20);
    layout_.file(download + "\\x\\z.cab", 4);
    keep_ = {download + "\\X\\y\\kept.cab"};
    EXPECT_EQ(paths_and_sizes(scan(Category::updates)), Items({{download, 104}}));

    keep_ = {download};
    EXPECT_TRUE(scan(Category::updates).empty());
}

TEST_F(KeptPaths, KeptLargeFileIsNotListed) {
    const std::string downloads = std::string(kProfile) + "\\Downloads";
    layout_.file(downloads + "\\kept.iso", 200u << 20);
    layout_.file(downloads + "\\other.iso", 150u << 20);
    keep_ = {downloads + "\\kept.iso"};
    EXPECT_EQ(paths_and_sizes(scan(Category::large_files)),
              Items({{downloads + "\\other.iso", 150u << 20}}));
}

// With and without backup, and simulated: the kept file, its folders and the kept folder stay,
// everything else goes, and the count is the same.
TEST_F(KeptPaths, FolderCleanLeavesKeptFilesAndTheFoldersLeadingToThem) {
    struct Mode {
        bool simulate;
        bool backup;
    };
    for (const Mode mode : {Mode{false, true}, Mode{false, false}, Mode{true, false}}) {
        const std::string cache = scratch_.make_folder("cache");
        const std::string kept_file = scratch_.write_file("cache\\x\\y\\kept.txt", "keep me");
        const std::string kept_folder = scratch_.make_folder("cache\\KeptFolder");
        scratch_.write_file("cache\\KeptFolder\\inside.bin", "1");
        scratch_.write_file("cache\\x\\y\\free.bin", "22");
        scratch_.write_file("cache\\x\\free.bin", "333");
        scratch_.write_file("cache\\top.bin", "4444");
        keep_ = {kept_file, join_path(cache, "keptfolder")};

        const CleanReport report = engine(mode.simulate, mode.backup).clean_selected({item(cache)});
        EXPECT_TRUE(report.errors.empty()) << report.errors.front().path;
        EXPECT_EQ(report.freed_space, 2u + 3u + 4u) << mode.simulate << mode.backup;
        EXPECT_TRUE(platform::is_regular_file(kept_file));
        EXPECT_TRUE(platform::is_regular_file(join_path(kept_folder, "inside.bin")));
        EXPECT_EQ(platform::exists(join_path(cache, "top.bin")), mode.simulate);
        EXPECT_EQ(platform::exists(join_path(cache, "x\\y\\free.bin")), mode.simulate);
        if (mode.backup) {  // nothing kept was copied either
            const auto sets = engine_->get_backup_info().backups;
            ASSERT_EQ(sets.size(), 1u);
            EXPECT_TRUE(platform::exists(join_path(sets[0].path, "x\\y\\free.bin")));
            EXPECT_FALSE(platform::exists(join_path(sets[0].path, "x\\y\\kept.txt")));
        }
        EXPECT_TRUE(platform::remove_tree(cache));
        EXPECT_TRUE(platform::remove_tree(join_path(scratch_.path(), "backups")));
    }
}

// A path kept through a link or junction on the way ("C:\Users\All Users\x") is met by the
// clean at the target's path, and kept there too; the list shows it as written.
TEST_F(KeptPaths, APathKeptThroughALinkIsKeptAtTheLinksTarget) {
    const std::string cache = scratch_.make_folder("cache");
    const std::string kept = scratch_.write_file("cache\\kept.txt", "keep me");
    const std::string free = scratch_.write_file("cache\\free.bin", "22");
    const std::string canary = scratch_.write_file("canary.txt", "canary");
    const std::string link = join_path(scratch_.path(), "link");
    if (!testing::make_directory_link(cache, link)) {
        GTEST_SKIP() << "no folder link can be made here";
    }
    keep_ = {join_path(link, "kept.txt")};
    CleanerLogic& cleaner = engine(false, false);
    EXPECT_EQ(cleaner.options().keep, keep_);

    const CleanReport report = cleaner.clean_selected({item(kept), item(cache)});
    EXPECT_EQ(report.errors,
              (std::vector<CleanError>{{kept, "用户保留的路径", ErrorReason::kept}}));
    EXPECT_EQ(report.freed_space, 2u);
    EXPECT_TRUE(platform::is_regular_file(kept));
    EXPECT_FALSE(platform::exists(free));
    EXPECT_TRUE(platform::exists(canary));
}

TEST_F(KeptPaths, CleanRefusesKeptItemsAndTouchesNothingElse) {
    const std::string kept = scratch_.make_folder("kept");
    const std::string inside = scratch_.write_file("kept\\inside.tmp", "1");
    const std::string neighbour = scratch_.write_file("neighbour.tmp", "22");
    const std::string canary = scratch_.write_file("canary.txt", "canary");
    keep_ = {kept, "C:\\$Recycle.Bin\\S-1-5-21\\$Rkept.docx"};
    CleanerLogic& cleaner = engine(false, false);
    testing::LogCapture log;

    const std::string other_spelling = "c:/" + std::string(inside).substr(3);
    const CleanReport report = cleaner.clean_selected(
        {item(kept), item(other_spelling), item("C:\\$Recycle.Bin", "recycle"), item(neighbour)});
    EXPECT_EQ(report.errors,
              (std::vector<CleanError>{{kept, "用户保留的路径", ErrorReason::kept},
                                       {other_spelling, "用户保留的路径", ErrorReason::kept},
                                       {"C:\\$Recycle.Bin", "用户保留的路径", ErrorReason::kept}}));
    EXPECT_EQ(report.cleaned_items, std::vector<std::string>{neighbour});
    EXPECT_TRUE(platform::exists(inside));
    EXPECT_TRUE(platform::exists(canary));
    EXPECT_EQ(log.messages()[1], testing::logged("跳过用户保留的路径: " + kept));
    // Nor does the scan offer a bin whose emptying would take a kept file.
    EXPECT_TRUE(scan(Category::recycle).empty());
}

// Keeping a file's stream keeps the file: a folder clean meets the file by its own name.
TEST_F(KeptPaths, AKeptStreamSpellingKeepsItsFileInAFolderClean) {
    for (const std::string stream : {":stream", "::$DATA", ":s:$DATA"}) {
        const std::string cache = scratch_.make_folder("cache");
        const std::string kept = scratch_.write_file("cache\\sub\\file.txt", "keep me");
        const std::string free = scratch_.write_file("cache\\sub\\free.bin", "22");
        keep_ = {kept + stream};
        CleanerLogic& cleaner = engine(false, false);
        EXPECT_EQ(cleaner.options().keep, std::vector<std::string>{kept}) << stream;

        const CleanReport report = cleaner.clean_selected({item(cache)});
        EXPECT_TRUE(report.errors.empty()) << stream;
        EXPECT_EQ(report.freed_space, 2u) << stream;
        EXPECT_TRUE(platform::is_regular_file(kept)) << stream;
        EXPECT_FALSE(platform::exists(free)) << stream;
        EXPECT_TRUE(platform::remove_tree(cache));
    }
}

// A settings file that cannot be read as one leaves the keep list unknown: a real clean stops
// before it touches anything, naming the file, which stays as it was; a simulation still runs.
TEST_F(KeptPaths, ARealCleanStopsWhileTheSettingsFileCannotBeUsed) {
    const std::string settings = join_path(scratch_.path(), "settings.json");
    const std::string text = R"({"keep": ["C:\\kept.txt")";
    testing::write_file_at(settings, text);
    const std::string canary = scratch_.write_file("cache\\canary.txt", "canary");
    const LoadedSettings loaded = load_settings(settings);
    ASSERT_FALSE(loaded.problem.empty());
    EXPECT_TRUE(loaded.settings.keep.empty());

    CleanerLogic& cleaner = engine(false, true);
    cleaner.set_options({.settings_problem = loaded.problem});
    try {
        const CleanReport report =
            cleaner.clean_selected({item(join_path(scratch_.path(), "cache"))});
        ADD_FAILURE() << "the clean ran: " << report.cleaned_items.size() << " items";
    } catch (const platform::OsFailure& failure) {
        EXPECT_NE(std::string(failure.what()).find(settings), std::string::npos) << failure.what();
    }
    EXPECT_TRUE(platform::exists(canary));
    EXPECT_TRUE(cleaner.get_backup_info().backups.empty());  // no set was begun either
    EXPECT_EQ(platform::read_small_file(settings, 1024).value(), text);

    cleaner.set_options({.simulate = true});
    EXPECT_EQ(cleaner.clean_selected({item(join_path(scratch_.path(), "cache"))}).freed_space, 6u);
    cleaner.set_options({.simulate = false, .settings_problem = ""});
    EXPECT_EQ(cleaner.clean_selected({item(join_path(scratch_.path(), "cache"))}).freed_space, 6u);
    EXPECT_FALSE(platform::exists(canary));
}

}  // namespace
}  // namespace tesvane
