// Text bound for a terminal. A file name may hold ESC, BEL, CSI or bidirectional controls;
// shown raw they would move the cursor, recolour or reorder what the user reads, so they are
// escaped. JSON never needs this: its encoder escapes controls itself.
#pragma once

#include <string>
#include <string_view>

namespace tesvane {

enum class LineBreaks { escape, keep };

// `text` with every control character (C0, DEL, C1), bidirectional or line-separator control
// written as "\x1b" or "\u202e", and every byte that begins no UTF-8 sequence as "\xff".
// With LineBreaks::keep, "\n" stays a line break.
std::string escape_controls(std::string_view text, LineBreaks line_breaks = LineBreaks::escape);

}  // namespace tesvane
