#include "tesvane/path_key.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#include "tesvane/path_text.h"
#include "text_case.h"

namespace tesvane {

namespace {

bool is_separator(char c) {
    return c == '\\' || c == '/';
}

// Whether `path` is a drive path that canonical_drive_path would give back unchanged, but
// for letter case and "/" separators, which keys ignore anyway. Cheap, and true for nearly
// every path a scanner makes.
bool is_canonical_spelling(std::string_view path) {
    const auto drive = static_cast<unsigned char>(path.size() >= 3 ? path[0] : 0);
    if (path.size() < 3 || !((drive | 0x20) >= 'a' && (drive | 0x20) <= 'z') || path[1] != ':' ||
        !is_separator(path[2])) {
        return false;
    }
    if (path.size() == 3) {
        return true;  // the drive's root
    }
    std::size_t start = 3;
    for (std::size_t end = 3; end <= path.size(); ++end) {
        if (end < path.size() && !is_separator(path[end])) {
            const auto c = static_cast<unsigned char>(path[end]);
            if (c < 0x20 || c == 0x7F) {
                return false;
            }
            continue;
        }
        const std::string_view component = path.substr(start, end - start);
        if (component.empty() || component == "." || component == ".." || component.back() == '.' ||
            component.back() == ' ') {
            return false;
        }
        start = end + 1;
    }
    return true;
}

// One unit of a key as it is ordered: 0 past the end, 1 a separator, then the code points
// in lower case, then bytes that are no UTF-8.
struct KeyUnit {
    std::uint32_t value;
    std::size_t length;
};

constexpr std::uint32_t kEnd = 0;
constexpr std::uint32_t kSeparator = 1;

KeyUnit key_unit(std::string_view key, std::size_t position) {
    if (position >= key.size()) {
        return {kEnd, 0};
    }
    const auto byte = static_cast<unsigned char>(key[position]);
    if (byte < 0x80) {
        if (is_separator(key[position])) {
            return {kSeparator, 1};
        }
        return {(byte >= 'A' && byte <= 'Z' ? byte + 32u : byte) + 2u, 1};
    }
    const Utf8Unit unit = decode_utf8(key, position);
    if (!unit.valid) {
        return {0x110002u + byte, 1};
    }
    return {static_cast<std::uint32_t>(simple_lowercase(unit.code_point)) + 2u, unit.length};
}

// How many bytes from the start of `a` and `b` are equal, at most `limit`; eight at a time,
// since paths share long beginnings ("C:\Users\me\AppData\Local\...").
std::size_t equal_bytes(const char* a, const char* b, std::size_t limit) {
    std::size_t count = 0;
    if constexpr (std::endian::native == std::endian::little) {
        for (; count + 8 <= limit; count += 8) {
            std::uint64_t in_a;
            std::uint64_t in_b;
            std::memcpy(&in_a, a + count, 8);
            std::memcpy(&in_b, b + count, 8);
            if (in_a != in_b) {
                return count + static_cast<std::size_t>(std::countr_zero(in_a ^ in_b)) / 8;
            }
        }
    }
    while (count < limit && a[count] == b[count]) {
        ++count;
    }
    return count;
}

constexpr std::uint64_t kHighBits = 0x8080808080808080ull;

// Eight bytes below 0x80 as key units are spelt in a hash's words: letters in lower case and
// "/" as "\\". No byte carries into the next.
std::uint64_t folded_ascii(std::uint64_t bytes) {
    constexpr std::uint64_t kOnes = 0x0101010101010101ull;
    const std::uint64_t from_a = (bytes + (0x80 - 'A') * kOnes) & kHighBits;
    const std::uint64_t past_z = (bytes + (0x80 - 'Z' - 1) * kOnes) & kHighBits;
    bytes |= (from_a & ~past_z) >> 2;  // 0x20 on each capital
    const std::uint64_t not_slash = ((bytes ^ ('/' * kOnes)) + 0x7F * kOnes) & kHighBits;
    return bytes ^ (((~not_slash & kHighBits) >> 7) * ('/' ^ '\\'));
}

struct Divergence {
    std::size_t a;
    std::size_t b;
};

// Where the first units that differ begin (the size of a key that ends first). Equal bytes
// are passed over in bulk; units are decoded only where the bytes differ.
Divergence first_difference(std::string_view a, std::string_view b) {
    std::size_t i = 0;
    std::size_t j = 0;
    for (;;) {
        const std::size_t start = i;
        const std::size_t equal =
            equal_bytes(a.data() + i, b.data() + j, std::min(a.size() - i, b.size() - j));
        i += equal;
        j += equal;
        if (i == a.size() && j == b.size()) {
            return {i, j};
        }
        // The bytes may differ inside a multi-byte unit: step back to where it begins.
        if (i > start && static_cast<unsigned char>(a[i - 1]) >= 0x80) {
            std::size_t back = 1;
            while (i - back > start && (static_cast<unsigned char>(a[i - back]) & 0xC0) == 0x80) {
                ++back;
            }
            i -= back;
            j -= back;
        }
        const KeyUnit in_a_unit = key_unit(a, i);
        const KeyUnit in_b_unit = key_unit(b, j);
        if (in_a_unit.value != in_b_unit.value || in_a_unit.value == kEnd) {
            return {i, j};
        }
        i += in_a_unit.length;
        j += in_b_unit.length;
    }
}

}  // namespace

std::string_view path_key(const std::string& path, std::deque<std::string>& spare) {
    if (path.empty() || is_canonical_spelling(path)) {
        return path;
    }
    if (std::optional<std::string> canonical = canonical_drive_path(path)) {
        return spare.emplace_back(std::move(*canonical));
    }
    return path;
}

int compare_path_keys(std::string_view a, std::string_view b) {
    const Divergence at = first_difference(a, b);
    const std::uint32_t in_a = key_unit(a, at.a).value;
    const std::uint32_t in_b = key_unit(b, at.b).value;
    return in_a < in_b ? -1 : (in_a > in_b ? 1 : 0);
}

bool path_key_covers(std::string_view folder, std::string_view path) {
    if (folder.empty()) {
        return false;
    }
    const Divergence at = first_difference(folder, path);
    if (at.a != folder.size()) {
        return false;
    }
    return at.b == path.size() || is_separator(folder.back()) || is_separator(path[at.b]);
}

std::size_t hash_path_key(std::string_view key) {
    // Units that are ASCII once folded go eight to a word, any other unit on its own: a run of
    // them is cut into the same words whatever bytes spell it, so equal keys hash alike, and
    // eight plain ASCII bytes are folded at once.
    std::uint64_t hash = 14695981039346656037ull;
    const auto mix = [&hash](std::uint64_t value) {
        hash = (hash ^ value) * 0x9E3779B97F4A7C15ull;
        hash ^= hash >> 29;
    };
    std::uint64_t word = 0;
    unsigned in_word = 0;
    const auto end_word = [&] {
        mix(word);
        word = 0;
        in_word = 0;
    };
    for (std::size_t position = 0; position < key.size();) {
        if constexpr (std::endian::native == std::endian::little) {
            if (in_word == 0 && key.size() - position >= 8) {
                std::uint64_t bytes;
                std::memcpy(&bytes, key.data() + position, 8);
                if ((bytes & kHighBits) == 0) {
                    mix(folded_ascii(bytes));
                    position += 8;
                    continue;
                }
            }
        }
        const KeyUnit unit = key_unit(key, position);
        position += unit.length;
        if (unit.value < kSeparator + 0x81) {  // ASCII once folded
            const std::uint64_t folded = unit.value == kSeparator ? '\\' : unit.value - 2;
            word |= folded << (8 * in_word);
            if (++in_word == 8) {
                end_word();
            }
        } else {
            if (in_word > 0) {
                end_word();
            }
            mix(unit.value);
        }
    }
    if (in_word > 0) {
        end_word();
    }
    return static_cast<std::size_t>(hash ^ (hash >> 32));
}

}  // namespace tesvane
