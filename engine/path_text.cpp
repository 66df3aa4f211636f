/*
 * Text helpers for Windows-style paths: joining a folder and a name, taking the last component or
 * its parent, ASCII case folding, and two ways of reducing a path to one spelling. normalize_path
 * lowers ASCII letters and resolves "." and ".." for rooted or relative text. canonical_drive_path
 * keeps letter case, needs a drive root and refuses some names. The helpers share no state and can
 * be called in any order.
 */
#include "tesvane/path_text.h"

#include <algorithm>
#include <vector>

namespace tesvane {

// The base keeps its own spelling, and a separator is added only when one is missing. An empty
// component gives back the base, and an empty base gives the component alone. For example,
// ("C:\a", "b") gives "C:\a\b" and ("/home/u", "x") gives "/home/u/x".
std::string join_path(std::string_view base, std::string_view component) {
    std::string joined;
    joined.reserve(base.size() + 1 + component.size());  // one allocation per path
    joined = base;
    if (component.empty()) {
        return joined;
    }
    if (!joined.empty() && joined.back() != '\\' && joined.back() != '/') {
        // A host folder (Linux, outside the Wine prefix) keeps its own separator.
        joined += base.front() == '/' ? '/' : '\\';
    }
    joined += component;
    return joined;
}

// Both separators count, so "C:\a/b.txt" gives "b.txt". A path that ends in a separator gives an
// empty name, and a path with no separator is returned whole.
std::string_view file_name_of(std::string_view path) {
    const std::size_t separator = path.find_last_of("\\/");
    return separator == std::string_view::npos ? path : path.substr(separator + 1);
}

// This is the text before the last separator, without it: "C:\a\b" gives "C:\a", and "C:\a" gives
// "C:", not "C:\". A path with no separator gives an empty view.
std::string_view parent_of(std::string_view path) {
    const std::size_t separator = path.find_last_of("\\/");
    return separator == std::string_view::npos ? std::string_view() : path.substr(0, separator);
}

std::string lower_ascii(std::string_view text) {
    std::string lowered(text);
    for (char& c : lowered) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return lowered;
}

// Only `text` is folded, so `lower_suffix` must already be lower case, or an upper-case letter in
// it never matches.
bool ends_with_ignoring_case(std::string_view text, std::string_view lower_suffix) {
    if (text.size() < lower_suffix.size()) {
        return false;
    }
    const std::string_view end = text.substr(text.size() - lower_suffix.size());
    return std::equal(end.begin(), end.end(), lower_suffix.begin(), [](char c, char lower) {
        return (c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c) == lower;
    });
}

// It works on a lowered copy in which "/" becomes "\". For example, "C:/Foo/./Bar/../baz" gives
// "c:\foo\baz".
std::string normalize_path(std::string_view path) {
    std::string folded = lower_ascii(path);
    std::replace(folded.begin(), folded.end(), '/', '\\');

    // The root stays as written ("c:\", "\\server\", "\" or nothing for a relative text).
    std::size_t root_length = 0;
    // A drive root is three characters, or two for a drive-relative text such as "c:foo".
    // Otherwise every leading backslash belongs to the root.
    if (folded.size() >= 2 && folded[1] == ':') {
        root_length = (folded.size() > 2 && folded[2] == '\\') ? 3 : 2;
    } else {
        while (root_length < folded.size() && folded[root_length] == '\\') {
            ++root_length;
        }
    }
    const std::string root = folded.substr(0, root_length);

    std::vector<std::string_view> components;
    const std::string_view rest = std::string_view(folded).substr(root_length);
    for (std::size_t start = 0; start <= rest.size();) {
        std::size_t end = rest.find('\\', start);
        if (end == std::string_view::npos) {
            end = rest.size();
        }
        const std::string_view component = rest.substr(start, end - start);
        if (component == "..") {
            // Under a root, a ".." with nothing left to climb out of is dropped. Only a relative
            // text keeps it, so "..\..\a" stays as written.
            if (!components.empty() && components.back() != "..") {
                components.pop_back();
            } else if (root.empty()) {
                components.push_back(component);  // a relative text may climb above itself
            }
        } else if (!component.empty() && component != ".") {
            components.push_back(component);
        }
        start = end + 1;
    }

    std::string normalized = root;
    for (std::size_t i = 0; i < components.size(); ++i) {
        if (i > 0) {
            normalized += '\\';
        }
        normalized += components[i];
    }
    return normalized;
}

namespace {

bool is_separator(char c) {
    return c == '\\' || c == '/';
}

bool is_ascii_letter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

}  // namespace

// Texts that do not start with a letter, a colon and a separator, or that hold a control
// character, give nullopt. For example, "c:/Users/./me/../Temp. " gives "C:\Users\Temp", and "c:/"
// gives "C:\".
std::optional<std::string> canonical_drive_path(std::string_view path) {
    if (path.size() < 3 || !is_ascii_letter(path[0]) || path[1] != ':' || !is_separator(path[2])) {
        return std::nullopt;
    }
    for (char c : path) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
            return std::nullopt;
        }
    }
    // Sized once: a path is canonicalised several times over for each file a clean or a
    // restore takes, and the form is never longer than the text.
    std::vector<std::string_view> components;
    components.reserve(static_cast<std::size_t>(
        std::count_if(path.begin() + 3, path.end(), [](char c) { return is_separator(c); }) + 1));
    for (std::size_t start = 3; start <= path.size();) {
        std::size_t end = start;
        while (end < path.size() && !is_separator(path[end])) {
            ++end;
        }
        std::string_view component = path.substr(start, end - start);
        start = end + 1;
        if (component == "..") {
            if (!components.empty()) {
                components.pop_back();
            }
            continue;
        }
        if (component.empty() || component == ".") {
            continue;
        }
        while (!component.empty() && (component.back() == '.' || component.back() == ' ')) {
            component.remove_suffix(1);
        }
        if (component.empty()) {
            return std::nullopt;  // "..." or " ": Windows itself reads such names unevenly
        }
        components.push_back(component);
    }
    std::string canonical;
    canonical.reserve(path.size());
    // Clearing bit 0x20 makes the drive letter upper case. The names keep their case, and every
    // separator becomes "\".
    canonical = {static_cast<char>(path[0] & ~0x20), ':', '\\'};
    for (std::size_t i = 0; i < components.size(); ++i) {
        if (i > 0) {
            canonical += '\\';
        }
        canonical += components[i];
    }
    return canonical;
}

bool is_within(std::string_view path, std::string_view folder) {
    // Compared a letter at a time, without lowered copies: every file a restore writes is held
    // against the backup store's folder.
    const auto lower = [](char c) {
        return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    };
    if (path.size() < folder.size() ||
        !std::equal(folder.begin(), folder.end(), path.begin(),
                    [&](char a, char b) { return lower(a) == lower(b); })) {
        return false;
    }
    // Only "\" marks a boundary. So "C:\Data" holds "c:\data\x" and itself but not "C:\Database",
    // and a "/" after the folder's length does not count.
    return path.size() == folder.size() || folder.ends_with('\\') || path[folder.size()] == '\\';
}

}  // namespace tesvane
