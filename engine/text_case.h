// Letter case of UTF-8 text, the way Windows file names ignore it: ASCII letters and the
// simple lowercase mapping of the letters of Latin-1 Supplement, Latin Extended-A and -B,
// Greek, Cyrillic, Armenian and the fullwidth Latin letters. File extensions and the
// comparison of paths share it, so both agree on what one letter is.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tesvane {

// The lowercase letter of `code_point` in the ranges above; every other code point unchanged.
char32_t simple_lowercase(char32_t code_point);

// One unit of UTF-8 text: a well-formed sequence, or a single byte that begins none (then
// `valid` is false and `code_point` holds the byte).
struct Utf8Unit {
    char32_t code_point = 0;
    std::uint8_t length = 0;
    bool valid = false;
};

// The unit at `position`, which must lie inside `text`.
Utf8Unit decode_utf8(std::string_view text, std::size_t position);

// Writes the UTF-8 bytes of `code_point` (at most 4) to `out`; returns how many.
std::size_t encode_utf8(char32_t code_point, char* out);

// Every letter in lower case; bytes that are no UTF-8 pass through unchanged.
std::string lower_case(std::string_view text);

}  // namespace tesvane
