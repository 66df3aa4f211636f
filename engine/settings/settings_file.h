// The user's settings file, settings.json: read at start, written whole and atomically. A file
// that cannot be read is put aside, never overwritten.
#pragma once

#include <string>
#include <vector>

#include "platform/platform.h"

namespace tesvane {

// The user's settings file, settings.json: today only the keep list.
struct Settings {
    std::vector<std::string> keep{};  // canonical Windows paths ("C:\Users\me\Downloads\x.iso")
    bool operator==(const Settings&) const = default;
};

// Where the settings file lives: Windows %APPDATA%\Tesvane\settings.json; elsewhere
// $XDG_CONFIG_HOME/tesvane/settings.json, else $HOME/.config/tesvane/settings.json (a host path).
// Empty when the environment names no settings folder.
std::string default_settings_path(const platform::Environment& environment);

// Reads the file, through a link at the path to where it points. Missing: empty settings,
// nothing logged. Unreadable or invalid (not JSON, not
// an object, "keep" not an array of strings, a kept text that is no full path on a drive): one
// WARNING in the engine log, empty settings, and the file is renamed to "<path>.bad" (replacing
// an older .bad) so that the next save does not overwrite what the user may want back. A folder
// or device at the path is only warned about, never moved.
Settings load_settings(const std::string& path);

// Writes {"keep": [...]} atomically (platform::replace_file_atomically), creating the folder.
// Keys this version does not know are taken from the file as it is and written back. A link at
// the path is written through: the file it leads to is replaced, the link stays.
platform::Result<void> save_settings(const std::string& path, const Settings& settings);

}  // namespace tesvane
