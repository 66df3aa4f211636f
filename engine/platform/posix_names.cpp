// POSIX: file names as Windows programs see them. A Linux name may hold "\", control
// characters, bytes that are not UTF-8 or trailing dots and spaces, none of which a Windows
// path text can carry as they are. Each such byte is shown as the private-use character
// U+F000 + byte, the way Wine and Cygwin show them, and turned back into the byte when the
// name is used; so "..\..\x" in a folder stays one name in that folder.
#include <algorithm>
#include <string>
#include <string_view>

#include "posix_support.h"

namespace tesvane::platform::posix {

namespace {

constexpr char32_t kEscapeBase = 0xF000;

void append_utf8(std::string& text, char32_t code_point) {
    if (code_point < 0x80) {
        text += static_cast<char>(code_point);
    } else if (code_point < 0x800) {
        text += static_cast<char>(0xC0 | (code_point >> 6));
        text += static_cast<char>(0x80 | (code_point & 0x3F));
    } else {
        text += static_cast<char>(0xE0 | (code_point >> 12));
        text += static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (code_point & 0x3F));
    }
}

void append_escaped(std::string& text, unsigned char byte) {
    append_utf8(text, kEscapeBase + byte);
}

// The length of the well-formed UTF-8 sequence at `at`, or 0.
std::size_t utf8_length(std::string_view bytes, std::size_t at, char32_t& code_point) {
    const auto lead = static_cast<unsigned char>(bytes[at]);
    std::size_t length = 0;
    char32_t minimum = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, minimum = 0x80, code_point = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, minimum = 0x800, code_point = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, minimum = 0x10000, code_point = lead & 0x07;
    } else {
        return 0;
    }
    if (at + length > bytes.size()) {
        return 0;
    }
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(bytes[at + i]);
        if ((next & 0xC0) != 0x80) {
            return 0;
        }
        code_point = (code_point << 6) | (next & 0x3F);
    }
    const bool surrogate = code_point >= 0xD800 && code_point <= 0xDFFF;
    if (code_point < minimum || code_point > 0x10FFFF || surrogate) {
        return 0;
    }
    return length;
}

// The bytes windows_name escapes; no other escape is turned back, so that a hand-written
// U+F02F can never become a "/".
bool is_escaped_byte(unsigned byte) {
    return byte < 0x20 || byte == 0x7F || byte == '\\' || byte == '.' || byte == ' ' ||
           byte >= 0x80;
}

bool plain_ascii(std::string_view name) {
    for (char c : name) {
        if (c < 0x20 || c > 0x7E || c == '\\') {  // char may be signed: bytes >= 0x80 too
            return false;
        }
    }
    return name.empty() || (name.back() != '.' && name.back() != ' ');
}

}  // namespace

std::string windows_name(std::string_view native) {
    if (plain_ascii(native)) {
        return std::string(native);
    }
    // Trailing dots and spaces are escaped, since Windows drops them from a path.
    std::size_t kept_end = native.size();
    while (kept_end > 0 && (native[kept_end - 1] == '.' || native[kept_end - 1] == ' ')) {
        --kept_end;
    }
    std::string name;
    name.reserve(native.size() + 8);
    for (std::size_t at = 0; at < native.size();) {
        const auto byte = static_cast<unsigned char>(native[at]);
        if (at >= kept_end || byte < 0x20 || byte == 0x7F || byte == '\\') {
            append_escaped(name, byte);
            ++at;
            continue;
        }
        if (byte < 0x80) {
            name += static_cast<char>(byte);
            ++at;
            continue;
        }
        char32_t code_point = 0;
        const std::size_t length = utf8_length(native, at, code_point);
        // A real character of the escape range is escaped byte by byte, so that every name
        // comes back exactly.
        if (length == 0 || (code_point >= kEscapeBase && code_point <= kEscapeBase + 0xFF)) {
            append_escaped(name, byte);
            ++at;
            continue;
        }
        name.append(native.substr(at, length));
        at += length;
    }
    return name;
}

std::string native_name(std::string_view windows) {
    // U+F001..U+F0FF is EF 80 81 .. EF 83 BF in UTF-8.
    if (windows.find('\xEF') == std::string_view::npos) {
        return std::string(windows);
    }
    std::string name;
    name.reserve(windows.size());
    for (std::size_t at = 0; at < windows.size();) {
        const auto lead = static_cast<unsigned char>(windows[at]);
        if (lead == 0xEF && at + 2 < windows.size()) {
            const auto second = static_cast<unsigned char>(windows[at + 1]);
            const auto third = static_cast<unsigned char>(windows[at + 2]);
            if (second >= 0x80 && second <= 0x83 && (third & 0xC0) == 0x80) {
                const unsigned byte = ((second & 0x03u) << 6) | (third & 0x3Fu);
                if (byte != 0 && is_escaped_byte(byte)) {
                    name += static_cast<char>(byte);
                    at += 3;
                    continue;
                }
            }
        }
        name += windows[at];
        ++at;
    }
    return name;
}

std::string listed_spelling(std::string_view path) {
    std::string spelled;
    spelled.reserve(path.size());
    for (std::size_t start = 0; start <= path.size();) {
        const std::size_t end = std::min(path.find('\\', start), path.size());
        spelled += windows_name(native_name(path.substr(start, end - start)));
        if (end < path.size()) {
            spelled += '\\';
        }
        start = end + 1;
    }
    return spelled;
}

}  // namespace tesvane::platform::posix
