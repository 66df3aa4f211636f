// tesvane-cli killed (SIGKILL) in the middle of a clean with backup: wherever the kill lands,
// every original that is gone comes back byte for byte with `restore SET`; and two cleans
// started together fill two sets, each restorable.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <map>
#include <thread>

#include "cli_run_fixture.h"

extern char** environ;

namespace tesvane {
namespace {

using Clock = std::chrono::steady_clock;

std::string read_text(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class CliKill : public CliRun {
  protected:
    fs::path temp() const { return scratch_ / "prefix" / "drive_c" / "windows" / "temp"; }

    // Lays out the originals of one clean, anew: a folder item "<tag>cache" of `small` small
    // files and three of 256 KiB in a subfolder, and three single-file items. Returns the
    // items file; `originals` gets every file with its contents.
    std::string lay_out(const std::string& tag, int small,
                        std::map<fs::path, std::string>& originals) const {
        const fs::path folder = temp() / (tag + "cache");
        fs::remove_all(folder);
        fs::create_directories(folder / "big");
        const auto add = [&](const fs::path& path, std::string contents) {
            std::ofstream(path, std::ios::binary) << contents;
            originals[path] = std::move(contents);
        };
        for (int index = 0; index < small; ++index) {
            add(folder / ("f" + std::to_string(index) + ".tmp"),
                tag + " small " + std::string(static_cast<std::size_t>(index % 97), 'x'));
        }
        for (int index = 0; index < 3; ++index) {
            std::string large(256 << 10, '\0');
            for (std::size_t at = 0; at < large.size(); ++at) {
                large[at] = static_cast<char>((at * 131 + static_cast<std::size_t>(index)) % 251);
            }
            add(folder / "big" / ("large" + std::to_string(index) + ".bin"), large);
        }
        std::string items = R"([{"path":"C:\\Windows\\Temp\\)" + tag + R"(cache","type":"temp"})";
        for (int index = 0; index < 3; ++index) {
            const std::string name = tag + "single" + std::to_string(index) + ".log";
            add(temp() / name, name + " contents");
            items += R"(,{"path":"C:\\Windows\\Temp\\)" + name + R"(","type":"logs"})";
        }
        return write(tag + "items.json", items + "]");
    }

    // Starts a clean with backup of the items into `backups`.
    pid_t start_clean(const std::string& items, const fs::path& backups,
                      const std::string& tag) const {
        // Each with a settings folder of its own: the clean lock is taken in the settings
        // folder, and two cleans that share one never run at once.
        const std::string settings = (scratch_ / (tag + "settings") / "settings.json").string();
        std::vector<std::string> arguments =
            env_arguments({"--settings", settings, "clean", "--items", items, "--no-simulate",
                           "--backup-dir", backups.string()});
        arguments.insert(arguments.begin(), "env");
        std::vector<char*> argv;
        for (const std::string& argument : arguments) {
            argv.push_back(const_cast<char*>(argument.c_str()));
        }
        argv.push_back(nullptr);
        const std::string output = (scratch_ / (tag + "stdout")).string();
        posix_spawn_file_actions_t files;
        posix_spawn_file_actions_init(&files);
        posix_spawn_file_actions_addopen(&files, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        posix_spawn_file_actions_addopen(&files, 2, "/dev/null", O_WRONLY, 0);
        pid_t child = -1;
        const int spawned = posix_spawnp(&child, "env", &files, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&files);
        EXPECT_EQ(spawned, 0);
        return child;
    }

    static int wait_for(pid_t child) {
        int status = 0;
        EXPECT_EQ(waitpid(child, &status, 0), child);
        return status;
    }

    // Restores every set in `backups`, then checks that every original is there as it was.
    // Returns how many were gone before the restore.
    std::size_t restore_and_check(const fs::path& backups,
                                  const std::map<fs::path, std::string>& originals,
                                  const std::string& when) const {
        std::size_t gone = 0;
        for (const auto& [path, contents] : originals) {
            gone += fs::exists(path) ? 0 : 1;
        }
        std::vector<fs::path> sets;
        if (fs::exists(backups)) {
            for (const auto& entry : fs::directory_iterator(backups)) {
                sets.push_back(entry.path());
            }
        }
        for (const fs::path& set : sets) {
            const CliResult restored =
                run({"restore", set.string(), "--backup-dir", backups.string()});
            // A set killed before its manifest was written holds no copy of anything gone.
            if (restored.exit_code != 0 && gone > 0) {
                ADD_FAILURE() << when << ": restore of " << set << " failed: " << restored.error;
            }
        }
        for (const auto& [path, contents] : originals) {
            if (!fs::exists(path) || read_text(path) != contents) {
                ADD_FAILURE() << when << ": " << path << " is not back as it was";
            }
        }
        return gone;
    }
};

TEST_F(CliKill, EveryRemovedOriginalIsRestorableWhereverAKillLands) {
    // A whole clean first: everything goes, the set holds it all, no journal stays.
    std::map<fs::path, std::string> originals;
    std::string items = lay_out("", 150, originals);
    const Clock::time_point started = Clock::now();
    const int status = wait_for(start_clean(items, scratch_ / "whole", ""));
    const Clock::duration whole = Clock::now() - started;
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << read_text(scratch_ / "stdout");
    ASSERT_EQ(std::distance(fs::directory_iterator(scratch_ / "whole"), {}), 1);
    const fs::path set = fs::directory_iterator(scratch_ / "whole")->path();
    EXPECT_FALSE(fs::exists(set / "tesvane-set.journal"));
    EXPECT_EQ(restore_and_check(scratch_ / "whole", originals, "whole clean"), originals.size());

    // Then kills spread over the time such a clean takes, each on a fresh layout.
    constexpr int kKills = 8;
    for (int kill_at = 0; kill_at < kKills; ++kill_at) {
        originals.clear();
        items = lay_out("", 150, originals);
        const fs::path backups = scratch_ / ("killed" + std::to_string(kill_at));
        const pid_t child = start_clean(items, backups, "");
        std::this_thread::sleep_for(whole * (2 * kill_at + 1) / (2 * kKills));
        kill(child, SIGKILL);
        wait_for(child);
        restore_and_check(backups, originals, "kill " + std::to_string(kill_at));
    }
}

TEST_F(CliKill, TwoCleansStartedTogetherFillTwoSetsBothRestorable) {
    std::map<fs::path, std::string> originals;
    const std::string first = lay_out("a", 100, originals);
    const std::string second = lay_out("b", 100, originals);
    const fs::path backups = scratch_ / "backups";
    fs::create_directories(backups);
    const pid_t one = start_clean(first, backups, "a");
    const pid_t other = start_clean(second, backups, "b");
    for (const pid_t child : {one, other}) {
        const int status = wait_for(child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(backups), {}), 2);
    EXPECT_EQ(restore_and_check(backups, originals, "two cleans"), originals.size());
}

}  // namespace
}  // namespace tesvane
