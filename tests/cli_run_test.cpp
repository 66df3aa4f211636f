// tesvane-cli end to end: exit codes, refused input, repeats cleaned once, and what a run
// leaves on disk. Runs the native program with a scratch folder as its Wine prefix, its
// temporary folder (where the default backup folder goes) and its working folder (the log).
#include <gtest/gtest.h>

#include <algorithm>

#include "cli_run_fixture.h"
#include "json_output.h"

namespace tesvane {
namespace {

TEST_F(CliRun, RefusedUsageExitsWithTwoNamingTheCauseAndLeavesNothingBehind) {
    const std::string fifo = (scratch_ / "fifo").string();
    ASSERT_TRUE(platform::run_process("mkfifo", {fifo}, kCliTimeLimit).ok());
    const std::string folder = (scratch_ / "folder").string();
    fs::create_directory(folder);
    const std::string negative = write(
        "negative.json", R"([{"path":"C:\\a","size":1},{"path":"C:\\Windows\\Temp","size":-5}])");
    const std::string items = write("items.json", "[]");

    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{"frobnicate"}, "unknown command: frobnicate"},
        {{"scan", "--bogus"}, "--bogus"},
        {{"scan", "--category", "temp", "--category", "nope"}, "unknown category: nope"},
        {{"clean", "--items", folder}, "the items file " + folder + " is a folder"},
        {{"clean", "--items", "/dev/zero"}, "the items file /dev/zero is not a regular file"},
        {{"clean", "--items", fifo}, "the items file " + fifo + " is not a regular file"},
        {{"clean", "--items", negative}, R"(item 1 (C:\Windows\Temp): "size" must be)"},
        {{"clean", "--items", write("broken.json", "[{")}, "invalid JSON in "},
        {{"clean", "--items", items, "--all"}, "exactly one of --items, --category or --all"},
        // What the user typed is echoed with its controls escaped, by CLI11's messages too.
        {{"frob\x1b]0;owned\x07"}, "unknown command: frob\\x1b]0;owned\\x07"},
        {{"scan", "--b\x1b[2J"}, "--b\\x1b[2J"},
        {{"clean", "--items", write("\x1b[31m.json", "[{")}, "invalid JSON in "},
    };
    for (const auto& [arguments, message] : cases) {
        const CliResult result = run(arguments);
        EXPECT_EQ(result.exit_code, 2) << arguments[0] << " " << message;
        EXPECT_NE(result.error.find(message), std::string::npos) << result.error;
        EXPECT_EQ(result.output, "") << message;
        EXPECT_EQ(result.error.find('\x1b'), std::string::npos) << message;
    }
    EXPECT_FALSE(fs::exists(scratch_ / "cleaner.log"));
    EXPECT_TRUE(no_default_backup_folder());
}

TEST_F(CliRun, CommandsThatOnlyReadCreateNoBackupFolder) {
    const std::string chosen = (scratch_ / "chosen").string();
    const CliResult listing = run({"backups", "--backup-dir", chosen});
    ASSERT_EQ(listing.exit_code, 0) << listing.error;
    EXPECT_EQ(cli::Json::parse(listing.output)["backup_dir"], chosen);
    EXPECT_EQ(run({"prune-backups", "--backup-dir", chosen}).output, "{\n  \"ok\": true\n}\n");
    EXPECT_EQ(run({"disk"}).exit_code, 0);
    EXPECT_EQ(run({"config"}).exit_code, 0);
    EXPECT_EQ(run({"scan", "--category", "temp"}).exit_code, 0);

    EXPECT_FALSE(fs::exists(chosen));
    EXPECT_TRUE(no_default_backup_folder());
}

TEST_F(CliRun, RepeatedItemsAndCategoriesAreCleanedOnce) {
    const std::string items = write("items.json", R"([
        {"path":"C:\\Windows\\Temp\\a.tmp","size":5,"type":"temp"},
        {"path":"C:\\$Recycle.Bin","size":7,"type":"recycle"},
        {"path":"C:\\Windows\\Temp\\a.tmp","size":5,"type":"temp"},
        {"path":"C:\\$Recycle.Bin","size":7,"type":"recycle"}])");
    const CliResult from_file = run({"clean", "--items", items});
    ASSERT_EQ(from_file.exit_code, 0) << from_file.error;
    EXPECT_EQ(cli::Json::parse(from_file.output),
              cli::Json::parse(R"({"cleaned_items":["C:\\Windows\\Temp\\a.tmp","C:\\$Recycle.Bin"],
                                   "errors":[],"freed_space":12,
                                   "deleted_bytes":0,"recycled_bytes":0,"backed_up_bytes":0})"));

    const CliResult from_scan = run({"clean", "--category", "temp", "--category", "temp"});
    ASSERT_EQ(from_scan.exit_code, 0) << from_scan.error;
    EXPECT_EQ(cli::Json::parse(from_scan.output),
              cli::Json::parse(R"({"cleaned_items":["C:\\Windows\\Temp\\a.tmp"],
                                   "errors":[],"freed_space":5,
                                   "deleted_bytes":0,"recycled_bytes":0,"backed_up_bytes":0})"));
}

TEST_F(CliRun, ScanWithACategoryGivenTwiceListsItsItemsOnce) {
    const CliResult scan = run({"scan", "--category", "temp", "--category", "temp"});
    ASSERT_EQ(scan.exit_code, 0) << scan.error;
    const cli::Json temp = cli::Json::parse(scan.output)["temp"];
    ASSERT_EQ(temp.size(), 1u) << scan.output;
    EXPECT_EQ(temp[0]["path"], "C:\\Windows\\Temp\\a.tmp");

    const CliResult summary =
        run({"scan", "--summary", "--category", "temp", "--category", "temp"});
    ASSERT_EQ(summary.exit_code, 0) << summary.error;
    EXPECT_EQ(summary.output,
              "temp                      1  5 B\n"
              "total                     1  5 B\n");
}

// Linux names that a Windows path cannot carry as they are: one holding backslashes that
// would climb out of the temp folder if read as separators, one holding bytes that are not
// UTF-8. The scan shows them with private-use characters; clean must turn those back into
// the same files, and the files the backslashes seem to name must stay.
TEST_F(CliRun, ScanOutputFedToCleanRemovesTheSameOddlyNamedFiles) {
    const fs::path drive_c = scratch_ / "prefix" / "drive_c";
    const fs::path temp = drive_c / "windows" / "temp";
    const fs::path backslashed = temp / "a\\..\\..\\victim.txt";
    const fs::path not_utf8 = temp / "bad\xFF\xFE.tmp";
    for (const fs::path& file :
         {backslashed, not_utf8, drive_c / "victim.txt", scratch_ / "victim.txt"}) {
        std::ofstream(file, std::ios::binary) << "keep or clean";
    }

    const CliResult scan = run({"scan", "--category", "temp"});
    ASSERT_EQ(scan.exit_code, 0) << scan.error;
    cli::Json scanned;
    // parse() refuses text that is not UTF-8.
    ASSERT_NO_THROW(scanned = cli::Json::parse(scan.output)) << scan.output;
    std::vector<std::string> scanned_paths;
    for (const cli::Json& item : scanned["temp"]) {
        scanned_paths.push_back(item["path"].get<std::string>());
    }
    std::ranges::sort(scanned_paths);
    // "\" is U+F05C, 0xFF is U+F0FF and 0xFE is U+F0FE.
    EXPECT_EQ(scanned_paths, (std::vector<std::string>{
                                 "C:\\Windows\\Temp\\a.tmp",
                                 "C:\\Windows\\Temp\\a\uF05C..\uF05C..\uF05Cvictim.txt",
                                 "C:\\Windows\\Temp\\bad\uF0FF\uF0FE.tmp",
                             }));

    const CliResult cleaned =
        run({"clean", "--items", write("scan.json", scan.output), "--no-simulate", "--no-backup"});
    ASSERT_EQ(cleaned.exit_code, 0) << cleaned.error;
    const cli::Json report = cli::Json::parse(cleaned.output);
    EXPECT_EQ(report["errors"], cli::Json::array()) << cleaned.output;
    auto cleaned_paths = report["cleaned_items"].get<std::vector<std::string>>();
    std::ranges::sort(cleaned_paths);
    EXPECT_EQ(cleaned_paths, scanned_paths);

    EXPECT_FALSE(fs::exists(fs::symlink_status(backslashed)));
    EXPECT_FALSE(fs::exists(fs::symlink_status(not_utf8)));
    EXPECT_TRUE(fs::exists(drive_c / "victim.txt"));
    EXPECT_TRUE(fs::exists(scratch_ / "victim.txt"));
}

// Standard output stays pure JSON whatever is shown; the line goes to standard error, which
// is no terminal here, only when asked for, and ends cleared.
TEST_F(CliRun, ProgressLineOnlyWhenAskedForAndNeverOnStandardOutput) {
    const std::string items = write("items.json", R"([{"path":"C:\\Windows\\Temp\\a.tmp"}])");
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{"scan", "--category", "temp"}, ""},
        {{"scan", "--category", "temp", "--quiet"}, ""},
        {{"scan", "--category", "temp", "--progress"}, "Scanning 1/1, 1 items, 0 folders"},
        {{"clean", "--items", items, "--progress"}, "Simulating 1/1 items, 1 files"},
    };
    for (const auto& [arguments, line] : cases) {
        const CliResult result = run(arguments);
        ASSERT_EQ(result.exit_code, 0) << result.error;
        cli::Json parsed;
        EXPECT_NO_THROW(parsed = cli::Json::parse(result.output)) << result.output;
        if (line.empty()) {
            EXPECT_EQ(result.error, "");
            continue;
        }
        EXPECT_NE(result.error.find(line), std::string::npos) << result.error;
        EXPECT_EQ(result.error.front(), '\r');
        EXPECT_TRUE(result.error.ends_with(" \r")) << result.error;
    }
    const CliResult both = run({"scan", "--quiet", "--progress"});
    EXPECT_EQ(both.exit_code, 2);
    EXPECT_NE(both.error.find("--quiet excludes --progress"), std::string::npos) << both.error;
}

TEST_F(CliRun, FailedCleanExitsWithOne) {
    // A backup folder that is a file: the backup set cannot be made, and nothing is cleaned.
    const CliResult result = run({"clean", "--items", write("items.json", "[]"), "--no-simulate",
                                  "--backup-dir", write("blocker", "x")});
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_NE(result.error.find("tesvane-cli: clean failed: "), std::string::npos) << result.error;
}

// A clean with backup, then the set listed and restored by name: every file back in place,
// a second restore leaves them alone, and a folder without a manifest is refused.
TEST_F(CliRun, CleanWithBackupThenRestoreByName) {
    const fs::path temp = scratch_ / "prefix" / "drive_c" / "windows" / "temp";
    fs::create_directories(temp / "sub");
    std::ofstream(temp / "sub" / "b.tmp") << "world";
    const std::string backups = (scratch_ / "backups").string();
    const std::string items = write("items.json", R"([
        {"path":"C:\\Windows\\Temp\\a.tmp","type":"temp"},
        {"path":"C:\\Windows\\Temp\\sub","type":"temp"}])");
    const CliResult cleaned =
        run({"clean", "--items", items, "--no-simulate", "--backup-dir", backups});
    ASSERT_EQ(cleaned.exit_code, 0) << cleaned.error;
    ASSERT_FALSE(fs::exists(temp / "a.tmp"));

    const CliResult listed = run({"backups", "--backup-dir", backups});
    ASSERT_EQ(listed.exit_code, 0) << listed.error;
    const cli::Json set = cli::Json::parse(listed.output)["backups"][0];
    EXPECT_EQ(set["file_count"], 2);
    EXPECT_EQ(set["restorable"], true);
    EXPECT_EQ(set["damaged"], false);

    const CliResult restored =
        run({"restore", set["name"].get<std::string>(), "--backup-dir", backups});
    ASSERT_EQ(restored.exit_code, 0) << restored.error;
    // The originals as the disk spells them (the items named the folders in other case).
    EXPECT_EQ(cli::Json::parse(restored.output), cli::Json::parse(R"({"restored":[
        {"original":"C:\\windows\\temp\\a.tmp","restored_to":"C:\\windows\\temp\\a.tmp","size":5},
        {"original":"C:\\windows\\temp\\sub\\b.tmp","restored_to":"C:\\windows\\temp\\sub\\b.tmp","size":5}],
        "skipped":[],"errors":[],"restored_bytes":10,"simulated":false})"));
    EXPECT_TRUE(fs::exists(temp / "a.tmp"));
    EXPECT_TRUE(fs::exists(temp / "sub" / "b.tmp"));

    const CliResult again = run({"restore", set["path"].get<std::string>(), "--skip-existing",
                                 "--path", "C:\\Windows\\Temp\\a.tmp", "--backup-dir", backups});
    ASSERT_EQ(again.exit_code, 0) << again.error;
    EXPECT_EQ(cli::Json::parse(again.output)["skipped"].size(), 1u) << again.output;
    const CliResult summary =
        run({"restore", set["name"].get<std::string>(), "--summary", "--backup-dir", backups});
    ASSERT_EQ(summary.exit_code, 0) << summary.error;
    EXPECT_EQ(summary.output.find("restored             2  "), 0u) << summary.output;

    fs::create_directories(scratch_ / "backups" / "foreign");
    const CliResult foreign = run({"restore", "foreign", "--backup-dir", backups});
    EXPECT_EQ(foreign.exit_code, 1);
    EXPECT_NE(foreign.error.find("not restorable"), std::string::npos) << foreign.error;
    EXPECT_EQ(run({"restore", "foreign", "--beside", "--skip-existing"}).exit_code, 2);
}

// A set whose manifest cannot be read is listed as damaged; a backup folder others can write
// is refused before the clean touches anything.
TEST_F(CliRun, BackupsMarksDamagedSetsAndACleanRefusesASharedStore) {
    const fs::path backups = scratch_ / "backups";
    fs::create_directories(backups / "20240101_120000");
    fs::create_directories(backups / "foreign");
    std::ofstream(backups / "20240101_120000" / "tesvane-set.json") << "{\"format\": 1, ";
    const CliResult listed = run({"backups", "--backup-dir", backups.string()});
    ASSERT_EQ(listed.exit_code, 0) << listed.error;
    const cli::Json sets = cli::Json::parse(listed.output)["backups"];
    ASSERT_EQ(sets.size(), 2u) << listed.output;
    for (const cli::Json& set : sets) {
        EXPECT_EQ(set["damaged"], set["name"] == "20240101_120000") << set;
        EXPECT_EQ(set["restorable"], false) << set;
    }

    fs::permissions(backups, fs::perms::all);
    const std::string items = write("items.json", R"([{"path":"C:\\Windows\\Temp\\a.tmp"}])");
    const CliResult cleaned =
        run({"clean", "--items", items, "--no-simulate", "--backup-dir", backups.string()});
    EXPECT_EQ(cleaned.exit_code, 1);
    EXPECT_NE(cleaned.error.find("can be written by other users"), std::string::npos)
        << cleaned.error;
    EXPECT_TRUE(fs::exists(scratch_ / "prefix" / "drive_c" / "windows" / "temp" / "a.tmp"));
    EXPECT_EQ(std::distance(fs::directory_iterator(backups), fs::directory_iterator()), 2);
}

}  // namespace
}  // namespace tesvane
