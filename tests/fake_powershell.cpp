// Stands in for powershell.exe in the recycle-bin tests: writes TESVANE_FAKE_STDERR to
// standard error and exits with TESVANE_FAKE_EXIT_CODE.
#include <cstdio>
#include <cstdlib>

int main() {
    if (const char* text = std::getenv("TESVANE_FAKE_STDERR")) {
        std::fputs(text, stderr);
    }
    const char* code = std::getenv("TESVANE_FAKE_EXIT_CODE");
    return code != nullptr ? std::atoi(code) : 0;
}
