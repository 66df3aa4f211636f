// Items the clean cannot reach are reported, hand-written ones too: a folder on the way that
// cannot be entered, or a folder item that cannot be read. Only an item that names nothing
// any more passes in silence. Linux denies access by permission bits, even to root.
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include "test_support.h"
#include "tesvane/cleaner_logic.h"
#include "tesvane/path_text.h"
#include "tesvane/platform/wine_prefix.h"

namespace tesvane {
namespace {

// For its life, this thread (the one a clean runs on) obeys permission bits as root too.
class PermissionsObeyed {
  public:
    // Reads the calling thread's capability sets into saved_. If that read fails, nothing is
    // lowered and lowered_ stays false, so the destructor restores nothing.
    PermissionsObeyed() {
        if (::syscall(SYS_capget, &header_, saved_) != 0) {
            return;
        }
        // Only the first data struct's effective set is changed: the three capabilities named here
        // have numbers below 32, so their bits live in that word. They stay in the permitted set,
        // which is what lets the destructor raise them again.
        __user_cap_data_struct lowered[2] = {saved_[0], saved_[1]};
        lowered[0].effective &=
            ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH) | (1u << CAP_FOWNER));
        // lowered_ records whether capset took, so the destructor restores only a change that was
        // actually made.
        lowered_ = ::syscall(SYS_capset, &header_, lowered) == 0;
    }
    // Puts the saved sets back, so the fixture's chmod back to 0700 and the scratch folder's
    // removal run with the thread's former rights.
    ~PermissionsObeyed() {
        if (lowered_) {
            ::syscall(SYS_capset, &header_, saved_);
        }
    }
    // Copying is refused so that one object alone restores the saved sets; a copy's destructor
    // would raise them again too early.
    PermissionsObeyed(const PermissionsObeyed&) = delete;
    PermissionsObeyed& operator=(const PermissionsObeyed&) = delete;

  private:
    // Version 3 pairs with two data structs, one for capability bits 0 to 31 and one for 32 to 63;
    // a pid of 0 names the calling thread.
    __user_cap_header_struct header_{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct saved_[2]{};
    bool lowered_ = false;
};

class CleanUnreachable : public ::testing::Test {
  protected:
    // Every test starts from a real clean without backup; the first test switches simulate per
    // pass.
    CleanUnreachable() : engine_(environment_) {
        engine_.set_options({.simulate = false, .backup = false, .backup_dir = backup_dir_});
    }
    // Gives the locked folder its rights back even when a test stops before its own chmod, so the
    // scratch folder can still be removed; members are still alive while this body runs.
    ~CleanUnreachable() override { ::chmod(platform::native_path(locked_).c_str(), 0700); }

    // Each path becomes a temp item of size 0, so any freed_space seen is what the engine measured
    // itself. Capabilities are lowered only around clean_selected, on this thread, which is the
    // thread the clean runs on.
    CleanReport clean(const std::vector<std::string>& paths) {
        std::vector<ScanItem> items;
        for (const std::string& path : paths) {
            items.push_back(ScanItem{.path = path, .size = 0, .type = "temp"});
        }
        const PermissionsObeyed obeyed;
        return engine_.clean_selected(items);
    }

    testing::ScopedTrash trash_;
    testing::ScratchFolder scratch_;
    testing::FakeEnvironment environment_{{"TMPDIR", scratch_.path()}};
    std::string backup_dir_ = join_path(scratch_.path(), "backups");
    // Members initialise in declaration order, so scratch_ exists before this folder is made in
    // it.
    std::string locked_ = scratch_.make_folder("Temp\\locked");
    CleanerLogic engine_;
    // Denials are compared with the C library's own text for EACCES, so the check follows whatever
    // wording the platform gives.
    const std::string denied_ = std::strerror(EACCES);
};

TEST_F(CleanUnreachable, ItemsBeyondAFolderThatCannotBeEnteredAreReported) {
    const std::string inside = scratch_.write_file("Temp\\locked\\inside.tmp", "canary");
    const std::string deeper = join_path(locked_, "sub\\deeper.tmp");
    const std::string gone = scratch_.path() + "\\Temp\\never-was.tmp";
    // Mode 0 removes search and read rights: nothing below locked_ can be reached, and locked_
    // itself cannot be listed.
    ASSERT_EQ(::chmod(platform::native_path(locked_).c_str(), 0), 0);

    // Simulated and real cleans must give the same report for items they cannot reach.
    for (const bool simulate : {true, false}) {
        engine_.set_options({.simulate = simulate, .backup = false, .backup_dir = backup_dir_});
        const CleanReport report = clean({inside, deeper, gone, locked_});
        EXPECT_TRUE(report.cleaned_items.empty()) << simulate;
        // Four items give three errors, in the order the items were given: never-was.tmp names
        // nothing and passes in silence.
        ASSERT_EQ(report.errors.size(), 3u) << simulate;  // the missing file stays silent
        EXPECT_EQ(report.errors[0].path, inside);
        EXPECT_EQ(report.errors[1].path, deeper);
        EXPECT_EQ(report.errors[2].path, locked_);  // a folder item that cannot be read
        for (const CleanError& error : report.errors) {
            EXPECT_EQ(error.error, denied_) << error.path;
        }
        EXPECT_EQ(report.freed_space, 0u);
    }
    ::chmod(platform::native_path(locked_).c_str(), 0700);
    EXPECT_TRUE(platform::is_regular_file(inside));
}

// Temp holds loose.tmp beside the locked subfolder, so one folder item mixes reachable and
// unreachable parts.
TEST_F(CleanUnreachable, ASubfolderThatCannotBeEnteredIsReportedAndTheRestCleaned) {
    const std::string temp = join_path(scratch_.path(), "Temp");
    scratch_.write_file("Temp\\locked\\kept.tmp", "canary");
    const std::string loose = scratch_.write_file("Temp\\loose.tmp", "xx");
    ASSERT_EQ(::chmod(platform::native_path(locked_).c_str(), 0), 0);

    const CleanReport report = clean({temp});
    // The folder item still counts as cleaned although one subfolder inside it was refused.
    EXPECT_EQ(report.cleaned_items, std::vector<std::string>{temp});
    ASSERT_EQ(report.errors.size(), 1u);
    EXPECT_EQ(report.errors[0], (CleanError{locked_, denied_, ErrorReason::os_error, EACCES}));
    // The two bytes are loose.tmp's; kept.tmp behind the locked folder is neither removed nor
    // counted.
    EXPECT_EQ(report.freed_space, 2u);
    EXPECT_FALSE(platform::exists(loose));
    ::chmod(platform::native_path(locked_).c_str(), 0700);
    EXPECT_TRUE(platform::is_regular_file(join_path(locked_, "kept.tmp")));
}

}  // namespace
}  // namespace tesvane
