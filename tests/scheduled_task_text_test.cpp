// The texts of a scheduled run on every platform: quoting that the system splits back into
// the same words, names that stay names whatever a plan is called, and checked values.
#include <gtest/gtest.h>

#include <set>

#include "platform/scheduled_task_text.h"

namespace tesvane::platform {
namespace {

using namespace schedule_text;

// Names a plan could be given, and some that only outside input could bring.
const std::vector<std::string> kHostileNames = {
    "Weekly",
    "a b",
    "..",
    ".hidden",
    "a/../../b",
    "C:\\x\\y",
    "\"quoted\"",
    "100%",
    "%h%n",
    "$HOME",
    "${HOME}",
    "a;b",
    ";",
    "line\nbreak",
    "tab\there",
    "Säubern 清理",
    "trailing\\",
    "-",
    "a-b",
    "a_b",
    "a_2db",
    std::string(64, '.'),
    std::string(300, 'x'),
    std::string(300, 'x') + "y",
};

// Each word is put in double quotes. Backslash and double quote get a backslash, % and $ are
// doubled, and a newline and each byte of a non-ASCII letter become \x with two hex digits: é is
// the UTF-8 bytes c3 a9.
TEST(SystemdQuoting, EscapesWhatSystemdWouldReadOtherwise) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"clean", "\"clean\""},
        {"a b", "\"a b\""},
        {"", "\"\""},
        {"back\\slash", "\"back\\\\slash\""},
        {"say \"hi\"", "\"say \\\"hi\\\"\""},
        {"100%", "\"100%%\""},
        {"$HOME", "\"$$HOME\""},
        {"a\nb", "\"a\\x0ab\""},
        {"é", "\"\\xc3\\xa9\""},
    };
    for (const auto& [word, quoted] : cases) {
        EXPECT_EQ(systemd_quoted(word), quoted) << word;
    }
}

TEST(SystemdQuoting, WordsReadBackWhateverTheyHold) {
    std::string line;
    for (const std::string& word : kHostileNames) {
        // All the names are quoted and joined by single spaces into one line, which must split
        // back into exactly the same list.
        line += (line.empty() ? "" : " ") + systemd_quoted(word);
    }
    EXPECT_EQ(systemd_words(line), kHostileNames);
    // Refused: an unquoted word, an unclosed quote, a quoted word followed by a bare one, a lone %
    // or $, the unknown escape \q, and \x with one digit. systemd_words takes only what
    // systemd_quoted could have written.
    for (const std::string_view other :
         {"clean", "\"open", "\"a\" b", "\"100%\"", "\"$x\"", "\"\\q\"", "\"\\x4\""}) {
        EXPECT_EQ(systemd_words(other), std::nullopt) << other;
    }
}

// Every stem has the same prefix, uses only letters, digits, _ and -, and still fits the 255-byte
// limit once ".service" is added.
TEST(SystemdUnitStem, IsAPlainUnitNameDistinctForEveryName) {
    std::set<std::string> stems;
    for (const std::string& name : kHostileNames) {
        const std::string stem = systemd_unit_stem(name);
        EXPECT_TRUE(stem.starts_with("tesvane-plan-")) << stem;
        EXPECT_EQ(stem.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                         "0123456789_-"),
                  std::string::npos)
            << stem;
        EXPECT_LE(stem.size() + std::string(".service").size(), 255u) << stem;
        stems.insert(stem);
    }
    // No two names in the list, long ones that differ only at the end among them, share a stem.
    EXPECT_EQ(stems.size(), kHostileNames.size());
    // The space becomes _ followed by its hex code 20, while letters and the digit 2 stay as they
    // are.
    EXPECT_EQ(systemd_unit_stem("Weekly 2"), "tesvane-plan-Weekly_202");
}

// An argument is quoted only when it is empty or holds a space or tab. Backslashes are doubled
// only where a quote follows: the trailing one before the closing quote, and one before an inner
// quote, which turns into three backslashes and the quote.
TEST(WindowsCommandLine, SplitsBackByTheRulesOfCommandLineToArgvW) {
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{"clean", "--plan", "Weekly"}, "clean --plan Weekly"},
        {{"a b", ""}, "\"a b\" \"\""},
        {{"C:\\Program Files\\x\\"}, "\"C:\\Program Files\\x\\\\\""},
        {{"C:\\a\\b"}, "C:\\a\\b"},
        {{"say \"hi\""}, "\"say \\\"hi\\\"\""},
        {{"a\\\"b"}, "\"a\\\\\\\"b\""},
        {{"tab\there"}, "\"tab\there\""},
    };
    for (const auto& [arguments, line] : cases) {
        EXPECT_EQ(windows_command_line(arguments), line) << line;
    }
}

// \, / and : become % and two lowercase hex digits, and so does % itself. A name of dots only, a
// leading space and a trailing dot are encoded too, while non-ASCII letters are left alone.
TEST(WindowsTaskName, EscapesWhatAFileNameCannotHold) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"Weekly clean", "Weekly clean"},
        {"a\\b/c:d", "a%5cb%2fc%3ad"},
        {"100%", "100%25"},
        {"..", "%2e%2e"},
        {" x.", "%20x%2e"},
        {"Säubern", "Säubern"},
    };
    for (const auto& [name, task] : cases) {
        EXPECT_EQ(windows_task_name(name), task) << name;
    }
    // A name of 300 characters is cut to at most 200, yet stays distinct from the same name with
    // one more letter.
    const std::string first = windows_task_name(std::string(300, 'x'));
    EXPECT_LE(first.size(), 200u);
    EXPECT_NE(first, windows_task_name(std::string(300, 'x') + "y"));
}

TEST(ScheduledRunCheck, RefusesWhatNoSystemCouldRun) {
    // A daily run at the default time passes the check, and run_problem gives nothing for it.
    const ScheduledRun daily{"/bin/true", {"clean"}, {.repeat = Repeat::daily}};
    EXPECT_EQ(run_problem(daily), std::nullopt);
    // Each case breaks one rule: no repeat at all, hour 24, minute -1, weekly with no weekday,
    // weekday 7, day 32, a free-space limit of 100 percent, an empty program, and an argument
    // holding a NUL byte.
    const std::vector<std::pair<std::string, ScheduledRun>> refused = {
        {"never", {"/bin/true", {}, {}}},
        {"hour", {"/bin/true", {}, {.repeat = Repeat::daily, .hour = 24}}},
        {"minute", {"/bin/true", {}, {.repeat = Repeat::daily, .minute = -1}}},
        {"no weekday", {"/bin/true", {}, {.repeat = Repeat::weekly}}},
        {"weekday", {"/bin/true", {}, {.repeat = Repeat::weekly, .weekdays = {7}}}},
        {"day", {"/bin/true", {}, {.repeat = Repeat::monthly, .day_of_month = 32}}},
        {"percent", {"/bin/true", {}, {.free_below_percent = 100}}},
        {"no program", {"", {}, {.repeat = Repeat::daily}}},
        {"nul", {"/bin/true", {std::string("a\0b", 3)}, {.repeat = Repeat::daily}}},
    };
    for (const auto& [what, run] : refused) {
        EXPECT_NE(run_problem(run), std::nullopt) << what;
    }
}

}  // namespace
}  // namespace tesvane::platform
