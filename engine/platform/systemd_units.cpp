// The systemd unit texts of a scheduled run, written and read back.
#include "systemd_units.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <vector>

#include "scheduled_task_text.h"

namespace tesvane::platform::systemd_units {

namespace {

// Every refusal in this file uses ErrorKind::other, with the description as its text.
OsError refusal(std::string description) {
    return OsError{ErrorKind::other, std::move(description)};
}

// systemd passes over keys that begin with "X-": the share rides beside the hourly trigger.
constexpr std::string_view kFreeBelowKey = "X-Tesvane-FreeBelowPercent=";
// The index is the weekday number run_problem allows, 0 for Sunday to 6. calendar_lines indexes
// this table without a bound check, and read_calendar_line maps a name back to its index.
constexpr std::array<std::string_view, 7> kWeekdayNames = {"Sun", "Mon", "Tue", "Wed",
                                                           "Thu", "Fri", "Sat"};

// Zero-padded correctly only for 0 to 99: 7 gives "07". Hour, minute and day of month stay in that
// range once run_problem passes.
std::string two_digits(int value) {
    return std::string{static_cast<char>('0' + value / 10), static_cast<char>('0' + value % 10)};
}

// The OnCalendar= lines of the schedule. A monthly day past the 28th also runs on the last
// day of a month too short to have it: "~01" is the last day.
std::vector<std::string> calendar_lines(const PlanSchedule& schedule) {
    std::vector<std::string> lines;
    // Hour 3 and minute 5 give " 03:05:00", with a leading space that separates the time from the
    // date.
    const std::string time =
        " " + two_digits(schedule.hour) + ":" + two_digits(schedule.minute) + ":00";
    switch (schedule.repeat) {
        // A schedule that never repeats gets no calendar line; with a free-space share it still
        // gets "hourly".
        case Repeat::none:
            break;
        case Repeat::daily:
            lines.push_back("*-*-*" + time);
            break;
        case Repeat::weekly: {
            std::string days;
            for (const int day : schedule.weekdays) {
                // Weekdays {1, 3} give "Mon,Wed *-*-* 03:05:00"; the days are written in the order
                // they are stored.
                days += (days.empty() ? "" : ",") + std::string(kWeekdayNames[day]);
            }
            lines.push_back(days + " *-*-*" + time);
            break;
        }
        case Repeat::monthly:
            // 31 is written only as the last day of every month, so it also runs in 30-day months
            // and in February.
            if (schedule.day_of_month == 31) {
                lines.push_back("*-*~01" + time);
            } else {
                lines.push_back("*-*-" + two_digits(schedule.day_of_month) + time);
                // Day 29 or 30 adds February's last day: day 30 gives "*-*-30 03:05:00" and
                // "*-02~01 03:05:00". The 30-day months need no extra line for these days.
                if (schedule.day_of_month > 28) {
                    lines.push_back("*-02~01" + time);
                }
            }
            break;
    }
    if (schedule.free_below_percent) {
        // A share adds an hourly trigger beside any calendar line; timer_text writes the share
        // under its own key.
        lines.push_back("hourly");
    }
    return lines;
}

// from_chars must consume the whole text: "07" gives 7, while "7a" or "" gives nullopt.
std::optional<int> number(std::string_view text) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

// Reads one OnCalendar= value written by calendar_lines into `schedule`; false for another.
bool read_calendar_line(std::string_view line, PlanSchedule& schedule) {
    if (line == "hourly") {
        return true;  // the percentage has its own line
    }
    // The time is the part after the last space and must be exactly "hh:mm:00", eight characters.
    // "Mon,Wed *-*-* 03:05:00" splits into the date "Mon,Wed *-*-*" with hour 3 and minute 5.
    const std::size_t space = line.rfind(' ');
    if (space == std::string_view::npos || line.size() != space + 9 ||
        line.substr(space + 6) != ":00") {
        return false;
    }
    const auto hour = number(line.substr(space + 1, 2));
    const auto minute = number(line.substr(space + 4, 2));
    if (!hour || !minute) {
        return false;
    }
    // Each line sets the time again; the lines calendar_lines writes all carry the same time.
    schedule.hour = *hour;
    schedule.minute = *minute;
    std::string_view date = line.substr(0, space);
    if (date == "*-*-*") {
        schedule.repeat = Repeat::daily;
    } else if (date == "*-*~01") {
        schedule.repeat = Repeat::monthly;
        schedule.day_of_month = 31;
    } else if (date == "*-02~01") {
        // The short months' line beside a day past the 28th, read from its own line.
    } else if (date.starts_with("*-*-")) {
        const auto day = number(date.substr(4));
        if (!day) {
            return false;
        }
        schedule.repeat = Repeat::monthly;
        schedule.day_of_month = *day;
    } else if (date.ends_with(" *-*-*")) {
        schedule.repeat = Repeat::weekly;
        std::string_view days = date.substr(0, date.size() - 6);
        // n names with commas between them take 4n - 1 characters: "Mon,Wed" is 7, and 7 % 4 == 3.
        if (days.size() % 4 != 3) {
            return false;
        }
        for (std::size_t at = 0; at < days.size(); at += 4) {
            if (at > 0 && days[at - 1] != ',') {
                return false;
            }
            const auto found =
                std::find(kWeekdayNames.begin(), kWeekdayNames.end(), days.substr(at, 3));
            if (found == kWeekdayNames.end()) {
                return false;
            }
            // Days are appended to whatever the schedule already holds, in the order they are
            // written.
            schedule.weekdays.push_back(static_cast<int>(found - kWeekdayNames.begin()));
        }
    } else {
        return false;
    }
    return true;
}

// Collects the rest of each line that begins with `key`. The views point into `text`, which must
// outlive them, and carriage returns are not stripped.
std::vector<std::string_view> values_of(std::string_view text, std::string_view key) {
    std::vector<std::string_view> values;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        if (const std::string_view line = text.substr(start, end - start); line.starts_with(key)) {
            values.push_back(line.substr(key.size()));
        }
        start = end + 1;
    }
    return values;
}

}  // namespace

std::string service_text(std::string_view stem, const ScheduledRun& run) {
    // The program and each argument are quoted one by one, so read_run can split them back with
    // systemd_words.
    std::string exec = "ExecStart=" + schedule_text::systemd_quoted(run.program);
    for (const std::string& argument : run.arguments) {
        exec += " " + schedule_text::systemd_quoted(argument);
    }
    return "# Written by Tesvane for a cleaning plan; Tesvane rewrites and removes it.\n"
           "[Unit]\n"
           "Description=Tesvane cleaning plan (" +
           std::string(stem) +
           ")\n"
           "\n"
           "[Service]\n"
           "Type=oneshot\n" +
           exec + "\n";
}

// The [Timer] body holds the calendar lines, the share key when one is set, and a Unit= line
// naming stem.service, so the timer and the service must share one stem.
std::string timer_text(std::string_view stem, const PlanSchedule& schedule) {
    std::string text =
        "# Written by Tesvane for a cleaning plan; Tesvane rewrites and removes it.\n"
        "[Unit]\n"
        "Description=Tesvane cleaning plan (" +
        std::string(stem) +
        ")\n"
        "\n"
        "[Timer]\n";
    for (const std::string& line : calendar_lines(schedule)) {
        text += "OnCalendar=" + line + "\n";
    }
    if (schedule.free_below_percent) {
        text += std::string(kFreeBelowKey) + std::to_string(*schedule.free_below_percent) + "\n";
    }
    // A run missed while the machine was off happens when it is next on.
    text +=
        "Persistent=true\n"
        "Unit=" +
        std::string(stem) +
        ".service\n"
        "\n"
        "[Install]\n"
        "WantedBy=timers.target\n";
    return text;
}

// The unit folder, created when missing and held open: the path to it may pass through links
Result<ScheduledRun> read_run(std::string_view service, std::string_view timer) {
    // Exactly one ExecStart= line is accepted. None or several, a line systemd_words rejects, or a
    // line with no word is refused.
    const auto exec = values_of(service, "ExecStart=");
    const auto words = exec.size() == 1 ? schedule_text::systemd_words(exec.front()) : std::nullopt;
    if (!words || words->empty()) {
        return refusal("the service's command line is not Tesvane's");
    }
    // The first word is the program and the rest are the arguments; the schedule starts from its
    // defaults and the calendar lines fill it in.
    ScheduledRun run{.program = words->front(),
                     .arguments = std::vector<std::string>(words->begin() + 1, words->end()),
                     .schedule = PlanSchedule{}};
    // Any OnCalendar= value that calendar_lines could not have written refuses the whole run.
    for (const std::string_view line : values_of(timer, "OnCalendar=")) {
        if (!read_calendar_line(line, run.schedule)) {
            return refusal("the timer's calendar is not Tesvane's");
        }
    }
    // The share is read only from a single key line. An unreadable number leaves it nullopt, and
    // zero or several lines leave it unset.
    if (const auto percent = values_of(timer, kFreeBelowKey); percent.size() == 1) {
        run.schedule.free_below_percent = number(percent.front());
    }
    return run;
}

}  // namespace tesvane::platform::systemd_units
