// The profile, application and large-file scanners on a laid-out drive C:.
#include <gtest/gtest.h>

#include <algorithm>

#include "scan_fixture.h"
#include "tesvane/path_text.h"

namespace tesvane {
namespace {

using testing::PathAndSize;
using testing::paths_and_sizes;
using Items = std::vector<PathAndSize>;

// Builds paths under the fixture's kLocalAppData and kAppData texts by joining with a backslash,
// so each test lays out its files in the Windows shape the scanners read.
class ProfileScanners : public testing::ScanFixture {
  protected:
    std::string local(const std::string& rest) const {
        return std::string(kLocalAppData) + "\\" + rest;
    }
    std::string roaming(const std::string& rest) const {
        return std::string(kAppData) + "\\" + rest;
    }
};

// Only the zero-byte thumbcache file is a thumbnail match, and it appears once for each of the two
// scanned locations, since the scanner neither drops empty files nor merges duplicates.
TEST_F(ProfileScanners, ThumbnailMatchesAreListedEvenEmptyAndTwice) {
    const std::string explorer = local("Microsoft\\Windows\\Explorer");
    layout_.file(explorer + "\\thumbcache_32.db", 0);
    layout_.file(explorer + "\\iconcache_16.db", 0);
    layout_.file(explorer + "\\iconcache_32.db", 12);

    // Both locations name one folder under two texts.
    const std::string same = "C:\\Users\\tester\\AppData\\Local\\Microsoft\\Windows\\Explorer";
    // `explorer` and `same` are two spellings of one folder, so the single file is expected twice,
    // once under each spelling.
    EXPECT_EQ(paths_and_sizes(scan(Category::thumbnails)),
              Items({{explorer + "\\thumbcache_32.db", 0}, {same + "\\thumbcache_32.db", 0}}));
    // The plain wildcard rule wants a size above 0.
    EXPECT_EQ(paths_and_sizes(scan(Category::media_cache)),
              Items({{explorer + "\\iconcache_32.db", 12}}));
}

// Files are dated against `days_ago(30)`; the expectations below show which of the three log
// locations and ages count.
TEST_F(ProfileScanners, AppLogsCutoffAndItsThreeShapes) {
    using namespace std::chrono_literals;
    const auto cutoff = days_ago(30);
    // A file dated exactly at the cutoff is not older than it, so it is left out; `older.log`, one
    // second earlier, is listed.
    layout_.file(roaming("Slack\\logs\\exactly.log"), 5, cutoff);
    layout_.file(roaming("Slack\\logs\\older.log"), 6, cutoff - 1s);
    // Size 0 does not keep an old file out of this category, unlike the media_cache rule above.
    layout_.file(roaming("Slack\\logs\\old-empty.log"), 0, days_ago(40));
    layout_.file(roaming("Microsoft\\Teams\\logs.txt"), 0, days_ago(40));
    layout_.file(local("Microsoft\\Office\\old.log"), 7, days_ago(40));
    layout_.file(local("Microsoft\\Office\\new.log"), 8, days_ago(1));

    // Sorted because only the set of items is checked, not the order the scanner produced.
    Items items = paths_and_sizes(scan(Category::app_logs));
    std::sort(items.begin(), items.end());
    EXPECT_EQ(items, Items({{local("Microsoft\\Office\\old.log"), 7},
                            {roaming("Slack\\logs\\old-empty.log"), 0},
                            {roaming("Slack\\logs\\older.log"), 6}}));
}

// Downloads yields one summary item per location; each has the folder's total of 300 bytes and a
// count of 2 that includes the empty file in the subfolder.
TEST_F(ProfileScanners, DownloadsCountsEveryFileOnceForEachLocation) {
    layout_.file("C:\\Users\\tester\\Downloads\\setup.exe", 300);
    layout_.file("C:\\Users\\tester\\Downloads\\notes\\empty.txt", 0);

    const std::vector<ScanItem> items = scan(Category::downloads);
    ASSERT_EQ(items.size(), 2u);  // both locations are the one folder
    for (const ScanItem& item : items) {
        EXPECT_EQ(item.path, "C:\\Users\\tester\\Downloads");
        EXPECT_EQ(item.size, 300u);
        EXPECT_EQ(item.file_count, 2u);
    }
}

// Chrome's Cache folder is listed with its byte total, and a Firefox profile is listed only
// through its `cache2` folder, so `no-cache.profile` yields nothing.
TEST_F(ProfileScanners, BrowserCacheFindsFirefoxProfilesWithCache2) {
    layout_.file(local("Google\\Chrome\\User Data\\Default\\Cache\\data_1"), 10);
    layout_.file(roaming("Mozilla\\Firefox\\Profiles\\abc.default\\cache2\\entries\\E1"), 20);
    layout_.folder(roaming("Mozilla\\Firefox\\Profiles\\no-cache.profile"));

    EXPECT_EQ(paths_and_sizes(scan(Category::cache)),
              Items({{local("Google\\Chrome\\User Data\\Default\\Cache"), 10},
                     {roaming("Mozilla\\Firefox\\Profiles\\abc.default\\cache2"), 20}}));
}

TEST_F(ProfileScanners, BrowserCacheWithoutLocalAppDataReadsNoRelativeLocations) {
    // A location that is not a path on a drive names whatever the working folder holds.
    environment_ = testing::FakeEnvironment({{"TMPDIR", scratch_.path()}});
    // Laid out under a relative path, which is what a location built without the local app data
    // variable would name.
    layout_.file("Google\\Chrome\\User Data\\Default\\Cache\\f_000001", 33);

    EXPECT_EQ(paths_and_sizes(scan(Category::cache)), Items({}));
}

// Listing a file fails as "not found" on both platforms, yet a file is no missing folder.
TEST_F(ProfileScanners, FirefoxProfilesThatIsAFileEndsTheScanner) {
    layout_.file(local("Google\\Chrome\\User Data\\Default\\Cache\\data_1"), 10);
    layout_.file(roaming("Mozilla\\Firefox\\Profiles"), 3);
    CleanerLogic engine(environment_);
    ScanResults results;
    testing::LogCapture log;

    // The Firefox Profiles entry is a 3-byte file, so listing it must end the whole scan with an
    // OsFailure of kind `other` rather than being treated as absent.
    try {
        engine.scan_category(Category::cache, results);
        ADD_FAILURE() << "the scanner went on";
    } catch (const platform::OsFailure& failure) {
        EXPECT_EQ(failure.error().kind, platform::ErrorKind::other);
        EXPECT_FALSE(failure.error().description.empty());
    }
    // Even the Chrome cache found before the failure is not kept, and the failure is not logged.
    EXPECT_TRUE(results["cache"].empty());
    EXPECT_EQ(log.messages(), std::vector<std::string>{});
}

TEST_F(ProfileScanners, LargeFileExtensionsAreLowerCaseInEveryScript) {
    // 104857600 is 100 × 1024 × 1024 bytes; each file is exactly this size, which is enough to be
    // listed.
    constexpr std::uint64_t kMinimum = 104857600;
    const std::string videos = std::string(kProfile) + "\\Videos";
    const std::vector<std::pair<std::string, std::string>> names = {
        {"Urlaub.ÄVI", ".ävi"}, {"клип.МКВ", ".мкв"}, {"ταινία.ΑΒΓ", ".αβγ"}, {"x.清理", ".清理"}};
    for (const auto& [name, extension] : names) {
        layout_.file(videos + "\\" + name, kMinimum);
    }

    std::vector<std::pair<std::string, std::string>> found;
    for (const ScanItem& item : scan(Category::large_files)) {
        found.emplace_back(std::string(file_name_of(item.path)), item.extension.value_or("?"));
    }
    std::sort(found.begin(), found.end());
    std::vector<std::pair<std::string, std::string>> expected = names;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(found, expected);
}

// Pass 1 labels Temp files by name and age; `fresh.msp`, two days old, is in neither pass. Pass 2
// labels everything as windows_installer_cache, matching `.MSI.CACHE` regardless of case.
TEST_F(ProfileScanners, InstallerCacheLabelsBothPasses) {
    layout_.file("C:\\Windows\\Installer\\Temp\\patch.tmp", 1, now_);
    layout_.file("C:\\Windows\\Installer\\Temp\\old.msp.cache", 2, days_ago(45));
    layout_.file("C:\\Windows\\Installer\\Temp\\fresh.msp", 3, days_ago(2));
    layout_.file("C:\\Windows\\Installer\\product.MSI.CACHE", 4, now_);

    std::vector<std::pair<std::string, std::string>> labelled;
    for (const ScanItem& item : scan(Category::installer_cache)) {
        labelled.emplace_back(item.path, item.subtype.value_or("?"));
    }
    // The first two entries come from pass 1 and the last three from pass 2, so each pass is
    // sorted on its own and the order between the passes stays checked.
    std::sort(labelled.begin(), labelled.begin() + 2);  // pass 1 lists in walk order
    std::sort(labelled.begin() + 2, labelled.end());
    EXPECT_EQ(labelled,
              (std::vector<std::pair<std::string, std::string>>{
                  {"C:\\Windows\\Installer\\Temp\\old.msp.cache", "very_old_installer"},
                  {"C:\\Windows\\Installer\\Temp\\patch.tmp", "temp_installer"},
                  {"C:\\Windows\\Installer\\Temp\\old.msp.cache", "windows_installer_cache"},
                  {"C:\\Windows\\Installer\\Temp\\patch.tmp", "windows_installer_cache"},
                  {"C:\\Windows\\Installer\\product.MSI.CACHE", "windows_installer_cache"},
              }));
}

TEST_F(ProfileScanners, LargeFilesKeepTheHundredLargestInWalkOrder) {
    constexpr std::uint64_t kMinimum = 104857600;
    const std::string videos = std::string(kProfile) + "\\Videos";
    // 99 files above the minimum, then two of exactly the minimum: the first found stays.
    for (int i = 0; i < 99; ++i) {
        layout_.file(videos + "\\big\\clip" + std::to_string(i) + ".mp4", kMinimum + 1 + i);
    }
    // Of the two files at exactly the minimum, only the one walked first fits as the hundredth
    // item; `small.iso` is below the minimum, and the DLL, though twice it, is expected to be left
    // out.
    layout_.file(videos + "\\tie\\first\\a.Tar.GZ", kMinimum);
    layout_.file(videos + "\\tie\\second\\b.iso", kMinimum);
    layout_.file(videos + "\\small.iso", kMinimum - 1);
    layout_.file(videos + "\\LIBRARY.DLL", kMinimum * 2);

    const std::vector<ScanItem> items = scan(Category::large_files);
    ASSERT_EQ(items.size(), 100u);
    // Largest first: clip98 is kMinimum + 99 bytes.
    EXPECT_EQ(items.front().path, videos + "\\big\\clip98.mp4");
    EXPECT_EQ(items.front().extension, ".mp4");
    const ScanItem& last = items.back();
    EXPECT_EQ(last.path, videos + "\\tie\\first\\a.Tar.GZ");
    EXPECT_EQ(last.size, kMinimum);
    // Only the last suffix counts, lower-cased: `.Tar.GZ` becomes `.gz`.
    EXPECT_EQ(last.extension, ".gz");
    ASSERT_TRUE(last.modified.has_value());
    EXPECT_EQ(last.modified->size(), 19u);  // "%Y-%m-%d %H:%M:%S"
    EXPECT_TRUE(
        std::is_sorted(items.begin(), items.end(),
                       [](const ScanItem& a, const ScanItem& b) { return a.size > b.size; }));
}

}  // namespace
}  // namespace tesvane
