#include "wildcard.h"

#include <cwctype>
#include <string>

namespace tesvane {

namespace {

// Code points, so that "?" takes one character however many bytes it has in UTF-8.
std::u32string decode_folded(std::string_view utf8) {
    std::u32string decoded;
    for (std::size_t i = 0; i < utf8.size();) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        const int length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        char32_t code = length == 1 ? lead : lead & (0x7F >> length);
        for (int k = 1; k < length && i + k < utf8.size(); ++k) {
            code = code << 6 | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        }
        // wint_t is 16 bits wide on Windows: fold only what it can hold.
        if (code <= 0xFFFF) {
            code = static_cast<char32_t>(std::towlower(static_cast<wint_t>(code)));
        }
        decoded += code;
        i += length;
    }
    return decoded;
}

// Matches one character against the set that starts at pattern[start] ("["). Returns the
// position after the set's "]", or npos when the set is not closed (then "[" is literal).
std::size_t match_set(const std::u32string& pattern, std::size_t start, char32_t c, bool& matched) {
    std::size_t i = start + 1;
    const bool negated = i < pattern.size() && pattern[i] == U'!';
    if (negated) {
        ++i;
    }
    bool found = false;
    bool first = true;
    for (; i < pattern.size() && (first || pattern[i] != U']'); ++i, first = false) {
        if (i + 2 < pattern.size() && pattern[i + 1] == U'-' && pattern[i + 2] != U']') {
            found = found || (pattern[i] <= c && c <= pattern[i + 2]);
            i += 2;
        } else {
            found = found || pattern[i] == c;
        }
    }
    if (i >= pattern.size()) {
        return std::u32string::npos;
    }
    matched = found != negated;
    return i + 1;
}

}  // namespace

bool wildcard_match(std::string_view pattern_text, std::string_view name_text) {
    if (!name_text.empty() && name_text.front() == '.' &&
        (pattern_text.empty() || pattern_text.front() != '.')) {
        return false;
    }
    const std::u32string pattern = decode_folded(pattern_text);
    const std::u32string name = decode_folded(name_text);

    // Greedy matching that returns to the last "*" on a mismatch.
    std::size_t p = 0;
    std::size_t n = 0;
    std::size_t star = std::u32string::npos;
    std::size_t star_name = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == U'*') {
            star = p++;
            star_name = n;
            continue;
        }
        if (p < pattern.size()) {
            bool matched = false;
            std::size_t next = p + 1;
            if (pattern[p] == U'?') {
                matched = true;
            } else if (pattern[p] == U'[') {
                next = match_set(pattern, p, name[n], matched);
                if (next == std::u32string::npos) {
                    matched = name[n] == U'[';
                    next = p + 1;
                }
            } else {
                matched = pattern[p] == name[n];
            }
            if (matched) {
                p = next;
                ++n;
                continue;
            }
        }
        if (star == std::u32string::npos) {
            return false;
        }
        p = star + 1;
        n = ++star_name;
    }
    while (p < pattern.size() && pattern[p] == U'*') {
        ++p;
    }
    return p == pattern.size();
}

}  // namespace tesvane
