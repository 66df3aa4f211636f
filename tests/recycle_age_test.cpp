// The recycle bin under an age rule: C:\$Recycle.Bin's entries are measured and removed by the
// deletion time of their $I records, pair by pair, and what is younger or has no readable time
// stays.
#include <gtest/gtest.h>

#include <chrono>

#include "drive_layout.h"
#include "recycle_entries.h"
#include "test_support.h"
#include "tesvane/age_cutoff.h"
#include "tesvane/cleaner_logic.h"
#include "tesvane/path_text.h"

namespace tesvane {
namespace {

using std::chrono::days;

// The FILETIME tick count at the Unix epoch; record() adds it to ticks since 1970, and the test at
// the end expects recycle_record_time to give the ticks since 1970 back without it.
constexpr std::int64_t kFileTimeAt1970 = 116444736000000000;
// Two bins under C:\$Recycle.Bin, so the rule is checked across more than one account folder of
// the same root.
constexpr const char* kUserBin = "C:\\$Recycle.Bin\\S-1-5-21-1001";
constexpr const char* kSystemBin = "C:\\$Recycle.Bin\\S-1-5-18";

// Writes `value` low byte first as eight bytes; for example, 2 becomes 02 followed by seven zero
// bytes.
void put_64(std::string& bytes, std::uint64_t value) {
    for (int i = 0; i < 8; ++i) {
        bytes += static_cast<char>((value >> (8 * i)) & 0xff);
    }
}

// An $I record as Windows writes it, with its FILETIME: version 1 (Vista to 8.1, a fixed
// 260-character path) or 2 (Windows 10, the path's length and then the path).
std::string record_at(std::uint64_t version, std::uint64_t filetime) {
    // Fields are version, size and deletion time, eight bytes each, so the time occupies bytes 16
    // to 23; cutting a record to 20 bytes leaves no whole time, and 24 bytes is the shortest
    // record whose time can be read.
    std::string bytes;
    put_64(bytes, version);
    put_64(bytes, 1);  // the size of what was deleted
    put_64(bytes, filetime);
    const std::u16string path = u"C:\\Users\\me\\gone.txt";
    if (version == 2) {
        // The count is in UTF-16 units including the terminator: the 20-character path gives 21,
        // and a version 2 record is 24 + 4 + 40 + 2 = 70 bytes.
        const auto length = static_cast<std::uint32_t>(path.size() + 1);
        bytes.append(reinterpret_cast<const char*>(&length), 4);
    }
    bytes.append(reinterpret_cast<const char*>(path.data()), path.size() * 2);
    bytes.append(2, '\0');
    if (version == 1) {
        // Pads a version 1 record to 24 header bytes plus 260 two-byte characters (520 bytes),
        // whatever the path's length.
        bytes.resize(544, '\0');
    }
    return bytes;
}

std::string record(std::uint64_t version, platform::FileTime deleted) {
    // Floors the time to AgeTicks before adding the epoch offset, so the record holds exactly the
    // tick count the test expects back.
    return record_at(version, static_cast<std::uint64_t>(
                                  std::chrono::floor<AgeTicks>(deleted.time_since_epoch()).count() +
                                  kFileTimeAt1970));
}

class RecycleAgeRule : public ::testing::Test {
  protected:
    // The engine's clock is pinned to now_, so the scan, the age rule and every record built from
    // now_ share one instant, and an entry at exactly the cutoff is compared without drift.
    RecycleAgeRule() : now_(std::chrono::floor<std::chrono::seconds>(engine_.now())) {
        engine_.set_clock([this] { return now_; });
    }

    std::vector<ScanItem> scan_with_rule(std::uint32_t min_age) {
        // Only the recycle category gets a minimum age; the results must receive the rules and
        // now_ before the scan fills them.
        AgeRules rules;
        rules.min_age_days[index_of(Category::recycle)] = min_age;
        ScanResults results;
        results.set_age_rules(rules, now_);
        engine_.scan_category(Category::recycle, results);
        return results.list(Category::recycle);
    }

    // An entry of `folder`: its $I record (unless empty) and its $R file of `size` bytes, or
    // a folder of two files of `size` bytes together; the bytes they take.
    std::uint64_t entry(const char* folder, const std::string& suffix, const std::string& text,
                        std::uint64_t size, bool as_folder = false) {
        std::uint64_t bytes = text.size();
        if (!text.empty()) {
            const std::string path = join_path(folder, "$I" + suffix);
            layout_.file(path);
            testing::write_file_at(path, text);
        }
        const std::string content = join_path(folder, "$R" + suffix);
        // The folder form splits `size` as size - 1 and 1, so it needs size of at least 1;
        // FOLDER's 30 becomes a 29-byte a.bin and a 1-byte deep\b.bin.
        if (as_folder) {
            layout_.file(content + "\\a.bin", size - 1);
            layout_.file(content + "\\deep\\b.bin", 1);
        } else if (size > 0) {
            layout_.file(content, size);
        }
        return bytes + size;
    }

    testing::ScopedTrash trash_;  // the host's own Trash stays out of it
    testing::ScratchFolder scratch_;
    testing::FakeEnvironment environment_{{"TMPDIR", scratch_.path()}};
    CleanerLogic engine_{environment_};
    // Declared after engine_, so engine_ exists when the constructor reads its clock to set now_.
    platform::FileTime now_;
    testing::DriveLayout layout_;
};

TEST_F(RecycleAgeRule, OnlyEntriesDeletedBeforeTheCutoffAreMeasuredAndGo) {
    // An entry leaves only if its deletion time is strictly before the cutoff: TICK, one tick
    // earlier, goes, and EDGE, exactly at it, stays.
    const platform::FileTime cutoff = now_ - days(30);
    const struct {
        const char* folder;
        const char* suffix;
        std::string record;  // empty: none
        std::uint64_t size;  // of the $R; 0: none
        bool as_folder;
        bool old;
    } entries[] = {
        {kUserBin, "A1B2C3.txt", record(2, now_ - days(40)), 100, false, true},
        {kUserBin, "FOLDER", record(1, now_ - days(60)), 30, true, true},
        {kUserBin, "TICK.txt", record(2, cutoff - AgeTicks(1)), 3, false, true},
        {kUserBin, "ORPHAN.txt", record(2, now_ - days(90)), 0, false, true},
        {kSystemBin, "SYS.log", record(2, now_ - days(400)), 9, false, true},
        {kUserBin, "EDGE.txt", record(2, cutoff), 5, false, false},
        {kUserBin, "YOUNG.txt", record(2, now_ - days(2)), 50, false, false},
        {kUserBin, "YOUNGDIR", record(1, now_ - days(1)), 8, true, false},
        {kUserBin, "V3.txt", record(3, now_ - days(40)), 7, false, false},
        {kUserBin, "SHORT.txt", record(2, now_ - days(40)).substr(0, 20), 6, false, false},
        {kUserBin, "ZERO.txt", record_at(2, 0), 4, false, false},
        {kUserBin, "NORECORD.txt", "", 11, false, false},
    };
    // The expected size sums record and content bytes of old entries, for example 70 + 100 for
    // A1B2C3 and 544 + 30 for FOLDER.
    std::uint64_t old_bytes = 0;
    for (const auto& e : entries) {
        const std::uint64_t bytes = entry(e.folder, e.suffix, e.record, e.size, e.as_folder);
        old_bytes += e.old ? bytes : 0;
    }
    // desktop.ini is no $I/$R pair, so the age rule must neither measure nor remove it.
    const std::string desktop_ini = layout_.file(join_path(kUserBin, "desktop.ini"), 129);
    // Each part of an entry is where it was exactly while the entry stays.
    const auto expect_in_place = [](const auto& e, bool stays) {
        const std::string content = join_path(e.folder, std::string("$R") + e.suffix);
        const std::string record_path = join_path(e.folder, std::string("$I") + e.suffix);
        if (e.size > 0) {
            EXPECT_EQ(platform::exists(content), stays) << content;
        }
        if (!e.record.empty()) {
            EXPECT_EQ(platform::exists(record_path), stays) << record_path;
        }
    };

    // The simulated pass runs first and must change nothing, so the real pass still finds the same
    // entries and sizes.
    for (const bool simulate : {true, false}) {
        SCOPED_TRACE(simulate ? "simulated" : "real");
        engine_.set_options({.simulate = simulate, .backup = false});
        const std::vector<ScanItem> items = scan_with_rule(30);
        // The whole bin is one item whose size is only the old entries' bytes and which carries
        // its cutoff in older_than.
        const ScanItem measured{.path = "C:\\$Recycle.Bin",
                                .size = old_bytes,
                                .type = "recycle",
                                .older_than = age_cutoff(now_, 30)};
        EXPECT_EQ(items, std::vector<ScanItem>{measured});
        if (simulate) {  // the whole scan's, whose listings are reported and can be stopped
            AgeRules rules;
            rules.min_age_days[index_of(Category::recycle)] = 30;
            EXPECT_EQ(engine_.scan_system({}, nullptr, rules)["recycle"], items);
        }

        const CleanReport report = engine_.clean_selected(items);
        EXPECT_TRUE(report.errors.empty());
        EXPECT_EQ(report.cleaned_items, std::vector<std::string>{"C:\\$Recycle.Bin"});
        EXPECT_EQ(report.freed_space, old_bytes);
        // freed_space reports the old bytes in both passes, but only the real pass counts them as
        // deleted.
        EXPECT_EQ(report.deleted_bytes, simulate ? 0 : old_bytes);
        for (const auto& e : entries) {
            expect_in_place(e, simulate || !e.old);
        }
        EXPECT_TRUE(platform::is_regular_file(desktop_ini));
    }
    // Once the old entries are gone, the bin yields no item at all rather than one of size zero.
    EXPECT_TRUE(scan_with_rule(30).empty());
}

TEST_F(RecycleAgeRule, ACutoffWrittenByHandFarAheadTakesEveryEntryWithATimeAndNoLinkedFolder) {
    // With a cutoff far ahead, every entry with a readable time is older; NORECORD has none and
    // stays.
    entry(kUserBin, "DAY.txt", record(2, now_ - days(1)), 10);
    entry(kUserBin, "NORECORD.txt", "", 11);
    const std::string canary = scratch_.write_file("elsewhere\\canary.txt", "keep");
    const bool linked =
        layout_.folder_link(join_path(scratch_.path(), "elsewhere"), join_path(kUserBin, "$RLINK"));
    // The folder link can fail to be made on some hosts; the link part of the check is then
    // skipped.
    if (linked) {
        // Size 0 writes only the $I, so $RLINK is the link itself; it must go while the canary it
        // points to stays.
        entry(kUserBin, "LINK", record(2, now_ - days(1)), 0);
    }
    engine_.set_options({.simulate = false, .backup = false});
    const auto far_ahead = parse_age_cutoff("9999-12-31T23:59:59Z");
    ASSERT_TRUE(far_ahead);

    // The item has no size; only its path, type and cutoff steer the clean.
    const CleanReport report = engine_.clean_selected(
        {ScanItem{.path = "C:\\$Recycle.Bin", .type = "recycle", .older_than = *far_ahead}});
    EXPECT_TRUE(report.errors.empty());
    EXPECT_FALSE(platform::exists(join_path(kUserBin, "$RDAY.txt")));
    EXPECT_FALSE(platform::exists(join_path(kUserBin, "$IDAY.txt")));
    EXPECT_TRUE(platform::exists(join_path(kUserBin, "$RNORECORD.txt")));
    EXPECT_FALSE(platform::exists(join_path(kUserBin, "$RLINK")));
    EXPECT_TRUE(platform::is_regular_file(canary));
}

TEST(RecycleRecordTime, ReadsBothVersionsAndNothingElse) {
    const platform::FileTime deleted{std::chrono::seconds(1700000000)};
    const std::int64_t ticks = std::chrono::floor<AgeTicks>(deleted.time_since_epoch()).count();
    // Both versions must give the ticks since 1970, with the FILETIME offset taken off again.
    EXPECT_EQ(recycle_record_time(record(1, deleted)), ticks);
    EXPECT_EQ(recycle_record_time(record(2, deleted)), ticks);
    EXPECT_EQ(recycle_record_time(record(2, deleted).substr(0, 24)), ticks);
    // Refused are versions 0 and 3, a record one byte short of its time, an empty string, and 24
    // bytes of 0xff whose version field is neither 1 nor 2.
    for (const std::string& refused :
         {record(0, deleted), record(3, deleted), record(2, deleted).substr(0, 23), std::string(),
          std::string(24, '\xff')}) {
        EXPECT_EQ(recycle_record_time(refused), std::nullopt);
    }
}

}  // namespace
}  // namespace tesvane
