// A test fixture for scanners: an engine reading a user profile at C:\Users\tester, a fixed
// clock, and a layout of drive C: that is removed after each test.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "drive_layout.h"
#include "test_support.h"
#include "tesvane/cleaner_logic.h"

namespace tesvane::testing {

class ScanFixture : public ::testing::Test {
  protected:
    static constexpr const char* kProfile = "C:\\Users\\tester";
    static constexpr const char* kLocalAppData = "C:\\Users\\tester\\AppData\\Local";
    static constexpr const char* kAppData = "C:\\Users\\tester\\AppData\\Roaming";
    static constexpr const char* kTemp = "C:\\Users\\tester\\AppData\\Local\\Temp";

    ScanFixture()
        : environment_({{"USERNAME", "tester"},
                        {"USERPROFILE", kProfile},
                        {"APPDATA", kAppData},
                        {"LOCALAPPDATA", kLocalAppData},
                        {"TEMP", kTemp},
                        {"TMPDIR", scratch_.path()}}),
          now_(std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now())) {}

    // Runs one category's scanner on fresh scan results and returns its category's list.
    std::vector<ScanItem> scan(Category category) {
        CleanerLogic engine(environment_);
        engine.set_clock([this] { return now_; });
        engine.set_options({.keep = keep_});
        ScanResults results;
        engine.scan_category(category, results);
        for (std::size_t index = 0; index < kCategoryCount; ++index) {
            if (index != index_of(category)) {
                EXPECT_TRUE(results.list(index).empty()) << "wrote to " << CATEGORY_KEYS[index];
            }
        }
        return results.list(category);
    }

    platform::FileTime days_ago(int days) const { return now_ - std::chrono::days(days); }

    ScratchFolder scratch_;  // first: the environment names it
    FakeEnvironment environment_;
    platform::FileTime now_;
    DriveLayout layout_;
    std::vector<std::string> keep_;  // the user's keep list
};

using PathAndSize = std::pair<std::string, std::uint64_t>;

inline std::vector<PathAndSize> paths_and_sizes(const std::vector<ScanItem>& items) {
    std::vector<PathAndSize> pairs;
    for (const ScanItem& item : items) {
        pairs.emplace_back(item.path, item.size);
    }
    return pairs;
}

}  // namespace tesvane::testing
