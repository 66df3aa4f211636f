/*
 * Presents ScanResults as a two-level tree without copying any item. show_results builds one Group
 * per non-empty category, holding its item indices in scan order and their summed size. The
 * internal id of an index tells the rows apart: 0 for a category row, and 1 + group for an item
 * row. data reads each ScanItem through its group's items permutation. sort rewrites those
 * permutations and the shown_/row_of_ pair, then moves the views' persistent indexes to the rows
 * that now show the same items.
 */
#include "results_model.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>

#include "tesvane/saturating.h"
#include "tesvane/size_text.h"
#include "texts.h"

namespace tesvane {

namespace {

QString text_of(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

QString share_percent_text(double share) {
    // A share of 0.004 rounds to 0 but is above zero, so it gives "<1%"; a share of exactly 0
    // gives "0%".
    const long percent = std::lround(share * 100);
    return percent == 0 && share > 0 ? QString("<1%") : QString::number(percent) + "%";
}

std::string_view item_name_of(std::string_view path) {
    // Either separator counts, so "C:\Temp/a.log" gives "a.log", and a path ending in a separator
    // gives an empty name.
    const std::size_t separator = path.find_last_of("\\/");
    if (separator != std::string_view::npos) {
        return path.substr(separator + 1);
    }
    // Without a separator, a leading letter and colon are dropped: "C:file" gives "file" and "C:"
    // gives an empty name; any other path comes back whole.
    const bool drive = path.size() >= 2 && path[1] == ':' &&
                       ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
    return drive ? path.substr(2) : path;
}

ResultsModel::ResultsModel(QObject* parent) : QAbstractItemModel(parent) {}

void ResultsModel::show_results(const ScanResults* results, std::uint64_t reclaimable) {
    // The reset is begun before the members change, so views drop every index they hold,
    // persistent ones included.
    beginResetModel();
    results_ = results;
    reclaimable_ = reclaimable;
    groups_.clear();
    shown_.clear();
    row_of_.clear();
    if (results_ != nullptr) {
        for (std::size_t category = 0; category < kCategoryCount; ++category) {
            const std::vector<ScanItem>& list = results_->list(category);
            if (list.empty()) {
                continue;
            }
            Group group{.category = static_cast<std::uint8_t>(category),
                        .size = 0,
                        .items = {},
                        .orders = {}};
            group.items.resize(list.size());
            // Each group starts with the identity permutation, so row r shows list item r in the
            // scan's order.
            std::iota(group.items.begin(), group.items.end(), 0u);
            for (const ScanItem& item : list) {
                // Adding with saturation stops at the type's maximum instead of wrapping on
                // overflowing sizes.
                group.size = saturating_add(group.size, item.size);
            }
            // Until a sort, group g sits at row g, so both maps start as the identity.
            row_of_.push_back(static_cast<std::uint32_t>(groups_.size()));
            shown_.push_back(static_cast<std::uint32_t>(groups_.size()));
            groups_.push_back(std::move(group));
        }
    }
    endResetModel();
}

void ResultsModel::set_language(const QString& lang) {
    lang_ = lang;
    emit headerDataChanged(Qt::Horizontal, 0, kColumnCount - 1);
    // Only category rows and counts hold words; sizes and paths read the same in both.
    if (!shown_.empty()) {
        emit dataChanged(index(0, 0), index(static_cast<int>(shown_.size()) - 1, kColumnCount - 1));
    }
}

const ResultsModel::Group* ResultsModel::group_of_item_row(const QModelIndex& index) const {
    // A category row's id of 0, or an id above groups_.size(), names no group, so both give
    // nullptr.
    if (!index.isValid() || index.internalId() == 0 || index.internalId() > groups_.size()) {
        return nullptr;
    }
    return &groups_[index.internalId() - 1];
}

const ScanItem& ResultsModel::item_of(const Group& group, int row) const {
    // The row goes through group.items, so the item shown follows the current sort.
    return results_->list(group.category)[group.items[static_cast<std::size_t>(row)]];
}

const ScanItem* ResultsModel::item_at(const QModelIndex& index) const {
    const Group* group = group_of_item_row(index);
    return group != nullptr ? &item_of(*group, index.row()) : nullptr;
}

std::optional<ItemRowData> ResultsModel::place_at(const QModelIndex& index) const {
    const Group* group = group_of_item_row(index);
    if (group == nullptr) {
        return std::nullopt;
    }
    return ItemRowData{group->category, group->items[static_cast<std::size_t>(index.row())]};
}

std::optional<ResultsModel::ItemRows> ResultsModel::item_rows(const QModelIndex& row) const {
    // Only a valid top-level index whose row is in range is a category row here.
    if (!row.isValid() || row.internalId() != 0 || std::size_t(row.row()) >= shown_.size()) {
        return std::nullopt;
    }
    const Group& group = groups_[shown_[std::size_t(row.row())]];
    return ItemRows{group.category, group.items};
}

QModelIndex ResultsModel::category_row(std::size_t category) const {
    // Finds the category's group by a linear search, then turns the group into its current row
    // through row_of_; a category with no items has no group.
    for (std::size_t group = 0; group < groups_.size(); ++group) {
        if (groups_[group].category == category) {
            return createIndex(static_cast<int>(row_of_[group]), 0, quintptr{0});
        }
    }
    return {};
}

QModelIndex ResultsModel::index(int row, int column, const QModelIndex& parent) const {
    // rowCount(parent) bounds the row, so a child asked of an item row, whose count is 0, comes
    // back invalid.
    if (row < 0 || column < 0 || column >= kColumnCount || row >= rowCount(parent)) {
        return {};
    }
    if (!parent.isValid()) {
        return createIndex(row, column, quintptr{0});
    }
    // A child's id is its group + 1, taken through shown_ from the parent's row: a parent at row 2
    // that shows group 5 gives id 6.
    return createIndex(row, column, quintptr{shown_[static_cast<std::size_t>(parent.row())]} + 1);
}

QModelIndex ResultsModel::parent(const QModelIndex& child) const {
    if (!child.isValid() || child.internalId() == 0) {
        return {};
    }
    // The parent row is found through row_of_, so after a sort by size a child still points at its
    // category's current row.
    return createIndex(static_cast<int>(row_of_[child.internalId() - 1]), 0, quintptr{0});
}

int ResultsModel::rowCount(const QModelIndex& parent) const {
    if (!parent.isValid()) {
        return static_cast<int>(shown_.size());
    }
    // Only column 0 of a category row has children.
    if (parent.internalId() != 0 || parent.column() != 0) {
        return 0;  // item rows have no children
    }
    return static_cast<int>(groups_[shown_[static_cast<std::size_t>(parent.row())]].items.size());
}

int ResultsModel::columnCount(const QModelIndex&) const {
    return kColumnCount;
}

QVariant ResultsModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || results_ == nullptr) {
        return {};
    }
    // The Size column is right-aligned for both kinds of rows before any other role is looked at.
    if (role == Qt::TextAlignmentRole && index.column() == kSizeColumn) {
        return QVariant::fromValue(Qt::Alignment(Qt::AlignRight | Qt::AlignVCenter));
    }
    if (index.internalId() == 0) {
        return category_data(groups_[shown_[static_cast<std::size_t>(index.row())]], index.column(),
                             role);
    }
    return item_data(*group_of_item_row(index), index.row(), index.column(), role);
}

QVariant ResultsModel::category_data(const Group& group, int column, int role) const {
    const QString key = text_of(CATEGORY_KEYS[group.category]);
    if (role == Qt::UserRole) {
        return column == kItemColumn ? QVariant(key) : QVariant();
    }
    if (role == Qt::ToolTipRole) {
        return category_tip(lang_, key);
    }
    // Categories overlap, so that shares need not add up to 100 %; none goes beyond it.
    const double share =
        reclaimable_ == 0 ? 0.0 : std::min(1.0, double(group.size) / double(reclaimable_));
    if (column == kPathColumn && role == kShareRole) {
        return share;
    }
    if (column == kPathColumn && role == Qt::AccessibleTextRole) {
        return translate(lang_, "category_share",
                         {{"percent", share_percent_text(share)},
                          {"items", items_text(lang_, group.items.size())}});
    }
    if (role != Qt::DisplayRole) {
        return {};
    }
    switch (column) {
        case kItemColumn:
            return category_name(lang_, key);
        case kSizeColumn:
            return QString::fromStdString(format_size(static_cast<double>(group.size)));
        // The Path column of a category row shows how many items it holds.
        default:
            return items_text(lang_, group.items.size());
    }
}

QVariant ResultsModel::item_data(const Group& group, int row, int column, int role) const {
    const ScanItem& item = item_of(group, row);
    if (role == Qt::UserRole) {
        // Only the Item column carries the ItemRowData, with the item's index in its list rather
        // than its row.
        return column == kItemColumn
                   ? QVariant::fromValue(ItemRowData{group.category, group.items[std::size_t(row)]})
                   : QVariant();
    }
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole) {
        return {};
    }
    switch (column) {
        case kItemColumn: {
            if (role == Qt::ToolTipRole) {
                return QString::fromStdString(item.path);
            }
            const std::string_view name = item_name_of(item.path);
            // An empty name, as for a trailing separator or a bare drive, falls back to the
            // category's key.
            return text_of(name.empty() ? CATEGORY_KEYS[group.category] : name);
        }
        case kSizeColumn:
            return QString::fromStdString(format_size(static_cast<double>(item.size)));
        default:
            return QString::fromStdString(item.path);
    }
}

QVariant ResultsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal) {
        return {};
    }
    if (role == Qt::InitialSortOrderRole) {
        // The largest first: what a user sorting by size looks for.
        return section == kSizeColumn ? Qt::DescendingOrder : Qt::AscendingOrder;
    }
    if (role == Qt::TextAlignmentRole && section == kSizeColumn) {
        return QVariant::fromValue(Qt::Alignment(Qt::AlignRight | Qt::AlignVCenter));
    }
    if (role != Qt::DisplayRole) {
        return {};
    }
    static const char* const keys[kColumnCount] = {"item", "size", "path"};
    // A section outside the columns gets no text rather than reading past keys.
    return section >= 0 && section < kColumnCount ? translate(lang_, keys[section]) : QVariant();
}

Qt::ItemFlags ResultsModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) {
        return Qt::NoItemFlags;
    }
    // A category row is selectable too: selecting it selects its items (the window's doing).
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

void ResultsModel::sort(int column, Qt::SortOrder order) {
    if (results_ == nullptr) {
        return;
    }
    // VerticalSortHint tells the views that only the order of rows changes.
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // Each persistent index (the current row, expanded categories, a selection) is kept as
    // the group and list item it shows, and found again after the sort.
    struct Kept {
        QModelIndex index;
        std::uint32_t group;
        std::uint32_t item;  // for item rows
        bool item_row;
    };
    std::vector<Kept> kept;
    for (const QModelIndex& index : persistentIndexList()) {
        // A category row is kept as the group it shows; an item row is kept as its group, taken
        // from its id, and its index in the list, taken through items.
        if (index.internalId() == 0) {
            kept.push_back({index, shown_[std::size_t(index.row())], 0, false});
        } else {
            const auto group = static_cast<std::uint32_t>(index.internalId() - 1);
            kept.push_back({index, group, groups_[group].items[std::size_t(index.row())], true});
        }
    }
    sort_rows(column, order);

    // For each group with kept item rows, the inverse of its new items permutation is built on
    // first use, mapping list index to new row.
    std::vector<std::vector<std::uint32_t>> row_in_group(groups_.size());
    QModelIndexList from;
    QModelIndexList to;
    for (const Kept& entry : kept) {
        from.append(entry.index);
        if (!entry.item_row) {
            // A category row is moved to its group's new row through row_of_.
            to.append(createIndex(int(row_of_[entry.group]), entry.index.column(), quintptr{0}));
            continue;
        }
        std::vector<std::uint32_t>& rows = row_in_group[entry.group];
        if (rows.empty()) {
            const std::vector<std::uint32_t>& items = groups_[entry.group].items;
            rows.resize(items.size());
            for (std::uint32_t row = 0; row < items.size(); ++row) {
                rows[items[row]] = row;
            }
        }
        to.append(
            createIndex(int(rows[entry.item]), entry.index.column(), quintptr{entry.group} + 1));
    }
    // The views' current row, expanded categories and selection move to the rows that show the
    // same items.
    changePersistentIndexList(from, to);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void ResultsModel::sort_rows(int column, Qt::SortOrder order) {
    const bool descending = order == Qt::DescendingOrder;
    static constexpr auto keys = [] {
        std::array<ItemKey, kColumnCount> by_column{};
        by_column[kItemColumn] = ItemKey::name;
        by_column[kSizeColumn] = ItemKey::size;
        by_column[kPathColumn] = ItemKey::path;
        return by_column;
    }();
    for (Group& group : groups_) {
        // A column out of range, such as -1, restores the scan's order.
        if (column < 0 || column >= kColumnCount) {
            std::iota(group.items.begin(), group.items.end(), 0u);
        } else {
            // The group's ItemOrders does the sorting, given the list, the column's key, the
            // direction and group.items to arrange.
            group.orders.sort(results_->list(group.category), keys[column], descending,
                              group.items);
        }
    }

    // Category rows go back to the scan's order for every column except Size; stable_sort keeps
    // the scan's order among equal sizes.
    std::iota(shown_.begin(), shown_.end(), 0u);
    if (column == kSizeColumn) {
        std::stable_sort(shown_.begin(), shown_.end(), [&](std::uint32_t a, std::uint32_t b) {
            return descending ? groups_[a].size > groups_[b].size
                              : groups_[a].size < groups_[b].size;
        });
    }
    // row_of_ is rebuilt as the inverse of shown_: shown_ {2, 0, 1} gives row_of_ {1, 2, 0}.
    for (std::uint32_t row = 0; row < shown_.size(); ++row) {
        row_of_[shown_[row]] = row;
    }
}

}  // namespace tesvane
