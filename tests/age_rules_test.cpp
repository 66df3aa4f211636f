// Age rules: the scan measures only what was last written before the rule's cutoff, and the
// clean of its items removes exactly that, leaving younger files and the folders that hold them.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

#include "scan_fixture.h"
#include "tesvane/age_cutoff.h"
#include "tesvane/path_text.h"

namespace tesvane {
namespace {

using std::chrono::days;
using std::chrono::seconds;

// Pins the engine's clock to now_, so the cutoff it computes from a rule matches days_ago and
// age_cutoff(now_, 30) in the assertions.
class AgeRule : public testing::ScanFixture {
  protected:
    AgeRule() {
        engine_.set_clock([this] { return now_; });
        // Real deletes without backup by default; the first test turns backup on in its second
        // pass.
        engine_.set_options({.simulate = false, .backup = false});
    }

    // One category's scanner with a rule of `min_age` days for it.
    std::vector<ScanItem> scan_with_rule(Category category, std::uint32_t min_age) {
        AgeRules rules;
        // Only this category's entry is set.
        rules.min_age_days[index_of(category)] = min_age;
        ScanResults results;
        // The rules go onto the results before the scan fills them, with now_ as the reference
        // time.
        results.set_age_rules(rules, now_);
        engine_.scan_category(category, results);
        return results.list(category);
    }

    // Thirty days before now_, the cutoff of the 30-day rule the tests use.
    platform::FileTime cutoff() const { return days_ago(30); }  // now_ is a whole second

    testing::ScopedTrash trash_;  // a file item goes to the recycle bin
    CleanerLogic engine_{environment_};
};

constexpr const char* kDownloads = "C:\\Users\\tester\\Downloads";

// Last writes around the cutoff of a 30-day rule, in and below the folder item.
const struct {
    const char* name;
    // Offset from the cutoff; one tick on either side of it pins the boundary.
    AgeTicks from_cutoff;
    // Expected to be old only when written strictly before the cutoff: at-cutoff.bin, offset 0,
    // counts as young.
    bool old;
} kFolderFiles[] = {
    {"long-ago.bin", days(-400), true},      {"second-before.bin", seconds(-1), true},
    {"tick-before.bin", AgeTicks(-1), true}, {"at-cutoff.bin", AgeTicks(0), false},
    {"tick-after.bin", AgeTicks(1), false},  {"fresh.bin", days(29), false},
    {"old-only\\a.bin", days(-1), true},     {"old-only\\deep\\b.bin", days(-2), true},
    {"mixed\\old.bin", days(-1), true},      {"mixed\\deep\\young.bin", days(1), false},
};

TEST_F(AgeRule, FolderItemLosesExactlyTheOldFilesItsScanMeasured) {
    // A new DriveLayout is built on each pass, since the first pass deletes the old files.
    for (const bool backup : {false, true}) {
        SCOPED_TRACE(backup ? "with backup" : "without backup");
        testing::DriveLayout layout;
        std::uint64_t old_bytes = 0;
        std::uint64_t old_files = 0;
        // Sizes run 10, 11, ... so a miscounted file changes the sum: the old files are entries
        // 0–2 and 6–8, so 10+11+12+16+17+18 = 84 bytes in 6 files.
        std::uint64_t size = 10;
        for (const auto& file : kFolderFiles) {
            // Each offset, whether in days, seconds or ticks, is converted to nanoseconds before
            // it is added to the cutoff.
            const auto written =
                cutoff() + std::chrono::duration_cast<std::chrono::nanoseconds>(file.from_cutoff);
            layout.file(join_path(kDownloads, file.name), size, written);
            old_bytes += file.old ? size : 0;
            old_files += file.old ? 1 : 0;
            ++size;
        }
        // The profile's Downloads is read by both its locations here: one item each.
        const std::vector<ScanItem> items = scan_with_rule(Category::downloads, 30);
        // What every location must report: the folder with only the old files' bytes and count,
        // and the rule's cutoff.
        const ScanItem measured{.path = kDownloads,
                                .size = old_bytes,
                                .type = "downloads",
                                .older_than = age_cutoff(now_, 30),
                                .file_count = old_files};
        ASSERT_FALSE(items.empty());
        for (const ScanItem& item : items) {
            EXPECT_EQ(item, measured);
        }

        engine_.set_options({.simulate = false,
                             .backup = backup,
                             .backup_dir = join_path(scratch_.path(), "backups")});
        // Cleans the expected item rather than the scanned ones; the equality checks above make
        // them the same.
        const CleanReport report = engine_.clean_selected({measured});
        EXPECT_TRUE(report.errors.empty());
        EXPECT_EQ(report.cleaned_items, std::vector<std::string>{kDownloads});
        EXPECT_EQ(report.freed_space, old_bytes);
        EXPECT_EQ(report.deleted_bytes, old_bytes);
        // Backed-up bytes match freed bytes only in the backup pass.
        EXPECT_EQ(report.backed_up_bytes, backup ? old_bytes : 0u);
        for (const auto& file : kFolderFiles) {
            // After the clean, a file is present exactly when it is not old.
            EXPECT_EQ(platform::exists(join_path(kDownloads, file.name)), !file.old) << file.name;
        }
        // Emptied folders go; those still holding a younger file stay.
        EXPECT_FALSE(platform::exists(join_path(kDownloads, "old-only")));
        EXPECT_TRUE(platform::is_directory(join_path(kDownloads, "mixed\\deep")));
        // A rescan finds nothing left that is older than the cutoff.
        EXPECT_TRUE(scan_with_rule(Category::downloads, 30).empty());
    }
}

TEST_F(AgeRule, FileItemWrittenSinceItsScanIsSkippedWithoutAnError) {
    constexpr std::uint64_t kLarge = 104857600;
    const struct {
        Category category;
        std::string folder;
        std::uint64_t size;
    } cases[] = {
        {Category::large_files, std::string(kProfile) + "\\Videos", kLarge},
        {Category::temp, kTemp, 7},
    };
    // A file item of large_files and one of temp, each with two files 100 days old and one 29 days
    // old.
    for (const auto& entry : cases) {
        SCOPED_TRACE(std::string(category_key(entry.category)));
        testing::DriveLayout layout;
        const std::string stays_old =
            layout.file(entry.folder + "\\stays-old.iso", entry.size, days_ago(100));
        const std::string touched =
            layout.file(entry.folder + "\\touched.iso", entry.size + 1, days_ago(100));
        layout.file(entry.folder + "\\young.iso", entry.size + 2, days_ago(29));

        // The 29-day file falls short of the 30-day rule; the other two are listed, each with the
        // cutoff.
        const std::vector<ScanItem> items = scan_with_rule(entry.category, 30);
        std::vector<std::string> paths;
        for (const ScanItem& item : items) {
            paths.push_back(item.path);
            EXPECT_EQ(item.older_than, age_cutoff(now_, 30));
        }
        std::sort(paths.begin(), paths.end());
        EXPECT_EQ(paths, (std::vector<std::string>{stays_old, touched}));
        // Written after the scan, touched is young by clean time; the clean checks the item's
        // cutoff again and skips it without an error.
        testing::set_last_write(touched, now_);

        const CleanReport report = engine_.clean_selected(items);
        EXPECT_TRUE(report.errors.empty());
        EXPECT_EQ(report.cleaned_items, std::vector<std::string>{stays_old});
        // Only stays-old's size: touched, one byte larger, is neither removed nor counted.
        EXPECT_EQ(report.freed_space, entry.size);
        EXPECT_FALSE(platform::exists(stays_old));
        EXPECT_TRUE(platform::is_regular_file(touched));
    }
}

TEST_F(AgeRule, AScanGivesTheRuleOnlyToCategoriesThatTakeOne) {
    testing::DriveLayout layout;
    const std::string old_temp = layout.file(std::string(kTemp) + "\\old.tmp", 5, days_ago(40));
    layout.file(std::string(kTemp) + "\\new.tmp", 6, days_ago(1));
    AgeRules rules;
    rules.min_age_days[index_of(Category::temp)] = 30;
    rules.min_age_days[index_of(Category::cache)] = 30;  // takes none: ignored

    const ScanResults results = engine_.scan_system({}, nullptr, rules);
    const AgeCutoff expected = age_cutoff(now_, 30);
    for (std::size_t index = 0; index < kCategoryCount; ++index) {
        // Only temp should carry the cutoff; cache's rule is dropped, and every other category
        // reads 0.
        const bool ruled = static_cast<Category>(index) == Category::temp;
        EXPECT_EQ(results.age_cutoff(static_cast<Category>(index)), ruled ? expected : 0)
            << CATEGORY_KEYS[index];
        // Each item carries the same cutoff as its category.
        for (const ScanItem& item : results.list(index)) {
            EXPECT_EQ(item.older_than, ruled ? expected : 0) << item.path;
        }
    }
    std::vector<std::string> temp;
    for (const ScanItem& item : results["temp"]) {
        // Limited to kTemp, since other temp locations may also hold items.
        if (item.path.starts_with(kTemp)) {
            temp.push_back(item.path);
        }
    }
    // new.tmp, one day old, is left out.
    EXPECT_EQ(temp, std::vector<std::string>{old_temp});
}

TEST(AgeCutoffText, IsIsoUtcAndReadsBackExactly) {
    using std::chrono::sys_days;
    using namespace std::chrono_literals;
    // Counts AgeTicks since the Unix epoch.
    const auto ticks = [](auto time) {
        return std::chrono::duration_cast<AgeTicks>(time.time_since_epoch()).count();
    };
    const struct {
        AgeCutoff cutoff;
        const char* text;
    } cases[] = {
        {ticks(sys_days(2026y / 11 / 18) + 1h + 3min + 20s), "2026-11-18T01:03:20Z"},
        {ticks(sys_days(2024y / 2 / 29) + 23h + 59min + 59s) + 1234500,
         "2024-02-29T23:59:59.12345Z"},
        {ticks(sys_days(1969y / 12 / 31)), "1969-12-31T00:00:00Z"},
        {ticks(sys_days(1970y / 1 / 1)) + 1, "1970-01-01T00:00:00.0000001Z"},
    };
    // The cases show a 100 ns tick: 1234500 ticks print as .12345 with trailing zeros dropped and
    // one tick as .0000001. Whole seconds have no fraction, and a day before 1970 prints as well.
    for (const auto& entry : cases) {
        EXPECT_EQ(age_cutoff_text(entry.cutoff), entry.text);
        EXPECT_EQ(parse_age_cutoff(entry.text), entry.cutoff) << entry.text;
    }
    // Beyond the ends of a clock in nanoseconds, a cutoff stops at them.
    using Clock = std::chrono::system_clock;
    EXPECT_EQ(cutoff_time(*parse_age_cutoff("9999-12-31T23:59:59Z")), Clock::time_point::max());
    EXPECT_EQ(cutoff_time(*parse_age_cutoff("1601-01-01T00:00:00Z")), Clock::time_point::min());
    // Refused: a missing time or Z, offsets, a space for T, an impossible date or hour 24, an
    // empty or eight-digit fraction, trailing text, a year before 1601, a signed year, and the
    // epoch itself, whose cutoff 0 is what categories without a rule carry.
    for (const char* refused :
         {"", "2026-11-18", "2026-11-18T01:03:20", "2026-11-18T01:03:20+01:00",
          "2026-11-18 01:03:20Z", "2026-02-30T00:00:00Z", "2026-11-18T24:00:00Z",
          "2026-11-18T01:03:20.Z", "2026-11-18T01:03:20.12345678Z", "2026-11-18T01:03:20Zx",
          "1600-01-01T00:00:00Z", "1970-01-01T00:00:00Z", "+026-11-18T01:03:20Z"}) {
        EXPECT_EQ(parse_age_cutoff(refused), std::nullopt) << refused;
    }
}

}  // namespace
}  // namespace tesvane
