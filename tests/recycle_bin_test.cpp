// Emptying the recycle bin: PowerShell first, the shell next, direct removal last.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>

#include "recycle_bin.h"
#include "test_support.h"
#include "tesvane/clean_report.h"

namespace tesvane {
namespace {

using testing::logged;
using testing::ScopedProcessVariable;

class RecycleBin : public ::testing::Test {
  protected:
    void SetUp() override {
        // The directory holds a fake powershell.exe whose exit code, error output and hang are set
        // through process variables; without it these tests cannot run.
        const char* fake = std::getenv("TESVANE_FAKE_POWERSHELL_DIR");
        if (fake == nullptr) {
            GTEST_SKIP() << "TESVANE_FAKE_POWERSHELL_DIR is not set";
        }
        fake_powershell_dir_ = fake;
    }

    // Empties the bin with the fake powershell.exe alone on PATH, exiting with `code` after
    // writing `error_output`.
    RecycleBinResult empty_with_fake_powershell(const char* code, const char* error_output) {
        // PATH holds only the fake's directory, so it is the powershell.exe the cleaner finds;
        // each variable is set only while the call runs.
        const ScopedProcessVariable path("PATH", fake_powershell_dir_);
        const ScopedProcessVariable exit_code("TESVANE_FAKE_EXIT_CODE", code);
        const ScopedProcessVariable text("TESVANE_FAKE_STDERR", error_output);
        return empty_recycle_bin();
    }

    testing::ScratchFolder scratch_;
    std::string fake_powershell_dir_;
};

TEST_F(RecycleBin, PowerShellSuccessEndsItAndReportsItsErrorOutput) {
    testing::LogCapture log;
    // The error output is logged trimmed of surrounding whitespace, and its line is not passed
    // through logged() as the others are.
    const RecycleBinResult result = empty_with_fake_powershell("0", "  a warning\n");
    EXPECT_TRUE(result.success);
    EXPECT_EQ(result.error, "");
    EXPECT_EQ(log.messages(),
              (std::vector<std::string>{"Clear-RecycleBin stderr: a warning",
                                        logged("使用 Clear-RecycleBin 清空回收站成功")}));
}

TEST_F(RecycleBin, PowerShellFailureFallsBackToTheShell) {
    testing::LogCapture log;
    // The trailing CR LF is trimmed from the logged output; the shell fallback still makes the
    // whole call succeed.
    const RecycleBinResult result = empty_with_fake_powershell("1", "access denied\r\n");
    EXPECT_TRUE(result.success);
    const auto messages = log.messages();
    ASSERT_GE(messages.size(), 2u);
    EXPECT_EQ(messages[0], logged("Clear-RecycleBin 失败，code=1, stderr=access denied"));
    EXPECT_EQ(messages[1], logged("使用 SHEmptyRecycleBinW 清空回收站成功"));
}

TEST_F(RecycleBin, FailureCodeIsWrittenAsTheUnsignedValueWindowsGives) {
    {
        const ScopedProcessVariable path("PATH", fake_powershell_dir_);
        const ScopedProcessVariable exit_code("TESVANE_FAKE_EXIT_CODE", "256");
        // Probes whether an exit code of 256 survives; where exit codes are cut to 8 bits, the
        // next check could not be made.
        const auto probe = platform::run_process("powershell.exe", {}, testing::kChildTimeLimit);
        ASSERT_TRUE(probe.ok());
        if (probe.value().exit_code != 256) {
            GTEST_SKIP() << "exit codes are 8-bit here, as on POSIX; Windows and Wine have 32";
        }
    }
    testing::LogCapture log;
    // 3221225477 is above the signed 32-bit maximum, so the log must show it unsigned and not as a
    // negative number.
    EXPECT_TRUE(empty_with_fake_powershell("3221225477", "crashed").success);
    const auto messages = log.messages();
    ASSERT_GE(messages.size(), 1u);
    EXPECT_EQ(messages[0], logged("Clear-RecycleBin 失败，code=3221225477, stderr=crashed"));
}

TEST_F(RecycleBin, HungPowerShellIsKilledAtItsLimitAndTheShellGoesOn) {
    const ScopedProcessVariable path("PATH", fake_powershell_dir_);
    const ScopedProcessVariable hang("TESVANE_FAKE_HANG", "1");
    const ScopedProcessVariable text("TESVANE_FAKE_STDERR", "waiting for input");
    testing::LogCapture log;

    // The 300 ms limit appears in the logged message, and the shell step still runs after the
    // kill.
    const RecycleBinResult result = empty_recycle_bin(std::chrono::milliseconds(300));
    EXPECT_TRUE(result.success);
    EXPECT_EQ(log.messages(),
              (std::vector<std::string>{logged("Clear-RecycleBin 超过 300 毫秒未结束，已终止"),
                                        logged("使用 SHEmptyRecycleBinW 清空回收站成功")}));
}

TEST_F(RecycleBin, MissingPowerShellFallsBackToTheShell) {
    // PATH points at an empty folder, so no powershell.exe is found and the shell is the first
    // step that runs.
    const ScopedProcessVariable path("PATH", scratch_.make_folder("empty-path"));
    testing::LogCapture log;

    EXPECT_TRUE(empty_recycle_bin().success);
    EXPECT_EQ(log.messages(),
              (std::vector<std::string>{logged("powershell.exe 不可用，尝试使用 WinAPI 清空回收站"),
                                        logged("使用 SHEmptyRecycleBinW 清空回收站成功")}));
}

}  // namespace
}  // namespace tesvane
