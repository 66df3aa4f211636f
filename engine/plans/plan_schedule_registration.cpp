// Turns a plan's schedule into the tasks that run it, and registers or removes them.
#include "tesvane/plan_schedule_registration.h"

#include <algorithm>
#include <cctype>

#include "tesvane/platform/open_folder.h"
#include "tesvane/platform/platform.h"

namespace tesvane {

namespace {

// This is appended to a plan's name to name its low-space task, so each plan's tasks use just two
// names.
constexpr std::string_view kLowSpaceSuffix = " (low space)";

#ifdef _WIN32
constexpr std::string_view kCliFileName = "tesvane-cli.exe";
constexpr char kSeparator = '\\';
#else
constexpr std::string_view kCliFileName = "tesvane-cli";
constexpr char kSeparator = '/';
#endif

// The settings option comes before the subcommand. Plan "Weekly" with settings "s.json" gives
// --settings s.json clean --plan Weekly.
std::vector<std::string> clean_arguments(const std::string& plan_name,
                                         const std::optional<std::string>& settings_path) {
    std::vector<std::string> arguments;
    if (settings_path) {
        arguments = {"--settings", *settings_path};
    }
    arguments.insert(arguments.end(), {"clean", "--plan", plan_name});
    return arguments;
}

// Task Scheduler tells task names apart ignoring letter case.
bool names_a_low_space_task(std::string_view name) {
    // Only the name's bytes are lowered, so "Disk (LOW SPACE)" matches. kLowSpaceSuffix must
    // therefore stay lower case.
    if (name.size() < kLowSpaceSuffix.size()) {
        return false;
    }
    const std::string_view end = name.substr(name.size() - kLowSpaceSuffix.size());
    return std::equal(end.begin(), end.end(), kLowSpaceSuffix.begin(), [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) == b;
    });
}

}  // namespace

std::string plan_task_name(std::string_view plan_name) {
    return std::string(plan_name);
}

std::string plan_low_space_task_name(std::string_view plan_name) {
    return std::string(plan_name) + std::string(kLowSpaceSuffix);
}

// Gives zero, one or two tasks. A calendar task is made when the schedule repeats, with its
// free-space percentage cleared so it runs on the calendar alone. A low-space task is made when a
// percentage is set: its arguments gain --if-free-below, and its schedule holds nothing but that
// percentage.
std::vector<PlanTask> plan_tasks(const CleanPlan& plan, const std::string& cli_program,
                                 const std::optional<std::string>& settings_path) {
    std::vector<PlanTask> tasks;
    const std::vector<std::string> arguments = clean_arguments(plan.name, settings_path);
    if (plan.schedule.repeat != Repeat::none) {
        PlanSchedule calendar = plan.schedule;
        calendar.free_below_percent.reset();
        tasks.push_back({plan_task_name(plan.name), {cli_program, arguments, calendar}});
    }
    if (const auto percent = plan.schedule.free_below_percent) {
        std::vector<std::string> low_space = arguments;
        low_space.insert(low_space.end(), {"--if-free-below", std::to_string(*percent)});
        tasks.push_back({plan_low_space_task_name(plan.name),
                         {cli_program, low_space, PlanSchedule{.free_below_percent = percent}}});
    }
    return tasks;
}

platform::Result<void> register_plan_schedule(const CleanPlan& plan, const std::string& cli_program,
                                              const std::optional<std::string>& settings_path,
                                              const platform::Environment& environment) {
    if (auto problem = plan_name_problem(plan.name)) {
        return platform::OsError{platform::ErrorKind::other, *problem};
    }
    // A name that could collide with another plan's low-space task is refused before any task is
    // touched.
    if (names_a_low_space_task(plan.name)) {
        return platform::OsError{platform::ErrorKind::other,
                                 "a plan's name that ends in \"" + std::string(kLowSpaceSuffix) +
                                     "\" would share its task with another plan's low-space run"};
    }
    const std::vector<PlanTask> tasks = plan_tasks(plan, cli_program, settings_path);
    // Both names are visited, calendar first. A task the plan wants is registered, and one it no
    // longer wants is removed, so dropping the repeat also deletes the old calendar task. The
    // first failure is returned at once, and any change already made to the calendar task stays.
    for (const std::string& name :
         {plan_task_name(plan.name), plan_low_space_task_name(plan.name)}) {
        const auto wanted = std::find_if(tasks.begin(), tasks.end(),
                                         [&](const PlanTask& task) { return task.name == name; });
        auto done = wanted == tasks.end()
                        ? platform::remove_scheduled_run(name, environment)
                        : platform::register_scheduled_run(name, wanted->run, environment);
        if (!done) {
            return done;
        }
    }
    return {};
}

platform::Result<void> remove_plan_schedule(std::string_view plan_name,
                                            const platform::Environment& environment) {
    // Both are tried: one left behind would go on running a plan that is gone.
    auto calendar = platform::remove_scheduled_run(plan_task_name(plan_name), environment);
    auto low_space =
        platform::remove_scheduled_run(plan_low_space_task_name(plan_name), environment);
    // A failure of the calendar removal is reported first. The low-space result is reported only
    // when the calendar removal succeeded.
    return calendar ? low_space : calendar;
}

// Builds the path of the command-line program in the same folder as `program`. It fails with
// not_found when no regular file is there.
platform::Result<std::string> cli_program_beside(const std::string& program) {
    std::string cli = platform::parent_path_text(program);
    if (!cli.empty() && cli.back() != '\\' && cli.back() != '/') {
        // The program's own separator: a POSIX path, or a Windows text on either platform.
        const std::size_t last = program.find_last_of("\\/");
        // A program text with no separator falls back to this platform's own separator.
        cli += last == std::string::npos ? kSeparator : program[last];
    }
    cli += kCliFileName;
    if (!platform::is_regular_file(cli)) {
        return platform::OsError{platform::ErrorKind::not_found,
                                 "tesvane-cli is not beside " + program + ": " + cli};
    }
    return cli;
}

platform::Result<std::string> cli_program_beside_running_program() {
    auto program = platform::running_program_path();
    // A failure to find the running program is passed on unchanged.
    if (!program) {
        return program.error();
    }
    return cli_program_beside(program.value());
}

}  // namespace tesvane
