// Stands in for powershell.exe in the recycle-bin tests: writes TESVANE_FAKE_STDERR to
// standard error and exits with TESVANE_FAKE_EXIT_CODE, read as an unsigned 32-bit value as
// Windows has them (3221225477 is a crash's 0xC0000005); with TESVANE_FAKE_HANG set it never
// ends, as a PowerShell stuck on a prompt or a broken shell would.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <thread>

int main() {
    if (const char* text = std::getenv("TESVANE_FAKE_STDERR")) {
        std::fputs(text, stderr);
        std::fflush(stderr);
    }
    if (std::getenv("TESVANE_FAKE_HANG") != nullptr) {
        for (;;) {
            std::this_thread::sleep_for(std::chrono::hours(1));
        }
    }
    const char* code = std::getenv("TESVANE_FAKE_EXIT_CODE");
    return code != nullptr
               ? static_cast<int>(static_cast<std::uint32_t>(std::strtoull(code, nullptr, 10)))
               : 0;
}
