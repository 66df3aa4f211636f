// The restore's batches: one flush for the files of a batch and the names the batch before
// gave, run beside the writing of the next batch, then their names; at the end one flush of
// the last names.
#include "restore_batch.h"

#include <algorithm>

#include "tesvane/clean_report.h"
#include "tesvane/engine_log.h"
#include "tesvane/error_reason.h"
#include "tesvane/path_text.h"
#include "tesvane/saturating.h"

namespace tesvane {

using platform::ErrorKind;
using platform::OsError;
using platform::OsFailure;

RestoreBatch::RestoreBatch(ExistingFile existing, RestoreReport& report,
                           std::vector<PlacedFile>& placed, Durability durable,
                           std::function<void()> names_on_disk)
    : existing_(existing),
      report_(report),
      placed_(placed),
      durable_(std::move(durable)),
      names_on_disk_(std::move(names_on_disk)) {}

void RestoreBatch::add(StagedRestore file) {
    bytes_ = saturating_add(bytes_, file.size);
    if (files_.empty() || files_.back().folder != file.folder) {
        ++folder_runs_;
    }
    files_.push_back(std::move(file));
}

void RestoreBatch::finish() {
    if (files_.empty()) {
        return;
    }
    place_flushed();
    Flushing& flushing = flushing_.emplace(Flushing{std::move(files_), {}});
    files_.clear();
    bytes_ = 0;
    folder_runs_ = 0;
    std::vector<platform::StagedFile*> staged;
    staged.reserve(flushing.files.size());
    for (StagedRestore& file : flushing.files) {
        staged.push_back(&file.file);
    }
    std::vector<const platform::OpenFolder*> folders;
    for (const auto& folder : named_) {
        folders.push_back(folder.get());
    }
    // The names of the batch before reach the disk with these files: one flush for both. The
    // flush holds their folders open until it is done.
    flushing.durable =
        std::async(std::launch::async,
                   [durable = durable_, staged = std::move(staged), folders = std::move(folders),
                    held = std::move(named_)] { return durable(staged, folders); });
    named_.clear();
}

void RestoreBatch::close() {
    finish();
    place_flushed();
    std::vector<const platform::OpenFolder*> folders;
    for (const auto& folder : named_) {
        folders.push_back(folder.get());
    }
    warn_unflushed(durable_({}, folders));
    named_.clear();
    names_flushed();
}

void RestoreBatch::place_flushed() {
    if (!flushing_) {
        return;
    }
    const platform::StagedFile::Durable durable = flushing_->durable.get();
    warn_unflushed(durable);
    names_flushed();  // the names the files placed so far took went with this batch's files
    std::vector<StagedRestore>& files = flushing_->files;
    for (std::size_t index = 0; index < files.size(); ++index) {
        try {
            if (index >= durable.files.size() || !durable.files[index]) {
                throw OsFailure(index < durable.files.size()
                                    ? durable.files[index].error()
                                    : OsError{ErrorKind::other, "not flushed"});
            }
            place(files[index]);
            if (named_.empty() || named_.back() != files[index].folder) {
                named_.push_back(files[index].folder);
            }
        } catch (const OsFailure& failure) {
            fail(files[index].original, failure);
        }
    }
    std::sort(named_.begin(), named_.end());
    named_.erase(std::unique(named_.begin(), named_.end()), named_.end());
    flushing_.reset();  // files that took no name are removed
}

void RestoreBatch::names_flushed() const {
    if (names_on_disk_) {
        names_on_disk_();
    }
}

void RestoreBatch::warn_unflushed(const platform::StagedFile::Durable& durable) const {
    // The files are whole and in place whatever happens to the flush of their names.
    if (!durable.folders) {
        engine_log::warning("刷新目录失败: " + durable.folders.error().description);
    }
}

void RestoreBatch::place(StagedRestore& file) {
    for (int number = file.number; number <= kMaxBesideNames; ++number) {
        const std::string candidate = number == 0 ? file.name : beside_name(file.name, number);
        // The name chosen looked free in the folder's listing; when a file created meanwhile
        // took it, the folder itself tells which of the next names are taken.
        if (number != file.number) {
            const auto there = file.folder->spelling_of(candidate);
            if (!there && there.error().kind != ErrorKind::not_found) {
                throw OsFailure(there.error());
            }
            if (there) {
                continue;
            }
        }
        auto put = file.file.place(candidate);
        if (put) {
            const std::string restored_to = join_path(file.parent, candidate);
            engine_log::info("已恢复文件: " + restored_to + " <- " + file.copy_path);
            placed_.push_back({report_.restored.size(), file.parent, file.folder->identity(),
                               candidate, put.value()});
            report_.restored.push_back({file.original, restored_to, file.size});
            report_.restored_bytes = saturating_add(report_.restored_bytes, file.size);
            return;
        }
        if (put.error().kind != ErrorKind::already_exists) {
            throw OsFailure(put.error());
        }
        if (existing_ == ExistingFile::skip) {
            engine_log::info("恢复时跳过已存在的文件: " + file.original);
            report_.skipped.push_back({file.original, "文件已存在", ErrorReason::exists});
            return;
        }
    }
    throw OsFailure(OsError{ErrorKind::already_exists,
                            "no free name beside " + join_path(file.parent, file.name)});
}

void RestoreBatch::fail(const std::string& original, const OsFailure& failure) {
    engine_log::error("恢复文件 " + original + " 失败: " + failure.what());
    report_.errors.push_back(error_entry(original, failure.error(), reason_of(failure.error())));
}

}  // namespace tesvane
