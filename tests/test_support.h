// Shared test helpers: a scratch folder on drive C: addressed by Windows path texts, an
// environment of the test's own, and a capture of the engine log.
#pragma once

#include <chrono>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "tesvane/platform/platform.h"

namespace tesvane::testing {

// What a child process of a test may take: far more than any needs, so that a hung one fails
// its test rather than hanging the run.
inline constexpr std::chrono::milliseconds kChildTimeLimit = std::chrono::minutes(2);

// Prepares the machine the tests run on: on POSIX a Wine prefix of their own with drive c:.
void prepare_test_machine();
void release_test_machine();

// A fresh folder under C:\ that is removed with everything in it at the end of the test.
class ScratchFolder {
  public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::string& path() const { return path_; }
    // `relative` uses backslashes; parent folders are created as needed.
    std::string make_folder(const std::string& relative) const;
    std::string write_file(const std::string& relative, const std::string& contents = "") const;

  private:
    std::string path_;
};

// A file's contents (up to 16 MiB), or "<unreadable>".
std::string contents_of(const std::string& path);
// The names of a folder's entries, sorted; none when it cannot be listed.
std::vector<std::string> names_in(const std::string& folder);
// Writes a file at a Windows path text, creating nothing else.
void write_file_at(const std::string& path, const std::string& contents);
// Writes a file of `size` bytes, sparse where the file system allows.
void write_sized_file(const std::string& path, std::uint64_t size);
// Sets a file's last-write time.
void set_last_write(const std::string& path, platform::FileTime time);
// A file's read-only attribute (on POSIX: no write permission, as Wine shows it).
void set_read_only(const std::string& path, bool read_only);
bool is_read_only(const std::string& path);

// Whether a folder can be made unreadable to this process (not as root, not under Wine).
bool can_make_unreadable_folders();
void make_unreadable(const std::string& folder);
void make_readable(const std::string& folder);
// Entries can be listed but neither added nor removed; false where this cannot be arranged.
// make_readable undoes it.
bool make_read_only_folder(const std::string& folder);

// Creates a symbolic link to a folder; false where the platform cannot (Wine's API).
bool make_directory_link(const std::string& target, const std::string& link);
// Creates a symbolic link to a file; false where the platform cannot.
bool make_file_link(const std::string& target, const std::string& link);

// Sets a variable of the process environment, which child processes inherit, and restores
// it at the end of the scope. Only while no other thread runs.
class ScopedProcessVariable {
  public:
    ScopedProcessVariable(const std::string& name, const std::string& value);
    ~ScopedProcessVariable();
    ScopedProcessVariable(const ScopedProcessVariable&) = delete;
    ScopedProcessVariable& operator=(const ScopedProcessVariable&) = delete;

  private:
    std::string name_;
    std::optional<std::string> saved_;
};

// A Trash of the test's own for the life of the object, so that the recycle bin holds only
// what the test puts there: XDG_DATA_HOME points to a fresh folder (POSIX). On Windows
// nothing changes and folder() is empty.
class ScopedTrash {
  public:
    ScopedTrash();
    ~ScopedTrash();
    ScopedTrash(const ScopedTrash&) = delete;
    ScopedTrash& operator=(const ScopedTrash&) = delete;

    // The native path of the Trash folder (not created).
    const std::string& folder() const { return folder_; }

  private:
    std::string data_home_;
    std::string folder_;
    std::optional<ScopedProcessVariable> variable_;
};

class FakeEnvironment : public platform::Environment {
  public:
    FakeEnvironment() = default;
    FakeEnvironment(std::initializer_list<std::pair<const std::string, std::string>> values)
        : values_(values) {}

    std::optional<std::string> get(std::string_view name) const override {
        const auto found = values_.find(std::string(name));
        if (found == values_.end()) {
            return std::nullopt;
        }
        return found->second;
    }
    void set(const std::string& name, const std::string& value) { values_[name] = value; }

  private:
    std::map<std::string, std::string> values_;
};

struct LogRecord {
    std::string level;
    std::string message;
};

// A message as the log file holds it (in the ANSI code page on Windows).
inline std::string logged(std::string_view message) {
    return platform::to_log_encoding(message);
}

// Sends the engine log to memory for the life of the object.
class LogCapture {
  public:
    LogCapture();
    ~LogCapture();

    // The raw text as written, CR LF line ends included.
    std::string text() const { return stream_.str(); }
    std::vector<LogRecord> records() const;
    std::vector<std::string> messages() const;

  private:
    std::ostringstream stream_;
};

}  // namespace tesvane::testing
