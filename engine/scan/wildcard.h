// Matching one file name against a wildcard pattern, as a folder listing is filtered:
// "*" any run of characters, "?" one character, "[set]" one character of the set ("[!set]"
// one not in it, "a-z" a range). Letter case is ignored. A name that begins with "." matches
// only a pattern that begins with ".".
#pragma once

#include <string_view>

namespace tesvane {

bool wildcard_match(std::string_view pattern, std::string_view name);

}  // namespace tesvane
