#include "tesvane/json_input.h"

namespace tesvane {

namespace {

// The deepest nesting of arrays and objects in the text, counted outside strings, stopping
// once it passes `limit`. Brackets of malformed text are counted as they come: the parser
// refuses such text afterwards anyway.
bool nesting_within(std::string_view text, std::size_t limit) {
    std::size_t depth = 0;
    bool in_string = false;
    bool escaped = false;
    for (const char c : text) {
        if (in_string) {
            if (escaped) {
                escaped = false;
            } else if (c == '\\') {
                escaped = true;
            } else if (c == '"') {
                in_string = false;
            }
            continue;
        }
        switch (c) {
            case '"':
                in_string = true;
                break;
            case '[':
            case '{':
                if (++depth > limit) {
                    return false;
                }
                break;
            case ']':
            case '}':
                depth -= depth > 0 ? 1 : 0;
                break;
            default:
                break;
        }
    }
    return true;
}

}  // namespace

ParsedJson parse_json_bounded(std::string_view text, std::size_t max_depth) {
    if (!nesting_within(text, max_depth)) {
        return {{}, "nested deeper than " + std::to_string(max_depth) + " levels"};
    }
    try {
        return {nlohmann::json::parse(text), {}};
    } catch (const nlohmann::json::exception& failure) {
        return {{}, failure.what()};
    }
}

}  // namespace tesvane
