// SIGINT on POSIX: the handler only writes a byte to a pipe (all a handler may safely do);
// a thread reading the pipe calls the command's function.
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <thread>

#include "interrupt.h"

namespace tesvane::cli {

namespace {

std::atomic<int> interrupt_pipe_input{-1};

constexpr char kInterrupted = 'i';
constexpr char kEnd = 'e';

void on_sigint(int) {
    const int saved_errno = errno;
    const char byte = kInterrupted;
    [[maybe_unused]] const ssize_t written = write(interrupt_pipe_input.load(), &byte, 1);
    errno = saved_errno;
}

}  // namespace

struct InterruptWatch::State {
    int pipe_fds[2] = {-1, -1};
    struct sigaction previous {};
    bool installed = false;
    std::thread reader;
};

InterruptWatch::InterruptWatch(std::function<void()> on_interrupt)
    : state_(std::make_unique<State>()) {
    if (pipe(state_->pipe_fds) != 0) {
        return;  // no watch: Ctrl+C ends the program at once, as without one
    }
    interrupt_pipe_input.store(state_->pipe_fds[1]);
    state_->reader = std::thread([read_end = state_->pipe_fds[0], on_interrupt] {
        char byte = 0;
        while (true) {
            const ssize_t got = read(read_end, &byte, 1);
            if (got < 0 && errno == EINTR) {
                continue;
            }
            if (got != 1 || byte == kEnd) {
                return;
            }
            on_interrupt();
            return;  // the handler is gone after the first: a second Ctrl+C ends the program
        }
    });
    struct sigaction action {};
    action.sa_handler = on_sigint;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART | SA_RESETHAND;
    state_->installed = sigaction(SIGINT, &action, &state_->previous) == 0;
}

InterruptWatch::~InterruptWatch() {
    if (state_->installed) {
        sigaction(SIGINT, &state_->previous, nullptr);
    }
    if (state_->reader.joinable()) {
        const char byte = kEnd;
        [[maybe_unused]] const ssize_t written = write(state_->pipe_fds[1], &byte, 1);
        state_->reader.join();
    }
    interrupt_pipe_input.store(-1);
    for (int fd : state_->pipe_fds) {
        if (fd >= 0) {
            close(fd);
        }
    }
}

bool standard_error_is_terminal() {
    return isatty(STDERR_FILENO) == 1;
}

bool standard_output_is_terminal() {
    return isatty(STDOUT_FILENO) == 1;
}

void keep_running_when_output_closes() {
    signal(SIGPIPE, SIG_IGN);
}

}  // namespace tesvane::cli
