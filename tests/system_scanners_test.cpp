// The location rules through the system-location scanners, on a laid-out drive C:.
#include <gtest/gtest.h>

#include <algorithm>

#include "scan_fixture.h"

namespace tesvane {
namespace {

using testing::PathAndSize;
using testing::paths_and_sizes;
using Items = std::vector<PathAndSize>;

// Adds nothing to ScanFixture; it only groups these tests under their own name.
class SystemScanners : public testing::ScanFixture {};

TEST_F(SystemScanners, TempListsEveryFileOfBothLocations) {
    layout_.file(std::string(kTemp) + "\\a.tmp", 3);
    // A zero-byte file in a listed location still appears as its own item, with size 0.
    layout_.file(std::string(kTemp) + "\\nested\\empty.tmp", 0);
    layout_.file("C:\\Windows\\Temp\\setup.log", 5);

    const Items items = paths_and_sizes(scan(Category::temp));
    ASSERT_EQ(items.size(), 3u);
    // A folder's own files come before its subfolders' (top-down walk).
    EXPECT_EQ(items[0], PathAndSize(std::string(kTemp) + "\\a.tmp", 3));
    EXPECT_EQ(items[1], PathAndSize(std::string(kTemp) + "\\nested\\empty.tmp", 0));
    EXPECT_EQ(items[2], PathAndSize("C:\\Windows\\Temp\\setup.log", 5));
}

TEST_F(SystemScanners, TempUnsetReadsWindowsTempTwiceAndEmptyTempReadsIt) {
    layout_.file("C:\\Windows\\Temp\\setup.log", 5);
    const PathAndSize item("C:\\Windows\\Temp\\setup.log", 5);

    // The environment holds only TMPDIR, pointing at the scratch folder, so TEMP is unset here.
    environment_ = testing::FakeEnvironment({{"TMPDIR", scratch_.path()}});
    EXPECT_EQ(paths_and_sizes(scan(Category::temp)), Items({item, item}));

    // Setting TEMP to an empty text is expected to leave a single read of the Windows temp folder.
    environment_.set("TEMP", "");
    EXPECT_EQ(paths_and_sizes(scan(Category::temp)), Items({item}));
}

TEST_F(SystemScanners, AggregateSumsTheFilesBeneathALocation) {
    layout_.file("C:\\Windows\\SoftwareDistribution\\Download\\a.cab", 100);
    layout_.file("C:\\Windows\\SoftwareDistribution\\Download\\x\\y\\b.cab", 20);
    layout_.file("C:\\Windows\\SoftwareDistribution\\Download\\x\\empty.cab", 0);
    layout_.file("C:\\Windows\\SoftwareDistribution\\DataStore\\only-empty.edb", 0);
    layout_.file("C:\\Windows.old", 50);  // a file where a folder is expected

    // 120 is 100 + 20 + 0 from the three Download files, reported as one item at the folder's
    // path. DataStore, whose only file is empty, is expected to give no item.
    EXPECT_EQ(paths_and_sizes(scan(Category::updates)),
              Items({{"C:\\Windows\\SoftwareDistribution\\Download", 120}}));
    // Windows.old exists here only as a file, so the old_windows category is expected to give
    // nothing.
    EXPECT_TRUE(scan(Category::old_windows).empty());
}

TEST_F(SystemScanners, LinkToAFolderInsideALocationIsNotEntered) {
    const std::string download = "C:\\Windows\\SoftwareDistribution\\Download";
    layout_.file(scratch_.path() + "\\target\\inside.bin", 1000);
    // Download is made before the link, so the link has a folder to go in.
    layout_.folder(download);
    if (!layout_.folder_link(scratch_.path() + "\\target", download + "\\tesvane-link")) {
        GTEST_SKIP() << "no link to a folder can be made here";
    }
    layout_.file(download + "\\own.bin", 10);

    // Only own.bin's 10 bytes are counted; the 1000-byte file reached through the link is not.
    EXPECT_EQ(paths_and_sizes(scan(Category::updates)), Items({{download, 10}}));
}

TEST_F(SystemScanners, RawSuffixFilterComparesTheNameAsListed) {
    layout_.file("C:\\Windows\\Logs\\cbs.log", 1);
    layout_.file("C:\\Windows\\Logs\\SETUPAPI.LOG", 2);
    layout_.file("C:\\Windows\\Logs\\trace.etl", 3);
    layout_.file("C:\\Windows\\Logs\\notes.txt", 4);
    layout_.file("C:\\Windows\\debug\\crash.dmp", 5);

    Items items = paths_and_sizes(scan(Category::logs));
    // Sorting first means the order in which the scan lists the files does not affect the
    // comparison.
    std::sort(items.begin(), items.end());
    // The upper-case SETUPAPI.LOG and the .txt file are expected to be left out.
    EXPECT_EQ(items, Items({{"C:\\Windows\\Logs\\cbs.log", 1},
                            {"C:\\Windows\\Logs\\trace.etl", 3},
                            {"C:\\Windows\\debug\\crash.dmp", 5}}));
}

TEST_F(SystemScanners, FileOrFolderLocationsAndTheirLetterCaseTwins) {
    layout_.file("C:\\Windows\\Minidump\\one.dmp", 7);
    layout_.file("C:\\Windows\\Minidump\\two.dmp", 8);
    layout_.file("C:\\Windows\\MEMORY.DMP", 100);
    layout_.file("C:\\Windows\\INF\\setupapi.log", 0);  // an empty single file yields nothing

    // Minidump sums 7 + 8 = 15. Only MEMORY.DMP is written, yet memory.dmp is expected too, with
    // the same 100 bytes: both spellings are listed locations, and the drive finds the same file
    // under either.
    EXPECT_EQ(paths_and_sizes(scan(Category::memory_dumps)),
              Items({{"C:\\Windows\\Minidump", 15},
                     {"C:\\Windows\\MEMORY.DMP", 100},
                     {"C:\\Windows\\memory.dmp", 100}}));
    EXPECT_TRUE(scan(Category::device_temp).empty());
}

TEST_F(SystemScanners, ProtectedLocationsNeverYield) {
    layout_.file("C:\\Windows\\System32\\spool\\PRINTERS\\job.spl", 10);
    layout_.file("C:\\Windows\\System32\\dnsrslvr.log", 10);
    layout_.file("C:\\Windows\\System32\\LogFiles\\setupapi\\dev.log", 10);
    layout_.file("C:\\Windows\\INF\\setupapi.dev.log", 7);

    // Each of these locations holds a 10-byte file, yet each category is expected to give nothing.
    EXPECT_TRUE(scan(Category::printer_temp).empty());
    EXPECT_TRUE(scan(Category::dns_cache).empty());
    EXPECT_TRUE(scan(Category::disk_cleanup).empty());
    // The INF file is still expected, so device_temp yields while the System32 files stay out.
    EXPECT_EQ(paths_and_sizes(scan(Category::device_temp)),
              Items({{"C:\\Windows\\INF\\setupapi.dev.log", 7}}));
}

TEST_F(SystemScanners, RecycleBinIsOneAggregateTestedForExistenceOnly) {
    const testing::ScopedTrash trash;  // nothing recycled by other tests
    layout_.file("C:\\$Recycle.Bin\\S-1-5-21\\$R123.txt", 40);
    layout_.file("C:\\$Recycle.Bin\\S-1-5-21\\$I123.txt", 2);
    const std::vector<ScanItem> items = scan(Category::recycle);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0], (ScanItem{.path = "C:\\$Recycle.Bin", .size = 42, .type = "recycle"}));
}

TEST_F(SystemScanners, BackupTempNeedsThirtyOneWholeDays) {
    using namespace std::chrono_literals;
    layout_.file("C:\\Windows\\Logs\\WindowsBackup\\old.log", 1, days_ago(31));
    // This file is one hour short of 31 days old, so it is not old enough to count.
    layout_.file("C:\\Windows\\Logs\\WindowsBackup\\young.log", 2, days_ago(31) + 1h);
    // A time in the future is expected not to count as old.
    layout_.file("C:\\Windows\\Logs\\WindowsBackup\\future.log", 3, now_ + 24h);

    EXPECT_EQ(paths_and_sizes(scan(Category::backup_temp)),
              Items({{"C:\\Windows\\Logs\\WindowsBackup\\old.log", 1}}));
}

TEST_F(SystemScanners, LocationsThatAreNotWindowsPathsAreNotRead) {
    // Unset, LOCALAPPDATA gives a relative location; TEMP set to a host folder is ignored
    // with one warning, and the default Windows temp folder is read instead.
    environment_ = testing::FakeEnvironment(
        {{"USERNAME", "tester"}, {"TMPDIR", scratch_.path()}, {"TEMP", "/tmp"}});
    // Capture starts before the scan, so the TEMP warning is recorded.
    testing::LogCapture log;
    // A file is placed at the relative location, so it would show up if that location were read.
    layout_.file("Microsoft\\Windows\\WER\\ReportQueue\\report.wer", 4);
    layout_.file("C:\\Users\\tester\\AppData\\Local\\Microsoft\\Windows\\WER\\a.wer", 6);

    EXPECT_EQ(paths_and_sizes(scan(Category::error_reports)),
              Items({{"C:\\Users\\tester\\AppData\\Local\\Microsoft\\Windows\\WER", 6}}));
    const std::vector<std::string> messages = log.messages();
    // The warning is expected exactly once, even though the scan reads several locations.
    EXPECT_EQ(std::count(messages.begin(), messages.end(),
                         testing::logged("忽略不是Windows路径的环境变量 TEMP: /tmp")),
              1);
}

TEST_F(SystemScanners, UnreadableFolderIsSkippedSilently) {
    if (!testing::can_make_unreadable_folders()) {
        GTEST_SKIP() << "permissions do not bind this user";
    }
    layout_.file("C:\\Windows\\Prefetch\\APP.EXE-1234.pf", 9);
    layout_.file("C:\\Windows\\Prefetch\\locked\\HIDDEN.EXE-1.pf", 9);
    // Made unreadable after both files are written, since it cannot be filled once locked.
    testing::make_unreadable("C:\\Windows\\Prefetch\\locked");
    testing::LogCapture log;

    EXPECT_EQ(paths_and_sizes(scan(Category::prefetch)),
              Items({{"C:\\Windows\\Prefetch\\APP.EXE-1234.pf", 9}}));
    // The unreadable subfolder is expected to produce no log record at all.
    EXPECT_TRUE(log.records().empty());
    // EXPECT does not stop the test, so permissions are restored even after a failed check and the
    // folder can be removed.
    testing::make_readable("C:\\Windows\\Prefetch\\locked");
}

}  // namespace
}  // namespace tesvane
