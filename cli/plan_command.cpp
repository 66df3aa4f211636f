#include "plan_command.h"

#include <algorithm>
#include <iostream>
#include <stdexcept>

#include "error_message.h"
#include "exit_codes.h"
#include "json_output.h"
#include "keep_command.h"
#include "tesvane/category_table.h"
#include "tesvane/plan_schedule_registration.h"
#include "tesvane/settings_file.h"

namespace tesvane::cli {

namespace {

constexpr const char* kWeekdays[] = {"sun", "mon", "tue", "wed", "thu", "fri", "sat"};

// A whole number of at most `digits` digits, or nullopt.
std::optional<int> number_of(std::string_view text, std::size_t digits) {
    if (text.empty() || text.size() > digits ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    int number = 0;
    for (const char c : text) {
        number = number * 10 + (c - '0');
    }
    return number;
}

PlanCategory category_of_argument(const std::string& argument) {
    const std::size_t colon = argument.find(':');
    const std::string key = argument.substr(0, colon);
    const auto category = category_of(key);
    if (!category) {
        throw std::invalid_argument("unknown category: " + key);
    }
    PlanCategory entry{.category = *category};
    if (colon != std::string::npos) {
        const auto days = number_of(std::string_view(argument).substr(colon + 1), 5);
        if (!days) {
            throw std::invalid_argument("not a number of days: " + argument);
        }
        entry.min_age_days = static_cast<std::uint32_t>(*days);
    }
    return entry;
}

// "HH:MM" (or "H:MM") into the schedule.
void read_time(std::string_view text, const std::string& argument, PlanSchedule& schedule) {
    const std::size_t colon = text.find(':');
    const auto hour = number_of(text.substr(0, colon), 2);
    const auto minute =
        colon == std::string_view::npos ? std::nullopt : number_of(text.substr(colon + 1), 2);
    if (!hour || !minute || text.size() - colon != 3) {
        throw std::invalid_argument("not a time of day HH:MM: " + argument);
    }
    schedule.hour = *hour;
    schedule.minute = *minute;
}

// "WHAT@HH:MM": the part before "@", the time read into the schedule.
std::string before_time(const std::string& argument, PlanSchedule& schedule) {
    const std::size_t at = argument.rfind('@');
    if (at == std::string::npos) {
        throw std::invalid_argument("no @HH:MM in " + argument);
    }
    read_time(std::string_view(argument).substr(at + 1), argument, schedule);
    return argument.substr(0, at);
}

std::vector<int> weekdays_of(const std::string& days, const std::string& argument) {
    std::vector<int> weekdays;
    std::size_t from = 0;
    while (from <= days.size()) {
        const std::size_t comma = std::min(days.find(',', from), days.size());
        std::string day = days.substr(from, comma - from);
        std::transform(day.begin(), day.end(), day.begin(),
                       [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; });
        const auto named = std::find(std::begin(kWeekdays), std::end(kWeekdays), day);
        if (named == std::end(kWeekdays)) {
            throw std::invalid_argument("not a weekday (sun, mon, ... sat): " + day + " in " +
                                        argument);
        }
        weekdays.push_back(static_cast<int>(named - std::begin(kWeekdays)));
        from = comma + 1;
    }
    std::sort(weekdays.begin(), weekdays.end());
    weekdays.erase(std::unique(weekdays.begin(), weekdays.end()), weekdays.end());
    return weekdays;
}

PlanSchedule schedule_of(const PlanCommand& request) {
    PlanSchedule schedule{.free_below_percent = request.free_below};
    if (!request.daily.empty()) {
        schedule.repeat = Repeat::daily;
        read_time(request.daily, request.daily, schedule);
    } else if (!request.weekly.empty()) {
        schedule.repeat = Repeat::weekly;
        schedule.weekdays = weekdays_of(before_time(request.weekly, schedule), request.weekly);
    } else if (!request.monthly.empty()) {
        schedule.repeat = Repeat::monthly;
        const auto day = number_of(before_time(request.monthly, schedule), 2);
        if (!day) {
            throw std::invalid_argument("not a day of the month: " + request.monthly);
        }
        schedule.day_of_month = *day;
    }
    return schedule;
}

const CleanPlan* find_plan(const std::vector<CleanPlan>& plans, const std::string& name) {
    const auto found = std::find_if(plans.begin(), plans.end(), [&](const CleanPlan& plan) {
        return same_plan_name(plan.name, name);
    });
    return found == plans.end() ? nullptr : &*found;
}

Json plan_json(const CleanPlan& plan) {
    return Json::parse(plan_json_text(plan));
}

void print_plans(const std::vector<CleanPlan>& plans) {
    Json list = Json::array();
    for (const CleanPlan& plan : plans) {
        list.push_back(plan_json(plan));
    }
    std::cout << list.dump(2, ' ', false, Json::error_handler_t::replace) << '\n';
}

// The system's schedule follows the settings file once a change is saved: a saved plan that
// runs by itself is registered with the system's scheduler (and taken off when it no longer
// does), a removed or renamed plan is taken off. The tasks read the very settings file that
// holds the plan. False, said on standard error, when the scheduler could not be changed.
bool schedule_follows(const std::optional<std::string>& replaced, const CleanPlan* saved,
                      const std::string& settings_path) {
    const auto failed = [](const std::string& what, const platform::OsError& error) {
        print_error(what + error.description);
        return false;
    };
    // A spelling of the name in another letter case had tasks of its own names.
    if (replaced && (!saved || *replaced != saved->name)) {
        if (auto removed = remove_plan_schedule(*replaced); !removed) {
            return failed("cannot take the plan's tasks off the scheduler: ", removed.error());
        }
    }
    if (!saved) {
        return true;
    }
    const auto program = cli_program_beside_running_program();
    if (!program) {
        return failed("the plan is saved, but its schedule is not: ", program.error());
    }
    if (auto registered = register_plan_schedule(*saved, program.value(), settings_path);
        !registered) {
        return failed("the plan is saved, but its schedule is not: ", registered.error());
    }
    return true;
}

}  // namespace

void add_plan_command(CLI::App& app, PlanCommand& plan) {
    plan.command = app.add_subcommand(
        "plan", "Print or change the saved cleaning plans, which `clean --plan NAME` runs");
    plan.command->require_subcommand(1);
    plan.list = plan.command->add_subcommand("list", "Print the plans as a JSON array");
    plan.show = plan.command->add_subcommand("show", "Print one plan");
    plan.add = plan.command->add_subcommand("add", "Save a plan, replacing one of the same name");
    plan.remove = plan.command->add_subcommand("remove", "Remove a plan");
    for (CLI::App* command : {plan.show, plan.add, plan.remove}) {
        command->add_option("NAME", plan.name, "The plan's name")->required();
    }
    CLI::App& add = *plan.add;
    add.add_option("--category", plan.categories,
                   "A category to clean, KEY or KEY:DAYS for only files not modified for DAYS "
                   "days (repeatable)")
        ->required();
    add.add_flag("--backup,!--no-backup", plan.backup,
                 "Copy files into a backup set before deleting them (the default)");
    add.add_option("--backup-dir", plan.backup_dir,
                   "The backup folder (default: the engine's own)");
    auto* daily = add.add_option("--daily", plan.daily, "Run every day at HH:MM (local time)");
    auto* weekly =
        add.add_option("--weekly", plan.weekly, "Run on these days at a time, e.g. mon,thu@03:00");
    auto* monthly =
        add.add_option("--monthly", plan.monthly, "Run on this day of every month, e.g. 1@03:00");
    daily->excludes(weekly)->excludes(monthly);
    weekly->excludes(monthly);
    add.add_option("--if-free-below", plan.free_below,
                   "Also run, checked hourly, when drive C: has less than this percent free")
        ->check(CLI::Range(1, 99));
}

void check_plan_request(PlanCommand& request) {
    if (request.list->parsed()) {
        return;
    }
    if (const auto problem = plan_name_problem(request.name)) {
        throw std::invalid_argument(*problem + ": " + request.name);
    }
    if (!request.add->parsed()) {
        return;
    }
    CleanPlan plan{.name = request.name, .backup = request.backup};
    for (const std::string& argument : request.categories) {
        const PlanCategory entry = category_of_argument(argument);
        if (find_if(plan.categories.begin(), plan.categories.end(), [&](const PlanCategory& seen) {
                return seen.category == entry.category;
            }) != plan.categories.end()) {
            throw std::invalid_argument("a category is named twice: " + argument);
        }
        plan.categories.push_back(entry);
    }
    std::sort(plan.categories.begin(), plan.categories.end(),
              [](const PlanCategory& a, const PlanCategory& b) { return a.category < b.category; });
    if (!request.backup_dir.empty()) {
        plan.backup_dir = request.backup_dir;
    }
    plan.schedule = schedule_of(request);
    if (const auto problem = plan_problem(plan)) {
        throw std::invalid_argument(*problem);
    }
    request.plan = std::move(plan);
}

int run_plan_command(const PlanCommand& request, const std::string& settings_path) {
    if (request.list->parsed() || request.show->parsed()) {
        const LoadedSettings loaded = load_reported_settings(settings_path);
        if (!loaded.problem.empty()) {
            return kFailure;
        }
        if (request.list->parsed()) {
            print_plans(loaded.settings.plans);
            return kDone;
        }
        const CleanPlan* plan = find_plan(loaded.settings.plans, request.name);
        if (!plan) {
            print_error("no plan is named " + request.name);
            return kFailure;
        }
        std::cout << plan_json(*plan).dump(2, ' ', false, Json::error_handler_t::replace) << '\n';
        return kDone;
    }
    bool missing = false;
    std::optional<std::string> replaced;  // the name of the plan the change replaced or removed
    const auto change = [&](Settings& settings) {
        std::vector<CleanPlan>& plans = settings.plans;
        const auto same = std::find_if(plans.begin(), plans.end(), [&](const CleanPlan& plan) {
            return same_plan_name(plan.name, request.name);
        });
        replaced = same == plans.end() ? std::nullopt : std::optional(same->name);
        if (request.add->parsed()) {
            if (same == plans.end()) {
                plans.push_back(request.plan);
            } else {
                *same = request.plan;
            }
            return true;
        }
        missing = same == plans.end();
        if (!missing) {
            plans.erase(same);
        }
        return !missing;
    };
    const auto changed = settings_path.empty()
                             ? platform::Result<LoadedSettings>(platform::OsError{
                                   platform::ErrorKind::not_found, "no settings folder is named"})
                             : update_settings(settings_path, change);
    if (!changed) {
        print_error("cannot change the settings file " + settings_path + ": " +
                    changed.error().description);
        return kFailure;
    }
    if (missing) {
        print_error("no plan is named " + request.name);
        return kFailure;
    }
    print_plans(changed.value().settings.plans);
    return schedule_follows(replaced, request.add->parsed() ? &request.plan : nullptr,
                            settings_path)
               ? kDone
               : kFailure;
}

}  // namespace tesvane::cli
