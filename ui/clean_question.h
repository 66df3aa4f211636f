// The question asked before every real clean: how many items, the space they free with every
// byte counted once, their categories, what goes to the Recycle Bin, what is deleted for good
// and whether backup copies are made first.
#pragma once

#include <QString>

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "tesvane/distinct_sizes.h"
#include "tesvane/scan_results.h"

namespace tesvane {

// What a clean of some scan items will do, as far as the scan can tell. The three parts add
// up to `bytes`; a file inside a folder that is cleaned too counts with the folder, not among
// the files.
struct CleanPreview {
    struct Category {
        std::uint8_t category = 0;  // index into CATEGORY_KEYS
        std::uint64_t items = 0;
        std::uint64_t bytes = 0;  // each byte once
    };
    std::uint64_t items = 0;           // distinct paths
    std::uint64_t bytes = 0;           // each byte once, as the selection line counts
    std::vector<Category> categories;  // the largest first
    std::uint64_t files = 0;           // single files: sent to the Recycle Bin
    std::uint64_t recycled_bytes = 0;
    std::uint64_t folders = 0;  // folders: emptied for good
    std::uint64_t deleted_bytes = 0;
    bool empties_bin = false;  // the Recycle Bin item: emptied for good
    std::uint64_t bin_bytes = 0;
};

// The preview of the clean of the items at `places` of `results`, whose sizes are `sizes`. Items
// whose category can list folders are looked up on the drive, the others are files.
CleanPreview preview_clean(const ScanResults& results, const DistinctSizes& sizes,
                           std::span<const ItemPlace> places);

struct QuestionText {
    QString text;
    QString details;  // every category when the text names only the largest; else empty
};

// The question in `lang`; `backup_folder` is where copies go first, nothing without backup.
QuestionText clean_question(const CleanPreview& preview, const QString& lang,
                            const std::optional<QString>& backup_folder);

}  // namespace tesvane
