/*
 * Turns one JSON plan entry into a CleanPlan and back. Each reader checks one field's type and
 * throws BadPlan with a message at the first bad one. plan_from_json catches it and returns the
 * message as the problem, then runs plan_problem over the whole plan for ranges and relations.
 * Writing starts from the entry the plan was read from. It overwrites or removes only the keys
 * known here and reuses each category's old object and the old schedule object, so unknown keys in
 * them survive.
 */
#include "plan_json.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <stdexcept>

#include "tesvane/category_table.h"

namespace tesvane {

using Json = nlohmann::json;

namespace {

// Why an entry cannot be a plan; caught where the entry is read.
struct BadPlan : std::invalid_argument {
    using std::invalid_argument::invalid_argument;
};

// A name's position is cast to Repeat and back, so this array's order is the order of the Repeat
// values.
const char* const kRepeatNames[] = {"none", "daily", "weekly", "monthly"};

const Json* field(const Json& object, const char* key) {
    const auto found = object.find(key);
    // A key set to null counts as absent, so "backup_dir": null leaves the plan's default.
    return found == object.end() || found->is_null() ? nullptr : &*found;
}

// A whole number of int's range; booleans and fractions are none. Its range of use is checked
// with the whole plan.
int whole_number(const Json& value, const std::string& what) {
    if (value.is_number_integer()) {
        // Parsed JSON holds a non-negative whole number as unsigned, so that case is checked
        // against int's high bound and a signed one against its low bound. For example, 4294967296
        // is refused and -7 passes.
        const bool negative = !value.is_number_unsigned();
        const auto low = std::numeric_limits<int>::min();
        const auto high = std::numeric_limits<int>::max();
        if (negative ? value.get<std::int64_t>() >= low : value.get<std::uint64_t>() <= high) {
            return static_cast<int>(value.get<std::int64_t>());
        }
    }
    // Booleans, fractions, texts and out-of-range numbers all end here alike.
    throw BadPlan(what + " must be a whole number");
}

std::string text_of(const Json& value, const std::string& what) {
    if (!value.is_string()) {
        throw BadPlan(what + " must be a text");
    }
    return value.get<std::string>();
}

bool flag_of(const Json& value, const std::string& what) {
    if (!value.is_boolean()) {
        throw BadPlan(what + " must be true or false");
    }
    return value.get<bool>();
}

PlanCategory category_of_entry(const Json& entry) {
    if (!entry.is_object() || !field(entry, "category")) {
        throw BadPlan("a category must be an object with a \"category\" key");
    }
    const std::string key = text_of(entry["category"], "\"category\"");
    const auto category = category_of(key);
    if (!category) {
        throw BadPlan("unknown category: " + key);
    }
    PlanCategory read{.category = *category};
    if (const Json* days = field(entry, "min_age_days")) {
        const int number = whole_number(*days, "\"min_age_days\" of " + key);
        // Below 1 is no rule and is refused with the plan as a whole.
        read.min_age_days = static_cast<std::uint32_t>(std::max(number, 0));
    }
    return read;
}

std::vector<PlanCategory> categories_of(const Json& plan) {
    const Json* list = field(plan, "categories");
    // A missing, null, non-array or empty "categories" is refused the same way.
    if (!list || !list->is_array() || list->empty()) {
        throw BadPlan("\"categories\" must be an array of at least one category");
    }
    std::vector<PlanCategory> categories;
    for (const Json& entry : *list) {
        categories.push_back(category_of_entry(entry));
    }
    // Sorting puts the categories in the fixed order that plan_problem requires. Repeats are not
    // removed, so a category listed twice is still refused there.
    std::sort(categories.begin(), categories.end(),
              [](const PlanCategory& a, const PlanCategory& b) { return a.category < b.category; });
    return categories;
}

// "HH:MM", 00:00 to 23:59.
void read_time(const Json& value, PlanSchedule& schedule) {
    const std::string text = text_of(value, "\"time\"");
    const auto digit = [&](std::size_t at) { return text[at] >= '0' && text[at] <= '9'; };
    // "07:30" gives hour 7 and minute 30. "7:30" fails on its length, and "24:00" passes the digit
    // check but fails the range check.
    if (text.size() == 5 && digit(0) && digit(1) && text[2] == ':' && digit(3) && digit(4)) {
        schedule.hour = (text[0] - '0') * 10 + (text[1] - '0');
        schedule.minute = (text[3] - '0') * 10 + (text[4] - '0');
        if (schedule.hour < 24 && schedule.minute < 60) {
            return;
        }
    }
    throw BadPlan("\"time\" must be HH:MM, from 00:00 to 23:59");
}

PlanSchedule schedule_of(const Json& plan) {
    PlanSchedule schedule;
    const Json* object = field(plan, "schedule");
    if (!object) {
        // A missing or null schedule leaves every field at its default-constructed value.
        return schedule;
    }
    if (!object->is_object()) {
        throw BadPlan("\"schedule\" must be an object");
    }
    if (const Json* repeat = field(*object, "repeat")) {
        const std::string name = text_of(*repeat, "\"repeat\"");
        const auto found = std::find(std::begin(kRepeatNames), std::end(kRepeatNames), name);
        if (found == std::end(kRepeatNames)) {
            throw BadPlan("\"repeat\" must be none, daily, weekly or monthly");
        }
        schedule.repeat = static_cast<Repeat>(found - std::begin(kRepeatNames));
    }
    if (const Json* time = field(*object, "time")) {
        read_time(*time, schedule);
    }
    if (const Json* days = field(*object, "weekdays")) {
        if (!days->is_array()) {
            throw BadPlan("\"weekdays\" must be an array of days, 0 (Sunday) to 6 (Saturday)");
        }
        for (const Json& day : *days) {
            // Days are checked only as whole numbers here; range and repeats are left to
            // plan_problem. Sorting lets [5, 1] through, while [1, 1] is still refused.
            schedule.weekdays.push_back(whole_number(day, "a weekday"));
        }
        std::sort(schedule.weekdays.begin(), schedule.weekdays.end());
    }
    if (const Json* day = field(*object, "day_of_month")) {
        schedule.day_of_month = whole_number(*day, "\"day_of_month\"");
    }
    if (const Json* percent = field(*object, "free_below_percent")) {
        schedule.free_below_percent = whole_number(*percent, "\"free_below_percent\"");
    }
    return schedule;
}

std::string time_text(const PlanSchedule& schedule) {
    // Two digits only, so hour 7 gives "07". This holds for 0 to 99, and a plan that passes
    // plan_problem has hour and minute in range.
    const auto two = [](int value) {
        return std::string(1, static_cast<char>('0' + value / 10)) +
               static_cast<char>('0' + value % 10);
    };
    return two(schedule.hour) + ":" + two(schedule.minute);
}

// The object of `key` in `original` when there is one, to be written over.
Json object_at(const Json& original, const char* key) {
    const auto found = original.find(key);
    // A non-object at the key is replaced by a fresh object.
    return found != original.end() && found->is_object() ? *found : Json::object();
}

Json categories_to_json(const std::vector<PlanCategory>& categories, const Json& original) {
    Json list = Json::array();
    for (const PlanCategory& entry : categories) {
        const std::string key(category_row(entry.category).key);
        Json object = Json::object();
        // Each category looks up its old object by key so that unknown keys in it survive. A
        // category dropped from the plan loses its object, and a new one starts empty.
        if (const auto old = original.find("categories");
            old != original.end() && old->is_array()) {
            const auto same = std::find_if(old->begin(), old->end(), [&](const Json& item) {
                return item.is_object() && item.value("category", Json()) == key;
            });
            if (same != old->end()) {
                object = *same;
            }
        }
        object["category"] = key;
        // With no age rule the key is removed, not written as null.
        if (entry.min_age_days) {
            object["min_age_days"] = *entry.min_age_days;
        } else {
            object.erase("min_age_days");
        }
        list.push_back(std::move(object));
    }
    return list;
}

}  // namespace

ReadPlan plan_from_json(const Json& entry) {
    // Only BadPlan is turned into a problem; any other exception propagates to the caller.
    try {
        if (!entry.is_object()) {
            throw BadPlan("not an object");
        }
        const Json* name = field(entry, "name");
        if (!name) {
            throw BadPlan("no \"name\"");
        }
        CleanPlan plan{.name = text_of(*name, "\"name\"")};
        plan.categories = categories_of(entry);
        if (const Json* backup = field(entry, "backup")) {
            plan.backup = flag_of(*backup, "\"backup\"");
        }
        if (const Json* folder = field(entry, "backup_dir")) {
            plan.backup_dir = text_of(*folder, "\"backup_dir\"");
            // An empty text is refused, while null or absence means no folder.
            if (plan.backup_dir->empty()) {
                throw BadPlan("\"backup_dir\" must name a folder, or be null");
            }
        }
        plan.schedule = schedule_of(entry);
        // Range checks run last, over the plan as a whole.
        if (auto problem = plan_problem(plan)) {
            throw BadPlan(*problem);
        }
        return {.plan = std::move(plan)};
    } catch (const BadPlan& bad) {
        return {.problem = bad.what()};
    }
}

Json plan_to_json(const CleanPlan& plan, Json original) {
    // A non-object original is dropped and writing starts from an empty object.
    Json object = original.is_object() ? std::move(original) : Json::object();
    object["name"] = plan.name;
    // `object` still holds the original's categories at this point, so they serve as the old
    // entries to write over.
    object["categories"] = categories_to_json(plan.categories, object);
    object["backup"] = plan.backup;
    if (plan.backup_dir) {
        object["backup_dir"] = *plan.backup_dir;
    } else {
        object.erase("backup_dir");
    }
    const PlanSchedule& schedule = plan.schedule;
    Json timing = object_at(object, "schedule");
    // Every schedule key is rewritten each time; only free_below_percent is removed when the plan
    // has none.
    timing["repeat"] = kRepeatNames[static_cast<std::size_t>(schedule.repeat)];
    timing["time"] = time_text(schedule);
    timing["weekdays"] = schedule.weekdays;
    timing["day_of_month"] = schedule.day_of_month;
    if (schedule.free_below_percent) {
        timing["free_below_percent"] = *schedule.free_below_percent;
    } else {
        timing.erase("free_below_percent");
    }
    object["schedule"] = std::move(timing);
    return object;
}

}  // namespace tesvane
