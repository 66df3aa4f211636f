// The backup store is never scanned: wherever the backup folder lies, no scanner lists it or
// anything beneath it, however its path is spelled.
#include "tesvane/excluded_tree.h"

#include <gtest/gtest.h>

#include "scan_fixture.h"
#include "tesvane/path_text.h"

namespace tesvane {
namespace {

using platform::DirEntry;
using platform::FileType;

// The store is given in its own case with backslashes, and contains must agree however a path is
// spelled: other letter case, forward or doubled separators, a trailing separator, and "." or ".."
// segments resolved first. "Tesvane_Backup2" and "Tesvane_Backu" show that the match goes by whole
// segment, not by text prefix. "Temp\..\Tesvane_Backup" resolves to a sibling of Temp, so it lies
// outside.
TEST(ExcludedTree, HoldsTheRootAndWhatLiesBeneathIgnoringCaseAndSeparators) {
    const ExcludedTree store("C:\\Users\\me\\Temp\\Tesvane_Backup");
    const struct {
        const char* path;
        bool inside;
    } cases[] = {
        {"C:\\Users\\me\\Temp\\Tesvane_Backup", true},
        {"c:/users/ME/temp/TESVANE_BACKUP/20240101_000000/a.tmp", true},
        {"C:\\Users\\me\\Temp\\Tesvane_Backup\\", true},
        {"C:\\Users\\me\\Temp\\.\\Tesvane_Backup\\x", true},
        {"C:\\Users\\me\\Other\\..\\Temp\\Tesvane_Backup", true},
        {"C:\\Users\\me\\Temp\\\\Tesvane_Backup", true},
        {"C:\\Users\\me\\Temp\\Tesvane_Backup2", false},
        {"C:\\Users\\me\\Temp\\Tesvane_Backu", false},
        {"C:\\Users\\me\\Temp", false},
        {"C:\\Users\\me\\Temp\\..\\Tesvane_Backup", false},
        {"D:\\Users\\me\\Temp\\Tesvane_Backup", false},
        {"", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(store.contains(c.path), c.inside) << c.path;
    }
    // An empty store holds nothing, while a drive root holds every path on its drive, whatever the
    // case or separators.
    EXPECT_FALSE(ExcludedTree("").contains("C:\\Users"));
    EXPECT_TRUE(ExcludedTree("C:\\").contains("c:/users/me"));
}

TEST(ExcludedTree, ListingsLeaveTheStoreOut) {
    const ExcludedTree store("C:\\Users\\me\\Temp\\Tesvane_Backup");
    int listed = 0;
    // Whatever folder it is asked for, this listing counts the call and returns a folder named
    // TESVANE_BACKUP beside a file a.tmp.
    const auto list = [&](const std::string&) -> platform::Result<std::vector<DirEntry>> {
        ++listed;
        DirEntry store;
        store.name = "TESVANE_BACKUP";
        store.type = FileType::directory;
        DirEntry file;
        file.name = "a.tmp";
        file.type = FileType::file;
        return std::vector<DirEntry>{store, file};
    };
    const auto names = [](const platform::Result<std::vector<DirEntry>>& listing) {
        std::vector<std::string> found;
        for (const DirEntry& entry : listing.value()) {
            found.push_back(entry.name);
        }
        return found;
    };

    // Listing the store's parent, spelled in lower case with slashes and a trailing separator,
    // drops the TESVANE_BACKUP entry, because parent plus name is the store in another case. Under
    // C:\Users\me the same name is not the store, so both entries stay.
    EXPECT_EQ(names(store.list("c:/users/me/temp/", list)), std::vector<std::string>{"a.tmp"});
    EXPECT_EQ(names(store.list("C:\\Users\\me", list)).size(), 2u);
    EXPECT_EQ(listed, 2);
    // Asked for a folder beneath the store, list still succeeds with an empty listing, so names()
    // can read value() without failing.
    EXPECT_TRUE(names(store.list("C:\\Users\\me\\Temp\\Tesvane_Backup\\set", list)).empty());
    EXPECT_EQ(listed, 2);  // a folder inside the store is not even read
}

class StoreInScannedPlaces : public testing::ScanFixture {
  protected:
    static constexpr std::uint64_t kMiB = 1048576;

    // The category's list from its scanner alone, with the engine's backup folder at `store`.
    std::vector<ScanItem> scan_with_store(Category category, const std::string& store) {
        // A fresh engine for each call keeps one scan's backup folder from reaching the next.
        CleanerLogic engine(environment_);
        // The clock reports the fixture's now_, so the scan does not depend on when the test runs.
        engine.set_clock([this] { return now_; });
        engine.set_options({.backup_dir = store});
        ScanResults results;
        engine.scan_category(category, results);
        return results.list(category);
    }
};

// Temp holds a.tmp of 3 bytes beside two files in its store. Downloads holds setup.exe of 11 bytes
// beside a set in its store, named Store.
TEST_F(StoreInScannedPlaces, TempAndDownloadsScannersPassOverTheStore) {
    const std::string temp_file = layout_.file(std::string(kTemp) + "\\a.tmp", 3);
    layout_.file(std::string(kTemp) + "\\Tesvane_Backup\\20240101_000000\\copy.tmp", 5);
    layout_.file(std::string(kTemp) + "\\Tesvane_Backup\\loose.tmp", 7);
    layout_.file(std::string(kProfile) + "\\Downloads\\setup.exe", 11);
    layout_.file(std::string(kProfile) + "\\Downloads\\Store\\20240101_000000\\copy.bin", 13);

    // Spelled as a user might type it: other letter case, forward slashes.
    EXPECT_EQ(testing::paths_and_sizes(scan_with_store(
                  Category::temp, "c:/users/TESTER/AppData/Local/Temp/tesvane_backup")),
              (std::vector<testing::PathAndSize>{{temp_file, 3}}));
    EXPECT_EQ(testing::paths_and_sizes(scan_with_store(
                  Category::downloads, std::string(kProfile) + "\\downloads\\store")),
              (std::vector<testing::PathAndSize>{{std::string(kProfile) + "\\Downloads", 11},
                                                 {std::string(kProfile) + "\\Downloads", 11}}));
}

// The store in Documents\Backups holds a 200 MiB image, larger than the 150 MiB video, yet the
// search returns the video alone.
TEST_F(StoreInScannedPlaces, LargeFileSearchPassesOverTheStore) {
    const std::string video =
        layout_.file(std::string(kProfile) + "\\Videos\\film.mkv", 150 * kMiB);
    layout_.file(std::string(kProfile) + "\\Documents\\Backups\\20240101_000000\\disk.img",
                 200 * kMiB);

    const auto items =
        scan_with_store(Category::large_files, std::string(kProfile) + "\\Documents\\Backups");
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].path, video);
}

// The whole scan, where the temp scanner hands its listings to the large-file search.
TEST_F(StoreInScannedPlaces, NoCategoryOfAFullScanListsTheStore) {
    const std::string store = std::string(kTemp) + "\\Tesvane_Backup";
    layout_.file(std::string(kTemp) + "\\big.iso", 150 * kMiB);
    layout_.file(store + "\\20240101_000000\\huge.iso", 200 * kMiB);
    CleanerLogic engine(environment_);
    engine.set_options({.backup_dir = store});

    const ScanResults results = engine.scan_system();
    std::size_t items = 0;
    for (std::size_t index = 0; index < kCategoryCount; ++index) {
        for (const ScanItem& item : results.list(index)) {
            ++items;
            // Both sides go through lower_ascii, so a path naming the store in another letter case
            // would still be caught.
            EXPECT_FALSE(lower_ascii(item.path).starts_with(lower_ascii(store))) << item.path;
        }
    }
    EXPECT_GE(items, 2u);  // big.iso as a temp file and as a large file
}

}  // namespace
}  // namespace tesvane
