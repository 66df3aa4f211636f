// Windows child processes: CreateProcessW with both output streams captured through pipes.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>

#include "tesvane/platform/platform.h"
#include "windows_support.h"

namespace tesvane::platform {

using windows::Handle;
using windows::last_error;
using windows::to_utf8;
using windows::to_wide;

namespace {

// Beyond any real wait; it keeps the deadline's arithmetic from overflowing.
constexpr std::chrono::milliseconds kLongestLimit = std::chrono::hours(24 * 365);
// Enough for a killed child's pipes to report their end.
constexpr std::chrono::milliseconds kReadAfterKill(200);

// Quotes one argument so that the child's CommandLineToArgvW reads it back unchanged.
std::wstring quote_argument(const std::wstring& argument) {
    if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
        return argument;
    }
    std::wstring quoted = L"\"";
    std::size_t backslashes = 0;
    for (wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // Backslashes before a quote are doubled, and the quote itself escaped.
        quoted.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        quoted += c;
    }
    quoted.append(backslashes * 2, L'\\');
    quoted += L'"';
    return quoted;
}

std::string from_default_code_page(const std::string& bytes) {
    return to_utf8(to_wide(bytes, CP_ACP));
}

// Reads one pipe to its end on a thread of its own. A process the child started may hold the
// pipe's write end after the child is gone, so the reader can be told to give up.
class PipeReader {
  public:
    explicit PipeReader(HANDLE pipe) : pipe_(pipe) {}
    PipeReader(const PipeReader&) = delete;
    PipeReader& operator=(const PipeReader&) = delete;
    ~PipeReader() { give_up(); }

    Result<void> start() {
        thread_ = Handle(::CreateThread(nullptr, 0, &PipeReader::read_all, this, 0, nullptr));
        if (!thread_.valid()) {
            return last_error();
        }
        return {};
    }
    // Whether the pipe has reached its end, waiting up to `wait_ms` for it.
    bool ended(DWORD wait_ms) const {
        return !thread_.valid() || ::WaitForSingleObject(thread_.get(), wait_ms) != WAIT_TIMEOUT;
    }
    // Ends the reader at once, with what it has read. A read that waits is cancelled; one the
    // thread is about to begin sees the flag or the next cancel, 10 ms later.
    void give_up() {
        giving_up_.store(true);
        while (!ended(10)) {
            ::CancelSynchronousIo(thread_.get());
        }
    }
    std::string take() { return std::move(bytes_); }

  private:
    static DWORD WINAPI read_all(LPVOID self) {
        auto* reader = static_cast<PipeReader*>(self);
        char buffer[8192];
        DWORD count = 0;
        while (!reader->giving_up_.load() &&
               ::ReadFile(reader->pipe_, buffer, sizeof buffer, &count, nullptr) && count > 0) {
            reader->bytes_.append(buffer, count);
        }
        return 0;
    }

    HANDLE pipe_;  // not owned
    Handle thread_;
    std::atomic<bool> giving_up_{false};
    std::string bytes_;
};

struct Pipe {
    Handle read_end;
    Handle write_end;
};

Result<Pipe> make_inheritable_pipe() {
    SECURITY_ATTRIBUTES security{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE read_end = nullptr;
    HANDLE write_end = nullptr;
    if (!::CreatePipe(&read_end, &write_end, &security, 0)) {
        return last_error();
    }
    // Only the write end goes to the child.
    ::SetHandleInformation(read_end, HANDLE_FLAG_INHERIT, 0);
    return Pipe{Handle(read_end), Handle(write_end)};
}

}  // namespace

Result<ProcessOutput> run_process(const std::string& program,
                                  const std::vector<std::string>& arguments,
                                  std::chrono::milliseconds time_limit) {
    const auto limit = std::clamp(time_limit, std::chrono::milliseconds(0), kLongestLimit);
    const auto deadline = std::chrono::steady_clock::now() + limit;
    auto output = make_inheritable_pipe();
    if (!output) {
        return output.error();
    }
    auto error = make_inheritable_pipe();
    if (!error) {
        return error.error();
    }

    std::wstring command_line = quote_argument(to_wide(program));
    for (const std::string& argument : arguments) {
        command_line += L' ';
        command_line += quote_argument(to_wide(argument));
    }

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = output.value().write_end.get();
    startup.hStdError = error.value().write_end.get();

    PROCESS_INFORMATION process{};
    // Application name null: the usual program search finds the program, as a shell would.
    if (!::CreateProcessW(nullptr, command_line.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW,
                          nullptr, nullptr, &startup, &process)) {
        return last_error();
    }
    Handle process_handle(process.hProcess);
    Handle thread_handle(process.hThread);
    output.value().write_end.reset();
    error.value().write_end.reset();

    // Both pipes are read at once so that neither fills up and stalls the child; the reads
    // end when the child's ends close, at its exit or when it is killed, or at the deadline.
    PipeReader output_reader(output.value().read_end.get());
    PipeReader error_reader(error.value().read_end.get());
    for (PipeReader* reader : {&output_reader, &error_reader}) {
        if (auto started = reader->start(); !started) {
            ::TerminateProcess(process_handle.get(), 1);
            return started.error();
        }
    }

    const DWORD wait_ms = static_cast<DWORD>(std::min<std::int64_t>(limit.count(), INFINITE - 1));
    const bool timed_out = ::WaitForSingleObject(process_handle.get(), wait_ms) == WAIT_TIMEOUT;
    if (timed_out) {
        ::TerminateProcess(process_handle.get(), 1);
        ::WaitForSingleObject(process_handle.get(), INFINITE);
    }
    // A process the child started may hold the pipes after the child is gone: what it writes
    // is read until the deadline, and after a kill for a moment only.
    const auto reads_end = timed_out ? std::chrono::steady_clock::now() + kReadAfterKill : deadline;
    for (PipeReader* reader : {&output_reader, &error_reader}) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(
            reads_end - std::chrono::steady_clock::now());
        if (!reader->ended(
                static_cast<DWORD>(std::clamp<std::int64_t>(left.count(), 0, INFINITE - 1)))) {
            reader->give_up();
        }
    }
    const std::string output_bytes = output_reader.take();
    const std::string error_bytes = error_reader.take();

    DWORD exit_code = 0;
    if (!::GetExitCodeProcess(process_handle.get(), &exit_code)) {
        return last_error();
    }
    return ProcessOutput{static_cast<int>(exit_code), from_default_code_page(output_bytes),
                         from_default_code_page(error_bytes), timed_out};
}

Result<std::string> running_program_path() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) {
            return windows::last_error();
        }
        if (length < path.size()) {
            path.resize(length);
            return windows::to_utf8(path);
        }
        if (path.size() >= 32768) {
            return OsError{ErrorKind::other, "the program's path is too long"};
        }
        path.resize(path.size() * 2);
    }
}

}  // namespace tesvane::platform
