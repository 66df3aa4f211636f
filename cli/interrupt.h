// Ctrl+C as a request to stop. The first one (SIGINT; Ctrl+C or Ctrl+Break on Windows) is
// handed to an ordinary thread, where the command can cancel what the engine is doing; a
// second one ends the program the usual way. interrupt_posix.cpp and interrupt_windows.cpp
// hold the two platforms' sides, picked by CMake.
#pragma once

#include <functional>
#include <memory>

namespace tesvane::cli {

class InterruptWatch {
  public:
    // Calls `on_interrupt` once, on a thread that is not the signal's, at the first interrupt
    // while the object lives. Only one may live at a time.
    explicit InterruptWatch(std::function<void()> on_interrupt);
    // Interrupts have their usual effect again once it returns.
    ~InterruptWatch();
    InterruptWatch(const InterruptWatch&) = delete;
    InterruptWatch& operator=(const InterruptWatch&) = delete;

  private:
    struct State;
    std::unique_ptr<State> state_;
};

// Whether standard error or standard output goes to a terminal (a console on Windows), not a
// file or a pipe.
bool standard_error_is_terminal();
bool standard_output_is_terminal();

// From now on a reader of standard output that goes away makes writes fail rather than end the
// program (SIGPIPE on POSIX; Windows has no such signal): a command that writes while it works
// then finishes its work.
void keep_running_when_output_closes();

}  // namespace tesvane::cli
