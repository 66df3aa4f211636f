// POSIX child processes: posix_spawnp with both output streams captured through pipes.
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <csignal>
#include <cstdint>

#include "posix_support.h"
#include "tesvane/platform/platform.h"

// The child is handed this process's whole environment.
extern char** environ;

namespace tesvane::platform {

using posix::error_from_errno;
using posix::FileDescriptor;
using posix::last_error;

namespace {

// Beyond any real wait; it keeps the deadline's arithmetic from overflowing.
constexpr std::chrono::milliseconds kLongestLimit = std::chrono::hours(24 * 365);

// Holds both ends of one pipe; each end is closed when its FileDescriptor goes.
struct Pipe {
    FileDescriptor read_end;
    FileDescriptor write_end;
};

Result<Pipe> make_pipe() {
    int ends[2];
    // O_CLOEXEC keeps both ends out of the child; only the dup2 below gives it a write end, as
    // descriptor 1 or 2 without that flag, so the read ends see their end once the child and its
    // own children let go.
    if (::pipe2(ends, O_CLOEXEC) != 0) {
        return last_error();
    }
    return Pipe{FileDescriptor(ends[0]), FileDescriptor(ends[1])};
}

// Reads both pipes until each reaches its end, or until `deadline` (the result is then
// false); poll keeps a full pipe from blocking the child.
Result<bool> drain(FileDescriptor& output, FileDescriptor& error, ProcessOutput& captured,
                   std::chrono::steady_clock::time_point deadline) {
    std::array<char, 8192> buffer;
    std::array<pollfd, 2> streams{pollfd{output.get(), POLLIN, 0}, pollfd{error.get(), POLLIN, 0}};
    std::array<std::string*, 2> targets{&captured.standard_output, &captured.standard_error};
    int open_streams = 2;
    while (open_streams > 0) {
        // Rounded up, so 0.4 ms left waits 1 ms rather than timing out early; zero or less means
        // the deadline has passed.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            return false;
        }
        // Capped at a minute to fit poll's int; the loop just waits again, so 90 s left waits 60
        // s, then 30 s.
        const int wait_ms = static_cast<int>(std::min<std::int64_t>(left.count(), 60'000));
        if (::poll(streams.data(), streams.size(), wait_ms) < 0) {
            if (errno == EINTR) {
                continue;
            }
            return last_error();
        }
        for (std::size_t i = 0; i < streams.size(); ++i) {
            // A stream dropped earlier, or one with nothing new, is skipped; a hang-up shows in
            // revents and then reads 0.
            if (streams[i].fd < 0 || streams[i].revents == 0) {
                continue;
            }
            const ssize_t count = ::read(streams[i].fd, buffer.data(), buffer.size());
            if (count > 0) {
                targets[i]->append(buffer.data(), static_cast<std::size_t>(count));
            } else if (count == 0 || errno != EINTR) {
                streams[i].fd = -1;  // poll ignores negative descriptors
                --open_streams;
            }
        }
    }
    return true;
}

}  // namespace

Result<ProcessOutput> run_process(const std::string& program,
                                  const std::vector<std::string>& arguments,
                                  std::chrono::milliseconds time_limit) {
    // A negative limit counts as zero: drain then reports the deadline passed at once and the
    // child is killed.
    const auto deadline = std::chrono::steady_clock::now() +
                          std::clamp(time_limit, std::chrono::milliseconds(0), kLongestLimit);
    auto output_pipe = make_pipe();
    if (!output_pipe) {
        return output_pipe.error();
    }
    auto error_pipe = make_pipe();
    if (!error_pipe) {
        return error_pipe.error();
    }

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // In the child, standard output and standard error become the write ends of the two pipes.
    posix_spawn_file_actions_adddup2(&actions, output_pipe.value().write_end.get(), STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, error_pipe.value().write_end.get(), STDERR_FILENO);

    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);

    pid_t child = 0;
    // posix_spawnp looks the program up in PATH when it has no slash, and returns its error number
    // instead of setting errno.
    const int spawn_error =
        ::posix_spawnp(&child, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawn_error != 0) {
        return error_from_errno(spawn_error);
    }
    // Only the child keeps the write ends: the reads below end when it exits.
    output_pipe.value().write_end = FileDescriptor();
    error_pipe.value().write_end = FileDescriptor();

    ProcessOutput captured;
    const auto drained =
        drain(output_pipe.value().read_end, error_pipe.value().read_end, captured, deadline);
    if (drained && !drained.value()) {
        // Out of time: the child goes; a process it started that still holds the pipes
        // keeps nobody waiting, since they are not read again.
        ::kill(child, SIGKILL);
        captured.timed_out = true;
    }

    int wait_status = 0;
    // The child is reaped even after a kill or a failed drain, before any error is returned, so
    // none is left as a zombie.
    while (::waitpid(child, &wait_status, 0) < 0) {
        if (errno != EINTR) {
            return last_error();
        }
    }
    if (!drained) {
        return drained.error();
    }
    // A child ended by a signal reports 128 plus its number: killed on time-out, SIGKILL (9) gives
    // 137.
    captured.exit_code =
        WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : 128 + WTERMSIG(wait_status);
    return captured;
}

Result<std::string> running_program_path() {
    std::string path(4096, '\0');
    // readlink writes no terminating zero; the resize below cuts the buffer to the length it
    // returns.
    const ssize_t length = ::readlink("/proc/self/exe", path.data(), path.size());
    if (length < 0) {
        return last_error();
    }
    // A length that fills the whole buffer may have been cut short, so it is refused.
    if (static_cast<std::size_t>(length) == path.size()) {
        return OsError{ErrorKind::other, "the program's path is too long"};
    }
    path.resize(static_cast<std::size_t>(length));
    return path;
}

}  // namespace tesvane::platform
