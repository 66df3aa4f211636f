// Listings kept by one scanner for the large-file scanner: which folders are kept, and that a
// kept listing is handed over once and then read from the disk again.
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

TEST(SharedListings, KeepsOnlyFoldersUnderItsRootsAndHandsEachOverOnce) {
    struct Case {
        std::string listed;  // as the keeping scanner spells it
        std::string taken;   // as the large-file walk spells it
        bool kept;
    };
    const Case cases[] = {
        {"C:\\users\\tester\\shared\\Temp", "C:\\Users\\tester\\Shared\\Temp", true},
        {"C:\\Users\\tester\\Other", "C:\\Users\\tester\\Other", true},  // a root itself
        {"C:\\Users\\tester\\SharedArchive", "C:\\Users\\tester\\SharedArchive", false},
        {"C:\\Users\\tester\\Elsewhere", "C:\\Users\\tester\\Elsewhere", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.listed);
        testing::DriveLayout layout;
        const std::string gone = layout.file(c.listed + "\\gone.tmp", 1);
        layout.file(c.listed + "\\stays.tmp", 1);
        SharedListings shared({"C:\\Users\\tester\\Shared", "C:\\Users\\tester\\Other"});

        auto listed = platform::OpenFolder::open_beneath_drive(c.listed);
        ASSERT_TRUE(listed.ok());
        EXPECT_EQ(names(shared.list_and_keep(listed.value())),
                  (std::vector<std::string>{"gone.tmp", "stays.tmp"}));
        ASSERT_TRUE(platform::remove_file(gone).ok());

        const std::vector<std::string> now{"stays.tmp"};
        const std::vector<std::string> as_kept{"gone.tmp", "stays.tmp"};
        auto taken = platform::OpenFolder::open_beneath_drive(c.taken);
        ASSERT_TRUE(taken.ok());
        EXPECT_EQ(names(shared.take_or_list(taken.value())), c.kept ? as_kept : now);
        EXPECT_EQ(names(shared.take_or_list(taken.value())), now);  // handed over once only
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
