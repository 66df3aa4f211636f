#include "tesvane/location_text.h"

#include <optional>

#include "tesvane/path_text.h"

namespace tesvane {

namespace {

// Why a folder value cannot be used; nothing for a usable or empty one.
std::optional<std::string_view> folder_problem(const std::string& value) {
    if (value.empty()) {
        return std::nullopt;
    }
    if (!canonical_drive_path(value)) {
        return "忽略不是Windows路径的环境变量 ";
    }
    if (value[0] != 'C' && value[0] != 'c') {
        return "忽略不在C盘的环境变量 ";
    }
    // ".." would take the location out of the folder the variable names.
    for (std::size_t start = 0; start <= value.size();) {
        const std::size_t end = std::min(value.find_first_of("\\/", start), value.size());
        if (std::string_view(value).substr(start, end - start) == "..") {
            return "忽略含有..的环境变量 ";
        }
        start = end + 1;
    }
    return std::nullopt;
}

// A user name is one name: never a path, "." or "..".
bool is_single_name(std::string_view name) {
    return name != "." && name != ".." && name.find_first_of("\\/:") == std::string_view::npos;
}

// The home folder and the variable it was read from.
std::pair<std::string, std::string> home_value(const platform::Environment& environment) {
    if (auto profile = environment.get("USERPROFILE"); profile && !profile->empty()) {
        if (!folder_problem(*profile)) {
            return {*profile, "USERPROFILE"};
        }
    }
    if (auto home_path = environment.get("HOMEPATH")) {
        // HOMEPATH is rooted ("\Users\me"): it follows the drive directly.
        const std::string drive = environment.get("HOMEDRIVE").value_or("");
        const bool rooted =
            !home_path->empty() && (home_path->front() == '\\' || home_path->front() == '/');
        return {rooted ? drive + *home_path : join_path(drive, *home_path), "HOMEPATH"};
    }
    return {"", ""};
}

std::string placeholder_value(std::string_view name, const platform::Environment& environment) {
    if (name == "HOME") {
        auto [home, variable] = home_value(environment);
        return home.empty() || folder_problem(home) ? "~" : home;
    }
    const auto value = environment.get(name);
    if (name == "USERNAME") {
        // An empty value stays empty.
        return value && is_single_name(*value) ? *value : "";
    }
    // A folder that is not a Windows path on drive C: (a host folder on Linux, another drive,
    // a climb with "..") is ignored; an empty value stays empty.
    if (value && !folder_problem(*value)) {
        return *value;
    }
    return name == "TEMP" ? "C:\\Windows\\Temp" : "";
}

}  // namespace

std::string expand_location(std::string_view text, const platform::Environment& environment) {
    std::string expanded;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('\\', start);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        const std::string_view component = text.substr(start, end - start);
        if (component.size() > 2 && component.front() == '{' && component.back() == '}') {
            expanded = join_path(
                expanded,
                placeholder_value(component.substr(1, component.size() - 2), environment));
        } else if (start == 0) {
            expanded = std::string(component);  // "C:" stays as the drive
        } else {
            expanded = join_path(expanded, component);
        }
        start = end + 1;
    }
    return expanded;
}

std::vector<std::string> location_environment_warnings(const platform::Environment& environment) {
    std::vector<std::string> warnings;
    for (const char* variable : {"TEMP", "LOCALAPPDATA", "APPDATA", "USERPROFILE"}) {
        if (const auto value = environment.get(variable)) {
            if (const auto problem = folder_problem(*value)) {
                warnings.push_back(std::string(*problem) + variable + ": " + *value);
            }
        }
    }
    if (const auto name = environment.get("USERNAME"); name && !is_single_name(*name)) {
        warnings.push_back("忽略不是用户名的环境变量 USERNAME: " + *name);
    }
    // USERPROFILE has been named above; the home folder read from HOMEPATH has not.
    if (auto [home, variable] = home_value(environment); variable == "HOMEPATH") {
        if (const auto problem = folder_problem(home)) {
            warnings.push_back(std::string(*problem) + "HOMEDRIVE/HOMEPATH: " + home);
        }
    }
    return warnings;
}

}  // namespace tesvane
