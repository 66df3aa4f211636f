#include "settings_file.h"

#include <nlohmann/json.hpp>

#include "engine_log.h"
#include "path_text.h"

namespace tesvane {

using Json = nlohmann::json;
using platform::ErrorKind;
using platform::LastLink;

namespace {

// Far above any real keep list, and still a bound on what a stray file makes the program read.
constexpr std::uint64_t kMaxSettingsBytes = 16ull << 20;

struct Parsed {
    Settings settings;
    std::string problem;  // empty when the text is valid settings
};

Parsed parse_settings(const std::string& text) {
    const Json document = Json::parse(text, nullptr, false);
    if (document.is_discarded()) {
        return {{}, "not JSON"};
    }
    if (!document.is_object()) {
        return {{}, "not a JSON object"};
    }
    Parsed parsed;
    const auto keep = document.find("keep");
    if (keep == document.end()) {
        return parsed;
    }
    if (!keep->is_array()) {
        return {{}, "\"keep\" is not an array"};
    }
    for (const Json& entry : *keep) {
        if (!entry.is_string()) {
            return {{}, "\"keep\" holds something other than a text"};
        }
        const auto canonical = canonical_drive_path(entry.get<std::string>());
        if (!canonical) {
            return {{}, "\"keep\" holds no full path on a drive: " + entry.get<std::string>()};
        }
        parsed.settings.keep.push_back(*canonical);
    }
    return parsed;
}

// The settings text as it is now, for its other keys; an empty object when there is none or it
// is no object.
Json current_object(const std::string& path) {
    const auto text = platform::read_small_file(path, kMaxSettingsBytes, LastLink::follow);
    if (!text) {
        return Json::object();
    }
    Json document = Json::parse(text.value(), nullptr, false);
    return document.is_object() ? document : Json::object();
}

}  // namespace

std::string default_settings_path(const platform::Environment& environment) {
    const std::string folder = platform::user_settings_folder(environment);
    return folder.empty() ? std::string() : join_path(folder, "settings.json");
}

Settings load_settings(const std::string& path) {
    // The user's own file, which they may keep elsewhere behind a link: read where it points.
    const auto text = platform::read_small_file(path, kMaxSettingsBytes, LastLink::follow);
    if (!text && text.error().kind == ErrorKind::not_found) {
        return {};
    }
    Parsed parsed = text ? parse_settings(text.value()) : Parsed{{}, text.error().description};
    if (parsed.problem.empty()) {
        return std::move(parsed.settings);
    }
    // Only a file is put aside: a folder or device named by mistake stays where it is.
    std::string outcome = "，不是文件，未改名";
    if (platform::is_regular_file(path)) {
        const std::string aside = path + ".bad";
        const auto moved = platform::rename_replacing(path, aside);
        outcome = moved ? "，已改名为 " + aside
                        : "，无法改名为 " + aside + ": " + moved.error().description;
    }
    engine_log::warning("设置文件无效，已忽略: " + path + ": " + parsed.problem + outcome);
    return {};
}

platform::Result<void> save_settings(const std::string& written_path, const Settings& settings) {
    // Written where a link at the path leads, as it is read: a settings file the user keeps
    // elsewhere behind a link stays theirs.
    const std::string path = platform::final_drive_path(written_path);
    if (const std::string folder(parent_of(path)); !folder.empty()) {
        if (auto made = platform::create_directories(folder); !made) {
            return made;
        }
    }
    Json document = current_object(path);
    document["keep"] = settings.keep;
    // A text that is no UTF-8 cannot be written as JSON as it is; it is written with U+FFFD.
    return platform::replace_file_atomically(
        path, document.dump(2, ' ', false, Json::error_handler_t::replace) + "\n");
}

}  // namespace tesvane
