// A scan fixture that can also clean what a scan listed, for real, without backup copies, so
// that a test can show a canary beyond a link or a mount surviving both.
#pragma once

#include "scan_fixture.h"
#include "tesvane/path_text.h"

namespace tesvane::testing {

class ContainedScanFixture : public ScanFixture {
  protected:
    CleanReport clean(const std::vector<ScanItem>& items) {
        CleanerLogic engine(environment_);
        engine.set_options({.simulate = false,
                            .backup = false,
                            .backup_dir = join_path(scratch_.path(), "backups")});
        return engine.clean_selected(items);
    }

    ScopedTrash trash_;  // recycled files stay out of other tests' scans
};

}  // namespace tesvane::testing
