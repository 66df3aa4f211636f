// The contained scan where only Linux can lay out the case: a file system mounted inside a
// scanned folder, a tree deeper than a path can spell, a user name that climbs out of the
// prefix. Each keeps a canary that neither the scan lists nor a clean of its items removes.
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "contained_scan_fixture.h"
#include "tesvane/platform/wine_prefix.h"

namespace tesvane {
namespace {

namespace fs = std::filesystem;
using testing::PathAndSize;
using testing::paths_and_sizes;
using Items = std::vector<PathAndSize>;

class ContainedScanPosix : public testing::ContainedScanFixture {};

TEST_F(ContainedScanPosix, AMountInsideTempOrDownloadsIsNotListed) {
    layout_.file(std::string(kTemp) + "\\own.tmp", 3);
    layout_.file(std::string(kProfile) + "\\Downloads\\own.bin", 10);
    const fs::path temp_mount = platform::native_path(layout_.folder(std::string(kTemp) + "\\ram"));
    const fs::path downloads_mount =
        platform::native_path(layout_.folder(std::string(kProfile) + "\\Downloads\\usb"));
    if (::mount("tesvane-test", temp_mount.c_str(), "tmpfs", 0, "size=1m") != 0) {
        GTEST_SKIP() << "this test cannot mount a file system here";
    }
    ::mount(temp_mount.c_str(), downloads_mount.c_str(), nullptr, MS_BIND, nullptr);
    std::ofstream(temp_mount / "canary.tmp") << "on another file system";

    const std::vector<ScanItem> temp = scan(Category::temp);
    const std::vector<ScanItem> downloads = scan(Category::downloads);
    std::vector<ScanItem> items = temp;
    items.insert(items.end(), downloads.begin(), downloads.end());
    const CleanReport report = clean(items);
    const bool canary = fs::exists(temp_mount / "canary.tmp");
    ::umount2(downloads_mount.c_str(), MNT_DETACH);
    ::umount2(temp_mount.c_str(), MNT_DETACH);

    EXPECT_EQ(paths_and_sizes(temp), Items({{std::string(kTemp) + "\\own.tmp", 3}}));
    ASSERT_FALSE(downloads.empty());
    EXPECT_EQ(downloads[0].size, 10u);
    EXPECT_EQ(downloads[0].file_count, 1u);
    EXPECT_TRUE(canary);
    EXPECT_EQ(report.cleaned_items.size(), items.size());
}

TEST_F(ContainedScanPosix, AFileTenThousandFoldersDeepIsListedAndCleanedWithItsFolder) {
    // Made one folder at a time: its path is far longer than any the system resolves whole.
    constexpr int kDepth = 10000;
    const std::string downloads = layout_.folder(std::string(kProfile) + "\\Downloads");
    const std::string canary = layout_.file(std::string(kProfile) + "\\Documents\\keep.txt", 4);
    int descriptor = ::open(platform::native_path(downloads).c_str(), O_RDONLY | O_DIRECTORY);
    std::string deep = downloads;
    for (int level = 0; level < kDepth && descriptor >= 0; ++level) {
        ::mkdirat(descriptor, "d", 0700);
        const int next = ::openat(descriptor, "d", O_RDONLY | O_DIRECTORY);
        ::close(descriptor);
        descriptor = next;
        deep += "\\d";
    }
    ASSERT_GE(descriptor, 0);
    const int file = ::openat(descriptor, "bottom.tmp", O_WRONLY | O_CREAT, 0600);
    ASSERT_EQ(::write(file, "12345678", 8), 8);
    ::close(file);
    ::close(descriptor);

    // Downloads is also a temp folder here, so that the per-file rule lists the deep file.
    environment_.set("TEMP", downloads);
    EXPECT_EQ(paths_and_sizes(scan(Category::temp)), Items({{deep + "\\bottom.tmp", 8}}));
    const std::vector<ScanItem> items = scan(Category::downloads);
    ASSERT_FALSE(items.empty());
    EXPECT_EQ(items[0],
              (ScanItem{.path = downloads, .size = 8, .type = "downloads", .file_count = 1}));

    const testing::LogCapture log;  // a line per folder removed
    const CleanReport report = clean({items[0]});
    EXPECT_TRUE(report.errors.empty());
    EXPECT_EQ(report.freed_space, 8u);
    EXPECT_TRUE(fs::is_empty(platform::native_path(downloads)));
    EXPECT_TRUE(platform::is_regular_file(canary));
}

TEST_F(ContainedScanPosix, AUserNameThatClimbsOutOfThePrefixReadsNothingThere) {
    // C:\Users\..\..\..\<name>\Downloads, read as a host path, is a folder beside the prefix.
    const fs::path outside = fs::path(platform::wine_prefix()).parent_path() /
                             ("tesvane-outside-" + std::to_string(::getpid()));
    fs::create_directories(outside / "Downloads");
    std::ofstream(outside / "Downloads" / "canary.bin") << "beside the prefix";
    layout_.folder("C:\\Users");
    environment_.set("USERNAME", "..\\..\\..\\" + outside.filename().string());

    const std::vector<ScanItem> items = scan(Category::downloads);
    const CleanReport report = clean(items);
    const bool canary = fs::exists(outside / "Downloads" / "canary.bin");
    fs::remove_all(outside);

    EXPECT_TRUE(items.empty());
    EXPECT_TRUE(report.cleaned_items.empty());
    EXPECT_TRUE(canary);
}

}  // namespace
}  // namespace tesvane
