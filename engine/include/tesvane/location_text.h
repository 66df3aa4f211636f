// Location texts and the environment they are built from: placeholders such as {TEMP} take
// the variable's value only when it keeps the location on drive C:, so that no variable can
// point a scan at another drive, a host folder or a folder above the profile.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "tesvane/platform/platform.h"

namespace tesvane {

// Expands the placeholders of a location text ({TEMP}, {LOCALAPPDATA}, {APPDATA},
// {USERNAME}, {HOME}) and joins its components. A folder variable that is not a path on
// drive C: or climbs with ".." is ignored as if unset (TEMP then reads C:\Windows\Temp), and so
// is a USERNAME that is no single name.
std::string expand_location(std::string_view text, const platform::Environment& environment);

// One warning for each variable of the environment that expand_location ignores.
std::vector<std::string> location_environment_warnings(const platform::Environment& environment);

}  // namespace tesvane
