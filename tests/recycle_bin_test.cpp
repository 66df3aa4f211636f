// Emptying the recycle bin: PowerShell first, the shell next, direct removal last.
#include <gtest/gtest.h>

#include <cstdlib>

#include "cleaner_logic.h"
#include "drive_layout.h"
#include "test_support.h"

namespace tesvane {
namespace {

using testing::logged;
using testing::ScopedProcessVariable;

class RecycleBin : public ::testing::Test {
  protected:
    void SetUp() override {
        const char* fake = std::getenv("TESVANE_FAKE_POWERSHELL_DIR");
        if (fake == nullptr) {
            GTEST_SKIP() << "TESVANE_FAKE_POWERSHELL_DIR is not set";
        }
        fake_powershell_dir_ = fake;
    }

    // PATH holding the fake powershell.exe, or only an empty folder.
    std::string path_with_powershell() const { return fake_powershell_dir_; }
    std::string path_without_powershell() const { return scratch_.make_folder("empty-path"); }

    testing::ScratchFolder scratch_;
    testing::FakeEnvironment environment_{{"TMPDIR", scratch_.path()}};
    std::string fake_powershell_dir_;
};

TEST_F(RecycleBin, PowerShellSuccessEndsItAndReportsItsErrorOutput) {
    const ScopedProcessVariable path("PATH", path_with_powershell());
    const ScopedProcessVariable code("TESVANE_FAKE_EXIT_CODE", "0");
    const ScopedProcessVariable text("TESVANE_FAKE_STDERR", "  a warning\n");
    const CleanerLogic engine(environment_);
    testing::LogCapture log;

    const RecycleBinResult result = engine._empty_recycle_bin();
    EXPECT_TRUE(result.success);
    EXPECT_EQ(result.error, "");
    EXPECT_EQ(log.messages(),
              (std::vector<std::string>{"Clear-RecycleBin stderr: a warning",
                                        logged("使用 Clear-RecycleBin 清空回收站成功")}));
}

TEST_F(RecycleBin, PowerShellFailureFallsBackToTheShell) {
    const ScopedProcessVariable path("PATH", path_with_powershell());
    const ScopedProcessVariable code("TESVANE_FAKE_EXIT_CODE", "1");
    const ScopedProcessVariable text("TESVANE_FAKE_STDERR", "access denied\r\n");
    const CleanerLogic engine(environment_);
    testing::LogCapture log;

    const RecycleBinResult result = engine._empty_recycle_bin();
    EXPECT_TRUE(result.success);
    const auto messages = log.messages();
    ASSERT_GE(messages.size(), 2u);
    EXPECT_EQ(messages[0], logged("Clear-RecycleBin 失败，code=1, stderr=access denied"));
    EXPECT_EQ(messages[1], logged("使用 SHEmptyRecycleBinW 清空回收站成功"));
}

TEST_F(RecycleBin, MissingPowerShellFallsBackToTheShell) {
    const ScopedProcessVariable path("PATH", path_without_powershell());
    const CleanerLogic engine(environment_);
    testing::LogCapture log;

    EXPECT_TRUE(engine._empty_recycle_bin().success);
    EXPECT_EQ(log.messages(),
              (std::vector<std::string>{logged("powershell.exe 不可用，尝试使用 WinAPI 清空回收站"),
                                        logged("使用 SHEmptyRecycleBinW 清空回收站成功")}));
}

}  // namespace
}  // namespace tesvane
