// tesvane-cli keep end to end: the list in a settings file of the test's own, refused paths
// that write nothing, and scan and clean leaving kept paths alone.
#include <gtest/gtest.h>

#include "cli_run_fixture.h"
#include "json_output.h"

namespace tesvane {
namespace {

std::vector<std::string> kept_paths(const CliResult& result) {
    return cli::Json::parse(result.output)["keep"].get<std::vector<std::string>>();
}

std::string contents_of(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST_F(CliRun, KeepAddListAndRemoveChangeTheSettingsFile) {
    const std::string settings = (scratch_ / "mine" / "settings.json").string();
    const CliResult added = run({"--settings", settings, "keep", "add", "c:/Temp/../Temp/x\\",
                                 "C:\\Users\\me\\big.iso", "C:\\TEMP\\X"});
    ASSERT_EQ(added.exit_code, 0) << added.error;
    const std::vector<std::string> both = {"C:\\Temp\\x", "C:\\Users\\me\\big.iso"};
    EXPECT_EQ(kept_paths(added), both);
    EXPECT_EQ(kept_paths(run({"keep", "list", "--settings", settings})), both);

    const std::string before = contents_of(settings);
    const std::vector<std::pair<std::vector<std::string>, int>> refused = {
        {{"keep", "add", "C:\\ok", "relative\\path"}, 2},
        {{"keep", "add", "D:\\other\\drive"}, 2},
        {{"keep", "remove", "C:\\Temp\\x", "C:\\not\\kept"}, 1},
    };
    for (const auto& [arguments, code] : refused) {
        std::vector<std::string> with_settings = arguments;
        with_settings.push_back("--settings=" + settings);
        const CliResult result = run(with_settings);
        EXPECT_EQ(result.exit_code, code) << arguments.back();
        EXPECT_NE(result.error.find(arguments.back()), std::string::npos) << result.error;
        EXPECT_EQ(result.output, "");
        EXPECT_EQ(contents_of(settings), before) << arguments.back();
    }

    const CliResult removed = run({"keep", "remove", "c:\\temp\\X", "--settings", settings});
    ASSERT_EQ(removed.exit_code, 0) << removed.error;
    EXPECT_EQ(kept_paths(removed), std::vector<std::string>{"C:\\Users\\me\\big.iso"});

    // Without --settings: the user's settings folder.
    ASSERT_EQ(run({"keep", "add", "C:\\y"}).exit_code, 0);
    EXPECT_TRUE(fs::exists(scratch_ / "config" / "tesvane" / "settings.json"));
}

// keep add and keep remove take a path in any spelling, by the engine's rule; a path on
// another drive is none to keep.
TEST_F(CliRun, KeepAddAndRemoveTakeAPathInAnySpelling) {
    const std::string settings = (scratch_ / "spellings.json").string();
    const std::string path = "C:\\Tesvane Kept\\Dir";
    for (const char* spelling : {"c:\\tesvane kept\\DIR", "C:/Tesvane Kept/Dir",
                                 "C:\\Tesvane Kept\\Dir\\", "C:\\Tesvane Kept\\x\\..\\Dir."}) {
        ASSERT_EQ(run({"--settings", settings, "keep", "add", path}).exit_code, 0);
        const CliResult added = run({"--settings", settings, "keep", "add", spelling});
        ASSERT_EQ(added.exit_code, 0) << spelling << added.error;
        EXPECT_EQ(kept_paths(added), std::vector<std::string>{path}) << spelling;
        const CliResult removed = run({"--settings", settings, "keep", "remove", spelling});
        ASSERT_EQ(removed.exit_code, 0) << spelling << removed.error;
        EXPECT_TRUE(kept_paths(removed).empty()) << spelling;
    }
    ASSERT_EQ(run({"--settings", settings, "keep", "add", path}).exit_code, 0);
    EXPECT_EQ(run({"--settings", settings, "keep", "add", "D:\\Tesvane Kept\\Dir"}).exit_code, 2);
    EXPECT_EQ(run({"--settings", settings, "keep", "remove", "D:\\Tesvane Kept\\Dir"}).exit_code,
              1);
    EXPECT_EQ(kept_paths(run({"--settings", settings, "keep", "list"})),
              std::vector<std::string>{path});
}

TEST_F(CliRun, ScanAndCleanLeaveKeptPathsAlone) {
    const fs::path temp = scratch_ / "prefix" / "drive_c" / "windows" / "temp";
    fs::create_directories(temp / "kept");
    std::ofstream(temp / "kept" / "b.tmp") << "kept";
    const std::string settings = (scratch_ / "settings.json").string();
    ASSERT_EQ(run({"keep", "add", "C:\\Windows\\Temp\\Kept", "--settings", settings}).exit_code, 0);

    const CliResult scan = run({"scan", "--category", "temp", "--settings", settings});
    ASSERT_EQ(scan.exit_code, 0) << scan.error;
    const cli::Json listed = cli::Json::parse(scan.output)["temp"];
    ASSERT_EQ(listed.size(), 1u) << scan.output;
    EXPECT_EQ(listed[0]["path"], "C:\\Windows\\Temp\\a.tmp");

    // The folder item spelled as the prefix spells it: on POSIX a folder item whose last name
    // differs in letter case from the disk is passed over.
    const std::string items = write("items.json", R"([{"path":"C:\\Windows\\Temp\\kept"},
                                                      {"path":"C:\\windows\\temp"}])");
    const CliResult clean =
        run({"--settings", settings, "clean", "--items", items, "--no-simulate", "--no-backup"});
    ASSERT_EQ(clean.exit_code, 3) << clean.error;  // an item was left
    EXPECT_EQ(cli::Json::parse(clean.output)["errors"],
              cli::Json::parse(R"([{"path":"C:\\Windows\\Temp\\kept","error":"用户保留的路径"}])"));
    EXPECT_TRUE(fs::exists(temp / "kept" / "b.tmp"));
    EXPECT_FALSE(fs::exists(temp / "a.tmp"));
}

// Fifty `keep add` at once, as scripts or a second window may run them: each change is made
// under the lock on the file as it is then, so every path is kept and the next clean leaves
// all of them.
TEST_F(CliRun, ConcurrentKeepAddsLoseNoEntry) {
    constexpr int kRuns = 50;
    const fs::path temp = scratch_ / "prefix" / "drive_c" / "windows" / "temp";
    std::string script = "cd '" + scratch_.string() + "'\n";
    for (int run = 0; run < kRuns; ++run) {
        const std::string name = "k" + std::to_string(run) + ".tmp";
        std::ofstream(temp / name) << "keep";
        std::string command;
        for (const std::string& argument : env_arguments(
                 {"--settings", "settings.json", "keep", "add", "C:\\Windows\\Temp\\" + name})) {
            command += " '" + argument + "'";
        }
        script += "(env" + command + " >/dev/null 2>>errors.txt || echo failed >>errors.txt) &\n";
    }
    script += "wait\n";
    const auto ran = platform::run_process("sh", {"-c", script}, kCliTimeLimit);
    ASSERT_TRUE(ran) << ran.error().description;
    EXPECT_EQ(contents_of(scratch_ / "errors.txt"), "");

    const CliResult listed = run({"--settings", "settings.json", "keep", "list"});
    ASSERT_EQ(listed.exit_code, 0) << listed.error;
    EXPECT_EQ(kept_paths(listed).size(), std::size_t{kRuns});

    const std::string items = write("items.json", R"([{"path":"C:\\windows\\temp"}])");
    const CliResult clean = run(
        {"--settings", "settings.json", "clean", "--items", items, "--no-simulate", "--no-backup"});
    ASSERT_EQ(clean.exit_code, 0) << clean.error;
    for (int run = 0; run < kRuns; ++run) {
        EXPECT_TRUE(fs::exists(temp / ("k" + std::to_string(run) + ".tmp"))) << run;
    }
    EXPECT_FALSE(fs::exists(temp / "a.tmp"));
}

// An entry that is no full path is skipped with a warning on standard error; every other entry
// still keeps its file from the clean.
TEST_F(CliRun, ABadKeepEntryIsWarnedAboutAndTheRestIsKept) {
    const fs::path temp = scratch_ / "prefix" / "drive_c" / "windows" / "temp";
    std::ofstream(temp / "kept.tmp") << "keep";
    const std::string settings =
        write("settings.json", R"({"keep": ["relative\\x", "C:\\Windows\\Temp\\kept.tmp"]})");
    const std::string items = write("items.json", R"([{"path":"C:\\windows\\temp"}])");

    const CliResult clean =
        run({"--settings", settings, "clean", "--items", items, "--no-simulate", "--no-backup"});
    ASSERT_EQ(clean.exit_code, 0) << clean.error;
    EXPECT_NE(clean.error.find("relative\\x"), std::string::npos) << clean.error;
    EXPECT_TRUE(fs::exists(temp / "kept.tmp"));
    EXPECT_FALSE(fs::exists(temp / "a.tmp"));

    const CliResult added = run({"--settings", settings, "keep", "add", "C:\\y"});
    ASSERT_EQ(added.exit_code, 0) << added.error;
    EXPECT_NE(added.error.find("relative\\x"), std::string::npos) << added.error;
    EXPECT_NE(contents_of(settings).find("relative\\\\x"), std::string::npos);
}

// A settings file that cannot be parsed leaves the keep list unknown: real cleans and keep
// changes stop with a message naming it, the file stays as it is, and a simulation still runs.
TEST_F(CliRun, AnUnparseableSettingsFileStopsRealCleansAndStays) {
    const fs::path temp = scratch_ / "prefix" / "drive_c" / "windows" / "temp";
    const std::string text = R"({"keep": ["C:\\Windows\\Temp\\a.tmp")";
    const std::string settings = write("settings.json", text);
    const std::string items = write("items.json", R"([{"path":"C:\\windows\\temp"}])");

    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"clean", "--items", items, "--no-simulate", "--no-backup"},
          std::vector<std::string>{"clean", "--all", "--no-simulate"},
          std::vector<std::string>{"keep", "add", "C:\\y"},
          std::vector<std::string>{"keep", "remove", "C:\\Windows\\Temp\\a.tmp"},
          std::vector<std::string>{"keep", "list"}}) {
        std::vector<std::string> with_settings = {"--settings", settings};
        with_settings.insert(with_settings.end(), arguments.begin(), arguments.end());
        const CliResult result = run(with_settings);
        EXPECT_EQ(result.exit_code, 1) << arguments[1];
        EXPECT_NE(result.error.find(settings), std::string::npos) << result.error;
        EXPECT_EQ(result.output, "") << arguments[1];
    }
    EXPECT_TRUE(fs::exists(temp / "a.tmp"));
    EXPECT_EQ(contents_of(settings), text);
    EXPECT_FALSE(fs::exists(settings + ".bad"));
    EXPECT_TRUE(no_default_backup_folder());  // no backup set was begun

    const CliResult simulated = run({"--settings", settings, "clean", "--items", items});
    EXPECT_EQ(simulated.exit_code, 0) << simulated.error;
    EXPECT_NE(simulated.error.find(settings), std::string::npos) << simulated.error;

    // The file's name reaches the terminal with its controls escaped.
    const std::string hostile = write("\x1b[2J.json", text);
    const CliResult refused = run({"--settings", hostile, "clean", "--all", "--no-simulate"});
    EXPECT_EQ(refused.exit_code, 1);
    EXPECT_EQ(refused.error.find('\x1b'), std::string::npos) << refused.error;
    EXPECT_NE(refused.error.find("\\x1b[2J.json"), std::string::npos) << refused.error;
}

}  // namespace
}  // namespace tesvane
