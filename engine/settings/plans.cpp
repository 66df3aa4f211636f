/*
 * Checks a CleanPlan before it is used or saved, and returns the first rule broken as a message,
 * or nullopt. plan_problem checks, in order, the name, the categories, the backup folder and the
 * schedule. same_plan_name compares names without regard to case, so names that differ only in
 * case count as one.
 */
#include "tesvane/clean_plan.h"

#include <algorithm>
#include <cctype>

#include "tesvane/category_table.h"
#include "tesvane/path_text.h"
#include "text_case.h"

namespace tesvane {

namespace {

// The limit counts characters, not bytes: 64 two-byte characters, 128 bytes, are allowed.
constexpr std::size_t kMaxPlanNameCharacters = 64;

// The characters of well-formed UTF-8 text, or nullopt for a text that is not.
std::optional<std::size_t> utf8_length(std::string_view text) {
    std::size_t characters = 0;
    for (std::size_t at = 0; at < text.size(); ++characters) {
        const auto lead = static_cast<unsigned char>(text[at]);
        // The lead byte gives the sequence length: 0xxxxxxx is 1, 110xxxxx is 2, 1110xxxx is 3 and
        // 11110xxx is 4. A continuation byte or anything higher gives 0, which is refused. "é" (C3
        // A9) gives C3 >> 5 == 6, so its length is 2.
        const std::size_t length = lead < 0x80           ? 1
                                   : (lead >> 5) == 0x6  ? 2
                                   : (lead >> 4) == 0xE  ? 3
                                   : (lead >> 3) == 0x1E ? 4
                                                         : 0;
        // A sequence cut off at the end of the text is refused.
        if (length == 0 || at + length > text.size()) {
            return std::nullopt;
        }
        for (std::size_t next = 1; next < length; ++next) {
            if ((static_cast<unsigned char>(text[at + next]) >> 6) != 0x2) {
                return std::nullopt;
            }
        }
        at += length;
    }
    return characters;
}

std::optional<std::string> schedule_problem(const PlanSchedule& schedule) {
    // Checked again here because plans may come from somewhere other than the JSON reader.
    if (schedule.hour < 0 || schedule.hour > 23 || schedule.minute < 0 || schedule.minute > 59) {
        return "a plan's time of day is from 00:00 to 23:59";
    }
    const std::vector<int>& days = schedule.weekdays;
    if (std::any_of(days.begin(), days.end(), [](int day) { return day < 0 || day > 6; })) {
        return "a weekday is from 0 (Sunday) to 6 (Saturday)";
    }
    // An unsorted list or a repeated day is refused. The JSON reader sorts, so only repeats reach
    // here from it.
    if (!std::is_sorted(days.begin(), days.end()) ||
        std::adjacent_find(days.begin(), days.end()) != days.end()) {
        return "the weekdays are sorted, each once";
    }
    // Only weekly needs days; other repeats may list none.
    if (schedule.repeat == Repeat::weekly && days.empty()) {
        return "a weekly plan runs on at least one weekday";
    }
    // The day of the month must be in range for every repeat, not only monthly.
    if (schedule.day_of_month < 1 || schedule.day_of_month > 31) {
        return "a plan's day of the month is from 1 to 31";
    }
    if (const auto percent = schedule.free_below_percent;
        percent && (*percent < 1 || *percent > 99)) {
        return "a plan's free space share is from 1 to 99 percent";
    }
    return std::nullopt;
}

// A run by the scheduler starts in a folder of its choosing: a relative backup folder would
// land there. A drive path, a network path or a host path from the root.
bool is_full_path(std::string_view path) {
    const auto separator = [](char c) { return c == '\\' || c == '/'; };
    // "C:\x" and "c:/x" pass, while "C:x", which is relative to the drive's current folder, does
    // not. "\\server\share" and "/home/x" pass too.
    const bool drive = path.size() >= 3 && std::isalpha(static_cast<unsigned char>(path[0])) &&
                       path[1] == ':' && separator(path[2]);
    return drive || path.starts_with('/') || path.starts_with("\\\\");
}

std::optional<std::string> categories_problem(const std::vector<PlanCategory>& categories) {
    if (categories.empty()) {
        return "a plan cleans at least one category";
    }
    for (std::size_t at = 0; at < categories.size(); ++at) {
        const PlanCategory& entry = categories[at];
        const std::string key(category_row(entry.category).key);
        // `>=` catches both a category out of order and one repeated.
        if (at > 0 && categories[at - 1].category >= entry.category) {
            return "the categories are in their fixed order, each once: " + key;
        }
        if (entry.min_age_days && !takes_age_rule(entry.category)) {
            return "the category " + key + " takes no age rule";
        }
        if (entry.min_age_days &&
            (*entry.min_age_days < 1 || *entry.min_age_days > kMaxAgeRuleDays)) {
            return "the age rule of " + key + " is from 1 to " + std::to_string(kMaxAgeRuleDays) +
                   " days";
        }
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string> plan_name_problem(std::string_view name) {
    const auto characters = utf8_length(name);
    if (!characters) {
        return "a plan's name must be UTF-8 text";
    }
    if (*characters == 0 || *characters > kMaxPlanNameCharacters) {
        return "a plan's name has 1 to 64 characters";
    }
    // Bytes of multibyte UTF-8 characters are all 0x80 or above, so only ASCII controls and the
    // listed characters match here.
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) {
            return "a plan's name holds no control characters";
        }
        // These are the characters Windows forbids in file names, plus %.
        if (std::string_view("\\/:*?\"<>|%").find(c) != std::string_view::npos) {
            return std::string("a plan's name holds none of \\ / : * ? \" < > | %");
        }
    }
    const char first = name.front();
    const char last = name.back();
    // " Weekly" and "Weekly." are both refused.
    if (first == ' ' || first == '.' || last == ' ' || last == '.') {
        return "a plan's name neither begins nor ends with a space or a dot";
    }
    // The scheduler's task for the low-space run of a plan bears this ending.
    constexpr std::string_view kLowSpaceEnding = " (low space)";
    // Lower-casing catches " (LOW SPACE)" as well.
    if (name.size() >= kLowSpaceEnding.size() &&
        lower_ascii(name.substr(name.size() - kLowSpaceEnding.size())) == kLowSpaceEnding) {
        return "a plan's name does not end in \" (low space)\", which names another plan's task";
    }
    return std::nullopt;
}

std::optional<std::string> plan_problem(const CleanPlan& plan) {
    if (auto problem = plan_name_problem(plan.name)) {
        return problem;
    }
    if (auto problem = categories_problem(plan.categories)) {
        return problem;
    }
    if (plan.backup_dir && !is_full_path(*plan.backup_dir)) {
        return "a plan's backup folder is a full path (or left to the engine): " + *plan.backup_dir;
    }
    return schedule_problem(plan.schedule);
}

bool same_plan_name(std::string_view a, std::string_view b) {
    // "Weekly" and "WEEKLY" are the same plan, so the settings reader refuses the later of the
    // two.
    return lower_case(a) == lower_case(b);
}

}  // namespace tesvane
