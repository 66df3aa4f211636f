// POSIX: a scheduled run as a systemd user timer and the service it starts, written into the
// user's unit folder. Nothing here starts systemd: the user enables the timer.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <csignal>
#include <filesystem>

#include "posix_support.h"
#include "scheduled_task_text.h"
#include "systemd_units.h"
#include "tesvane/platform/scheduled_task.h"

namespace tesvane::platform {

using posix::FileDescriptor;
using posix::last_error;
using posix::write_all;

namespace {

constexpr std::size_t kMaxUnitFileBytes = 64 * 1024;

OsError refusal(std::string description) {
    return OsError{ErrorKind::other, std::move(description)};
}

// The unit folder, created when missing and held open: the path to it may pass through links
// (a user's dotfiles often do), nothing inside it is reached through one.
Result<FileDescriptor> open_unit_folder(const Environment& environment, bool create) {
    const std::string folder = systemd_user_unit_folder(environment);
    if (folder.empty()) {
        return refusal("neither XDG_CONFIG_HOME nor HOME names the user's unit folder");
    }
    if (create) {
        std::error_code error;
        std::filesystem::create_directories(folder, error);
        if (error) {
            return posix::error_from_code(error);
        }
    }
    FileDescriptor descriptor(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!descriptor.valid()) {
        return last_error();
    }
    return descriptor;
}

// What is at `name` in the folder itself; refused when it is anything but a regular file.
Result<bool> holds_regular_file(int folder, const std::string& name) {
    struct stat info {};
    if (::fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
        return errno == ENOENT ? Result<bool>(false) : Result<bool>(last_error());
    }
    if (!S_ISREG(info.st_mode)) {
        return refusal("not a regular file, left alone: " + name);
    }
    return true;
}

// The temporaries a writer killed part-way left for `name` ("." name ".tmp-" pid "-" count):
// removed once their process is gone, regular files only.
void remove_leftovers(int folder, const std::string& name) {
    const int listing_descriptor = ::dup(folder);
    DIR* listing = listing_descriptor < 0 ? nullptr : ::fdopendir(listing_descriptor);
    if (listing == nullptr) {
        if (listing_descriptor >= 0) {
            ::close(listing_descriptor);
        }
        return;
    }
    const std::string prefix = "." + name + ".tmp-";
    while (const dirent* entry = ::readdir(listing)) {
        const std::string_view entry_name = entry->d_name;
        if (!entry_name.starts_with(prefix)) {
            continue;
        }
        const std::string_view rest = entry_name.substr(prefix.size());
        pid_t writer = 0;
        const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), writer);
        struct stat info {};
        if (error == std::errc() && end != rest.data() + rest.size() && *end == '-' && writer > 0 &&
            ::kill(writer, 0) != 0 && errno == ESRCH &&
            ::fstatat(folder, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(info.st_mode)) {
            ::unlinkat(folder, entry->d_name, 0);
        }
    }
    ::closedir(listing);
}

// Replaces the unit file whole: a new file under a name of its own, flushed, then renamed
// over the old one, so systemd reads the old text or the new.
Result<void> write_unit(int folder, const std::string& name, std::string_view contents) {
    if (auto existing = holds_regular_file(folder, name); !existing) {
        return existing.error();
    }
    remove_leftovers(folder, name);
    return posix::replace_in_folder(folder, name, contents, 0644);
}

Result<void> remove_unit(int folder, const std::string& name) {
    auto existing = holds_regular_file(folder, name);
    if (!existing) {
        return existing.error();
    }
    if (existing.value() && ::unlinkat(folder, name.c_str(), 0) != 0 && errno != ENOENT) {
        return last_error();
    }
    return {};
}

// The link an enabled timer has in timers.target.wants: it would point at nothing once the
// timer is gone. Only a link of exactly that name goes, as a link.
void remove_enabled_link(int folder, const std::string& timer_name) {
    FileDescriptor wants(
        ::openat(folder, "timers.target.wants", O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat info {};
    if (wants.valid() &&
        ::fstatat(wants.get(), timer_name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISLNK(info.st_mode)) {
        ::unlinkat(wants.get(), timer_name.c_str(), 0);
    }
}

Result<std::optional<std::string>> read_unit(int folder, const std::string& name) {
    FileDescriptor file(
        ::openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!file.valid()) {
        if (errno == ENOENT) {
            return std::optional<std::string>();
        }
        return errno == ELOOP ? refusal("a link, not a unit file: " + name) : last_error();
    }
    struct stat info {};
    if (::fstat(file.get(), &info) != 0) {
        return last_error();
    }
    if (!S_ISREG(info.st_mode) || static_cast<std::uint64_t>(info.st_size) > kMaxUnitFileBytes) {
        return refusal("not a unit file of Tesvane's: " + name);
    }
    std::string contents(static_cast<std::size_t>(info.st_size), '\0');
    std::size_t done = 0;
    while (done < contents.size()) {
        const ssize_t count = ::read(file.get(), contents.data() + done, contents.size() - done);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count <= 0) {
            return count < 0 ? Result<std::optional<std::string>>(last_error())
                             : refusal("a unit file changed while read: " + name);
        }
        done += static_cast<std::size_t>(count);
    }
    return std::optional<std::string>(std::move(contents));
}

}  // namespace

std::string systemd_user_unit_folder(const Environment& environment) {
    if (const auto config = environment.get("XDG_CONFIG_HOME");
        config && config->starts_with('/')) {
        return *config + "/systemd/user";
    }
    if (const auto home = environment.get("HOME"); home && home->starts_with('/')) {
        return *home + "/.config/systemd/user";
    }
    return {};
}

Result<void> register_scheduled_run(std::string_view task_name, const ScheduledRun& run,
                                    const Environment& environment) {
    if (auto problem = schedule_text::run_problem(run)) {
        return refusal(*problem);
    }
    // systemd itself refuses to start a program whose path holds quotes, backslashes or
    // control characters, whatever the quoting.
    if (!run.program.starts_with('/') ||
        std::any_of(run.program.begin(), run.program.end(), [](char c) {
            const auto byte = static_cast<unsigned char>(c);
            return byte < 0x20 || byte == 0x7F || c == '"' || c == '\'' || c == '\\';
        })) {
        return refusal("systemd cannot start this program: " + run.program);
    }
    auto folder = open_unit_folder(environment, true);
    if (!folder) {
        return folder.error();
    }
    const std::string stem = systemd_unit_stem(task_name);
    // Neither is written while the other's place holds what may not be replaced.
    for (const std::string& name : {stem + ".service", stem + ".timer"}) {
        if (auto existing = holds_regular_file(folder.value().get(), name); !existing) {
            return existing.error();
        }
    }
    // The service first: the timer names it.
    if (auto written = write_unit(folder.value().get(), stem + ".service",
                                  systemd_units::service_text(stem, run));
        !written) {
        return written;
    }
    return write_unit(folder.value().get(), stem + ".timer",
                      systemd_units::timer_text(stem, run.schedule));
}

Result<void> remove_scheduled_run(std::string_view task_name, const Environment& environment) {
    auto folder = open_unit_folder(environment, false);
    if (!folder) {
        return folder.error().kind == ErrorKind::not_found ? Result<void>() : folder.error();
    }
    const std::string stem = systemd_unit_stem(task_name);
    remove_enabled_link(folder.value().get(), stem + ".timer");
    if (auto removed = remove_unit(folder.value().get(), stem + ".timer"); !removed) {
        return removed;
    }
    return remove_unit(folder.value().get(), stem + ".service");
}

Result<std::optional<ScheduledRun>> read_scheduled_run(std::string_view task_name,
                                                       const Environment& environment) {
    auto folder = open_unit_folder(environment, false);
    if (!folder) {
        if (folder.error().kind == ErrorKind::not_found) {
            return std::optional<ScheduledRun>();
        }
        return folder.error();
    }
    const std::string stem = systemd_unit_stem(task_name);
    auto timer = read_unit(folder.value().get(), stem + ".timer");
    if (!timer || !timer.value()) {
        return timer ? Result<std::optional<ScheduledRun>>(std::nullopt) : timer.error();
    }
    auto service = read_unit(folder.value().get(), stem + ".service");
    if (!service || !service.value()) {
        return service ? refusal("a timer without its service: " + stem) : service.error();
    }
    auto run = systemd_units::read_run(*service.value(), *timer.value());
    if (!run) {
        return run.error();
    }
    return std::optional<ScheduledRun>(std::move(run.value()));
}

}  // namespace tesvane::platform