// Windows child processes: CreateProcessW with both output streams captured through pipes.
#include <algorithm>
#include <cstdint>
#include <thread>

#include "platform.h"
#include "windows_support.h"

namespace tesvane::platform {

using windows::Handle;
using windows::last_error;
using windows::to_utf8;
using windows::to_wide;

namespace {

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

std::string read_all(HANDLE pipe) {
    std::string bytes;
    char buffer[8192];
    DWORD count = 0;
    while (::ReadFile(pipe, buffer, sizeof buffer, &count, nullptr) && count > 0) {
        bytes.append(buffer, count);
    }
    return bytes;
}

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
                                  std::optional<std::chrono::milliseconds> time_limit) {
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
    // end when the child's ends close, at its exit or when it is killed.
    std::string output_bytes;
    std::string error_bytes;
    std::thread output_reader(
        [&output_bytes, pipe = output.value().read_end.get()] { output_bytes = read_all(pipe); });
    std::thread error_reader(
        [&error_bytes, pipe = error.value().read_end.get()] { error_bytes = read_all(pipe); });

    const DWORD wait_ms =
        time_limit
            ? static_cast<DWORD>(std::clamp<std::int64_t>(time_limit->count(), 0, INFINITE - 1))
            : INFINITE;
    const bool timed_out = ::WaitForSingleObject(process_handle.get(), wait_ms) == WAIT_TIMEOUT;
    if (timed_out) {
        ::TerminateProcess(process_handle.get(), 1);
        ::WaitForSingleObject(process_handle.get(), INFINITE);
    }
    output_reader.join();
    error_reader.join();

    DWORD exit_code = 0;
    if (!::GetExitCodeProcess(process_handle.get(), &exit_code)) {
        return last_error();
    }
    return ProcessOutput{static_cast<int>(exit_code), from_default_code_page(output_bytes),
                         from_default_code_page(error_bytes), timed_out};
}

}  // namespace tesvane::platform
