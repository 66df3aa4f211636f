// POSIX: file names as Windows programs see them. A Linux name may hold "\", control
// characters, bytes that are not UTF-8 or trailing dots and spaces, none of which a Windows
// path text can carry as they are. Each such byte is shown as the private-use character
// U+F000 + byte, the way Wine and Cygwin show them, and turned back into the byte when the
// name is used; so "..\..\x" in a folder stays one name in that folder.
#include <algorithm>
#include <string>
#include <string_view>

#include "posix_support.h"
#include "text_case.h"

namespace tesvane::platform::posix {

namespace {

constexpr char32_t kEscapeBase = 0xF000;

void append_escaped(std::string& text, unsigned char byte) {
    char bytes[4];
    text.append(bytes, encode_utf8(kEscapeBase + byte, bytes));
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
        const Utf8Unit unit = decode_utf8(native, at);
        // A real character of the escape range is escaped byte by byte, so that every name
        // comes back exactly.
        if (!unit.valid ||
            (unit.code_point >= kEscapeBase && unit.code_point <= kEscapeBase + 0xFF)) {
            append_escaped(name, byte);
            ++at;
            continue;
        }
        name.append(native.substr(at, unit.length));
        at += unit.length;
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
