// The results tree's model: a category row per non-empty category and an item row per scan
// item, read straight from the window's scan results (no object per row), sortable.
#pragma once

#include <QAbstractItemModel>
#include <QMetaType>

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "item_orders.h"
#include "tesvane/distinct_sizes.h"
#include "tesvane/scan_results.h"

namespace tesvane {

// The user data of an item row: which scan item of the scan results it shows (the category
// and the item's place in its list).
using ItemRowData = ItemPlace;

// "42%" for a share of 0.42; "<1%" for a share too small to round to 1 % but above 0.
QString share_percent_text(double share);

// The last component of a Windows path (after the last "\" or "/", or after a drive's colon);
// empty for an empty path, one that ends in a separator and a bare drive.
std::string_view item_name_of(std::string_view path);

class ResultsModel : public QAbstractItemModel {
    Q_OBJECT
  public:
    enum Column { kItemColumn, kSizeColumn, kPathColumn, kColumnCount };
    // A category row's share of the space the whole scan frees, 0 to 1, in its Path column.
    static constexpr int kShareRole = Qt::UserRole + 1;

    explicit ResultsModel(QObject* parent = nullptr);

    // Shows `results` in the order of the scan, or nothing for nullptr; `reclaimable` is the
    // space they free together, each byte once. The results must stay unchanged until they
    // are replaced here.
    void show_results(const ScanResults* results, std::uint64_t reclaimable = 0);
    // Texts of the rows and headers from now on, in `lang`.
    void set_language(const QString& lang);

    // The scan item of an item row, and where it lives; nothing for any other index.
    const ScanItem* item_at(const QModelIndex& index) const;
    std::optional<ItemRowData> place_at(const QModelIndex& index) const;
    // The category of a category row and the list items of its rows, in row order; nothing
    // for any other index.
    struct ItemRows {
        std::uint8_t category;
        std::span<const std::uint32_t> items;
    };
    std::optional<ItemRows> item_rows(const QModelIndex& category_row) const;
    // The row of a category, by its index in CATEGORY_KEYS; invalid when it has no row.
    QModelIndex category_row(std::size_t category) const;

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // Sorts the item rows of every category by `column`; the categories keep the scan's
    // order, except by size. A column of -1 restores the scan's order.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

  private:
    // A category row and the order of its item rows.
    struct Group {
        std::uint8_t category = 0;
        std::uint64_t size = 0;
        std::vector<std::uint32_t> items;  // row → index into the category's list
        ItemOrders orders;                 // of the list, by column, as they are sorted
    };

    // An item row's internal id is 1 + the index of its group; a category row's is 0.
    const Group* group_of_item_row(const QModelIndex& index) const;
    const ScanItem& item_of(const Group& group, int row) const;
    QVariant category_data(const Group& group, int column, int role) const;
    QVariant item_data(const Group& group, int row, int column, int role) const;
    void sort_rows(int column, Qt::SortOrder order);

    const ScanResults* results_ = nullptr;
    std::uint64_t reclaimable_ = 0;
    QString lang_ = "en";
    std::vector<Group> groups_;          // in the scan's order
    std::vector<std::uint32_t> shown_;   // category row → group
    std::vector<std::uint32_t> row_of_;  // group → category row
};

}  // namespace tesvane

Q_DECLARE_METATYPE(tesvane::ItemRowData)
