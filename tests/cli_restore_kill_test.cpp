// tesvane-cli restore killed (SIGKILL) at many points of a restore of a set with one large file
// and many small ones: no original path ever holds part of a file, and a second restore brings
// every file back byte for byte, leaving nothing of the killed one behind.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <map>
#include <thread>

#include "cli_run_fixture.h"
#include "json_output.h"

extern char** environ;

namespace tesvane {
namespace {

constexpr std::size_t kLargeSize = 24 << 20;
constexpr int kSmallFiles = 60;
constexpr int kKills = 10;

std::string read_text(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class CliRestoreKill : public CliRun {
  protected:
    fs::path data() const { return scratch_ / "prefix" / "drive_c" / "data"; }

    // Lays out the files and cleans them with backup copies: the set to restore.
    void clean_with_backup() {
        std::string large(kLargeSize, '\0');
        for (std::size_t index = 0; index < large.size(); ++index) {
            large[index] = static_cast<char>(index * 31 + index / 4093);
        }
        files_["large.bin"] = std::move(large);
        for (int index = 0; index < kSmallFiles; ++index) {
            const std::string name = "small\\" + std::to_string(index) + ".txt";
            files_[name] = std::string(100 + index * 37, static_cast<char>('a' + index % 26));
        }
        std::string items = "[";
        for (const auto& [name, contents] : files_) {
            fs::path path = data();
            for (std::size_t start = 0; start <= name.size();) {
                const std::size_t end = std::min(name.find('\\', start), name.size());
                path /= name.substr(start, end - start);
                start = end + 1;
            }
            fs::create_directories(path.parent_path());
            std::ofstream(path, std::ios::binary) << contents;
            paths_[name] = path;
            paths_by_native_[path] = name;
            items += std::string(items.size() > 1 ? "," : "") +
                     cli::Json{{"path", "C:\\data\\" + name}, {"type", "temp"}}.dump();
        }
        const CliResult cleaned = run({"clean", "--items", write("items.json", items + "]"),
                                       "--no-simulate", "--backup", "--backup-dir", backups()});
        ASSERT_EQ(cleaned.exit_code, 0) << cleaned.error;
        for (const auto& entry : fs::directory_iterator(backups())) {
            set_ = entry.path().string();
        }
        for (const auto& [name, path] : paths_) {
            ASSERT_FALSE(fs::exists(path)) << name;
        }
    }

    std::string backups() const { return (scratch_ / "backups").string(); }

    std::vector<std::string> restore_arguments(bool skip_existing) const {
        std::vector<std::string> arguments = {"restore", set_, "--backup-dir", backups()};
        if (skip_existing) {
            arguments.push_back("--skip-existing");
        }
        return arguments;
    }

    // Starts a restore, kills it after `delay` and waits for it to end.
    void kill_restore_after(std::chrono::microseconds delay) const {
        std::vector<std::string> arguments = env_arguments(restore_arguments(false));
        arguments.insert(arguments.begin(), "env");
        std::vector<char*> argv;
        for (const std::string& argument : arguments) {
            argv.push_back(const_cast<char*>(argument.c_str()));
        }
        argv.push_back(nullptr);
        pid_t child = 0;
        ASSERT_EQ(posix_spawnp(&child, "env", nullptr, nullptr, argv.data(), environ), 0);
        std::this_thread::sleep_for(delay);
        kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
    }

    // Every original path holds its whole file or nothing; besides them the folders hold at
    // most a temporary for each file not in place (those of the batch in flight). The number
    // of whole files.
    int check_no_partial_file() const {
        int whole = 0;
        for (const auto& [name, path] : paths_) {
            if (fs::exists(fs::symlink_status(path))) {
                EXPECT_TRUE(read_text(path) == files_.at(name)) << "part of " << name;
                ++whole;
            }
        }
        int temporaries = 0;
        for (const auto& entry : fs::recursive_directory_iterator(data())) {
            const std::string name = entry.path().filename().string();
            if (entry.is_regular_file() && !paths_by_native_.contains(entry.path())) {
                EXPECT_TRUE(name.starts_with(".tesvane-restore-")) << entry.path();
                ++temporaries;
            }
        }
        EXPECT_LE(temporaries, static_cast<int>(paths_.size()) - whole);
        return whole;
    }

    void remove_originals() const {
        for (const auto& [name, path] : paths_) {
            fs::remove(path);
        }
    }

    std::map<std::string, std::string> files_;  // name under C:\data -> contents
    std::map<std::string, fs::path> paths_;
    std::map<fs::path, std::string> paths_by_native_;
    std::string set_;
};

TEST_F(CliRestoreKill, AKilledRestoreLeavesNoPartialFileAndTheNextCompletesEveryFile) {
    clean_with_backup();
    // One whole restore tells how long a restore runs; the kills spread over that time.
    const auto started = std::chrono::steady_clock::now();
    const CliResult whole = run(restore_arguments(false));
    const auto duration = std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::steady_clock::now() - started);
    ASSERT_EQ(whole.exit_code, 0) << whole.error;
    EXPECT_EQ(check_no_partial_file(), static_cast<int>(files_.size()));

    for (int kill_point = 0; kill_point < kKills; ++kill_point) {
        SCOPED_TRACE(kill_point);
        remove_originals();
        kill_restore_after(duration * kill_point / kKills);
        check_no_partial_file();

        const CliResult second = run(restore_arguments(true));
        ASSERT_EQ(second.exit_code, 0) << second.error;
        const cli::Json report = cli::Json::parse(second.output);
        EXPECT_TRUE(report["errors"].empty()) << report["errors"].dump();
        EXPECT_EQ(report["restored"].size() + report["skipped"].size(), files_.size());
        for (const cli::Json& restored : report["restored"]) {
            EXPECT_EQ(restored["restored_to"], restored["original"]);
        }
        // Every file whole, and nothing else: the killed restore's temporary is gone.
        EXPECT_EQ(check_no_partial_file(), static_cast<int>(files_.size()));
        std::size_t entries = 0;
        for (const auto& entry : fs::recursive_directory_iterator(data())) {
            entries += entry.is_regular_file() ? 1 : 0;
        }
        EXPECT_EQ(entries, files_.size());
    }
}

}  // namespace
}  // namespace tesvane
