// POSIX only: the freedesktop.org Trash as the Windows machine's recycle bin. The scan
// measures and the clean removes only the entries of the prefix's files, a recycle item must
// name the bin, and recycling a file never replaces an entry already there.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "drive_layout.h"
#include "test_support.h"
#include "tesvane/cleaner_logic.h"
#include "tesvane/local_time.h"
#include "tesvane/platform/platform.h"
#include "tesvane/platform/wine_prefix.h"

namespace tesvane {
namespace {

namespace fs = std::filesystem;
using testing::logged;

std::string contents_of(const fs::path& file) {
    std::ifstream stream(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(stream), {});
}

// A Trash of its own beside the tests' prefix, which gets a drive d: elsewhere in /tmp and,
// as Wine makes it, a drive z: at the host's root.
class PrefixTrash : public ::testing::Test {
  protected:
    void SetUp() override {
        char drive[] = "/tmp/tesvane-drive-d-XXXXXX";
        drive_d_ = ::mkdtemp(drive);
        char host[] = "/tmp/tesvane-host-XXXXXX";
        host_ = ::mkdtemp(host);
        std::ofstream(host_ / "canary.bin") << std::string(5000, 'c');
        fs::create_directory_symlink(drive_d_, devices_ / "d:");
        fs::create_directory_symlink("/", devices_ / "z:");
        engine_.set_options({.simulate = false, .backup = false});
    }
    void TearDown() override {
        fs::remove(devices_ / "d:");
        fs::remove(devices_ / "z:");
        fs::remove_all(drive_d_);
        fs::remove_all(host_);
    }

    // files/NAME (a file of `size` bytes, or a folder holding two files and a link to a
    // host file) and, unless `record` is null, info/NAME.trashinfo with that text, where
    // {C}, {D}, {DEV}, {HOST} and {HOME} stand for drive c:'s and d:'s real folders, the
    // prefix's dosdevices, the host folder and the home folder.
    void add_entry(const std::string& name, const char* record, std::uint64_t size,
                   bool folder = false) {
        const fs::path file = trash() / "files" / name;
        fs::create_directories(trash() / "files");
        fs::create_directories(trash() / "info");
        if (folder) {
            fs::create_directories(file / "deep");
            std::ofstream(file / "a.bin") << std::string(size - 3, 'a');
            std::ofstream(file / "deep" / "b.bin") << "bbb";
            fs::create_symlink(host_ / "canary.bin", file / "deep" / "link");
        } else {
            std::ofstream(file) << std::string(size, 'x');
        }
        if (record != nullptr) {
            std::ofstream(trash() / "info" / (name + ".trashinfo")) << expand(record);
        }
    }

    bool entry_left(const std::string& name) const {
        return fs::exists(fs::symlink_status(trash() / "files" / name)) &&
               fs::exists(trash() / "info" / (name + ".trashinfo"));
    }
    bool entry_gone(const std::string& name) const {
        return !fs::exists(fs::symlink_status(trash() / "files" / name)) &&
               !fs::exists(trash() / "info" / (name + ".trashinfo"));
    }

    std::string expand(std::string text) const {
        const char* home = std::getenv("HOME");
        const std::pair<std::string, std::string> places[] = {
            {"{C}", fs::canonical(devices_ / "c:").string()},
            {"{D}", drive_d_.string()},
            {"{DEV}", devices_.string()},
            {"{HOST}", host_.string()},
            {"{HOME}", home != nullptr ? home : "/root"}};
        for (const auto& [mark, place] : places) {
            for (std::size_t at; (at = text.find(mark)) != std::string::npos;) {
                text.replace(at, mark.size(), place);
            }
        }
        return text;
    }

    fs::path trash() const { return trash_.folder(); }

    testing::ScopedTrash trash_;
    testing::ScratchFolder scratch_;
    testing::FakeEnvironment environment_{{"TMPDIR", scratch_.path()}};
    CleanerLogic engine_{environment_};
    const fs::path devices_ = fs::path(platform::wine_prefix()) / "dosdevices";
    fs::path drive_d_;
    fs::path host_;
};

// The prefix's entries, 130 bytes in all: what the scan counts and the clean removes.
const struct {
    const char* name;
    const char* record;
    std::uint64_t size;
    bool folder;
} kPrefixEntries[] = {
    {"report 1.txt", "[Trash Info]\nPath={C}/users/me/My%20Docs/report%201.txt\n", 100, false},
    {"old-save", "[Trash Info]\r\nPath={D}/games/old-save\r\nDeletionDate=2024-05-01T10:00:00\r\n",
     23, true},
    {"via-link.txt", "[Trash Info]\nPath={DEV}/c:/temp/via-link.txt\n", 7, false},
};

// Entries the host made from its own files, or whose record proves nothing: kept.
const struct {
    const char* name;
    const char* record;  // null: no record at all
} kHostEntries[] = {
    {"host.txt", "[Trash Info]\nPath={HOST}/host.txt\n"},
    {"home.txt", "[Trash Info]\nPath={HOME}/home.txt\n"},
    {"root-drive.txt", "[Trash Info]\nPath={DEV}/z:/etc/root-drive.txt\n"},
    {"escape.txt", "[Trash Info]\nPath={C}/../../escape.txt\n"},
    {"relative.txt", "[Trash Info]\nPath=drive_c/relative.txt\n"},
    {"bad-escape.txt", "[Trash Info]\nPath={C}/bad%2.txt\n"},
    {"nul.txt", "[Trash Info]\nPath={C}/nul%00.txt\n"},
    {"no-path.txt", "[Trash Info]\nDeletionDate=2024-05-01T10:00:00\n"},
    {"other-group.txt", "[Other]\nPath={C}/other-group.txt\n"},
    {"two-paths.txt", "[Trash Info]\nPath={C}/a.txt\nPath={HOST}/two-paths.txt\n"},
    {"no-record.txt", nullptr},
};

TEST_F(PrefixTrash, ScanCountsOnlyThePrefixEntriesAndTheCleanRemovesOnlyThem) {
    for (const auto& entry : kPrefixEntries) {
        add_entry(entry.name, entry.record, entry.size, entry.folder);
    }
    for (const auto& entry : kHostEntries) {
        add_entry(entry.name, entry.record, 1000);
    }
    // A record named "..": removing "its" file would take the whole Trash.
    std::ofstream(trash() / "info" / "...trashinfo") << expand("[Trash Info]\nPath={C}/x\n");

    const auto scan = [&] {
        ScanResults results;
        engine_.scan_category(Category::recycle, results);
        return results["recycle"];
    };
    // Without C:\$Recycle.Bin the Trash alone makes the item; with it, both add up.
    const ScanItem trash_only{.path = "C:\\$Recycle.Bin", .size = 130, .type = "recycle"};
    EXPECT_EQ(scan(), std::vector<ScanItem>{trash_only});
    testing::DriveLayout layout;
    layout.file("C:\\$Recycle.Bin\\S-1-5-21\\$R1.txt", 5);
    const ScanItem both{.path = "C:\\$Recycle.Bin", .size = 135, .type = "recycle"};
    EXPECT_EQ(scan(), std::vector<ScanItem>{both});

    // powershell.exe is not found, so the shell step empties the bin.
    const testing::ScopedProcessVariable path("PATH", (host_ / "no-programs").string());
    const CleanReport report = engine_.clean_selected({both});
    EXPECT_EQ(report.cleaned_items, std::vector<std::string>{"C:\\$Recycle.Bin"});
    EXPECT_TRUE(report.errors.empty());
    for (const auto& entry : kPrefixEntries) {
        EXPECT_TRUE(entry_gone(entry.name)) << entry.name;
    }
    for (const auto& entry : kHostEntries) {
        EXPECT_TRUE(fs::exists(trash() / "files" / entry.name)) << entry.name;
        EXPECT_EQ(fs::exists(trash() / "info" / (std::string(entry.name) + ".trashinfo")),
                  entry.record != nullptr)
            << entry.name;
    }
    EXPECT_TRUE(fs::exists(trash() / "info" / "...trashinfo"));
    EXPECT_EQ(fs::file_size(host_ / "canary.bin"), 5000u);  // the link in a folder entry
    // What was measured is what went: the drive's own bin too, the folder itself kept.
    EXPECT_FALSE(platform::exists("C:\\$Recycle.Bin\\S-1-5-21"));
    EXPECT_TRUE(platform::is_directory("C:\\$Recycle.Bin"));
    EXPECT_TRUE(scan().empty());
}

// The local time Trash records give, "YYYY-MM-DDThh:mm:ss".
std::string deletion_date(platform::FileTime time) {
    return format_local_time(time, "%Y-%m-%dT%H:%M:%S");
}

TEST_F(PrefixTrash, AnAgeRuleTakesOnlyThePrefixEntriesDeletedBeforeItsCutoff) {
    const auto now = std::chrono::floor<std::chrono::seconds>(engine_.now());
    engine_.set_clock([now] { return now; });
    const auto days_ago = [now](int days) { return now - std::chrono::days(days); };
    const std::string old_date = "\nDeletionDate=" + deletion_date(days_ago(40)) + "\n";
    const struct {
        const char* name;
        std::string record;
        bool folder;
        bool old;
    } entries[] = {
        {"old.txt", "[Trash Info]\nPath={C}/old.txt" + old_date, false, true},
        {"old-dir",
         "[Trash Info]\r\nPath={D}/old-dir\r\nDeletionDate=" + deletion_date(days_ago(31)) + "\r\n",
         true, true},
        {"second-late.txt",
         "[Trash Info]\nPath={C}/a\nDeletionDate=" + deletion_date(days_ago(30)) + "\n", false,
         false},
        {"young.txt",
         "[Trash Info]\nPath={C}/young.txt\nDeletionDate=" + deletion_date(days_ago(2)) + "\n",
         false, false},
        {"no-date.txt", "[Trash Info]\nPath={C}/no-date.txt\n", false, false},
        {"bad-date.txt", "[Trash Info]\nPath={C}/b\nDeletionDate=2020-13-01T00:00:00\n", false,
         false},
        {"short-date.txt", "[Trash Info]\nPath={C}/b\nDeletionDate=2020-01-01\n", false, false},
        {"signed-date.txt", "[Trash Info]\nPath={C}/b\nDeletionDate=2020-+1-01T00:00:00\n", false,
         false},
        {"two-dates.txt",
         "[Trash Info]\nPath={C}/b" + old_date + "DeletionDate=" + deletion_date(days_ago(50)) +
             "\n",
         false, false},
        {"other-group.txt", "[Trash Info]\nPath={C}/b\n[Other]" + old_date, false, false},
        {"host-old.txt", "[Trash Info]\nPath={HOST}/host-old.txt" + old_date, false, false},
    };
    std::uint64_t old_bytes = 0;
    for (const auto& entry : entries) {
        add_entry(entry.name, entry.record.c_str(), 40, entry.folder);
        old_bytes += entry.old ? 40 : 0;
    }
    AgeRules rules;
    rules.min_age_days[index_of(Category::recycle)] = 30;
    ScanResults results;
    results.set_age_rules(rules, now);
    engine_.scan_category(Category::recycle, results);
    const ScanItem measured{.path = "C:\\$Recycle.Bin",
                            .size = old_bytes,
                            .type = "recycle",
                            .older_than = results.age_cutoff(Category::recycle)};
    EXPECT_EQ(results["recycle"], std::vector<ScanItem>{measured});

    const CleanReport report = engine_.clean_selected({measured});
    EXPECT_TRUE(report.errors.empty());
    EXPECT_EQ(report.freed_space, old_bytes);
    for (const auto& entry : entries) {
        EXPECT_EQ(entry_gone(entry.name), entry.old) << entry.name;
        EXPECT_EQ(entry_left(entry.name), !entry.old) << entry.name;
    }
    EXPECT_EQ(fs::file_size(host_ / "canary.bin"), 5000u);  // the link in a folder entry
}

TEST_F(PrefixTrash, RecycleItemMustNameTheBin) {
    testing::ScratchFolder documents;
    const std::string canary = documents.write_file("canary.txt", "keep");
    const testing::ScopedProcessVariable path("PATH", (host_ / "no-programs").string());

    const struct {
        std::string path;
        bool refused;
    } cases[] = {
        {documents.path(), true},
        {"C:\\$Recycle.Bin\\S-1-5-21", true},
        {"D:\\$Recycle.Bin", true},
        {"C:\\$Recycle.Bin.old", true},
        {"", true},
        {"c:\\$RECYCLE.BIN\\", false},
        {"C:\\$Recycle.Bin", false},
    };
    for (const auto& item : cases) {
        add_entry("recycled.txt", "[Trash Info]\nPath={C}/recycled.txt\n", 10);
        testing::LogCapture log;

        const CleanReport report =
            engine_.clean_selected({ScanItem{.path = item.path, .size = 10, .type = "recycle"}});
        if (item.refused) {
            ASSERT_EQ(report.errors.size(), 1u) << item.path;
            EXPECT_EQ(report.errors[0].path, item.path);
            EXPECT_EQ(report.errors[0].error, "不安全的路径");
            EXPECT_TRUE(report.cleaned_items.empty());
            EXPECT_EQ(log.messages()[1], logged("跳过不安全路径: " + item.path));
            EXPECT_TRUE(entry_left("recycled.txt")) << item.path;
        } else {
            EXPECT_EQ(report.cleaned_items, std::vector<std::string>{item.path});
            EXPECT_TRUE(entry_gone("recycled.txt")) << item.path;
        }
        EXPECT_TRUE(platform::is_regular_file(canary)) << item.path;
    }
}

TEST_F(PrefixTrash, RecyclingNeverReplacesAnEntry) {
    // Another program's file without a record yet, under the name the next file wants.
    add_entry("clash.txt", nullptr, 3);
    const std::string file = scratch_.write_file("clash.txt", "mine");

    const auto recycled = platform::shell_recycle_file(file);
    ASSERT_TRUE(recycled) << recycled.error().description;
    EXPECT_EQ(recycled.value(), 0);
    EXPECT_EQ(contents_of(trash() / "files" / "clash.txt"), "xxx");
    EXPECT_FALSE(fs::exists(trash() / "info" / "clash.txt.trashinfo"));
    EXPECT_EQ(contents_of(trash() / "files" / "clash.txt.1"), "mine");
    EXPECT_TRUE(entry_left("clash.txt.1"));
    EXPECT_FALSE(platform::exists(file));
}

}  // namespace
}  // namespace tesvane
