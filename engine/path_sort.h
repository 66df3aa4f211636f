// Sorting many paths by their keys (path_key.h) fast. Paths share long beginnings, so a
// comparison sort spends its time reading the same bytes again from all over memory; this
// sort reads each key a few bytes further per pass, in one sweep, and sorts those bytes.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace tesvane {

// A path key and the index of what it belongs to. The other fields are the sort's own.
class PathSortEntry {
  public:
    PathSortEntry(std::string_view key, std::uint32_t index)
        : key_(key.data()), length_(static_cast<std::uint32_t>(key.size())), index_(index) {}

    std::string_view key() const { return {key_, length_}; }
    std::uint32_t index() const { return index_; }

  private:
    friend class PathSort;
    std::uint64_t word_ = 0;  // the next bytes of the key's order, big-endian
    const char* key_;
    std::uint32_t length_;
    std::uint32_t index_;
    std::uint32_t offset_ = 0;  // where in the key the next bytes come from
    std::uint8_t carry_ = 0;    // bytes of the character at offset_ already in earlier words
};

// In the order of compare_path_keys, equal keys by index.
void sort_by_path_key(std::vector<PathSortEntry>& entries);

}  // namespace tesvane
