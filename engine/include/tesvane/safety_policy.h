// The system folders no operation of the engine lists, removes or writes into, whatever
// spelling reaches them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tesvane {

class SafetyPolicy {
  public:
    SafetyPolicy();

    // False for the protected system folders and everything beneath them, and for any text
    // that is no fully qualified drive path.
    bool allows(std::string_view path) const;

    // The folders refused with everything beneath them, as written.
    const std::vector<std::string>& protected_prefixes() const { return protected_prefixes_; }

  private:
    std::vector<std::string> protected_prefixes_;
    std::vector<std::string> normal_prefixes_;  // the same in normalize_path's form
};

}  // namespace tesvane
