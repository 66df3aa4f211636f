// Windows: a scheduled run as a Task Scheduler 2.0 task in the "\Tesvane" folder, registered
// through COM to run as the user who registers it, with the user's own token and rights.
#include "tesvane/platform/scheduled_task.h"
#include "windows_task_triggers.h"
// windows_task_triggers.h before shellapi.h: it brings windows.h as the layer configures it.
#include <shellapi.h>

#include <algorithm>
#include <cctype>

#include "scheduled_task_text.h"

namespace tesvane::platform {

using windows::Bstr;
using windows::ComCalls;
using windows::ComPtr;
using windows::empty_variant;
using windows::error_from_hresult;
using windows::to_utf8;
using windows::to_wide;

namespace {

constexpr std::wstring_view kFolder = L"\\Tesvane";
constexpr std::wstring_view kFreeBelowText = L" when drive C: has less than ";

OsError refusal(std::string description) {
    return OsError{ErrorKind::other, std::move(description)};
}

bool is_absolute_windows_path(const std::string& path) {
    const bool drive = path.size() >= 3 && std::isalpha(static_cast<unsigned char>(path[0])) &&
                       path[1] == ':' && (path[2] == '\\' || path[2] == '/');
    return drive || path.starts_with("\\\\");
}

Result<ComPtr<ITaskService>> connect() {
    ComPtr<ITaskService> service;
    HRESULT result = ::CoCreateInstance(CLSID_TaskScheduler, nullptr, CLSCTX_INPROC_SERVER,
                                        IID_ITaskService, service.put_void());
    if (SUCCEEDED(result)) {
        result =
            service->Connect(empty_variant(), empty_variant(), empty_variant(), empty_variant());
    }
    if (FAILED(result)) {
        return error_from_hresult(result, "connecting to Task Scheduler");
    }
    return service;
}

// Tesvane's task folder; created when missing and `create` says so, else not_found.
Result<ComPtr<ITaskFolder>> task_folder(ITaskService& service, bool create) {
    ComPtr<ITaskFolder> folder;
    HRESULT result = service.GetFolder(Bstr(kFolder).get(), folder.put());
    if (SUCCEEDED(result) || !create || !windows::names_nothing(result)) {
        if (FAILED(result)) {
            return error_from_hresult(result, "opening Tesvane's task folder");
        }
        return folder;
    }
    ComPtr<ITaskFolder> root;
    result = service.GetFolder(Bstr(L"\\").get(), root.put());
    if (SUCCEEDED(result)) {
        result = root->CreateFolder(Bstr(kFolder).get(), empty_variant(), folder.put());
        // Another program may have made it meanwhile.
        if (result == HRESULT_FROM_WIN32(ERROR_ALREADY_EXISTS)) {
            result = service.GetFolder(Bstr(kFolder).get(), folder.put());
        }
    }
    if (FAILED(result)) {
        return error_from_hresult(result, "creating Tesvane's task folder");
    }
    return folder;
}

// How it runs: a run missed while the machine was off happens when it is next on, and a run
// still going when the next is due is not doubled. Who runs it is set at registration.
Result<void> describe(ITaskDefinition& task, const PlanSchedule& schedule) {
    ComPtr<IRegistrationInfo> info;
    ComPtr<ITaskSettings> settings;
    ComCalls calls;
    calls
        .then("reading the task's registration",
              [&] { return task.get_RegistrationInfo(info.put()); })
        .then("naming the task's author", [&] { return info->put_Author(Bstr(L"Tesvane").get()); })
        .then("reading the task's settings", [&] { return task.get_Settings(settings.put()); })
        .then("setting a missed run to start late",
              [&] { return settings->put_StartWhenAvailable(VARIANT_TRUE); })
        .then("setting runs not to overlap",
              [&] { return settings->put_MultipleInstances(TASK_INSTANCES_IGNORE_NEW); });
    // The percentage is told in the description, where the user sees it and it reads back.
    std::wstring description = L"Tesvane runs a cleaning plan";
    if (schedule.free_below_percent) {
        description += std::wstring(kFreeBelowText) +
                       std::to_wstring(*schedule.free_below_percent) + L"% free space.";
    }
    calls.then("describing the task",
               [&] { return info->put_Description(Bstr(description).get()); });
    return calls.outcome();
}

// The exec action with a window setting, which MinGW's taskschd.h lacks: IExecAction's
// methods, then these, as the Windows SDK declares them.
struct ExecActionWithWindow : public IExecAction {
    virtual HRESULT STDMETHODCALLTYPE get_HideAppWindow(VARIANT_BOOL* hide) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_HideAppWindow(VARIANT_BOOL hide) = 0;
};
constexpr IID kExecActionWithWindowId = {
    0xf2a82542, 0xbda5, 0x4e6b, {0x91, 0x43, 0xe2, 0xbf, 0x4f, 0x89, 0x87, 0xb6}};

// The command line is a console program: started in the user's session it would show a
// console window for the length of the run. A Task Scheduler that can hide it does; an older
// one (and Wine's) shows it, which is acceptable for a short unattended clean.
void hide_window(IExecAction& exec) {
    ComPtr<ExecActionWithWindow> with_window;
    if (SUCCEEDED(exec.QueryInterface(kExecActionWithWindowId, with_window.put_void()))) {
        with_window->put_HideAppWindow(VARIANT_TRUE);
    }
}

// The program with its arguments.
Result<void> add_action(ITaskDefinition& task, const ScheduledRun& run) {
    ComPtr<IActionCollection> actions;
    ComPtr<IAction> action;
    ComPtr<IExecAction> exec;
    const std::string line = schedule_text::windows_command_line(run.arguments);
    auto added =
        ComCalls()
            .then("reading the task's actions", [&] { return task.get_Actions(actions.put()); })
            .then("adding the task's program",
                  [&] { return actions->Create(TASK_ACTION_EXEC, action.put()); })
            .then("reading the task's program",
                  [&] { return action->QueryInterface(IID_IExecAction, exec.put_void()); })
            .then("setting the task's program",
                  [&] { return exec->put_Path(Bstr(to_wide(run.program)).get()); })
            .then("setting the task's arguments",
                  [&] { return exec->put_Arguments(Bstr(to_wide(line)).get()); })
            .outcome();
    if (added) {
        hide_window(*exec.get());
    }
    return added;
}

Result<ScheduledRun> read_action(ITaskDefinition& task) {
    ComPtr<IActionCollection> actions;
    ComPtr<IAction> action;
    ComPtr<IExecAction> exec;
    Bstr path;
    Bstr arguments;
    ComCalls calls;
    // The program is the first action (Tesvane's tasks have one); the collection counts from 1.
    calls.then("reading the task's actions", [&] { return task.get_Actions(actions.put()); })
        .then("reading the task's action", [&] { return actions->get_Item(1, action.put()); })
        .then("reading the task's program",
              [&] { return action->QueryInterface(IID_IExecAction, exec.put_void()); })
        .then("reading the program's path", [&] { return exec->get_Path(path.put()); })
        .then("reading the program's arguments",
              [&] { return exec->get_Arguments(arguments.put()); });
    if (!calls.ok()) {
        return calls.outcome().error();
    }
    ScheduledRun run{.program = to_utf8(path.text()), .arguments = {}, .schedule = {}};
    // CommandLineToArgvW reads its first word by other rules: a stand-in goes first.
    const std::wstring line = L"x " + arguments.text();
    int words = 0;
    LPWSTR* split = ::CommandLineToArgvW(line.c_str(), &words);
    if (split == nullptr) {
        return windows::last_error();
    }
    for (int word = 1; word < words; ++word) {
        run.arguments.push_back(to_utf8(split[word]));
    }
    ::LocalFree(split);
    return run;
}

std::optional<int> free_below_percent(ITaskDefinition& task) {
    ComPtr<IRegistrationInfo> info;
    Bstr description;
    if (FAILED(task.get_RegistrationInfo(info.put())) ||
        FAILED(info->get_Description(description.put()))) {
        return std::nullopt;
    }
    const std::wstring text = description.text();
    const std::size_t at = text.find(kFreeBelowText);
    if (at == std::wstring::npos) {
        return std::nullopt;
    }
    const std::wstring rest = text.substr(at + kFreeBelowText.size());
    const std::size_t digits = rest.find_first_not_of(L"0123456789");
    if (digits == 0 || digits > 2 || digits == std::wstring::npos || rest[digits] != L'%') {
        return std::nullopt;
    }
    return std::stoi(rest.substr(0, digits));
}

}  // namespace

std::string systemd_user_unit_folder(const Environment&) {
    return {};
}

Result<void> register_scheduled_run(std::string_view task_name, const ScheduledRun& run,
                                    const Environment&) {
    if (auto problem = schedule_text::run_problem(run)) {
        return refusal(*problem);
    }
    if (!is_absolute_windows_path(run.program)) {
        return refusal("the program is not an absolute path: " + run.program);
    }
    // Task Scheduler expands %NAME% in a program and its arguments, with no way to escape it.
    const auto holds_percent = [](const std::string& text) {
        return text.find('%') != std::string::npos;
    };
    if (holds_percent(run.program) ||
        std::any_of(run.arguments.begin(), run.arguments.end(), holds_percent)) {
        return refusal("a program or argument holds %, which Task Scheduler would expand");
    }
    windows::ComApartment apartment;
    if (!apartment.usable()) {
        return error_from_hresult(apartment.result(), "starting COM");
    }
    auto service = connect();
    if (!service) {
        return service.error();
    }
    auto folder = task_folder(*service.value().get(), true);
    if (!folder) {
        return folder.error();
    }
    ComPtr<ITaskDefinition> task;
    if (const HRESULT made = service.value()->NewTask(0, task.put()); FAILED(made)) {
        return error_from_hresult(made, "making a task");
    }
    if (auto described = describe(*task.get(), run.schedule); !described) {
        return described;
    }
    if (auto action = add_action(*task.get(), run); !action) {
        return action;
    }
    if (auto triggers = windows::add_triggers(*task.get(), run.schedule); !triggers) {
        return triggers;
    }
    // As the registering user (none named) with the token of their own session: no password
    // is kept, no elevation asked, and it runs while they are logged on.
    ComPtr<IRegisteredTask> registered;
    const HRESULT result = folder.value()->RegisterTaskDefinition(
        Bstr(to_wide(schedule_text::windows_task_name(task_name))).get(), task.get(),
        TASK_CREATE_OR_UPDATE, empty_variant(), empty_variant(), TASK_LOGON_INTERACTIVE_TOKEN,
        empty_variant(), registered.put());
    if (FAILED(result)) {
        return error_from_hresult(result, "registering the task");
    }
    return {};
}

Result<void> remove_scheduled_run(std::string_view task_name, const Environment&) {
    windows::ComApartment apartment;
    if (!apartment.usable()) {
        return error_from_hresult(apartment.result(), "starting COM");
    }
    auto service = connect();
    if (!service) {
        return service.error();
    }
    auto folder = task_folder(*service.value().get(), false);
    if (!folder) {
        return folder.error().kind == ErrorKind::not_found ? Result<void>() : folder.error();
    }
    const HRESULT result = folder.value()->DeleteTask(
        Bstr(to_wide(schedule_text::windows_task_name(task_name))).get(), 0);
    if (FAILED(result) && !windows::names_nothing(result)) {
        return error_from_hresult(result, "removing the task");
    }
    return {};
}

Result<std::optional<ScheduledRun>> read_scheduled_run(std::string_view task_name,
                                                       const Environment&) {
    windows::ComApartment apartment;
    if (!apartment.usable()) {
        return error_from_hresult(apartment.result(), "starting COM");
    }
    auto service = connect();
    if (!service) {
        return service.error();
    }
    auto folder = task_folder(*service.value().get(), false);
    if (!folder) {
        if (folder.error().kind == ErrorKind::not_found) {
            return std::optional<ScheduledRun>();
        }
        return folder.error();
    }
    ComPtr<IRegisteredTask> registered;
    ComPtr<ITaskDefinition> task;
    HRESULT result = folder.value()->GetTask(
        Bstr(to_wide(schedule_text::windows_task_name(task_name))).get(), registered.put());
    if (windows::names_nothing(result)) {
        return std::optional<ScheduledRun>();
    }
    if (SUCCEEDED(result)) {
        result = registered->get_Definition(task.put());
    }
    if (FAILED(result)) {
        return error_from_hresult(result, "reading the task");
    }
    auto run = read_action(*task.get());
    if (!run) {
        return run.error();
    }
    auto schedule = windows::read_triggers(*task.get());
    if (!schedule) {
        return schedule.error();
    }
    run.value().schedule = schedule.value();
    if (run.value().schedule.free_below_percent) {
        run.value().schedule.free_below_percent = free_below_percent(*task.get());
    }
    return std::optional<ScheduledRun>(std::move(run.value()));
}

}  // namespace tesvane::platform
