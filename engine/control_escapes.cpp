/*
 * Makes text safe to show by copying valid UTF-8 byte for byte and replacing every invalid byte,
 * C0 and C1 control, DEL, and bidirectional mark, embedding or isolate with a textual escape.
 */
#include "tesvane/control_escapes.h"

#include <cstdio>

#include "text_case.h"

namespace tesvane {

namespace {

bool shown_escaped(char32_t code_point) {
    return code_point < 0x20 || (code_point >= 0x7f && code_point <= 0x9f) ||
           code_point == 0x061c ||                            // Arabic letter mark
           code_point == 0x200e || code_point == 0x200f ||    // left-to-right, right-to-left
           (code_point >= 0x2028 && code_point <= 0x202e) ||  // separators, embeddings
           (code_point >= 0x2066 && code_point <= 0x2069);    // isolates
}

}  // namespace

std::string escape_controls(std::string_view text, LineBreaks line_breaks) {
    std::string shown;
    shown.reserve(text.size());
    for (std::size_t position = 0; position < text.size();) {
        const Utf8Unit unit = decode_utf8(text, position);
        // With LineBreaks::keep a newline passes through as it is; every other listed control is
        // still escaped.
        const bool kept_break = unit.code_point == '\n' && line_breaks == LineBreaks::keep;
        if (!unit.valid || (shown_escaped(unit.code_point) && !kept_break)) {
            char escape[8];
            std::snprintf(escape, sizeof escape,
                          !unit.valid || unit.code_point < 0x80 ? "\\x%02x" : "\\u%04x",
                          static_cast<unsigned>(unit.code_point));
            shown += escape;
        } else {
            shown.append(text.substr(position, unit.length));
        }
        position += unit.length;  // 1 for a byte that begins no sequence
    }
    return shown;
}

}  // namespace tesvane
