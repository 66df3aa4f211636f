// The texts a scheduled run is written as, the same on every platform so that each is tested
// natively: checked values, task and unit names, and command lines quoted for the system that
// splits them again.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tesvane/platform/scheduled_task.h"

namespace tesvane::platform::schedule_text {

// Why the run cannot be registered (the program's form aside, which each platform checks),
// or nullopt.
std::optional<std::string> run_problem(const ScheduledRun& run);

// A task name as Task Scheduler stores it (a file name in its folder): the characters Windows
// refuses in names, control characters, "%" and a space or dot at either end written as "%"
// and two hex digits; a long one shortened and told apart by a hash.
std::string windows_task_name(std::string_view task_name);

// The arguments as one command line that CommandLineToArgvW splits back into them.
std::string windows_command_line(const std::vector<std::string>& arguments);

// One word of a systemd command line: double-quoted, "\" and the quote escaped, every byte
// outside printable ASCII as \xNN, "%" as "%%" and "$" as "$$", so that neither % sequences nor
// variables are expanded in it.
std::string systemd_quoted(std::string_view word);
// The words of a command line made of systemd_quoted words, or nullopt for any other text.
std::optional<std::vector<std::string>> systemd_words(std::string_view line);

}  // namespace tesvane::platform::schedule_text
