// Listings kept by one scanner for the large-file scanner and by that scanner's walk for the
// others: which folders are kept, and that a kept listing is handed over once and then read
// from the disk again.
#include "shared_listings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "drive_layout.h"
#ifndef _WIN32
#include "tesvane/platform/wine_prefix.h"
#endif

namespace tesvane {
namespace {

std::vector<std::string> names(const platform::Result<std::vector<platform::DirEntry>>& listing) {
    EXPECT_TRUE(listing.ok());
    std::vector<std::string> found;
    if (listing) {
        for (const platform::DirEntry& entry : listing.value()) {
            found.push_back(entry.name);
        }
    }
    std::sort(found.begin(), found.end());
    return found;
}

struct Handover {
    std::string listed;  // as the keeping side spells it
    std::string taken;   // as the taking side spells it
    bool kept;
};

// One side lists a folder of two files, one of them goes, and the other side lists it twice:
// the first listing handed over when kept, then the folder as it is now.
void check_handover(SharedListings& shared, testing::DriveLayout& layout, const Handover& c,
                    bool walk_keeps) {
    SCOPED_TRACE(c.listed);
    const auto keeping_side = [&](const platform::OpenFolder& folder) {
        return walk_keeps ? shared.take_or_list(folder) : shared.list_and_keep(folder);
    };
    const auto taking_side = [&](const platform::OpenFolder& folder) {
        return walk_keeps ? shared.list_and_keep(folder) : shared.take_or_list(folder);
    };
    const std::string gone = layout.file(c.listed + "\\gone.tmp", 1);
    layout.file(c.listed + "\\stays.tmp", 1);

    auto listed = platform::OpenFolder::open_beneath_drive(c.listed);
    ASSERT_TRUE(listed.ok());
    EXPECT_EQ(names(keeping_side(listed.value())),
              (std::vector<std::string>{"gone.tmp", "stays.tmp"}));
    ASSERT_TRUE(platform::remove_file(gone).ok());

    const std::vector<std::string> now{"stays.tmp"};
    const std::vector<std::string> as_kept{"gone.tmp", "stays.tmp"};
    auto taken = platform::OpenFolder::open_beneath_drive(c.taken);
    ASSERT_TRUE(taken.ok());
    EXPECT_EQ(names(taking_side(taken.value())), c.kept ? as_kept : now);
    EXPECT_EQ(names(taking_side(taken.value())), now);  // handed over once only
}

TEST(SharedListings, KeepsOnlyFoldersUnderItsRootsAndHandsEachOverOnce) {
    const Handover cases[] = {
        {"C:\\users\\tester\\shared\\Temp", "C:\\Users\\tester\\Shared\\Temp", true},
        {"C:\\Users\\tester\\Other", "C:\\Users\\tester\\Other", true},  // a root itself
        {"C:\\Users\\tester\\SharedArchive", "C:\\Users\\tester\\SharedArchive", false},
        {"C:\\Users\\tester\\Elsewhere", "C:\\Users\\tester\\Elsewhere", false},
    };
    for (const Handover& c : cases) {
        testing::DriveLayout layout;
        SharedListings shared({"C:\\Users\\tester\\Shared", "C:\\Users\\tester\\Other"});
        check_handover(shared, layout, c, false);
    }
}

TEST(SharedListings, WalkKeepsOnlyWhatAScannerExpectsAndHandsEachOverOnce) {
    const Handover cases[] = {
        {"C:\\Users\\tester\\Cache", "C:\\users\\tester\\cache", true},  // the location
        {"C:\\Users\\tester\\Cache\\d1", "C:\\Users\\tester\\Cache\\d1", true},
        {"C:\\Users\\tester\\CacheOld", "C:\\Users\\tester\\CacheOld", false},
        {"C:\\Users\\tester\\Documents", "C:\\Users\\tester\\Documents", false},
    };
    for (const Handover& c : cases) {
        testing::DriveLayout layout;
        SharedListings shared({"C:\\Users"});
        shared.expect("C:\\Users\\tester\\Cache");
        shared.expect("C:\\Windows\\Temp");  // outside the roots: the walk never comes there
        check_handover(shared, layout, c, true);
        // What the scanner listed itself is the walk's to take.
        auto walked = platform::OpenFolder::open_beneath_drive(c.listed);
        ASSERT_TRUE(walked.ok());
        EXPECT_EQ(names(shared.take_or_list(walked.value())),
                  std::vector<std::string>{"stays.tmp"});
    }
}

#ifndef _WIN32
// Where letter case tells folders apart, "Temp" and "temp" are two folders with one key: a
// scanner's listing of one, handed to the walk for the other, would list files that are not
// there and sizes a clean would not free.
TEST(SharedListings, AFolderOfTheSameNameInAnotherCaseNeverTakesItsListing) {
    testing::DriveLayout layout;
    const std::string shared_root = layout.folder("C:\\Users\\tester\\Shared");
    const std::filesystem::path host = platform::native_path(shared_root);
    std::filesystem::create_directories(host / "Temp");
    std::filesystem::create_directories(host / "temp");
    std::ofstream(host / "Temp" / "upper.tmp") << "u";
    std::ofstream(host / "temp" / "canary.tmp") << "c";
    const auto remove_both = [&] {
        std::filesystem::remove_all(host / "Temp");
        std::filesystem::remove_all(host / "temp");
    };

    SharedListings shared({"C:\\Users\\tester\\Shared"});
    auto upper = platform::OpenFolder::open_beneath_drive(shared_root + "\\Temp");
    auto lower = platform::OpenFolder::open_beneath_drive(shared_root + "\\temp");
    ASSERT_TRUE(upper.ok() && lower.ok());
    ASSERT_NE(upper.value().identity(), lower.value().identity());
    EXPECT_EQ(names(shared.list_and_keep(upper.value())), std::vector<std::string>{"upper.tmp"});
    EXPECT_EQ(names(shared.take_or_list(lower.value())), std::vector<std::string>{"canary.tmp"});
    remove_both();
}
#endif

TEST(SharedListings, ListingCutShortIsNotKept) {
    testing::DriveLayout layout;
    const std::string folder = "C:\\Users\\tester\\Later";
    for (std::size_t index = 0; index < platform::kListingStopInterval; ++index) {
        layout.file(folder + "\\f" + std::to_string(index), 1);
    }
    SharedListings shared({"C:\\Users"});
    auto open = platform::OpenFolder::open_beneath_drive(folder);
    ASSERT_TRUE(open.ok());

    const std::atomic<bool> stop{true};
    ASSERT_FALSE(shared.list_and_keep(open.value(), &stop).ok());

    layout.file(folder + "\\new.txt", 1);
    EXPECT_EQ(names(shared.take_or_list(open.value())).size(), platform::kListingStopInterval + 1);
}

}  // namespace
}  // namespace tesvane
