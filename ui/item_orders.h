// The orders the results tree shows a category's items in, one per column: each is built the
// first time its column is sorted, ascending with ties in the scan's order, and kept, so that
// sorting by that column again, either way round, copies an order instead of comparing items.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "tesvane/scan_results.h"

namespace tesvane {

// What items are sorted by: the name shown, the size, the whole path (letter case ignored).
enum class ItemKey { name, size, path };

class ItemOrders {
  public:
    // Fills `rows` with the indexes of `list` by `key`, ties in the list's order either way.
    // `list` stays the same for as long as these orders are kept.
    void sort(std::span<const ScanItem> list, ItemKey key, bool descending,
              std::vector<std::uint32_t>& rows);

  private:
    struct Order {
        std::vector<std::uint32_t> ascending;
        std::vector<bool> tied;  // whether an item's key equals the one before it
    };

    std::array<Order, 3> orders_;  // by ItemKey; empty until first used
};

}  // namespace tesvane
