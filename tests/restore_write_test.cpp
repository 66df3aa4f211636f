// How a restore writes: under a temporary name, renamed into place without replacing anything;
// what a killed restore left is recognised and completed, never taken for the file; a file
// whose folder was swapped away is no restored file of the report; a name there in another
// letter case is taken; chosen originals match however they are spelled.
#include <gtest/gtest.h>

#include "backup_manifest.h"
#include "report_clock.h"
#include "restore_targets.h"
#include "test_support.h"
#include "tesvane/cleaner_logic.h"
#include "tesvane/path_text.h"
#include "tesvane/platform/open_folder.h"

namespace tesvane {

void PrintTo(const RestoredFile& file, std::ostream* out);

namespace {

using testing::contents_of;
using testing::names_in;

using platform::OpenFolder;

// Bytes that differ along the file, so a cut copy is told from a whole one.
std::string patterned(std::size_t size) {
    std::string text(size, '\0');
    for (std::size_t index = 0; index < size; ++index) {
        text[index] = static_cast<char>('a' + (index * 7 + index / 251) % 26);
    }
    return text;
}

OpenFolder opened(const std::string& path) {
    auto folder = OpenFolder::open_beneath_drive(path);
    EXPECT_TRUE(folder) << path;
    return std::move(folder.value());
}

class RestoreWrite : public ::testing::Test {
  protected:
    RestoreWrite() : engine_(environment_) {
        engine_.set_options({.simulate = false, .backup = true, .backup_dir = backup_dir_});
    }

    // A set made by a real clean with backup of the files at `relative` paths under work.
    std::string cleaned_set(const std::vector<std::pair<std::string, std::string>>& files) {
        std::vector<ScanItem> items;
        for (const auto& [relative, contents] : files) {
            items.push_back(
                {.path = scratch_.write_file("work\\" + relative, contents), .type = "temp"});
        }
        const CleanReport cleaned = engine_.clean_selected(items);
        EXPECT_TRUE(cleaned.errors.empty());
        return cleaned.backup_set;
    }

    // A set whose manifest lists the files at `relative` paths under work in this order.
    std::string listed_set(const std::vector<std::pair<std::string, std::string>>& files) {
        const std::string set = join_path(backup_dir_, "20240101_120000");
        EXPECT_TRUE(platform::create_directories(set));
        auto manifest = BackupSetManifest::open(set, platform::FileTime{});
        EXPECT_TRUE(manifest);
        for (std::size_t index = 0; index < files.size(); ++index) {
            const std::string copy = "copy" + std::to_string(index) + ".bin";
            testing::write_file_at(join_path(set, copy), files[index].second);
            EXPECT_TRUE(manifest.value().add(join_path(work_, files[index].first), copy));
        }
        EXPECT_TRUE(manifest.value().save());
        return set;
    }

    RestoreReport restore(const std::string& set, std::vector<std::string> originals = {},
                          ExistingFile existing = ExistingFile::restore_beside) {
        return engine_.restore_backup(
            {.set_folder = set, .originals = std::move(originals), .existing = existing});
    }

    testing::ScopedTrash trash_;
    testing::ScratchFolder scratch_;
    testing::FakeEnvironment environment_{{"TMPDIR", scratch_.path()}};
    std::string backup_dir_ = join_path(scratch_.path(), "backups");
    std::string work_ = scratch_.make_folder("work");
    CleanerLogic engine_;
};

// What a killed restore leaves at the temporary name is never the file: the next restore puts
// the whole file at its own path (not beside, not skipped) and removes the leftover; a file
// there that is not a cut copy is someone's and stays.
TEST_F(RestoreWrite, ALeftoverOfAKilledRestoreIsCompletedAndAnythingElseThereIsLeftAlone) {
    const std::string contents = patterned(300000);
    const std::string set = cleaned_set({{"big.bin", contents}});
    const std::string big = join_path(work_, "big.bin");
    const std::string temporary = join_path(work_, restore_temporary_name("big.bin"));
    struct Case {
        const char* what;
        std::string at_temporary;
        bool leftover;
    };
    const std::vector<Case> cases = {
        {"a copy cut short", contents.substr(0, 70000), true},
        {"an empty file", "", true},
        {"a whole copy not yet renamed", contents, true},
        {"a file of other bytes", "the user's own notes", false},
        {"a longer file beginning with the copy", contents + "more", false},
    };
    for (const Case& planted : cases) {
        SCOPED_TRACE(planted.what);
        testing::write_file_at(temporary, planted.at_temporary);
        const RestoreReport report = restore(set, {}, ExistingFile::skip);
        EXPECT_TRUE(report.skipped.empty());
        if (planted.leftover) {
            EXPECT_TRUE(report.errors.empty());
            EXPECT_EQ(report.restored, (std::vector<RestoredFile>{{big, big, contents.size()}}));
            EXPECT_EQ(contents_of(big), contents);
            EXPECT_EQ(names_in(work_), std::vector<std::string>{"big.bin"});
            ASSERT_TRUE(platform::remove_file(big));
        } else {
            EXPECT_TRUE(report.restored.empty());
            ASSERT_EQ(report.errors.size(), 1u);
            EXPECT_EQ(report.errors[0].path, big);
            EXPECT_FALSE(platform::exists(big));
            EXPECT_EQ(contents_of(temporary), planted.at_temporary);
            ASSERT_TRUE(platform::remove_file(temporary));
        }
    }
}

// The rename into place loses to a file created at the target after the name looked free; a
// second restore of the same file meanwhile leaves the held temporary alone; a staged file
// dropped without a name leaves nothing behind.
TEST_F(RestoreWrite, TheRenameNeverReplacesAFileCreatedAtTheTargetMeanwhile) {
    const std::string contents = patterned(100000);
    scratch_.write_file("copies\\copy.bin", contents);
    const std::string target = scratch_.make_folder("target");
    const OpenFolder from = opened(join_path(scratch_.path(), "copies"));
    const OpenFolder to = opened(target);
    const std::string temporary = restore_temporary_name("file.txt");
    {
        auto staged = from.stage_copy("copy.bin", to, temporary);
        ASSERT_TRUE(staged) << staged.error().description;
        EXPECT_FALSE(from.stage_copy("copy.bin", to, temporary));
        testing::write_file_at(join_path(target, "file.txt"), "created meanwhile");

        const auto refused = staged.value().place("file.txt");
        ASSERT_FALSE(refused);
        EXPECT_EQ(refused.error().kind, platform::ErrorKind::already_exists);
        const auto beside = staged.value().place("file (restored).txt");
        ASSERT_TRUE(beside) << beside.error().description;
        const auto identity = to.entry_identity("file (restored).txt");
        ASSERT_TRUE(identity);
        EXPECT_EQ(beside.value(), identity.value());
    }
    EXPECT_EQ(contents_of(join_path(target, "file.txt")), "created meanwhile");
    EXPECT_EQ(contents_of(join_path(target, "file (restored).txt")), contents);
    {
        auto dropped = from.stage_copy("copy.bin", to, temporary);
        ASSERT_TRUE(dropped) << dropped.error().description;
    }
    EXPECT_EQ(names_in(target), (std::vector<std::string>{"file (restored).txt", "file.txt"}));
}

// Renames a folder away and puts an empty one at its path once `after` files are restored.
// Its clock moves on a whole interval between two reports, so that every file is reported.
class SwapFolder : public ProgressObserver {
  public:
    SwapFolder(std::string folder, std::size_t after) : folder_(std::move(folder)), after_(after) {}
    ProgressClock report_clock() const override {
        return &testing::clock_an_interval_on_at_each_read;
    }
    void restore_progress(const RestoreProgress& progress) override {
        if (progress.files_done == after_ && !swapped) {
            swapped = platform::rename_replacing(folder_, folder_ + " moved").ok() &&
                      platform::create_directories(folder_).ok();
        }
    }
    bool swapped = false;

  private:
    std::string folder_;
    std::size_t after_;
};

// A folder renamed away and replaced while the restore runs: what went into it is no longer
// at the paths the report would name, so those files are error entries and the bytes leave
// the total; the files themselves are not lost, and the next restore brings them back.
TEST_F(RestoreWrite, AFolderSwappedDuringTheRestoreGivesErrorsNotSuccesses) {
    const std::string set = listed_set(
        {{"dir\\a.txt", "a"}, {"other\\x.txt", "xx"}, {"dir\\b.txt", "bbb"}, {"dir\\c.txt", "c"}});
    const std::string dir = join_path(work_, "dir");
    const auto in_dir = [&](const char* name) { return join_path(dir, name); };
    const std::string x = join_path(work_, "other\\x.txt");
    struct Case {
        std::size_t after;
        std::vector<std::string> displaced;
    };
#ifdef _WIN32
    GTEST_SKIP() << "Windows lets nobody rename a folder the restore holds open, and a batch "
                    "holds open the folders of its files";
#endif
    const std::vector<Case> cases = {{2, {in_dir("a.txt")}},
                                     {3, {in_dir("a.txt"), in_dir("b.txt"), in_dir("c.txt")}}};
    for (const Case& swap : cases) {
        SCOPED_TRACE(swap.after);
        SwapFolder observer(dir, swap.after);
        const RestoreReport report = engine_.restore_backup({.set_folder = set}, {}, &observer);
        ASSERT_TRUE(observer.swapped);

        std::vector<std::string> restored;
        std::uint64_t bytes = 0;
        for (const RestoredFile& file : report.restored) {
            EXPECT_EQ(contents_of(file.restored_to).size(), file.size) << file.restored_to;
            restored.push_back(file.original);
            bytes += file.size;
        }
        EXPECT_EQ(report.restored_bytes, bytes);
        std::vector<std::string> errors;
        for (const CleanError& error : report.errors) {
            EXPECT_EQ(error.error, "恢复的文件已不在原路径");
            EXPECT_EQ(error.reason, ErrorReason::displaced);
            errors.push_back(error.path);
        }
        EXPECT_EQ(errors, swap.displaced);
        EXPECT_EQ(restored.size() + errors.size(), 4u);
        EXPECT_EQ(contents_of(join_path(dir + " moved", "a.txt")), "a");

        const RestoreReport again = restore(set, {}, ExistingFile::skip);
        std::vector<std::string> back;
        for (const RestoredFile& file : again.restored) {
            back.push_back(file.original);
        }
        EXPECT_EQ(back, swap.displaced);
        EXPECT_TRUE(again.errors.empty());
        for (const std::string& path : {in_dir("a.txt"), in_dir("b.txt"), in_dir("c.txt"), x}) {
            ASSERT_TRUE(platform::remove_file(path)) << path;
        }
        ASSERT_TRUE(platform::remove_tree(dir + " moved"));
    }
}

// A name in the folder in another letter case is the same name, as Windows matches it: the
// copy goes beside it, spelled as the folder spells it, and past a beside name taken in
// another case too; the files there stay as they are.
TEST_F(RestoreWrite, ANameThereInAnotherLetterCaseIsTakenAsThere) {
    const std::string original = join_path(work_, "report.txt");
    const std::string set = listed_set({{"report.txt", "copy"}});
    struct Case {
        std::vector<std::string> there;
        std::string restored_to;
    };
    const std::vector<Case> cases = {
        {{"REPORT.TXT"}, "REPORT (restored).TXT"},
        {{"Report.txt", "report (Restored).txt"}, "Report (restored 2).txt"},
    };
    for (const Case& taken : cases) {
        SCOPED_TRACE(taken.there.front());
        for (const std::string& name : taken.there) {
            scratch_.write_file("work\\" + name, name);
        }
        const RestoreReport report = restore(set);
        const std::string beside = join_path(work_, taken.restored_to);
        EXPECT_EQ(report.restored, (std::vector<RestoredFile>{{original, beside, 4}}));
        EXPECT_EQ(contents_of(beside), "copy");
        for (const std::string& name : taken.there) {
            EXPECT_EQ(contents_of(join_path(work_, name)), name);
        }
        ASSERT_TRUE(platform::remove_tree(work_));
        EXPECT_TRUE(platform::create_directories(work_));
    }
}

// A simulation names the paths the restore then takes: an original that another names in
// other letter case, past beside names taken, and a name there in a letter case only Windows
// folds beyond ASCII each go beside, in the simulation as in the restore; an original the
// manifest lists twice is restored once; the files there stay as they are.
TEST_F(RestoreWrite, ASimulationNamesThePathsTheRestoreTakes) {
    struct Case {
        std::vector<std::string> there;
        std::vector<std::string> originals;
        std::size_t restored = 0;
    };
    const std::vector<Case> cases = {
        {{}, {"a.txt", "a.txt"}, 1},
        {{}, {"Report.txt", "report.txt"}, 2},
        {{"x.txt", "X (restored).txt"}, {"x.txt", "X.txt"}, 2},
        {{"\xC3\x84.txt"}, {"\xC3\xA4.txt"}, 1},  // "Ä.txt" there, "ä.txt" restored
    };
    for (const Case& taken : cases) {
        SCOPED_TRACE(taken.originals.front());
        for (const std::string& name : taken.there) {
            scratch_.write_file("work\\" + name, name);
        }
        std::vector<std::pair<std::string, std::string>> files;
        for (const std::string& original : taken.originals) {
            files.emplace_back(original, "copy of " + original);
        }
        const std::string set = listed_set(files);
        const RestoreReport simulated =
            engine_.restore_backup({.set_folder = set, .simulate = true});
        const RestoreReport restored = restore(set);
        EXPECT_EQ(simulated.restored, restored.restored);
        EXPECT_EQ(restored.restored.size(), taken.restored);
        for (const RestoredFile& file : restored.restored) {
            EXPECT_EQ(contents_of(file.restored_to),
                      "copy of " + std::string(file_name_of(file.original)));
        }
        for (const std::string& name : taken.there) {
            EXPECT_EQ(contents_of(join_path(work_, name)), name);
        }
        ASSERT_TRUE(platform::remove_tree(work_));
        ASSERT_TRUE(platform::remove_tree(set));
        EXPECT_TRUE(platform::create_directories(work_));
    }
}

// Writes a file at `path` once `after` files are restored, as another program might. Its
// clock moves on a whole interval between two reports, so that every file is reported.
class CreateFileMeanwhile : public ProgressObserver {
  public:
    CreateFileMeanwhile(std::string path, std::size_t after)
        : path_(std::move(path)), after_(after) {}
    ProgressClock report_clock() const override {
        return &testing::clock_an_interval_on_at_each_read;
    }
    void restore_progress(const RestoreProgress& progress) override {
        if (progress.files_done == after_ && !created) {
            testing::write_file_at(path_, "created meanwhile");
            created = true;
        }
    }
    bool created = false;

  private:
    std::string path_;
    std::size_t after_;
};

// A file created in the folder after the restore listed it keeps its bytes, and the copy goes
// beside it, in a simulation as in a restore.
TEST_F(RestoreWrite, AFileCreatedAfterTheListingIsNeitherReplacedNorNamedFree) {
    const std::string set = listed_set({{"dir\\a.txt", "a"}, {"dir\\b.txt", "bb"}});
    const std::string b = join_path(work_, "dir\\b.txt");
    const std::string beside = join_path(work_, "dir\\b (restored).txt");
    EXPECT_TRUE(platform::create_directories(join_path(work_, "dir")));
    for (const bool simulate : {true, false}) {
        SCOPED_TRACE(simulate);
        CreateFileMeanwhile observer(b, 1);
        const RestoreReport report =
            engine_.restore_backup({.set_folder = set, .simulate = simulate}, {}, &observer);
        ASSERT_TRUE(observer.created);
        ASSERT_EQ(report.restored.size(), 2u);
        EXPECT_EQ(report.restored[1], (RestoredFile{b, beside, 2}));
        EXPECT_EQ(contents_of(b), "created meanwhile");
        EXPECT_EQ(contents_of(beside), simulate ? "<unreadable>" : "bb");
        ASSERT_TRUE(platform::remove_file(b));
        if (!simulate) {
            ASSERT_TRUE(platform::remove_file(beside));
            ASSERT_TRUE(platform::remove_file(join_path(work_, "dir\\a.txt")));
        }
    }
}

// Chosen originals match the manifest's however they are spelled (letter case, "/", a
// trailing separator or dot), each copy once however often it is asked, in manifest order.
TEST_F(RestoreWrite, ChosenOriginalsMatchTheirNormalizedForm) {
    const std::string set = cleaned_set({{"a.txt", "a"}, {"sub\\b.txt", "bb"}, {"c.txt", "c"}});
    const std::string a = join_path(work_, "a.txt");
    const std::string b = join_path(work_, "sub\\b.txt");
    std::string b_spelled = lower_ascii(b);
    std::replace(b_spelled.begin(), b_spelled.end(), '\\', '/');
    const std::string missing = join_path(work_, "gone.txt");

    const RestoreReport report = restore(set, {b_spelled, a, b, missing, a + "\\", a + "."});
    EXPECT_EQ(report.restored, (std::vector<RestoredFile>{{a, a, 1}, {b, b, 2}}));
    EXPECT_EQ(report.errors,
              (std::vector<CleanError>{{missing, "备份集中没有此文件", ErrorReason::not_in_set}}));
    EXPECT_FALSE(platform::exists(join_path(work_, "c.txt")));
}

}  // namespace
}  // namespace tesvane
