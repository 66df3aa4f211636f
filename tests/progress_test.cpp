// Progress reports and cancel requests of the scan and the clean: how often reports are sent,
// what an observer sees, and what a cancelled scan or clean leaves behind.
#include <gtest/gtest.h>

#include <algorithm>

#include <functional>
#include <future>
#include <iostream>
#include <map>
#include <set>
#include <stop_token>
#include <streambuf>
#include <thread>
#include <utility>

#include "backup_manifest.h"
#include "progress_relay.h"
#include "report_clock.h"
#include "scan_fixture.h"
#include "tesvane/engine_log.h"
#include "tesvane/path_text.h"

namespace tesvane {
namespace {

using testing::contents_of;

// ---- The relay ---------------------------------------------------------------------------

std::chrono::steady_clock::time_point relay_now;  // what the clock below reads

std::chrono::steady_clock::time_point set_clock() {
    return relay_now;
}

struct FilesRecorder : ProgressObserver {
    void clean_progress(const CleanProgress& progress) override {
        sent.push_back(progress.files_removed);
    }
    ProgressClock report_clock() const override { return &set_clock; }
    std::vector<std::uint64_t> sent;
};

TEST(ProgressRelay, SendsAReportAtMostOnceAnIntervalAndTheLastAlways) {
    struct Case {
        std::vector<int> offered_at_ms;  // offer n carries n files
        std::vector<std::uint64_t> sent;
    };
    const std::vector<Case> cases = {
        {{0, 10, 49, 50, 99, 100}, {0, 3, 5, 6}},
        {{0, 200, 201, 250, 260}, {0, 1, 3, 5}},
        {{0}, {0, 1}},
        {{}, {0}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(::testing::PrintToString(test.offered_at_ms));
        FilesRecorder recorder;
        ProgressRelay relay(&recorder);
        std::uint64_t files = 0;
        for (const int at : test.offered_at_ms) {
            relay_now = std::chrono::steady_clock::time_point(std::chrono::milliseconds(1000 + at));
            relay.offer([&] { return CleanProgress{.files_removed = files}; });
            ++files;
        }
        relay.finish([&] { return CleanProgress{.files_removed = files}; });
        EXPECT_EQ(recorder.sent, test.sent);
    }
}

TEST(ProgressRelay, WithoutAnObserverBuildsNoReport) {
    ProgressRelay relay(nullptr);
    EXPECT_FALSE(relay.watched());
    const auto unwanted = [] {
        ADD_FAILURE() << "a report was built";
        return CleanProgress{};
    };
    relay.offer(unwanted);
    relay.finish(unwanted);
}

// ---- Scan --------------------------------------------------------------------------------

struct ScanRecorder : ProgressObserver {
    void scan_progress(const ScanProgress& progress) override { reports.push_back(progress); }
    std::vector<ScanProgress> reports;  // the engine never calls two at once
};

class ScanProgressAndCancel : public testing::ScanFixture {
  protected:
    testing::ScopedTrash trash_;  // what other tests recycled is no part of this drive
};

TEST_F(ScanProgressAndCancel, ObserverSeesEveryScannerFinishAndTheItemsOfTheResult) {
    layout_.file("C:\\Windows\\Prefetch\\APP.EXE-1.pf", 10);
    layout_.file("C:\\Windows\\Logs\\cbs.log", 20);
    layout_.file(std::string(kTemp) + "\\a.tmp", 30);
    layout_.file(std::string(kTemp) + "\\b.tmp", 40);
    layout_.file(std::string(kProfile) + "\\Videos\\film.mkv", 104857600);
    CleanerLogic engine(environment_);
    ScanRecorder recorder;

    const ScanResults results = engine.scan_system({}, &recorder);

    ASSERT_FALSE(recorder.reports.empty());
    const ScanProgress& last = recorder.reports.back();
    EXPECT_EQ(last.scanners_done, kCategoryCount);
    EXPECT_EQ(last.scanners_total, kCategoryCount);
    EXPECT_EQ(last.items_found, results.total_items());
    EXPECT_GT(results.total_items(), 0u);
    EXPECT_GE(last.folders_read, 3u);  // C:\Users, tester and Videos at least
    EXPECT_TRUE(category_index(last.last_finished).has_value()) << last.last_finished;
    for (std::size_t index = 1; index < recorder.reports.size(); ++index) {
        EXPECT_GE(recorder.reports[index].scanners_done, recorder.reports[index - 1].scanners_done);
        EXPECT_GE(recorder.reports[index].folders_read, recorder.reports[index - 1].folders_read);
    }
}

TEST_F(ScanProgressAndCancel, ScanCancelledFromAnotherThreadEndsWithNoResults) {
    layout_.file(std::string(kTemp) + "\\a.tmp", 30);
    CleanerLogic engine(environment_);

    // The observer holds the scan at its first report until the cancel has been asked for,
    // so that the request lands while the scan runs.
    struct Holder : ProgressObserver {
        void scan_progress(const ScanProgress&) override {
            if (!reported) {
                reported = true;
                started.set_value();
                cancel_asked.get_future().wait();
            }
        }
        bool reported = false;
        std::promise<void> started;
        std::promise<void> cancel_asked;
    } holder;
    std::stop_source stop;
    testing::LogCapture log;

    std::future<ScanResults> scan = std::async(
        std::launch::async, [&] { return engine.scan_system(stop.get_token(), &holder); });
    holder.started.get_future().wait();
    std::thread([&stop] { stop.request_stop(); }).join();
    holder.cancel_asked.set_value();

    EXPECT_THROW(scan.get(), OperationCancelled);
    EXPECT_EQ(log.messages().back(), testing::logged("扫描已取消"));  // not "扫描完成…"

    // A stop asked for before a scan starts stops it; another scan's stop does not.
    EXPECT_THROW(engine.scan_system(stop.get_token()), OperationCancelled);
    EXPECT_EQ(engine.scan_system()["temp"].size(), 1u);
}

// ---- Clean -------------------------------------------------------------------------------

// Asks for the cancel once `files` files have gone. Its clock moves on a whole interval
// between two reports, so that every file's report reaches it.
struct CancelAfterFiles : ProgressObserver {
    CancelAfterFiles(std::stop_source& stop, std::uint64_t files) : stop(stop), files(files) {}
    void clean_progress(const CleanProgress& progress) override {
        reports.push_back(progress);
        if (progress.files_removed >= files) {
            stop.request_stop();
        }
    }
    ProgressClock report_clock() const override {
        return &testing::clock_an_interval_on_at_each_read;
    }
    std::stop_source& stop;
    std::uint64_t files;
    std::vector<CleanProgress> reports;
};

class CleanCancel : public ::testing::Test {
  protected:
    static constexpr std::uint64_t kCancelAfter = 2;

    CleanCancel() : engine_(environment_) {
        engine_.set_options({.simulate = false, .backup = true, .backup_dir = backup_dir_});
    }

    // Five files of different sizes and contents under `folder`; their paths.
    std::vector<std::string> five_files(const std::string& folder) const {
        std::vector<std::string> paths;
        for (int index = 1; index <= 5; ++index) {
            paths.push_back(scratch_.write_file(folder + "\\file" + std::to_string(index) + ".tmp",
                                                std::string(index * 10, char('a' + index))));
        }
        return paths;
    }

    testing::ScopedTrash trash_;
    testing::ScratchFolder scratch_;
    testing::FakeEnvironment environment_{{"TMPDIR", scratch_.path()}};
    std::string backup_dir_ = join_path(scratch_.path(), "backups");
    CleanerLogic engine_;
};

// Single files and the files of one folder item alike: the cancel lands between two files.
TEST_F(CleanCancel, CleanCancelledAfterSomeFilesReportsExactlyThoseWithTheirCopies) {
    for (const bool folder_item : {false, true}) {
        SCOPED_TRACE(folder_item ? "one folder item" : "single-file items");
        const std::string folder = folder_item ? "tree" : "single";
        const std::vector<std::string> files = five_files(folder);
        std::map<std::string, std::string> original_contents;
        for (const std::string& file : files) {
            original_contents[file] = contents_of(file);
        }
        std::vector<ScanItem> items;
        if (folder_item) {
            items.push_back({.path = join_path(scratch_.path(), folder), .type = "temp"});
        } else {
            for (const std::string& file : files) {
                items.push_back({.path = file, .type = "temp"});
            }
        }
        // A store of its own per round: its one set holds this round's copies alone.
        engine_.set_options({.backup_dir = join_path(backup_dir_, folder)});
        std::stop_source stop;  // each round's own: the first round's stopped its clean alone
        CancelAfterFiles observer(stop, kCancelAfter);

        const CleanReport report = engine_.clean_selected(items, stop.get_token(), &observer);

        std::vector<std::string> gone;
        std::uint64_t gone_bytes = 0;
        for (const std::string& file : files) {
            if (!platform::exists(file)) {
                gone.push_back(file);
                gone_bytes += original_contents[file].size();
            }
        }
        ASSERT_EQ(gone.size(), kCancelAfter);
        EXPECT_TRUE(report.cancelled);
        EXPECT_EQ(report.freed_space, gone_bytes);
        if (folder_item) {
            // Partly cleaned: listed with what went, and an error entry for the rest.
            EXPECT_EQ(report.cleaned_items, std::vector<std::string>{items[0].path});
            EXPECT_EQ(report.errors,
                      (std::vector<CleanError>{
                          {items[0].path, "清理已取消，目录未清理完", ErrorReason::cancelled}}));
        } else {
            EXPECT_EQ(report.cleaned_items, gone);
            EXPECT_TRUE(report.errors.empty());
        }
        ASSERT_FALSE(observer.reports.empty());
        EXPECT_EQ(observer.reports.back().files_removed, kCancelAfter);
        EXPECT_EQ(observer.reports.back().bytes_freed, gone_bytes);
        EXPECT_EQ(observer.reports.back().items_total, items.size());

        // The set holds one whole copy of every file that went, and nothing else.
        const auto manifest = read_backup_manifest(report.backup_set);
        ASSERT_TRUE(manifest) << manifest.error().description;
        std::set<std::string> originals;
        for (const BackupCopy& copy : manifest.value().copies) {
            originals.insert(copy.original);
            EXPECT_EQ(contents_of(join_path(report.backup_set, copy.copy)),
                      original_contents[copy.original]);
        }
        EXPECT_EQ(originals, std::set<std::string>(gone.begin(), gone.end()));
        std::size_t files_in_set = 0;
        std::vector<std::string> pending{report.backup_set};
        while (!pending.empty()) {
            const std::string at = pending.back();
            pending.pop_back();
            const auto listing = platform::list_directory(at);
            ASSERT_TRUE(listing) << at;
            for (const platform::DirEntry& entry : listing.value()) {
                if (entry.type == platform::FileType::directory) {
                    pending.push_back(join_path(at, entry.name));
                } else if (entry.name != kBackupManifestName) {
                    ++files_in_set;
                }
            }
        }
        EXPECT_EQ(files_in_set, kCancelAfter);
    }
}

// Writes `contents` to `file`, or renames another file of them over it, given the last-write
// time `file` had.
void change_file(const std::string& file, const std::string& contents, bool swapped) {
    if (!swapped) {
        testing::write_file_at(file, contents);
        return;
    }
    const std::string other = file + ".new";
    testing::write_file_at(other, contents);
    testing::set_last_write(other, platform::status(file).value().last_write);
    ASSERT_TRUE(platform::rename_replacing(other, file));
}

// Changes every file of `files` once the first has gone, as another program at work on the
// files of a folder while its clean waits for the disk.
struct ChangeAfterFirstRemoval : ProgressObserver {
    ChangeAfterFirstRemoval(std::vector<std::string> files,
                            std::function<void(const std::string&)> change)
        : files(std::move(files)), change(std::move(change)) {}
    void clean_progress(const CleanProgress& progress) override {
        if (progress.files_removed >= 1 && !changed) {
            changed = true;
            for (const std::string& file : files) {
                if (platform::exists(file)) {
                    change(file);
                }
            }
        }
    }
    ProgressClock report_clock() const override {
        return &testing::clock_an_interval_on_at_each_read;
    }
    std::vector<std::string> files;
    std::function<void(const std::string&)> change;
    bool changed = false;
};

// A file written to, or swapped for another of the same size and time, between its copy and
// its removal is no longer what its copy holds: it stays, with an error entry, and only the
// files that went count as freed.
TEST_F(CleanCancel, AFileChangedAfterItsCopyStays) {
    const auto written_to = [](const std::string& file) { return contents_of(file) + " and more"; };
    const auto same_size = [](const std::string& file) {
        return std::string(contents_of(file).size(), 'z');
    };
    struct Case {
        const char* folder;
        std::function<std::string(const std::string&)> new_contents;
        bool swapped;  // another file renamed over it, with its size and last-write time
    };
    for (const Case& change : {Case{"busy", written_to, false}, Case{"swapped", same_size, true}}) {
        SCOPED_TRACE(change.folder);
#ifdef _WIN32
        if (change.swapped) {
            continue;  // Windows reads a file's status without opening it, which gives no identity
        }
#endif
        const std::vector<std::string> files = five_files(change.folder);
        std::map<std::string, std::uint64_t> sizes;
        std::map<std::string, std::string> changed_contents;
        for (const std::string& file : files) {
            sizes[file] = contents_of(file).size();
            changed_contents[file] = change.new_contents(file);
        }
        ChangeAfterFirstRemoval observer(files, [&](const std::string& file) {
            change_file(file, changed_contents[file], change.swapped);
        });
        const std::string folder = join_path(scratch_.path(), change.folder);

        const CleanReport report =
            engine_.clean_selected({{.path = folder, .type = "temp"}}, {}, &observer);

        ASSERT_TRUE(observer.changed);
        std::vector<std::string> gone;
        std::vector<std::string> changed;
        for (const std::string& file : files) {
            (platform::exists(file) ? changed : gone).push_back(file);
        }
        ASSERT_EQ(gone.size(), 1u);
        EXPECT_EQ(report.freed_space, sizes[gone[0]]);
        std::vector<std::string> refused;
        for (const CleanError& error : report.errors) {
            if (error.error.find("文件在备份后已更改") != std::string::npos) {
                EXPECT_EQ(error.reason, ErrorReason::backup_failed);
                refused.push_back(error.path);
            }
        }
        std::sort(refused.begin(), refused.end());  // in the folder's listing order
        EXPECT_EQ(refused, changed);
        for (const std::string& file : changed) {
            EXPECT_EQ(contents_of(file), changed_contents[file]) << file;
        }
    }
}

// Calls `on_line` with each line written to it, as the engine log writes them.
class LineHook : public std::streambuf {
  public:
    explicit LineHook(std::function<void(const std::string&)> on_line)
        : on_line_(std::move(on_line)) {}

  private:
    int overflow(int c) override {
        if (c != traits_type::eof()) {
            line_ += static_cast<char>(c);
            if (c == '\n') {
                on_line_(std::exchange(line_, {}));
            }
        }
        return traits_type::not_eof(c);
    }
    std::function<void(const std::string&)> on_line_;
    std::string line_;
};

// A single-file item written to, or swapped for another of its size and time, once its copy
// is made and before it goes, stays with an error entry; the copy stays in the set.
TEST_F(CleanCancel, ASingleFileChangedAfterItsCopyStays) {
    for (const bool swapped : {false, true}) {
        SCOPED_TRACE(swapped ? "swapped" : "written to");
#ifdef _WIN32
        if (swapped) {
            continue;  // Windows reads a file's status without opening it, which gives no identity
        }
#endif
        const std::string file =
            scratch_.write_file(swapped ? "single\\swapped.tmp" : "single\\busy.tmp", "before");
        const std::string changed(6, 'z');
        LineHook hook([&](const std::string& line) {
            if (line.find(testing::logged("已备份文件: " + file)) != std::string::npos) {
                change_file(file, changed, swapped);
            }
        });
        std::ostream log(&hook);
        engine_log::open_stream(log);
        const CleanReport report = engine_.clean_selected({{.path = file, .type = "temp"}});
        engine_log::open_stream(std::cerr);

        EXPECT_EQ(contents_of(file), changed);
        EXPECT_EQ(report.freed_space, 0u);
        ASSERT_EQ(report.errors.size(), 1u);
        EXPECT_EQ(report.errors[0].path, file);
        EXPECT_EQ(report.errors[0].reason, ErrorReason::backup_failed);
        EXPECT_NE(report.errors[0].error.find("文件在备份后已更改"), std::string::npos);
    }
}

// A stop asked before the clean begins, as by a Cancel pressed just as it starts: nothing
// goes, and the report says that it was cancelled.
TEST_F(CleanCancel, CleanStoppedBeforeItBeginsTouchesNothing) {
    const std::vector<std::string> files = five_files("early");
    std::vector<ScanItem> items;
    for (const std::string& file : files) {
        items.push_back({.path = file, .type = "temp"});
    }
    std::stop_source stop;
    stop.request_stop();

    const CleanReport report = engine_.clean_selected(items, stop.get_token());
    EXPECT_TRUE(report.cancelled);
    EXPECT_TRUE(report.cleaned_items.empty());
    EXPECT_EQ(report.freed_space, 0u);
    for (const std::string& file : files) {
        EXPECT_TRUE(platform::is_regular_file(file)) << file;
    }
}

}  // namespace
}  // namespace tesvane
