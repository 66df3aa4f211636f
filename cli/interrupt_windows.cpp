// Ctrl+C and Ctrl+Break on Windows: the console runs its handlers on a thread of its own,
// which calls the command's function directly.
#include <windows.h>

#include <atomic>
#include <functional>

#include "interrupt.h"

namespace tesvane::cli {

namespace {

std::atomic<std::function<void()>*> interrupt_function{nullptr};
std::atomic<int> interrupts_seen{0};

BOOL WINAPI on_console_event(DWORD event) {
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) {
        return FALSE;
    }
    std::function<void()>* function = interrupt_function.load();
    if (interrupts_seen.fetch_add(1) > 0 || function == nullptr) {
        return FALSE;  // the second ends the program, as the default handler does
    }
    (*function)();
    return TRUE;
}

}  // namespace

struct InterruptWatch::State {
    std::function<void()> on_interrupt;
    bool installed = false;
};

InterruptWatch::InterruptWatch(std::function<void()> on_interrupt)
    : state_(std::make_unique<State>()) {
    state_->on_interrupt = std::move(on_interrupt);
    interrupt_function.store(&state_->on_interrupt);
    interrupts_seen.store(0);
    state_->installed = SetConsoleCtrlHandler(on_console_event, TRUE) != 0;
}

InterruptWatch::~InterruptWatch() {
    if (state_->installed) {
        SetConsoleCtrlHandler(on_console_event, FALSE);
    }
    interrupt_function.store(nullptr);
}

bool standard_error_is_terminal() {
    DWORD mode = 0;
    return GetConsoleMode(GetStdHandle(STD_ERROR_HANDLE), &mode) != 0;
}

bool standard_output_is_terminal() {
    DWORD mode = 0;
    return GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode) != 0;
}

void keep_running_when_output_closes() {}

}  // namespace tesvane::cli
