// tesvane-cli: the cleaning engine from the command line, with JSON output for scripts.
#include <CLI/CLI.hpp>

#include <iostream>

#include "cleaner_logic.h"
#include "engine_log.h"
#include "json_output.h"
#include "scan_summary.h"

namespace {

constexpr int kUsageError = 2;

void print(const tesvane::cli::Json& value, bool pretty = true) {
    std::cout << value.dump(pretty ? 2 : -1) << '\n';
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Tesvane: finds and cleans reclaimable space on drive C:", "tesvane-cli"};
    app.set_version_flag("--version", std::string("tesvane-cli ") + TESVANE_VERSION);
    app.require_subcommand(1);

    auto* disk = app.add_subcommand("disk", "Print the usage of drive C: in GiB");
    auto* config = app.add_subcommand("config", "Print the engine state after construction");
    auto* scan =
        app.add_subcommand("scan", "Scan drive C: and print the items of all 33 categories");
    bool pretty = false;
    bool summary = false;
    scan->add_flag("--pretty", pretty, "Indent the JSON");
    scan->add_flag("--summary", summary, "Print a table of the categories instead of JSON");

    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& help) {
        return app.exit(help);
    } catch (const CLI::CallForVersion& version) {
        return app.exit(version);
    } catch (const CLI::ParseError& failure) {
        app.exit(failure);  // prints the message to standard error
        return kUsageError;
    }

    tesvane::engine_log::open_file();
    tesvane::CleanerLogic engine;
    if (disk->parsed()) {
        print(tesvane::cli::to_json(engine.get_disk_info()));
    } else if (config->parsed()) {
        print(tesvane::cli::engine_state_to_json(engine));
    } else if (scan->parsed()) {
        const tesvane::ScanResults results = engine.scan_system();
        if (summary) {
            std::cout << tesvane::cli::scan_summary(results);
        } else {
            print(tesvane::cli::to_json(results), pretty);
        }
    }
    return 0;
}
