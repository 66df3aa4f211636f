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
    ASSERT_EQ(clean.exit_code, 0) << clean.error;
    EXPECT_EQ(cli::Json::parse(clean.output)["errors"],
              cli::Json::parse(R"([{"path":"C:\\Windows\\Temp\\kept","error":"用户保留的路径"}])"));
    EXPECT_TRUE(fs::exists(temp / "kept" / "b.tmp"));
    EXPECT_FALSE(fs::exists(temp / "a.tmp"));
}

}  // namespace
}  // namespace tesvane
