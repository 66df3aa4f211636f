// The user's settings file, settings.json: read at start, changed only under a lock as one
// read-modify-write, written whole and atomically. A file that cannot be used stays as it is.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "tesvane/clean_plan.h"
#include "tesvane/platform/platform.h"

namespace tesvane {

// The user's settings file, settings.json: the keep list and the cleaning plans.
struct Settings {
    std::vector<std::string> keep{};  // canonical Windows paths ("C:\Users\me\Downloads\x.iso")
    // Each passes plan_problem, and no two have the same_plan_name.
    std::vector<CleanPlan> plans{};
    bool operator==(const Settings&) const = default;
};

// What reading the settings file found.
struct LoadedSettings {
    Settings settings{};  // the entries in force
    // One line per keep entry left out (not a text, or no full path on a drive); the rest of
    // the list is in force, and the entries stay in the file as they are.
    std::vector<std::string> skipped{};
    // One line per plan entry left out (plan_problem, a name an earlier plan has, or no plan
    // at all): 'plan "name": why'. The other plans are in force; the entry stays in the file.
    std::vector<std::string> skipped_plans{};
    // Set, as a sentence naming the file, when it exists but cannot be read or is no settings
    // file (not JSON, nested too deeply, not an object, "keep" or "plans" no array): the
    // settings are then empty, and until the file is fixed or removed nothing may be cleaned
    // for real (the engine's settings_problem) nor written to it.
    std::string problem{};
};

// A plan as the settings file holds it: a JSON object, as text on one line.
std::string plan_json_text(const CleanPlan& plan);

// Where the settings file lives: Windows %APPDATA%\Tesvane\settings.json; elsewhere
// $XDG_CONFIG_HOME/tesvane/settings.json, else $HOME/.config/tesvane/settings.json (a host path).
// Empty when the environment names no settings folder.
std::string default_settings_path(const platform::Environment& environment);

// Reads the file, through a link at the path to where it points. Missing: empty settings,
// nothing logged. Every skipped entry and a problem go into the engine log as WARNINGs; the
// file is never renamed nor changed.
LoadedSettings load_settings(const std::string& path);

// A change to the settings as read; false leaves the file unwritten.
using SettingsChange = std::function<bool(Settings&)>;

// Changes the settings file as one step against every other process doing the same: takes the
// lock on "<path>.lock" (creating the folder), reads the file, applies `change`, writes the
// file atomically and lets go. Keys this version does not know and skipped entries are written
// back as they were. A link at the path is written through to the regular file it leads to;
// a folder, pipe, device or socket there is an error. A file with a problem is an error and
// stays as it is. Returns what the file holds afterwards.
platform::Result<LoadedSettings> update_settings(const std::string& path,
                                                 const SettingsChange& change);

}  // namespace tesvane
