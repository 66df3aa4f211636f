// The recycle bin's emptying: PowerShell's Clear-RecycleBin, else the shell's
// SHEmptyRecycleBinW, else removing what lies under C:\$Recycle.Bin. The first step that
// succeeds ends it; PowerShell gets a minute. Its measurement is the scan's (recycle_scan.cpp).
#include "recycle_bin.h"

#include <cstdio>

#include "tesvane/engine_log.h"
#include "tesvane/path_text.h"
#include "tesvane/platform/open_folder.h"

namespace tesvane {

namespace {

std::string trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r\n\f\v");
    if (first == std::string_view::npos) {
        return {};
    }
    const auto last = text.find_last_not_of(" \t\r\n\f\v");
    return std::string(text.substr(first, last - first + 1));
}

// Returns the step's failure message, or nothing when PowerShell emptied the bin. A hung
// PowerShell is killed at `time_limit`, so that it cannot hang the clean.
std::optional<std::string> clear_with_powershell(std::chrono::milliseconds time_limit) {
    const auto run = platform::run_process(
        "powershell.exe",
        {"-NoLogo", "-NoProfile", "-Command", "Clear-RecycleBin -Force -ErrorAction Stop"},
        time_limit);
    std::string message;
    if (!run) {
        message = run.error().kind == platform::ErrorKind::not_found
                      ? "powershell.exe 不可用，尝试使用 WinAPI 清空回收站"
                      : "调用 Clear-RecycleBin 出错: " + run.error().description;
    } else if (run.value().timed_out) {
        message =
            "Clear-RecycleBin 超过 " + std::to_string(time_limit.count()) + " 毫秒未结束，已终止";
    } else if (run.value().exit_code == 0) {
        const std::string errors = trimmed(run.value().standard_error);
        if (!run.value().standard_error.empty()) {
            engine_log::warning("Clear-RecycleBin stderr: " + errors);
        }
        engine_log::info("使用 Clear-RecycleBin 清空回收站成功");
        return std::nullopt;
    } else {
        // Windows exit codes are unsigned 32-bit values (3221225477, not -1073741819).
        const auto code = static_cast<std::uint32_t>(run.value().exit_code);
        message = "Clear-RecycleBin 失败，code=" + std::to_string(code) +
                  ", stderr=" + trimmed(run.value().standard_error);
    }
    engine_log::warning(message);
    return message;
}

bool clear_with_shell() {
    const auto result = platform::shell_empty_recycle_bin();
    if (!result) {
        engine_log::error("WinAPI 清空回收站失败: " + result.error().description);
        return false;
    }
    if (result.value() == 0) {
        engine_log::info("使用 SHEmptyRecycleBinW 清空回收站成功");
        return true;
    }
    char code[9];
    std::snprintf(code, sizeof code, "%08X", static_cast<std::uint32_t>(result.value()));
    engine_log::error(std::string("SHEmptyRecycleBinW 返回错误码: 0x") + code);
    return false;
}

bool clear_by_removal() {
    auto bin = platform::OpenFolder::open_beneath_drive(std::string(kRecycleBinFolder));
    if (!bin) {
        return false;
    }
    const bool all_removed = platform::remove_contents(bin.value()).ok();
    if (all_removed) {
        engine_log::info("使用文件删除方式清空回收站成功");
    }
    return all_removed;
}

}  // namespace

bool is_recycle_bin_path(std::string_view path) {
    if (path.ends_with('\\')) {
        path.remove_suffix(1);
    }
    return lower_ascii(path) == lower_ascii(kRecycleBinFolder);
}

RecycleBinResult empty_recycle_bin(std::chrono::milliseconds powershell_limit) {
    const auto powershell_failure = clear_with_powershell(powershell_limit);
    if (!powershell_failure) {
        return {true, ""};
    }
    if (clear_with_shell() || clear_by_removal()) {
        return {true, ""};
    }
    return {false, *powershell_failure};
}

}  // namespace tesvane
