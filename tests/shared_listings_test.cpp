// Listings kept by one scanner for the large-file scanner and by that scanner's walk for the
// others: which folders are kept, and that a kept listing is handed over once and then read
// from the disk again.
#include "shared_listings.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "drive_layout.h"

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
