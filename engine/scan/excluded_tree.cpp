#include "tesvane/excluded_tree.h"

#include <algorithm>

#include "tesvane/path_text.h"

namespace tesvane {

namespace {

bool is_separator(char c) {
    return c == '\\' || c == '/';
}

char folded(char c) {
    if (c == '/') {
        return '\\';
    }
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// A "." or ".." component, or a doubled separator past a UNC start: the text alone does not
// say which folder it names, so it is normalized first. Walks never build such paths below
// their roots; only a location text from the environment may hold one.
bool is_irregular(std::string_view path) {
    for (std::size_t i = 0; i < path.size(); ++i) {
        if (i > 0 && !is_separator(path[i - 1])) {
            continue;  // only the start of a component matters
        }
        if (i > 1 && is_separator(path[i])) {
            return true;
        }
        if (path[i] == '.') {
            std::size_t end = i + 1;
            if (end < path.size() && path[end] == '.') {
                ++end;
            }
            if (end == path.size() || is_separator(path[end])) {
                return true;
            }
        }
    }
    return false;
}

}  // namespace

ExcludedTree::ExcludedTree(std::string_view root) {
    if (root.empty()) {
        return;
    }
    root_ = normalize_path(root);
    while (!root_.empty() && root_.back() == '\\') {
        root_.pop_back();  // "c:\" excludes drive C: as a whole
    }
    const std::size_t separator = root_.rfind('\\');
    name_start_ = separator == std::string::npos ? 0 : separator + 1;
}

ExcludedTree::Relation ExcludedTree::relation_of(std::string_view path) const {
    if (root_.empty()) {
        return Relation::outside;
    }
    if (is_irregular(path)) {
        return relation_of_regular(normalize_path(path));
    }
    return relation_of_regular(path);
}

ExcludedTree::Relation ExcludedTree::relation_of_regular(std::string_view path) const {
    const std::size_t common = std::min(path.size(), root_.size());
    std::size_t matched = 0;
    while (matched < common && folded(path[matched]) == root_[matched]) {
        ++matched;
    }
    if (matched == root_.size()) {
        // "c:\store" itself, "c:\store\…" or "c:\store\", but not "c:\store2"
        return matched == path.size() || is_separator(path[matched]) ? Relation::inside
                                                                     : Relation::outside;
    }
    if (matched == path.size() && name_start_ > 0 &&
        (matched == name_start_ || matched + 1 == name_start_)) {
        return Relation::parent;  // "c:\folder" or "c:\folder\" for "c:\folder\store"
    }
    return Relation::outside;
}

void ExcludedTree::leave_out_root(std::vector<platform::DirEntry>& listing) const {
    const std::string_view name = std::string_view(root_).substr(name_start_);
    std::erase_if(listing, [&](const platform::DirEntry& entry) {
        return entry.name.size() == name.size() &&
               std::equal(name.begin(), name.end(), entry.name.begin(),
                          [](char lower, char c) { return folded(c) == lower; });
    });
}

}  // namespace tesvane
