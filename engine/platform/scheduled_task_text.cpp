// The checked values, names and quoted command lines of a scheduled run.
#include "scheduled_task_text.h"

#include <algorithm>
#include <cstdint>

namespace tesvane::platform {

namespace {

// Lowercase digits, so every escape this file writes uses a to f; hex_value still reads either
// case.
constexpr std::string_view kHexDigits = "0123456789abcdef";

// Writes the byte as two hex digits, high half first: 0x2F becomes "2f".
void append_hex(std::string& text, unsigned char byte) {
    text += kHexDigits[byte >> 4];
    text += kHexDigits[byte & 0xF];
}

// The value of one hex digit in either case, or nullopt for any other character; systemd_words
// uses it to read \xNN escapes.
std::optional<int> hex_value(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return std::nullopt;
}

// FNV-1a: the same on every build, unlike std::hash, so a name always maps to one file.
std::uint64_t stable_hash(std::string_view text) {
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    for (const char c : text) {
        // Each byte is XORed in before the multiply by the prime, and the unsigned product wraps
        // modulo 2^64, so the result is the same for any text length.
        hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001b3ULL;
    }
    return hash;
}

// An escaped name kept to `limit` bytes: a longer one keeps its first part, cut where an
// escape or a UTF-8 character begins, and ends in `marker` and the original's hash. No
// escaped name holds the marker, so a shortened name is never another's full one.
std::string bounded(std::string escaped, std::string_view original, char escape,
                    std::string_view marker, std::size_t limit) {
    if (escaped.size() <= limit) {
        return escaped;
    }
    // Leaves room for the marker and 16 hex digits of the hash. With limit 180 and marker "-", cut
    // starts at 163 and the name ends up at most 163 + 1 + 16 = 180 bytes.
    std::size_t cut = limit - marker.size() - 16;
    // True when `at` falls on one of the two hex digits after an escape character; cutting there
    // would leave a broken escape such as "_2" at the end.
    const auto inside_escape = [&](std::size_t at) {
        return (at >= 1 && escaped[at - 1] == escape) || (at >= 2 && escaped[at - 2] == escape);
    };
    // Steps back off escape digits and UTF-8 continuation bytes (10xxxxxx), so the kept part ends
    // just before a whole escape or character.
    while (cut > 0 &&
           (inside_escape(cut) || (static_cast<unsigned char>(escaped[cut]) & 0xC0) == 0x80)) {
        --cut;
    }
    escaped.resize(cut);
    escaped += marker;
    const std::uint64_t hash = stable_hash(original);
    // Appends all 16 nibbles of the hash, high first, keeping leading zeros, so the suffix is
    // always 16 digits long.
    for (int shift = 60; shift >= 0; shift -= 4) {
        escaped += kHexDigits[(hash >> shift) & 0xF];
    }
    return escaped;
}

bool is_ascii_alphanumeric(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

}  // namespace

// Every byte other than an ASCII letter or digit becomes "_" and two hex digits, so "a b" gives
// "a_20b". "_" is escaped as well, which keeps each escape unambiguous and the "-" marker out of
// every full name.
std::string systemd_unit_stem(std::string_view task_name) {
    std::string escaped;
    for (const char c : task_name) {
        if (is_ascii_alphanumeric(c)) {
            escaped += c;
        } else {
            escaped += '_';
            append_hex(escaped, static_cast<unsigned char>(c));
        }
    }
    // A unit name has at most 255 characters, the ".service" included.
    return "tesvane-plan-" + bounded(std::move(escaped), task_name, '_', "-", 180);
}

namespace schedule_text {

// Returns the first problem it finds in the order below, so a run with several faults reports only
// one. The time of day is checked only for a repeating schedule.
std::optional<std::string> run_problem(const ScheduledRun& run) {
    const PlanSchedule& schedule = run.schedule;
    if (!schedule.runs_by_itself()) {
        return "the schedule never runs it";
    }
    if (schedule.repeat != Repeat::none &&
        (schedule.hour < 0 || schedule.hour > 23 || schedule.minute < 0 || schedule.minute > 59)) {
        return "the time of day is out of range";
    }
    // Weekday numbers index a seven-name table when the timer is written, so each must be 0 to 6
    // and at least one must be given.
    if (schedule.repeat == Repeat::weekly &&
        (schedule.weekdays.empty() ||
         std::any_of(schedule.weekdays.begin(), schedule.weekdays.end(),
                     [](int day) { return day < 0 || day > 6; }))) {
        return "a weekly schedule needs days from 0 (Sunday) to 6";
    }
    if (schedule.repeat == Repeat::monthly &&
        (schedule.day_of_month < 1 || schedule.day_of_month > 31)) {
        return "the day of the month is out of range";
    }
    if (schedule.free_below_percent &&
        (*schedule.free_below_percent < 1 || *schedule.free_below_percent > 99)) {
        return "the free space share is out of range";
    }
    const auto holds_nul = [](const std::string& text) {
        return text.find('\0') != std::string::npos;
    };
    // Empty arguments are allowed; only the program must be non-empty.
    if (run.program.empty() || holds_nul(run.program) ||
        std::any_of(run.arguments.begin(), run.arguments.end(), holds_nul)) {
        return "a program or argument is empty or holds a NUL character";
    }
    return std::nullopt;
}

// Escapes byte by byte: " a:b." becomes "%20a%3ab%2e", while a space or dot inside the name is
// kept. Because "%" is itself escaped, every "%" in the result starts an escape, and "%-" appears
// only as the marker bounded adds past 200 bytes. Bytes 0x80 and up stay raw, and bounded cuts
// only at the start of a UTF-8 character.
std::string windows_task_name(std::string_view task_name) {
    std::string escaped;
    for (std::size_t at = 0; at < task_name.size(); ++at) {
        const char c = task_name[at];
        const auto byte = static_cast<unsigned char>(c);
        const bool at_an_end = at == 0 || at + 1 == task_name.size();
        if (byte < 0x20 || byte == 0x7F ||
            std::string_view("\\/:*?\"<>|%").find(c) != std::string_view::npos ||
            (at_an_end && (c == ' ' || c == '.'))) {
            escaped += '%';
            append_hex(escaped, byte);
        } else {
            escaped += c;
        }
    }
    return bounded(std::move(escaped), task_name, '%', "%-", 200);
}

// Arguments are joined by one space. An argument that is not empty and holds no space, tab,
// newline, vertical tab or quote goes in as is, and an empty one is written as "".
std::string windows_command_line(const std::vector<std::string>& arguments) {
    std::string line;
    for (const std::string& argument : arguments) {
        if (!line.empty()) {
            line += ' ';
        }
        if (!argument.empty() && argument.find_first_of(" \t\n\v\"") == std::string::npos) {
            line += argument;
            continue;
        }
        // Backslashes are doubled only where a quote follows them, the closing one included.
        line += '"';
        // Counts a run of backslashes and decides how many to write once the next character is
        // known.
        std::size_t backslashes = 0;
        for (const char c : argument) {
            if (c == '\\') {
                ++backslashes;
                continue;
            }
            // Before a quote, the run is doubled and one more backslash escapes the quote: a\"b
            // becomes "a\\\"b". Before any other character, the run is copied unchanged.
            line.append(c == '"' ? 2 * backslashes + 1 : backslashes, '\\');
            backslashes = 0;
            line += c;
        }
        line.append(2 * backslashes, '\\');
        line += '"';
    }
    return line;
}

// "50% off" becomes "50%% off" in quotes, and é (bytes C3 A9) becomes "\xc3\xa9". Every escape
// written here is one that systemd_words reads back.
std::string systemd_quoted(std::string_view word) {
    std::string quoted = "\"";
    for (const char c : word) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\\' || c == '"') {
            quoted += '\\';
            quoted += c;
        } else if (c == '%' || c == '$') {
            quoted += c;
            quoted += c;
        } else if (byte < 0x20 || byte >= 0x7F) {
            quoted += "\\x";
            append_hex(quoted, byte);
        } else {
            quoted += c;
        }
    }
    return quoted + '"';
}

// Reverses systemd_quoted. Outside a word only spaces may appear, and a quote opens the next word.
// An unclosed quote, a lone "%" or "$", or a backslash that does not start \\, \" or \xNN makes
// the whole line nullopt. An empty or all-space line gives no words.
std::optional<std::vector<std::string>> systemd_words(std::string_view line) {
    std::vector<std::string> words;
    std::size_t at = 0;
    while (at < line.size()) {
        if (line[at] == ' ') {
            ++at;
            continue;
        }
        if (line[at] != '"') {
            return std::nullopt;
        }
        std::string word;
        for (++at;; ++at) {
            if (at >= line.size()) {
                return std::nullopt;
            }
            const char c = line[at];
            if (c == '"') {
                ++at;
                break;
            }
            // A doubled "%" or "$" stands for one character; it is checked before the backslash
            // cases.
            if ((c == '%' || c == '$') && at + 1 < line.size() && line[at + 1] == c) {
                word += c;
                ++at;
            } else if (c == '\\' && at + 1 < line.size() &&
                       (line[at + 1] == '\\' || line[at + 1] == '"')) {
                word += line[++at];
            } else if (c == '\\' && at + 3 < line.size() && line[at + 1] == 'x' &&
                       hex_value(line[at + 2]) && hex_value(line[at + 3])) {
                word += static_cast<char>(*hex_value(line[at + 2]) * 16 + *hex_value(line[at + 3]));
                at += 3;
            } else if (c == '\\' || c == '%' || c == '$') {
                return std::nullopt;
            } else {
                word += c;
            }
        }
        words.push_back(std::move(word));
    }
    return words;
}

}  // namespace schedule_text

}  // namespace tesvane::platform
