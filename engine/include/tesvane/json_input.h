// JSON from outside the program (settings, manifests, items files) parsed with a bound on
// nesting: a hostile file of a million "[" is refused before anything recursive sees it.
#pragma once

#include <cstddef>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace tesvane {

// Deeper than any file this program writes or reads by design.
inline constexpr std::size_t kMaxJsonDepth = 64;

struct ParsedJson {
    nlohmann::json value{};
    std::string problem{};  // empty when `value` holds the parsed document

    bool ok() const { return problem.empty(); }
};

// Parses `text`, refusing arrays and objects nested deeper than `max_depth`.
ParsedJson parse_json_bounded(std::string_view text, std::size_t max_depth = kMaxJsonDepth);

}  // namespace tesvane
