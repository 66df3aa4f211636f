// Stands in for powershell.exe in the recycle-bin tests: writes TESVANE_FAKE_STDERR to
// standard error and exits with TESVANE_FAKE_EXIT_CODE, read as an unsigned 32-bit value as
// Windows has them (3221225477 is a crash's 0xC0000005).
#include <cstdint>
#include <cstdio>
#include <cstdlib>

int main() {
    if (const char* text = std::getenv("TESVANE_FAKE_STDERR")) {
        std::fputs(text, stderr);
    }
    const char* code = std::getenv("TESVANE_FAKE_EXIT_CODE");
    return code != nullptr
               ? static_cast<int>(static_cast<std::uint32_t>(std::strtoull(code, nullptr, 10)))
               : 0;
}
