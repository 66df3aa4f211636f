// POSIX only: the Wine prefix that stands for the Windows machine, and how Windows path
// texts map into it.
#pragma once

#include <string>
#include <string_view>

namespace tesvane::platform {

// $WINEPREFIX, or ~/.wine when that is unset; read once.
const std::string& wine_prefix();

// Points the layer at another prefix. For tests: call it while no other thread uses the
// platform layer.
void set_wine_prefix(std::string prefix);

// "X:\a\b" -> <prefix>/dosdevices/x:/a/b; "\" and "/" both separate; a relative text stays
// relative; a text starting with "/" is native already. A component that does not exist as
// spelled is matched against the folder's entries ignoring ASCII letter case, as Wine does.
std::string native_path(std::string_view windows_path);

}  // namespace tesvane::platform
