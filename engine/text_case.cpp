/*
 * Lowercases UTF-8 text one code point at a time. lower_case walks the text with decode_utf8, maps
 * each well-formed code point through simple_lowercase and writes it back with encode_utf8. A byte
 * that starts no well-formed sequence is copied unchanged, and the walk moves on by one byte.
 * simple_lowercase handles ASCII by arithmetic and finds every other code point by binary search
 * in a sorted table of runs.
 */
#include "text_case.h"

#include <algorithm>
#include <array>

namespace tesvane {

namespace {

// Code points first..last, every `stride`-th from first, map to code point + delta. Made from
// the simple lowercase mapping of Unicode's character database for the ranges the header
// names (U+0130 "İ" lower-cases to a plain "i").
struct LowercaseRun {
    char32_t first;
    char32_t last;
    // Signed because some runs map downward, e.g. 0x0178 with -121 gives 0x00FF.
    std::int32_t delta;
    // 1 for a contiguous block; 2 where upper and lower case alternate, so only the points at even
    // offsets from first map.
    std::uint8_t stride;
};

// Must stay sorted by first and without overlaps, since lookup takes the last run starting at or
// below the code point. The count must match the entries: too few would zero-fill runs at the end
// and break that order.
constexpr std::array<LowercaseRun, 87> kLowercaseRuns = {{
    {0x00C0, 0x00D6, 32, 1},   {0x00D8, 0x00DE, 32, 1},   {0x0100, 0x012E, 1, 2},
    {0x0130, 0x0130, -199, 1}, {0x0132, 0x0136, 1, 2},    {0x0139, 0x0147, 1, 2},
    {0x014A, 0x0176, 1, 2},    {0x0178, 0x0178, -121, 1}, {0x0179, 0x017D, 1, 2},
    {0x0181, 0x0181, 210, 1},  {0x0182, 0x0184, 1, 2},    {0x0186, 0x0186, 206, 1},
    {0x0187, 0x0187, 1, 1},    {0x0189, 0x018A, 205, 1},  {0x018B, 0x018B, 1, 1},
    {0x018E, 0x018E, 79, 1},   {0x018F, 0x018F, 202, 1},  {0x0190, 0x0190, 203, 1},
    {0x0191, 0x0191, 1, 1},    {0x0193, 0x0193, 205, 1},  {0x0194, 0x0194, 207, 1},
    {0x0196, 0x0196, 211, 1},  {0x0197, 0x0197, 209, 1},  {0x0198, 0x0198, 1, 1},
    {0x019C, 0x019C, 211, 1},  {0x019D, 0x019D, 213, 1},  {0x019F, 0x019F, 214, 1},
    {0x01A0, 0x01A4, 1, 2},    {0x01A6, 0x01A6, 218, 1},  {0x01A7, 0x01A7, 1, 1},
    {0x01A9, 0x01A9, 218, 1},  {0x01AC, 0x01AC, 1, 1},    {0x01AE, 0x01AE, 218, 1},
    {0x01AF, 0x01AF, 1, 1},    {0x01B1, 0x01B2, 217, 1},  {0x01B3, 0x01B5, 1, 2},
    {0x01B7, 0x01B7, 219, 1},  {0x01B8, 0x01B8, 1, 1},    {0x01BC, 0x01BC, 1, 1},
    {0x01C4, 0x01C4, 2, 1},    {0x01C5, 0x01C5, 1, 1},    {0x01C7, 0x01C7, 2, 1},
    {0x01C8, 0x01C8, 1, 1},    {0x01CA, 0x01CA, 2, 1},    {0x01CB, 0x01DB, 1, 2},
    {0x01DE, 0x01EE, 1, 2},    {0x01F1, 0x01F1, 2, 1},    {0x01F2, 0x01F4, 1, 2},
    {0x01F6, 0x01F6, -97, 1},  {0x01F7, 0x01F7, -56, 1},  {0x01F8, 0x021E, 1, 2},
    {0x0220, 0x0220, -130, 1}, {0x0222, 0x0232, 1, 2},    {0x023A, 0x023A, 10795, 1},
    {0x023B, 0x023B, 1, 1},    {0x023D, 0x023D, -163, 1}, {0x023E, 0x023E, 10792, 1},
    {0x0241, 0x0241, 1, 1},    {0x0243, 0x0243, -195, 1}, {0x0244, 0x0244, 69, 1},
    {0x0245, 0x0245, 71, 1},   {0x0246, 0x024E, 1, 2},    {0x0370, 0x0372, 1, 2},
    {0x0376, 0x0376, 1, 1},    {0x037F, 0x037F, 116, 1},  {0x0386, 0x0386, 38, 1},
    {0x0388, 0x038A, 37, 1},   {0x038C, 0x038C, 64, 1},   {0x038E, 0x038F, 63, 1},
    {0x0391, 0x03A1, 32, 1},   {0x03A3, 0x03AB, 32, 1},   {0x03CF, 0x03CF, 8, 1},
    {0x03D8, 0x03EE, 1, 2},    {0x03F4, 0x03F4, -60, 1},  {0x03F7, 0x03F7, 1, 1},
    {0x03F9, 0x03F9, -7, 1},   {0x03FA, 0x03FA, 1, 1},    {0x03FD, 0x03FF, -130, 1},
    {0x0400, 0x040F, 80, 1},   {0x0410, 0x042F, 32, 1},   {0x0460, 0x0480, 1, 2},
    {0x048A, 0x04BE, 1, 2},    {0x04C0, 0x04C0, 15, 1},   {0x04C1, 0x04CD, 1, 2},
    {0x04D0, 0x052E, 1, 2},    {0x0531, 0x0556, 48, 1},   {0xFF21, 0xFF3A, 32, 1},
}};

// Continuation bytes have the form 10xxxxxx; e.g. 0xA9 & 0xC0 is 0x80.
bool is_continuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

}  // namespace

char32_t simple_lowercase(char32_t code_point) {
    // ASCII is handled apart because the table starts at U+00C0; 'A' (0x41) + 32 is 'a' (0x61).
    if (code_point < 0x80) {
        return code_point >= 'A' && code_point <= 'Z' ? code_point + 32 : code_point;
    }
    // With this comparator upper_bound returns the first run starting above the code point, so
    // only the run before it can contain the point.
    const auto run = std::upper_bound(
        kLowercaseRuns.begin(), kLowercaseRuns.end(), code_point,
        [](char32_t point, const LowercaseRun& candidate) { return point < candidate.first; });
    // Points below the first run, U+0080 to U+00BF, have no mapping.
    if (run == kLowercaseRuns.begin()) {
        return code_point;
    }
    const LowercaseRun& found = *(run - 1);
    // The point may lie in a gap after the run, or at an odd offset in a stride-2 run: in {0x0100,
    // 0x012E, 1, 2}, U+0101 stays, while U+0102 maps to U+0103.
    if (code_point > found.last || (code_point - found.first) % found.stride != 0) {
        return code_point;
    }
    // The sum is done in signed arithmetic so that negative deltas work; 0xFF21 + 32 gives 0xFF41.
    return static_cast<char32_t>(static_cast<std::int32_t>(code_point) + found.delta);
}

Utf8Unit decode_utf8(std::string_view text, std::size_t position) {
    const auto lead = static_cast<unsigned char>(text[position]);
    // The fallback unit: valid only for ASCII, with length 1 so a caller steps over one bad byte
    // and picks up again at the next.
    const Utf8Unit single{lead, 1, lead < 0x80};
    std::uint8_t length = 0;
    char32_t code_point = 0;
    char32_t minimum = 0;
    // Lead bytes 0x80 to 0xC1 and 0xF5 to 0xFF reach the final else: continuation bytes cannot
    // start a unit, 0xC0 and 0xC1 could only start overlong forms, and 0xF5 and above would pass
    // U+10FFFF.
    if (lead < 0x80) {
        return single;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        // Each branch keeps the lead's payload bits and the smallest code point its length may
        // carry; the range is checked after assembly.
        length = 2, minimum = 0x80, code_point = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, minimum = 0x800, code_point = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, minimum = 0x10000, code_point = lead & 0x07;
    } else {
        return single;
    }
    // A sequence cut short by the end of text is not read past; only its lead byte comes back.
    if (position + length > text.size()) {
        return single;
    }
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[position + i]);
        if (!is_continuation(next)) {
            return single;
        }
        // For E2 82 AC: 0x2, then (0x2 << 6) | 0x02 = 0x82, then (0x82 << 6) | 0x2C = 0x20AC.
        code_point = (code_point << 6) | (next & 0x3F);
    }
    const bool surrogate = code_point >= 0xD800 && code_point <= 0xDFFF;
    // Refuses overlong forms (E0 80 80 assembles to 0, under 0x800), values past U+10FFFF (F4 90
    // 80 80 gives 0x110000) and encoded surrogate halves (ED A0 80 gives 0xD800).
    if (code_point < minimum || code_point > 0x10FFFF || surrogate) {
        return single;
    }
    return Utf8Unit{code_point, length, true};
}

std::size_t encode_utf8(char32_t code_point, char* out) {
    if (code_point < 0x80) {
        out[0] = static_cast<char>(code_point);
        return 1;
    }
    // U+00E9 gives 0xC0 | 0x03 = 0xC3, then 0x80 | 0x29 = 0xA9.
    if (code_point < 0x800) {
        out[0] = static_cast<char>(0xC0 | (code_point >> 6));
        out[1] = static_cast<char>(0x80 | (code_point & 0x3F));
        return 2;
    }
    if (code_point < 0x10000) {
        out[0] = static_cast<char>(0xE0 | (code_point >> 12));
        out[1] = static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
        out[2] = static_cast<char>(0x80 | (code_point & 0x3F));
        return 3;
    }
    // Four bytes carry 21 bits, enough for U+10FFFF.
    out[0] = static_cast<char>(0xF0 | (code_point >> 18));
    out[1] = static_cast<char>(0x80 | ((code_point >> 12) & 0x3F));
    out[2] = static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
    out[3] = static_cast<char>(0x80 | (code_point & 0x3F));
    return 4;
}

// Byte length can change when lowering: U+023A (2 bytes) becomes U+2C65 (3 bytes), and U+0130 (2
// bytes) becomes 'i' (1), so the reserve is only a first guess.
std::string lower_case(std::string_view text) {
    std::string lowered;
    lowered.reserve(text.size());
    for (std::size_t position = 0; position < text.size();) {
        const Utf8Unit unit = decode_utf8(text, position);
        if (unit.valid) {
            char bytes[4];
            lowered.append(bytes, encode_utf8(simple_lowercase(unit.code_point), bytes));
        } else {
            // A malformed byte is copied alone, so the text after it is still decoded normally.
            lowered += text[position];
        }
        // Every unit has a length of at least 1, so the loop always advances and ends.
        position += unit.length;
    }
    return lowered;
}

}  // namespace tesvane
