// Operating-system failures as values: what went wrong (the three kinds the engine tells
// apart) and the platform's own description of it.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <variant>

namespace tesvane::platform {

// The engine tells access denied and not found apart from every other failure; a target that
// exists already is told apart where an operation refuses to overwrite, and a place reached
// only through a link or a mount where the clean refuses to go.
enum class ErrorKind { access_denied, not_found, already_exists, not_contained, other };

struct OsError {
    ErrorKind kind = ErrorKind::other;
    std::string description;
    // The system's own error number (errno, or Windows' error code); 0 where the engine
    // itself refused. A refusal to enter another file system carries EXDEV.
    int code = 0;
};

// Access denied and not found: the failures that walks and cleans expect and pass over.
inline bool is_expected(const OsError& error) {
    return error.kind == ErrorKind::access_denied || error.kind == ErrorKind::not_found;
}

// A value or the failure that prevented it. Expected failures (a folder that cannot be read,
// a file that vanished) travel this way; callers decide which ones end an operation.
template <typename T>
class [[nodiscard]] Result {
  public:
    Result(T value) : state_(std::move(value)) {}
    Result(OsError error) : state_(std::move(error)) {}

    bool ok() const { return state_.index() == 0; }
    explicit operator bool() const { return ok(); }

    T& value() { return std::get<0>(state_); }
    const T& value() const { return std::get<0>(state_); }
    const OsError& error() const { return std::get<1>(state_); }

  private:
    std::variant<T, OsError> state_;
};

template <>
class [[nodiscard]] Result<void> {
  public:
    Result() = default;
    Result(OsError error) : error_(std::move(error)) {}

    bool ok() const { return !error_.has_value(); }
    explicit operator bool() const { return ok(); }
    const OsError& error() const { return *error_; }

  private:
    std::optional<OsError> error_;
};

// Thrown where a failure ends an operation, carrying the failure unchanged.
class OsFailure : public std::runtime_error {
  public:
    explicit OsFailure(OsError error)
        : std::runtime_error(error.description), error_(std::move(error)) {}
    const OsError& error() const { return error_; }

  private:
    OsError error_;
};

}  // namespace tesvane::platform
