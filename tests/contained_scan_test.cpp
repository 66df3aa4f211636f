// The scan lists only what a clean can reach: no location through a link, no link as an item
// or in a size, no environment value that leads off drive C:. Each case keeps a canary beyond
// the link or the variable, which neither the scan lists nor a clean of its items removes.
#include <gtest/gtest.h>

#include <algorithm>

#include "contained_scan_fixture.h"
#include "tesvane/location_text.h"
#include "tesvane/path_text.h"

namespace tesvane {
namespace {

using testing::PathAndSize;
using testing::paths_and_sizes;
using Items = std::vector<PathAndSize>;

// Adds nothing to ContainedScanFixture; it only gives these tests their own suite name.
class ContainedScan : public testing::ContainedScanFixture {};

// Only Adobe\Common may be listed; each linked location must be logged exactly once, and cleaning
// the listed items must leave both canaries behind their links.
TEST_F(ContainedScan, LocationThatIsOrLiesBeneathALinkIsNotListed) {
    // Laid out by the tests' Wine prefix, where links cannot be made through Wine.
    const std::string fixture = "C:\\tesvane-scan-fixture";
    // Set as APPDATA below, so the app cache locations of each case resolve beneath this folder.
    const std::string roaming = fixture + "\\Roaming";
    const struct {
        const char* location;  // the Slack cache is a link; discord, above its cache, is one
        const char* link;
        const char* target;
        const char* canary;
    } cases[] = {
        {"\\Slack\\Cache", "\\Slack\\Cache", "\\target", "\\target\\inner.txt"},
        {"\\discord\\Cache", "\\discord", "\\discord-target", "\\discord-target\\Cache\\c.txt"},
    };
    // When the prefix already holds the fixture folder, its links are used as they stand.
    // Otherwise each case gets a 5000-byte canary in its target, the parent folder of its link,
    // and then the link. The test is skipped if the link cannot be made.
    if (!platform::exists(fixture)) {
        for (const auto& c : cases) {
            layout_.file(fixture + c.canary, 5000);
            layout_.folder(std::string(parent_of(roaming + c.link)));
            if (!layout_.folder_link(fixture + c.target, roaming + c.link)) {
                GTEST_SKIP() << "no link to a folder can be made here";
            }
        }
    }
    // The one ordinary folder, of 7 bytes, that the app cache scan should list.
    layout_.file(roaming + "\\Adobe\\Common\\own.bin", 7);
    environment_.set("APPDATA", roaming);
    const testing::LogCapture log;

    const std::vector<ScanItem> items = scan(Category::app_cache);
    EXPECT_EQ(paths_and_sizes(items), Items({{roaming + "\\Adobe\\Common", 7}}));
    const std::vector<std::string> messages = log.messages();
    for (const auto& c : cases) {
        const std::string location = roaming + c.location;
        // Exactly one message per location: zero would mean it was passed over silently, and more
        // than one would mean it was reported repeatedly.
        EXPECT_EQ(std::count_if(messages.begin(), messages.end(),
                                [&](const std::string& message) {
                                    return message.find(testing::logged(location)) !=
                                           std::string::npos;
                                }),
                  1)
            << location;
    }
    // A clean of what was listed must succeed without errors and must not reach through either
    // link.
    EXPECT_TRUE(clean(items).errors.empty());
    for (const auto& c : cases) {
        EXPECT_TRUE(platform::is_regular_file(fixture + c.canary)) << c.canary;
    }
}

TEST_F(ContainedScan, ALinkToAFileIsNoItemAndCountsForNothing) {
    // 200 << 20 is 209,715,200 bytes, so a size that counted this target through a link would
    // stand out against the 3 and 10 bytes of the own files.
    const std::string canary = layout_.file(scratch_.path() + "\\outside\\big.iso", 200 << 20);
    layout_.file(std::string(kTemp) + "\\own.tmp", 3);
    layout_.file(std::string(kProfile) + "\\Downloads\\own.bin", 10);
    const std::string links[] = {std::string(kTemp) + "\\link.tmp",
                                 std::string(kProfile) + "\\Downloads\\link.iso",
                                 std::string(kProfile) + "\\Documents\\link.iso"};
    for (const std::string& link : links) {
        layout_.folder(std::string(parent_of(link)));
        // All three links point at the same outside file; without file links the test cannot say
        // anything, so it is skipped.
        if (!testing::make_file_link(canary, link)) {
            GTEST_SKIP() << "no link to a file can be made here";
        }
    }

    std::vector<ScanItem> items = scan(Category::temp);
    // link.tmp sits beside own.tmp in the temp folder but must not become an item.
    EXPECT_EQ(paths_and_sizes(items), Items({{std::string(kTemp) + "\\own.tmp", 3}}));
    const std::vector<ScanItem> downloads = scan(Category::downloads);
    ASSERT_FALSE(downloads.empty());
    // A size of 10 and a file count of 1 show that link.iso inside Downloads added nothing.
    EXPECT_EQ(downloads[0], (ScanItem{.path = std::string(kProfile) + "\\Downloads",
                                      .size = 10,
                                      .type = "downloads",
                                      .file_count = 1}));
    // The link in Documents must not make the large files scan report the 200 MiB target.
    EXPECT_TRUE(scan(Category::large_files).empty());

    // The whole Downloads folder is cleaned along with own.tmp, so its link is removed while the
    // canary must remain.
    items.push_back(downloads[0]);
    EXPECT_TRUE(clean(items).errors.empty());
    EXPECT_TRUE(platform::is_regular_file(canary));
}

// Each refused value must produce exactly one warning, logged when CleanerLogic is constructed,
// and locations must expand as if the variable were unset.
TEST_F(ContainedScan, VariablesLeadingOffDriveCAreIgnoredWithOneWarning) {
    const struct {
        const char* variable;
        const char* value;
        const char* warning;
        const char* location;
        const char* expanded;  // as if the variable were unset
    } cases[] = {
        {"TEMP", "D:\\x", "忽略不在C盘的环境变量 TEMP: D:\\x", "{TEMP}", "C:\\Windows\\Temp"},
        {"USERNAME", "..\\..\\..", "忽略不是用户名的环境变量 USERNAME: ..\\..\\..",
         "C:\\Users\\{USERNAME}\\Downloads", "C:\\Users\\Downloads"},
        {"LOCALAPPDATA", "C:\\Users\\tester\\..\\..\\Windows",
         "忽略含有..的环境变量 LOCALAPPDATA: C:\\Users\\tester\\..\\..\\Windows",
         "{LOCALAPPDATA}\\Temp", "Temp"},
        {"APPDATA", "/home", "忽略不是Windows路径的环境变量 APPDATA: /home", "{APPDATA}\\x", "x"},
        {"USERPROFILE", "E:\\Users\\me", "忽略不在C盘的环境变量 USERPROFILE: E:\\Users\\me",
         "{HOME}\\Downloads", "~\\Downloads"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.variable);
        testing::FakeEnvironment environment({{c.variable, c.value}});
        // The capture must exist before the engine is built, because the warnings are logged in
        // its constructor.
        const testing::LogCapture log;
        const CleanerLogic engine(environment);
        EXPECT_EQ(log.messages(), std::vector<std::string>{testing::logged(c.warning)});
        // For example, USERNAME "..\..\.." is dropped, so "C:\Users\{USERNAME}\Downloads" becomes
        // "C:\Users\Downloads", and an ignored LOCALAPPDATA leaves only "Temp".
        EXPECT_EQ(expand_location(c.location, environment), c.expanded);
    }
    // HOMEDRIVE and HOMEPATH leading to D: are refused too, leaving {HOME} as "~".
    EXPECT_EQ(
        expand_location("{HOME}\\Downloads",
                        testing::FakeEnvironment({{"HOMEDRIVE", "D:"}, {"HOMEPATH", "\\me"}})),
        "~\\Downloads");

    // Read as the scanners read them: Windows' own temp folder instead, nothing from D:.
    layout_.file("C:\\Windows\\Temp\\setup.log", 5);
    // These go into the fixture's own environment, which the scans read, unlike the throwaway ones
    // above.
    environment_.set("TEMP", "D:\\x");
    environment_.set("USERNAME", "..\\..\\..");
    const PathAndSize item("C:\\Windows\\Temp\\setup.log", 5);
    // The single file is expected twice, since the ignored TEMP falls back to C:\Windows\Temp, as
    // the first case shows, and the temp scan reads that folder as well.
    EXPECT_EQ(paths_and_sizes(scan(Category::temp)), Items({item, item}));
}

}  // namespace
}  // namespace tesvane
