#include "tesvane/settings_file.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "plan_json.h"
#include "platform/file_lock.h"
#include "tesvane/engine_log.h"
#include "tesvane/json_input.h"
#include "tesvane/path_text.h"

namespace tesvane {

using Json = nlohmann::json;
using platform::ErrorKind;
using platform::LastLink;
using platform::OsError;

namespace {

// Far above any real keep list, and still a bound on what a stray file makes the program read.
constexpr std::uint64_t kMaxSettingsBytes = 16ull << 20;
// How much of an entry that is no text a warning shows.
constexpr std::size_t kShownEntryLength = 80;

// The file as read: what is in force, and the document to write back with its other keys.
struct SettingsDocument {
    LoadedSettings loaded;
    Json document = Json::object();
    std::vector<Json> skipped_entries{};  // as they were, to be written back
    // The entries the plans in force were read from, by name, to be written over; and the
    // plan entries left out, as they were.
    std::vector<std::pair<std::string, Json>> plan_entries{};
    std::vector<Json> skipped_plan_entries{};
};

std::string shown(const Json& entry) {
    std::string text = entry.dump(-1, ' ', false, Json::error_handler_t::replace);
    if (text.size() > kShownEntryLength) {
        text = text.substr(0, kShownEntryLength) + "...";
    }
    return text;
}

void read_plans(const Json& plans, SettingsDocument& parsed) {
    std::vector<CleanPlan>& accepted = parsed.loaded.settings.plans;
    for (const Json& entry : plans) {
        ReadPlan read = plan_from_json(entry);
        if (read.plan && std::any_of(accepted.begin(), accepted.end(), [&](const CleanPlan& plan) {
                return same_plan_name(plan.name, read.plan->name);
            })) {
            read.problem = "an earlier plan has this name";
        }
        if (read.problem.empty()) {
            parsed.plan_entries.emplace_back(read.plan->name, entry);
            accepted.push_back(std::move(*read.plan));
            continue;
        }
        const auto name = entry.is_object() ? entry.find("name") : entry.end();
        const std::string named = name != entry.end() && name->is_string()
                                      ? "plan \"" + name->get<std::string>() + "\""
                                      : "plan entry " + shown(entry);
        parsed.loaded.skipped_plans.push_back(named + ": " + read.problem);
        parsed.skipped_plan_entries.push_back(entry);
    }
}

// The plans in force over the entries they were read from, then the entries left out.
Json plans_to_write(SettingsDocument& current) {
    Json plans = Json::array();
    for (const CleanPlan& plan : current.loaded.settings.plans) {
        const auto original =
            std::find_if(current.plan_entries.begin(), current.plan_entries.end(),
                         [&](const auto& entry) { return same_plan_name(entry.first, plan.name); });
        plans.push_back(original == current.plan_entries.end()
                            ? plan_to_json(plan)
                            : plan_to_json(plan, std::move(original->second)));
    }
    for (Json& entry : current.skipped_plan_entries) {
        plans.push_back(std::move(entry));
    }
    return plans;
}

SettingsDocument parse_settings(const std::string& text) {
    SettingsDocument parsed;
    ParsedJson json = parse_json_bounded(text);
    if (!json.ok()) {
        parsed.loaded.problem = "cannot parse: " + json.problem;
        return parsed;
    }
    if (!json.value.is_object()) {
        parsed.loaded.problem = "not a JSON object";
        return parsed;
    }
    const auto keep = json.value.find("keep");
    if (keep != json.value.end() && !keep->is_array()) {
        parsed.loaded.problem = "\"keep\" is not an array";
        return parsed;
    }
    const auto plans = json.value.find("plans");
    if (plans != json.value.end() && !plans->is_array()) {
        parsed.loaded.problem = "\"plans\" is not an array";
        return parsed;
    }
    if (plans != json.value.end()) {
        read_plans(*plans, parsed);
    }
    if (keep != json.value.end()) {
        for (const Json& entry : *keep) {
            const auto canonical =
                entry.is_string() ? canonical_drive_path(entry.get<std::string>()) : std::nullopt;
            if (canonical) {
                parsed.loaded.settings.keep.push_back(*canonical);
                continue;
            }
            parsed.loaded.skipped.push_back(entry.is_string() ? "not a full path on a drive: " +
                                                                    entry.get<std::string>()
                                                              : "not a text: " + shown(entry));
            parsed.skipped_entries.push_back(entry);
        }
    }
    parsed.document = std::move(json.value);
    return parsed;
}

SettingsDocument read_settings(const std::string& path) {
    // The user's own file, which they may keep elsewhere behind a link: read where it points.
    const auto text = platform::read_small_file(path, kMaxSettingsBytes, LastLink::follow);
    if (!text && text.error().kind == ErrorKind::not_found) {
        return {};
    }
    SettingsDocument read = text ? parse_settings(text.value()) : SettingsDocument{};
    if (!text) {
        read.loaded.problem = "cannot read: " + text.error().description;
    }
    for (const std::string& skipped : read.loaded.skipped) {
        engine_log::warning("设置文件中的保留条目无效，已跳过: " + path + ": " + skipped);
    }
    for (const std::string& skipped : read.loaded.skipped_plans) {
        engine_log::warning("设置文件中的计划无效，已跳过: " + path + ": " + skipped);
    }
    if (!read.loaded.problem.empty()) {
        engine_log::warning("设置文件无法使用，保留列表为空，真实清理将被拒绝: " + path + ": " +
                            read.loaded.problem);
        read.loaded.problem =
            "the settings file " + path + " cannot be used (" + read.loaded.problem + ")";
    }
    return read;
}

}  // namespace

std::string plan_json_text(const CleanPlan& plan) {
    return plan_to_json(plan).dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::string default_settings_path(const platform::Environment& environment) {
    const std::string folder = platform::user_settings_folder(environment);
    return folder.empty() ? std::string() : join_path(folder, "settings.json");
}

LoadedSettings load_settings(const std::string& path) {
    return read_settings(path).loaded;
}

platform::Result<LoadedSettings> update_settings(const std::string& path,
                                                 const SettingsChange& change) {
    if (const std::string folder(parent_of(path)); !folder.empty()) {
        if (auto made = platform::create_directories(folder); !made) {
            return made.error();
        }
    }
    // Held from the read to the rename: two changes at once each see the other's entries.
    const std::string lock_path = path + ".lock";
    auto lock = platform::FileLock::acquire(lock_path);
    if (!lock) {
        return OsError{lock.error().kind,
                       "cannot lock " + lock_path + ": " + lock.error().description};
    }
    SettingsDocument current = read_settings(path);
    if (!current.loaded.problem.empty()) {
        return OsError{ErrorKind::other, current.loaded.problem + "; fix or remove it"};
    }
    if (!change(current.loaded.settings)) {
        return std::move(current.loaded);
    }
    // Written where a link at the path leads, as it is read: a settings file the user keeps
    // elsewhere behind a link stays theirs.
    const auto target = platform::file_to_replace(path);
    if (!target) {
        return target.error();
    }
    Json keep = current.loaded.settings.keep;
    for (Json& entry : current.skipped_entries) {
        keep.push_back(std::move(entry));
    }
    current.document["keep"] = std::move(keep);
    // A file that never held plans gets the key only with its first plan.
    if (current.document.contains("plans") || !current.loaded.settings.plans.empty()) {
        current.document["plans"] = plans_to_write(current);
    }
    // A text that is no UTF-8 cannot be written as JSON as it is; it is written with U+FFFD.
    const auto written = platform::replace_file_atomically(
        target.value(),
        current.document.dump(2, ' ', false, Json::error_handler_t::replace) + "\n");
    if (!written) {
        return written.error();
    }
    return std::move(current.loaded);
}

}  // namespace tesvane
