#include "tesvane/clean_plan.h"

namespace tesvane {

namespace {

constexpr std::size_t kMaxPlanNameCharacters = 64;

// The characters of well-formed UTF-8 text, or nullopt for a text that is not.
std::optional<std::size_t> utf8_length(std::string_view text) {
    std::size_t characters = 0;
    for (std::size_t at = 0; at < text.size(); ++characters) {
        const auto lead = static_cast<unsigned char>(text[at]);
        const std::size_t length = lead < 0x80           ? 1
                                   : (lead >> 5) == 0x6  ? 2
                                   : (lead >> 4) == 0xE  ? 3
                                   : (lead >> 3) == 0x1E ? 4
                                                         : 0;
        if (length == 0 || at + length > text.size()) {
            return std::nullopt;
        }
        for (std::size_t next = 1; next < length; ++next) {
            if ((static_cast<unsigned char>(text[at + next]) >> 6) != 0x2) {
                return std::nullopt;
            }
        }
        at += length;
    }
    return characters;
}

}  // namespace

std::optional<std::string> plan_name_problem(std::string_view name) {
    const auto characters = utf8_length(name);
    if (!characters) {
        return "a plan's name must be UTF-8 text";
    }
    if (*characters == 0 || *characters > kMaxPlanNameCharacters) {
        return "a plan's name has 1 to 64 characters";
    }
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) {
            return "a plan's name holds no control characters";
        }
        if (std::string_view("\\/:*?\"<>|%").find(c) != std::string_view::npos) {
            return std::string("a plan's name holds none of \\ / : * ? \" < > | %");
        }
    }
    const char first = name.front();
    const char last = name.back();
    if (first == ' ' || first == '.' || last == ' ' || last == '.') {
        return "a plan's name neither begins nor ends with a space or a dot";
    }
    return std::nullopt;
}

}  // namespace tesvane
