#include "path_sort.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <utility>

#include "tesvane/path_key.h"
#include "text_case.h"

namespace tesvane {

// Each key is read as a stream of bytes whose plain byte order is compare_path_keys' order:
// a separator is 0x01 (the end of a key reads as 0x00), an ASCII character its lower case
// plus 2, any other character its lower case in UTF-8 (whose lead bytes lie above those),
// and a byte that is no UTF-8 0xFF and itself. No character reads as 0x00.
class PathSort {
  public:
    explicit PathSort(std::vector<PathSortEntry>& entries) : entries_(entries) {}

    void run() {
        ranges_.emplace_back(0, entries_.size());
        while (!ranges_.empty()) {
            const auto [begin, end] = ranges_.back();
            ranges_.pop_back();
            sort_range(begin, end);
        }
    }

  private:
    // Few entries are cheaper to compare whole.
    static constexpr std::size_t kSmallRange = 16;

    // The order bytes of the character at `offset`: their count, and the key bytes it takes.
    static std::size_t order_bytes(std::string_view key, std::size_t offset, unsigned char* out,
                                   std::size_t& taken) {
        const auto byte = static_cast<unsigned char>(key[offset]);
        taken = 1;
        if (byte < 0x80) {
            out[0] = byte == '\\' || byte == '/'
                         ? 0x01
                         : static_cast<unsigned char>(simple_lowercase(byte) + 2);
            return 1;
        }
        const Utf8Unit unit = decode_utf8(key, offset);
        if (!unit.valid) {
            out[0] = 0xFF;
            out[1] = byte;
            return 2;
        }
        taken = unit.length;
        const char32_t lower = simple_lowercase(unit.code_point);
        if (lower < 0x80) {
            out[0] = static_cast<unsigned char>(lower + 2);  // "İ" is an "i"
            return 1;
        }
        return encode_utf8(lower, reinterpret_cast<char*>(out));
    }

    // The next eight order bytes of the entry's key; zeros past its end.
    static void load_word(PathSortEntry& entry) {
        const std::string_view key = entry.key();
        std::uint64_t word = 0;
        int filled = 0;
        while (filled < 8 && entry.offset_ < key.size()) {
            const auto byte = static_cast<unsigned char>(key[entry.offset_]);
            if (byte < 0x80 && entry.carry_ == 0) {
                const unsigned code = byte == '\\' || byte == '/'
                                          ? 0x01
                                          : (byte >= 'A' && byte <= 'Z' ? byte + 32u : byte) + 2u;
                word = word << 8 | code;
                ++filled;
                ++entry.offset_;
                continue;
            }
            unsigned char bytes[4];
            std::size_t taken = 0;
            const std::size_t count = order_bytes(key, entry.offset_, bytes, taken);
            while (entry.carry_ < count && filled < 8) {
                word = word << 8 | bytes[entry.carry_++];
                ++filled;
            }
            if (entry.carry_ == count) {
                entry.carry_ = 0;
                entry.offset_ += static_cast<std::uint32_t>(taken);
            }
        }
        entry.word_ = filled == 0 ? 0 : word << (8 * (8 - filled));
    }

    // The order bytes of eight ASCII characters read at once (`raw` as in memory), big-endian.
    static std::uint64_t ascii_word(std::uint64_t raw) {
        constexpr std::uint64_t kOnes = 0x0101010101010101;
        constexpr std::uint64_t kHighs = kOnes * 0x80;
        // Each byte stays below 0x80, so no sum below carries into the next byte.
        const std::uint64_t from_a = raw + kOnes * (0x80 - 'A');
        const std::uint64_t past_z = raw + kOnes * (0x80 - 'Z' - 1);
        raw |= (from_a & ~past_z & kHighs) >> 2;  // upper case + 0x20
        const auto zero_bytes = [](std::uint64_t bytes) {
            return ~(((bytes & ~kHighs) + ~kHighs) | bytes) & kHighs;
        };
        const std::uint64_t separators =
            (zero_bytes(raw ^ (kOnes * '\\')) | zero_bytes(raw ^ (kOnes * '/'))) >> 7;
        const std::uint64_t code = ((raw + kOnes * 2) & ~(separators * 0xFF)) | separators;
        if constexpr (std::endian::native == std::endian::little) {
            std::uint64_t swapped = 0;
            for (int byte = 0; byte < 8; ++byte) {
                swapped = swapped << 8 | ((code >> (8 * byte)) & 0xFF);
            }
            return swapped;
        }
        return code;
    }

    // Loads the next word of every entry in [first, last). The keys lie all over memory: the
    // bytes are first fetched in a tight sweep, whose reads the processor overlaps, then
    // turned into order bytes.
    static void load_words(std::vector<PathSortEntry>::iterator first,
                           std::vector<PathSortEntry>::iterator last) {
        constexpr std::ptrdiff_t kBatch = 32;
        std::array<std::uint64_t, kBatch> raw{};
        std::array<bool, kBatch> whole{};  // eight bytes of the key, none of a split character
        while (first != last) {
            const std::ptrdiff_t count = std::min(kBatch, last - first);
            for (std::ptrdiff_t k = 0; k < count; ++k) {
                const PathSortEntry& entry = first[k];
                whole[k] = entry.carry_ == 0 && entry.length_ - entry.offset_ >= 8;
                if (whole[k]) {
                    std::memcpy(&raw[k], entry.key_ + entry.offset_, 8);
                }
            }
            for (std::ptrdiff_t k = 0; k < count; ++k) {
                PathSortEntry& entry = first[k];
                if (whole[k] && (raw[k] & 0x8080808080808080) == 0) {
                    entry.word_ = ascii_word(raw[k]);
                    entry.offset_ += 8;
                } else {
                    load_word(entry);
                }
            }
            first += count;
        }
    }

    // Entries whose keys are equal before the same whole character: compared from there on.
    static void sort_by_rest(std::vector<PathSortEntry>::iterator first,
                             std::vector<PathSortEntry>::iterator last) {
        const std::uint32_t offset = first->offset_;
        const bool aligned = std::all_of(first, last, [offset](const PathSortEntry& entry) {
            return entry.offset_ == offset && entry.carry_ == 0;
        });
        const std::uint32_t from = aligned ? offset : 0;
        std::sort(first, last, [from](const PathSortEntry& a, const PathSortEntry& b) {
            const int by_key = compare_path_keys(a.key().substr(from), b.key().substr(from));
            return by_key != 0 ? by_key < 0 : a.index_ < b.index_;
        });
    }

    // Orders a range by its words when they take few values (as they mostly do: the paths
    // beneath one folder differ in a few places), moving each entry once into the group of its
    // word. False, changing nothing, when the values are too many.
    bool group_by_few_words(std::vector<PathSortEntry>::iterator first,
                            std::vector<PathSortEntry>::iterator last) {
        constexpr std::size_t kMostValues = 256;
        constexpr int kSlotBits = 10;  // a table at most a quarter full
        std::array<std::uint64_t, std::size_t{1} << kSlotBits> words;
        std::array<std::uint32_t, std::size_t{1} << kSlotBits> counts{};  // 0: a free slot
        const auto slot_of = [&words, &counts](std::uint64_t word) {
            std::size_t slot = (word * 0x9E3779B97F4A7C15u) >> (64 - kSlotBits);
            while (counts[slot] != 0 && words[slot] != word) {
                slot = (slot + 1) & (words.size() - 1);
            }
            return slot;
        };
        std::vector<std::uint64_t> values;
        for (auto entry = first; entry != last; ++entry) {
            const std::size_t slot = slot_of(entry->word_);
            if (counts[slot] == 0) {
                if (values.size() == kMostValues) {
                    return false;
                }
                words[slot] = entry->word_;
                values.push_back(entry->word_);
            }
            ++counts[slot];
        }
        std::sort(values.begin(), values.end());
        std::array<std::uint32_t, std::size_t{1} << kSlotBits> places;  // of each word's next
        std::uint32_t next = 0;
        for (const std::uint64_t value : values) {
            const std::size_t slot = slot_of(value);
            places[slot] = next;
            next += counts[slot];
        }
        scratch_.assign(first, last);
        for (const PathSortEntry& entry : scratch_) {
            first[places[slot_of(entry.word_)]++] = entry;
        }
        return true;
    }

    void sort_range(std::size_t begin, std::size_t end) {
        const auto first = entries_.begin() + static_cast<std::ptrdiff_t>(begin);
        const auto last = entries_.begin() + static_cast<std::ptrdiff_t>(end);
        if (end - begin < 2) {
            return;
        }
        if (end - begin <= kSmallRange) {
            sort_by_rest(first, last);
            return;
        }
        load_words(first, last);
        const bool all_equal = std::all_of(
            first, last, [&](const PathSortEntry& entry) { return entry.word_ == first->word_; });
        if (!all_equal && !group_by_few_words(first, last)) {
            std::sort(first, last, [](const PathSortEntry& a, const PathSortEntry& b) {
                return a.word_ < b.word_;
            });
        }
        for (auto run = first; run != last;) {
            const auto run_end = std::find_if(
                run, last, [&](const PathSortEntry& entry) { return entry.word_ != run->word_; });
            if (run_end - run > 1) {
                if ((run->word_ & 0xFF) == 0) {
                    // The keys ended within these bytes: they are equal.
                    std::sort(run, run_end, [](const PathSortEntry& a, const PathSortEntry& b) {
                        return a.index_ < b.index_;
                    });
                } else {
                    ranges_.emplace_back(static_cast<std::size_t>(run - entries_.begin()),
                                         static_cast<std::size_t>(run_end - entries_.begin()));
                }
            }
            run = run_end;
        }
    }

    std::vector<PathSortEntry>& entries_;
    std::vector<std::pair<std::size_t, std::size_t>> ranges_;  // still to sort
    std::vector<PathSortEntry> scratch_;
};

void sort_by_path_key(std::vector<PathSortEntry>& entries) {
    PathSort(entries).run();
}

}  // namespace tesvane
