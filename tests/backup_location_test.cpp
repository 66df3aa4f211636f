// The choice of the default backup folder.
#include "backup_location.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "test_support.h"
#include "tesvane/path_text.h"

namespace tesvane {
namespace {

using testing::FakeEnvironment;
using testing::ScratchFolder;

// Bit 0 stands for A: and bit 25 for Z:, so "CD" gives 4 | 8 = 12. Letters must be uppercase A to
// Z.
std::uint32_t mask_of(std::string_view letters) {
    std::uint32_t mask = 0;
    for (char letter : letters) {
        mask |= 1u << (letter - 'A');
    }
    return mask;
}

TEST(BackupLocation, PicksFirstReadyDriveOtherThanC) {
    const struct {
        const char* present;
        const char* ready;
        std::optional<char> expected;
    } cases[] = {
        {"ACDE", "ACE", 'A'},  // D: is an optical drive without a disc
        {"CDE", "CE", 'E'},   {"C", "C", std::nullopt}, {"", "", std::nullopt},
        {"BCZ", "CZ", 'Z'},   {"CD", "CD", 'D'},
    };
    // The readiness check is a set lookup. A drive that is present but not ready is passed over,
    // and C: is never picked even when ready, as "C" alone shows.
    for (const auto& c : cases) {
        const std::set<char> ready(c.ready, c.ready + std::strlen(c.ready));
        EXPECT_EQ(first_backup_drive(mask_of(c.present),
                                     [&](char letter) { return ready.contains(letter); }),
                  c.expected)
            << "present " << c.present << ", ready " << c.ready;
    }
}

TEST(BackupLocation, WithoutAnotherDriveTheDefaultIsInTheTempFolder) {
    // The test machine has drive C: only.
    ScratchFolder scratch;
    const FakeEnvironment environment({{"TEMP", scratch.path()}});
    // With TEMP at the scratch folder, the expected folder is Tesvane_Backup inside the platform's
    // user temp folder for that environment.
    EXPECT_EQ(default_backup_dir(environment),
              join_path(platform::user_temp_folder(environment), "Tesvane_Backup"));
}

}  // namespace
}  // namespace tesvane
