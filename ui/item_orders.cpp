#include "item_orders.h"

#include <algorithm>
#include <numeric>
#include <string_view>
#include <utility>

#include "results_model.h"

namespace tesvane {

namespace {

char fold(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Letter case ignored for ASCII, as the drive does; other bytes compare as they are, which
// keeps a sort of hundreds of thousands of names quick.
int compare_folded(std::string_view left, std::string_view right) {
    const std::size_t common = std::min(left.size(), right.size());
    for (std::size_t index = 0; index < common; ++index) {
        const auto a = static_cast<unsigned char>(fold(left[index]));
        const auto b = static_cast<unsigned char>(fold(right[index]));
        if (a != b) {
            return a < b ? -1 : 1;
        }
    }
    return left.size() == right.size() ? 0 : (left.size() < right.size() ? -1 : 1);
}

// By size: a radix sort, a byte at a time from the lowest, skipping the bytes all sizes share;
// each pass keeps the order of the one before, so ties stay in the list's order.
void order_by_size(std::span<const ScanItem> list, std::vector<std::uint32_t>& ascending,
                   std::vector<bool>& tied) {
    std::vector<std::pair<std::uint64_t, std::uint32_t>> by(list.size());
    for (std::uint32_t index = 0; index < list.size(); ++index) {
        by[index] = {list[index].size, index};
    }
    std::vector<std::pair<std::uint64_t, std::uint32_t>> spare(by.size());
    for (int shift = 0; shift < 64; shift += 8) {
        std::array<std::size_t, 257> starts{};
        for (const auto& entry : by) {
            ++starts[((entry.first >> shift) & 0xFF) + 1];
        }
        if (std::find(starts.begin(), starts.end(), by.size()) != starts.end()) {
            continue;  // every size has this byte
        }
        std::partial_sum(starts.begin(), starts.end(), starts.begin());
        for (const auto& entry : by) {
            spare[starts[(entry.first >> shift) & 0xFF]++] = entry;
        }
        by.swap(spare);
    }
    for (std::size_t row = 0; row < by.size(); ++row) {
        ascending[row] = by[row].second;
        tied[row] = row > 0 && by[row].first == by[row - 1].first;
    }
}

// The length of the beginning two texts share, letter case ignored as compare_folded does.
std::size_t shared_length(std::string_view a, std::string_view b) {
    std::size_t length = 0;
    while (length < a.size() && length < b.size() && fold(a[length]) == fold(b[length])) {
        ++length;
    }
    return length;
}

// By text. Each text's first eight bytes after the beginning all of them share, folded, decide
// most comparisons without reading the text itself, which may lie anywhere in memory; a past
// the end reads as 0, below every byte, as a shorter text sorts first.
void order_by_text(std::span<const ScanItem> list, ItemKey key,
                   std::vector<std::uint32_t>& ascending, std::vector<bool>& tied) {
    std::vector<std::string_view> texts(list.size());
    std::size_t shared = std::string_view::npos;
    for (std::size_t index = 0; index < list.size(); ++index) {
        texts[index] = key == ItemKey::name ? item_name_of(list[index].path) : list[index].path;
        shared = std::min(shared, shared_length(texts[0], texts[index]));
    }
    struct Entry {
        std::uint64_t head;
        std::uint32_t index;
    };
    std::vector<Entry> by(list.size());
    for (std::uint32_t index = 0; index < list.size(); ++index) {
        const std::string_view text = texts[index];
        std::uint64_t head = 0;
        for (std::size_t at = shared; at < shared + 8; ++at) {
            head = head << 8 | (at < text.size() ? static_cast<unsigned char>(fold(text[at])) : 0u);
        }
        by[index] = {head, index};
    }
    const auto compare = [&](const Entry& a, const Entry& b) {
        if (a.head != b.head) {
            return a.head < b.head ? -1 : 1;
        }
        return compare_folded(texts[a.index].substr(shared), texts[b.index].substr(shared));
    };
    std::sort(by.begin(), by.end(), [&](const Entry& a, const Entry& b) {
        const int result = compare(a, b);
        return result != 0 ? result < 0 : a.index < b.index;
    });
    for (std::size_t row = 0; row < by.size(); ++row) {
        ascending[row] = by[row].index;
        tied[row] = row > 0 && compare(by[row], by[row - 1]) == 0;
    }
}

}  // namespace

void ItemOrders::sort(std::span<const ScanItem> list, ItemKey key, bool descending,
                      std::vector<std::uint32_t>& rows) {
    Order& order = orders_[static_cast<std::size_t>(key)];
    if (order.ascending.size() != list.size()) {
        order.ascending.resize(list.size());
        order.tied.assign(list.size(), false);
        if (key == ItemKey::size) {
            order_by_size(list, order.ascending, order.tied);
        } else {
            order_by_text(list, key, order.ascending, order.tied);
        }
    }
    rows.resize(list.size());
    if (!descending) {
        std::copy(order.ascending.begin(), order.ascending.end(), rows.begin());
        return;
    }
    // The runs of equal keys from the last, each in the order it has.
    auto out = rows.begin();
    for (std::size_t end = list.size(); end > 0;) {
        std::size_t begin = end - 1;
        while (begin > 0 && order.tied[begin]) {
            --begin;
        }
        out = std::copy(order.ascending.begin() + std::ptrdiff_t(begin),
                        order.ascending.begin() + std::ptrdiff_t(end), out);
        end = begin;
    }
}

}  // namespace tesvane
