// CleanerWindow's selection in the results tree: the item rows behind it, the live selection
// line, and what a rescan or a sort keeps of the selection and the open categories.
#include <QItemSelectionModel>
#include <QLabel>

#include <algorithm>

#include "cleaner_window.h"

namespace tesvane {

// Every selected item row once, in the order of the selection's ranges (they may overlap).
std::vector<ItemRowData> CleanerWindow::selected_places() const {
    std::array<std::size_t, kCategoryCount + 1> offsets{};  // of each category's items
    for (std::size_t category = 0; category < kCategoryCount; ++category) {
        offsets[category + 1] = offsets[category] + scan_results.list(category).size();
    }
    std::vector<bool> seen(offsets.back());
    std::vector<ItemRowData> places;
    for (const QItemSelectionRange& range : result_tree->selectionModel()->selection()) {
        const auto rows = results_model->item_rows(range.parent());  // none for category rows
        if (!rows) {
            continue;
        }
        for (int row = range.top(); row <= range.bottom(); ++row) {
            const std::uint32_t item = rows->items[std::size_t(row)];
            if (const std::size_t flat = offsets[rows->category] + item; !seen[flat]) {
                seen[flat] = true;
                places.push_back({rows->category, item});
            }
        }
    }
    return places;
}

// A category whose rows the selection covers is whole and not walked row by row: Ctrl+A over a
// million items gives a few ranges, not a million places.
SelectedRows CleanerWindow::selected_rows() const {
    std::array<std::vector<std::pair<int, int>>, kCategoryCount> spans;  // of item rows
    std::array<std::span<const std::uint32_t>, kCategoryCount> items;
    for (const QItemSelectionRange& range : result_tree->selectionModel()->selection()) {
        if (const auto rows = results_model->item_rows(range.parent())) {
            spans[rows->category].emplace_back(range.top(), range.bottom());
            items[rows->category] = rows->items;
        }
    }
    SelectedRows selected;
    for (std::size_t category = 0; category < kCategoryCount; ++category) {
        std::vector<std::pair<int, int>>& runs = spans[category];
        std::sort(runs.begin(), runs.end());
        std::size_t covered = 0;
        int next = 0;  // the first row after those the runs so far cover
        for (const auto& [top, bottom] : runs) {
            covered += std::size_t(std::max(bottom + 1 - std::max(top, next), 0));
            next = std::max(next, bottom + 1);
        }
        selected.count += covered;
        if (covered != 0 && covered == items[category].size()) {
            selected.whole.set(category);
            continue;
        }
        next = 0;
        for (const auto& [top, bottom] : runs) {
            for (int row = std::max(top, next); row <= bottom; ++row) {
                selected.others.push_back(
                    {static_cast<std::uint8_t>(category), items[category][std::size_t(row)]});
            }
            next = std::max(next, bottom + 1);
        }
    }
    return selected;
}

void CleanerWindow::update_selection_line() {
    const SelectedRows selected = selected_rows();
    selection_count = selected.count;
    if (selected.count == 0) {
        selection_label->clear();
        return;
    }
    const std::uint64_t size = scan_sizes.of(selected.others, selected.whole);
    selection_label->setText(t("selection_line", {{"items", items_text(lang, selected.count)},
                                                  {"size", format_size(double(size))}}));
}

// Selects the rows of `places`, one range per run of neighbouring rows, and the row of every
// category whose items are all among them or that is in `whole`, with all of its items.
void CleanerWindow::select_places(const std::vector<ItemRowData>& places,
                                  const CategorySet& whole) {
    std::vector<std::vector<bool>> chosen(kCategoryCount);
    std::array<std::size_t, kCategoryCount> counts{};
    for (const ItemRowData& place : places) {
        std::vector<bool>& rows = chosen[place.category];
        rows.resize(scan_results.list(place.category).size());
        counts[place.category] += rows[place.item] ? 0 : 1;
        rows[place.item] = true;
    }
    QItemSelection selection;
    for (std::size_t category = 0; category < kCategoryCount; ++category) {
        if (whole[category]) {
            chosen[category].assign(scan_results.list(category).size(), true);
            counts[category] = chosen[category].size();
        }
        if (chosen[category].empty()) {
            continue;
        }
        const QModelIndex parent = results_model->category_row(category);
        if (counts[category] == chosen[category].size()) {
            selection.select(parent, parent.siblingAtColumn(ResultsModel::kColumnCount - 1));
        }
        const std::span<const std::uint32_t> items = results_model->item_rows(parent)->items;
        const std::vector<bool>& wanted = chosen[category];
        for (std::size_t row = 0; row < items.size();) {
            if (!wanted[items[row]]) {
                ++row;
                continue;
            }
            const std::size_t first = row;
            while (row < items.size() && wanted[items[row]]) {
                ++row;
            }
            selection.select(
                results_model->index(int(first), 0, parent),
                results_model->index(int(row - 1), ResultsModel::kColumnCount - 1, parent));
        }
    }
    result_tree->selectionModel()->select(selection, QItemSelectionModel::Select);
}

void CleanerWindow::sort_results(int column, Qt::SortOrder order) {
    // Kept as whole categories and scan items, not as thousands of persistent rows the sort
    // would have to move.
    const SelectedRows selected = selected_rows();
    {
        const QSignalBlocker quiet(result_tree->selectionModel());
        result_tree->selectionModel()->clearSelection();
        results_model->sort(column, order);
        select_places(selected.others, selected.whole);
    }
    result_tree->viewport()->update();
    update_selection_line();
}

std::array<bool, kCategoryCount> CleanerWindow::expanded_categories() const {
    std::array<bool, kCategoryCount> expanded{};
    for (int row = 0; row < results_model->rowCount(); ++row) {
        const QModelIndex category = results_model->index(row, 0);
        expanded[results_model->item_rows(category)->category] = result_tree->isExpanded(category);
    }
    return expanded;
}

void CleanerWindow::expand_categories(const std::array<bool, kCategoryCount>& expanded) {
    for (std::size_t category = 0; category < kCategoryCount; ++category) {
        if (expanded[category]) {
            result_tree->expand(results_model->category_row(category));
        }
    }
}

// The paths of the selected items, by category, and the open categories: what a new scan's
// rows take over.
CleanerWindow::RememberedRows CleanerWindow::remember_rows() const {
    RememberedRows kept{.selected = {}, .expanded = expanded_categories()};
    for (const ItemRowData& place : selected_places()) {
        kept.selected[place.category].push_back(scan_results.list(place.category)[place.item].path);
    }
    for (std::vector<std::string>& paths : kept.selected) {
        std::sort(paths.begin(), paths.end());
    }
    return kept;
}

void CleanerWindow::restore_rows(const RememberedRows& kept) {
    std::vector<ItemRowData> places;
    for (std::size_t category = 0; category < kCategoryCount; ++category) {
        const std::vector<std::string>& paths = kept.selected[category];
        const std::vector<ScanItem>& list = scan_results.list(category);
        for (std::size_t item = 0; item < list.size() && !paths.empty(); ++item) {
            if (std::binary_search(paths.begin(), paths.end(), list[item].path)) {
                places.push_back(
                    {static_cast<std::uint8_t>(category), static_cast<std::uint32_t>(item)});
            }
        }
    }
    expand_categories(kept.expanded);
    select_places(places);
}

}  // namespace tesvane
