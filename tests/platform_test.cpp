// The platform layer on the machine the tests run on: natively a Wine prefix, and the
// Windows build under Wine, where these are the real Win32 calls.
#include "tesvane/platform/platform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "tesvane/path_text.h"
#include "tesvane/platform/open_folder.h"
#ifndef _WIN32
#include "tesvane/platform/wine_prefix.h"
#endif
#include "test_support.h"

namespace tesvane {
namespace {

using platform::DirEntry;
using platform::ErrorKind;
using platform::FileType;
using platform::OpenFolder;
using testing::ScratchFolder;

// Opens through open_beneath_drive and turns a failure into an exception carrying the path and
// description. A throw inside a test is reported as that test's failure, so calls can be chained
// without checks.
OpenFolder opened(const std::string& path) {
    auto folder = OpenFolder::open_beneath_drive(path);
    if (!folder) {
        throw std::runtime_error(path + ": " + folder.error().description);
    }
    return std::move(folder.value());
}

// Returns a pointer into entries for an exact, case-sensitive name match, or nullptr when absent.
// The pointer stays valid only while the vector is alive and unchanged.
const DirEntry* find_entry(const std::vector<DirEntry>& entries, std::string_view name) {
    const auto found = std::find_if(entries.begin(), entries.end(),
                                    [&](const DirEntry& entry) { return entry.name == name; });
    return found == entries.end() ? nullptr : &*found;
}

// Builds a FileTime from whole seconds, so tests can set and compare exact write times.
platform::FileTime at_seconds(std::int64_t seconds) {
    return platform::FileTime(std::chrono::seconds(seconds));
}

TEST(Platform, ListingGivesKindSizeAndTimeOfEachEntry) {
    ScratchFolder scratch;
    const std::string text = scratch.write_file("a.txt", "hello");
    scratch.write_file("empty.bin");
    scratch.make_folder("sub");
    // A fixed write time lets the listed time be compared for equality instead of approximately.
    testing::set_last_write(text, at_seconds(1700000000));

    const auto listing = platform::list_directory(scratch.path());
    ASSERT_TRUE(listing) << listing.error().description;
    // Three entries: the listing contains only the names created, with no "." or "..".
    ASSERT_EQ(listing.value().size(), 3u);

    const DirEntry* file = find_entry(listing.value(), "a.txt");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->type, FileType::file);
    EXPECT_FALSE(file->is_link);
    // 5 is the length of "hello".
    EXPECT_EQ(file->size, 5u);
    EXPECT_EQ(file->last_write, at_seconds(1700000000));

    const DirEntry* empty = find_entry(listing.value(), "empty.bin");
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->type, FileType::file);
    EXPECT_EQ(empty->size, 0u);

    const DirEntry* folder = find_entry(listing.value(), "sub");
    ASSERT_NE(folder, nullptr);
    EXPECT_EQ(folder->type, FileType::directory);
    EXPECT_FALSE(folder->is_link);
}

#ifndef _WIN32
// A folder of thousands of entries has their metadata read in parts, side by side: every entry
// still gets its own, in one listing, and a stop still ends it.
TEST(Platform, LargeFolderListingGivesEveryEntryItsOwnSizeAndStops) {
    ScratchFolder scratch;
    // 9000 files make the listing read metadata in parts. Each file holds index % 7 bytes, so
    // sizes run from 0 to 6.
    constexpr std::size_t kFiles = 9000;
    const std::filesystem::path host = platform::native_path(scratch.path());
    for (std::size_t index = 0; index < kFiles; ++index) {
        // Written straight to the host path with std::ofstream, so the platform layer only reads,
        // never writes, these files.
        std::ofstream(host / ("f" + std::to_string(index))) << std::string(index % 7, 'x');
    }
    scratch.make_folder("sub");
    const OpenFolder folder = opened(scratch.path());

    const auto listing = folder.list();
    ASSERT_TRUE(listing) << listing.error().description;
    ASSERT_EQ(listing.value().size(), kFiles + 1);
    std::size_t files = 0;
    for (const DirEntry& entry : listing.value()) {
        if (entry.name == "sub") {
            EXPECT_EQ(entry.type, FileType::directory);
            continue;
        }
        ++files;
        ASSERT_EQ(entry.type, FileType::file) << entry.name;
        // The expected size comes back from the name. For "f123", substr(1) is "123", and 123 % 7
        // = 4 bytes.
        EXPECT_EQ(entry.size, std::stoul(entry.name.substr(1)) % 7) << entry.name;
    }
    EXPECT_EQ(files, kFiles);

    // The stop flag is already set before the call, so the listing returns a failure rather than
    // partial results.
    const std::atomic<bool> stop{true};
    EXPECT_FALSE(folder.list(&stop));
}
#endif

// Whatever read the folder's entries before, through its handle or a copy of it, each kind of
// listing gives every entry.
TEST(Platform, EveryListingGivesEveryEntryAfterOtherReadsOfTheFolder) {
    ScratchFolder scratch;
    for (const char* name : {"Alpha.txt", "beta.txt", "gamma.txt"}) {
        scratch.write_file(name, "x");
    }
    scratch.make_folder("sub");
    // Each kind of earlier read runs on its own freshly opened folder. "a spelling" looks up an
    // existing name in a different case.
    const std::vector<std::pair<std::string, std::function<void(const OpenFolder&)>>> reads = {
        {"nothing", [](const OpenFolder&) {}},
        {"a listing", [](const OpenFolder& folder) { (void)folder.list(); }},
        {"its names", [](const OpenFolder& folder) { (void)folder.list_names(); }},
        {"a spelling", [](const OpenFolder& folder) { (void)folder.spelling_of("ALPHA.TXT"); }},
    };
    for (const auto& [what, read] : reads) {
        const OpenFolder folder = opened(scratch.path());
        read(folder);
        const auto full = folder.list();
        const auto later = folder.list_leaving_file_statuses();
        const auto names = folder.list_names();
        // 4 entries are the three files plus "sub", checked for all three kinds of listing.
        ASSERT_TRUE(full && later && names) << what;
        EXPECT_EQ(full.value().size(), 4u) << what;
        EXPECT_EQ(later.value().size(), 4u) << what;
        EXPECT_EQ(names.value().size(), 4u) << what;
    }
}

// A listing that leaves the files' statuses for later reads each as the full listing does, and
// a file gone meanwhile as a file whose status cannot be read.
TEST(Platform, StatusesReadAfterTheListingAreTheListingsOwn) {
    ScratchFolder scratch;
    const std::string text = scratch.write_file("a.txt", "hello");
    testing::set_last_write(text, at_seconds(1700000000));
    scratch.write_file("gone.txt", "xy");
    scratch.make_folder("sub");
    // A file link and a folder link are in the folder too, so the late status reads must also
    // agree with the full listing on is_link.
    testing::make_file_link(text, join_path(scratch.path(), "link.txt"));
    testing::make_directory_link(join_path(scratch.path(), "sub"),
                                 join_path(scratch.path(), "folder-link"));
    const OpenFolder folder = opened(scratch.path());
    const auto full = folder.list();
    // Entries from this listing carry status_pending until read_status fills them in.
    auto later = folder.list_leaving_file_statuses();
    ASSERT_TRUE(full && later);
    ASSERT_EQ(later.value().size(), full.value().size());
    // Removed after both listings but before any late status read, so only the late reads can see
    // it missing.
    ASSERT_TRUE(platform::remove_file(join_path(scratch.path(), "gone.txt")));

    for (DirEntry& entry : later.value()) {
        // Fills the entry's type, size, time and link flag in place and clears status_pending. A
        // failed read lands in status_error.
        folder.read_status(entry);
        EXPECT_FALSE(entry.status_pending) << entry.name;
        const DirEntry* listed = find_entry(full.value(), entry.name);
        ASSERT_NE(listed, nullptr) << entry.name;
        // A file that vanished keeps its listed type and gets a not_found status_error instead of
        // a failed listing.
        if (entry.name == "gone.txt" && entry.status_error) {
            EXPECT_EQ(entry.type, FileType::file);
            EXPECT_EQ(entry.status_error->kind, ErrorKind::not_found);
            continue;  // read by the listing on Windows, before it went
        }
        // Every other field read later must match what the full listing read at once.
        EXPECT_EQ(entry.type, listed->type) << entry.name;
        EXPECT_EQ(entry.is_link, listed->is_link) << entry.name;
        EXPECT_EQ(entry.size, listed->size) << entry.name;
        EXPECT_EQ(entry.last_write, listed->last_write) << entry.name;
        EXPECT_FALSE(entry.status_error) << entry.name;
    }
}

// Failures carry a kind: a missing folder or file is not_found with a non-empty description,
// whichever call meets it.
TEST(Platform, FailuresCarryTheirKind) {
    ScratchFolder scratch;
    const std::string missing = join_path(scratch.path(), "missing");
    const std::string file = scratch.write_file("file.txt", "x");

    const auto missing_listing = platform::list_directory(missing);
    ASSERT_FALSE(missing_listing);
    EXPECT_EQ(missing_listing.error().kind, ErrorKind::not_found);
    EXPECT_FALSE(missing_listing.error().description.empty());

    // A path under a missing folder is also not_found, just like a missing last component.
    const auto missing_status = platform::status(join_path(missing, "deeper.txt"));
    ASSERT_FALSE(missing_status);
    EXPECT_EQ(missing_status.error().kind, ErrorKind::not_found);

    // Listing a regular file fails; only the failure is checked, not its kind.
    EXPECT_FALSE(platform::list_directory(file));
    EXPECT_FALSE(platform::exists(missing));
    EXPECT_TRUE(platform::exists(file));
    EXPECT_TRUE(platform::is_regular_file(file));
    EXPECT_FALSE(platform::is_directory(file));
    EXPECT_TRUE(platform::is_directory(scratch.path()));
}

TEST(Platform, LongPathsAndNonAsciiNamesWork) {
    ScratchFolder scratch;
    std::string deep = join_path(scratch.path(), "Con 자백");
    // The path grows in name-sized steps until it is at least 400 characters, past the
    // 260-character limit of classic Win32 paths. Its first folder mixes ASCII and Hangul.
    while (deep.size() < 400) {
        deep = join_path(deep, "a-rather-long-folder-name");
    }
    ASSERT_TRUE(platform::create_directories(deep));
    scratch.write_file("清理.txt", "12345678");
    const std::string copy = join_path(deep, "清理.txt");
    // Copies between two opened folders under the same non-ASCII name. Each opened() temporary
    // lives until the end of this statement.
    ASSERT_TRUE(opened(scratch.path()).copy_file_to("清理.txt", opened(deep), "清理.txt"));

    const auto status = platform::status(copy);
    ASSERT_TRUE(status) << status.error().description;
    // 8 bytes, the length of "12345678".
    EXPECT_EQ(status.value().size, 8u);
    const auto listing = platform::list_directory(deep);
    ASSERT_TRUE(listing);
    ASSERT_EQ(listing.value().size(), 1u);
    EXPECT_EQ(listing.value()[0].name, "清理.txt");

    const std::string top = join_path(scratch.path(), "Con 자백");
    // remove_tree takes the whole deep chain with one call on its top folder.
    ASSERT_TRUE(platform::remove_tree(top));
    EXPECT_FALSE(platform::exists(top));
}

TEST(Platform, CopyKeepsLastWriteTime) {
    ScratchFolder scratch;
    const std::string source = scratch.write_file("source.log", "content");
    // An old write time, so a copy that took the current time instead would be caught.
    testing::set_last_write(source, at_seconds(1600000000));
    const std::string target = join_path(scratch.make_folder("backup"), "source.log");
    const OpenFolder from = opened(scratch.path());
    const OpenFolder to = opened(join_path(scratch.path(), "backup"));

    ASSERT_TRUE(from.copy_file_to("source.log", to, "source.log"));
    const auto copied = platform::status(target);
    ASSERT_TRUE(copied);
    // 7 bytes, the length of "content".
    EXPECT_EQ(copied.value().size, 7u);
    EXPECT_EQ(copied.value().last_write, at_seconds(1600000000));

    // A missing source name fails as not_found.
    const auto failed = from.copy_file_to("none", to, "none");
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().kind, ErrorKind::not_found);
    // Copying again onto the existing target is refused as already_exists rather than overwriting
    // it.
    const auto taken = from.copy_file_to("source.log", to, "source.log");
    ASSERT_FALSE(taken);
    EXPECT_EQ(taken.error().kind, ErrorKind::already_exists);
}

TEST(Platform, RemovesFilesAndEmptyFoldersOnly) {
    ScratchFolder scratch;
    // The backslash in the name makes write_file create the "full" subfolder too; backslash paths
    // are used on every platform.
    const std::string file = scratch.write_file("full\\file.txt", "x");
    const std::string full = join_path(scratch.path(), "full");
    const std::string empty = scratch.make_folder("empty");

    const OpenFolder folder = opened(scratch.path());
    // A folder that still holds a file is refused, and the file stays.
    EXPECT_FALSE(folder.remove_empty_folder("full"));
    EXPECT_TRUE(platform::exists(file));
    EXPECT_TRUE(platform::remove_file(file));
    EXPECT_FALSE(platform::exists(file));
    // Once emptied, the same folder is removed.
    EXPECT_TRUE(folder.remove_empty_folder("full"));
    EXPECT_TRUE(folder.remove_empty_folder("empty"));
    EXPECT_FALSE(platform::exists(empty));

    // A second removal of the same file reports not_found.
    const auto again = platform::remove_file(file);
    ASSERT_FALSE(again);
    EXPECT_EQ(again.error().kind, ErrorKind::not_found);
}

TEST(Platform, EmptyFolderRemovalTakesALinkInAFoldersPlaceButNeverItsTargetOrAFile) {
    ScratchFolder scratch;
    const std::string target = scratch.make_folder("target");
    const std::string canary = scratch.write_file("target\\canary.txt", "keep me");
    const std::string plain = scratch.write_file("tree\\plain.txt", "keep me too");
    const std::string link = join_path(join_path(scratch.path(), "tree"), "link");
    // Skipped where links cannot be made, such as without the right to create them.
    if (!testing::make_directory_link(target, link)) {
        GTEST_SKIP() << "this platform cannot create links here";
    }

    const OpenFolder tree = opened(join_path(scratch.path(), "tree"));
    // The link in a folder's place goes, while the canary inside its target stays.
    EXPECT_TRUE(tree.remove_empty_folder("link"));
    EXPECT_FALSE(platform::exists(link));
    EXPECT_TRUE(platform::exists(canary));
    // A regular file is refused even though this name exists.
    EXPECT_FALSE(tree.remove_empty_folder("plain.txt"));
    EXPECT_TRUE(platform::exists(plain));
    // A name that does not exist fails as not_found.
    const auto gone = tree.remove_empty_folder("none");
    ASSERT_FALSE(gone);
    EXPECT_EQ(gone.error().kind, ErrorKind::not_found);
}

TEST(Platform, LinkToFolderIsMarkedAndRemovedWithoutItsTarget) {
    ScratchFolder scratch;
    const std::string target = scratch.make_folder("target");
    const std::string kept = scratch.write_file("target\\kept.txt", "keep me");
    const std::string tree = scratch.make_folder("tree");
    const std::string link = join_path(tree, "link");
    if (!testing::make_directory_link(target, link)) {
        GTEST_SKIP() << "this platform cannot create links here";
    }

    const auto listing = platform::list_directory(tree);
    ASSERT_TRUE(listing);
    const DirEntry* entry = find_entry(listing.value(), "link");
    ASSERT_NE(entry, nullptr);
    // The listing marks the link with is_link, while its type is that of its target, a directory.
    EXPECT_TRUE(entry->is_link);
    EXPECT_EQ(entry->type, FileType::directory);
    EXPECT_TRUE(platform::is_directory(link));  // status follows the link

    // Removing the tree takes the link out without following it into the target, so kept.txt
    // survives.
    ASSERT_TRUE(platform::remove_tree(tree));
    EXPECT_FALSE(platform::exists(tree));
    EXPECT_TRUE(platform::is_regular_file(kept));
}

TEST(Platform, RecyclingAFileTakesItAway) {
    ScratchFolder scratch;
    const std::string file = scratch.write_file("recycle me.txt", "bytes");
    // On success the value is 0.
    const auto recycled = platform::shell_recycle_file(file);
    ASSERT_TRUE(recycled) << recycled.error().description;
    EXPECT_EQ(recycled.value(), 0);
    EXPECT_FALSE(platform::exists(file));
}

TEST(Platform, MissingProgramIsNotFound) {
    // A program that cannot be found is a not_found failure, not a run with an exit code.
    const auto run =
        platform::run_process("tesvane-no-such-program", {"-x"}, testing::kChildTimeLimit);
    ASSERT_FALSE(run);
    EXPECT_EQ(run.error().kind, ErrorKind::not_found);
}

// The fake powershell.exe of the recycle-bin tests, told never to end.
TEST(Platform, HungChildIsKilledAtItsTimeLimit) {
    // Skipped unless the fake powershell.exe folder is given.
    const char* fake = std::getenv("TESVANE_FAKE_POWERSHELL_DIR");
    if (fake == nullptr) {
        GTEST_SKIP() << "TESVANE_FAKE_POWERSHELL_DIR is not set";
    }
    // PATH holds only the fake's folder for this test, so powershell.exe resolves to the fake.
    const testing::ScopedProcessVariable path("PATH", fake);
    // Tells the fake never to end.
    const testing::ScopedProcessVariable hang("TESVANE_FAKE_HANG", "1");
    // A 500 ms limit. Reaching it is a successful run marked timed_out, not an error.
    const auto run = platform::run_process("powershell.exe", {}, std::chrono::milliseconds(500));
    ASSERT_TRUE(run) << run.error().description;
    EXPECT_TRUE(run.value().timed_out);
}

TEST(Platform, LocalTimeOfKnownInstantIsAValidDate) {
    const std::tm local = platform::to_local_tm(at_seconds(1700000000));  // 2023-11-14 UTC
    // tm_year counts from 1900, so 123. tm_mon counts from 0, so 10. tm_mday is 14 or 15 depending
    // on the local offset from UTC.
    EXPECT_EQ(local.tm_year, 123);
    EXPECT_EQ(local.tm_mon, 10);
    EXPECT_GE(local.tm_mday, 14);
    EXPECT_LE(local.tm_mday, 15);
}

}  // namespace
}  // namespace tesvane
