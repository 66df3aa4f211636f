// Helpers shared by the POSIX implementation files of the platform layer.
#pragma once

#include <cerrno>
#include <string>
#include <system_error>

#include "os_error.h"

namespace tesvane::platform::posix {

inline ErrorKind kind_of_errno(int error_number) {
    switch (error_number) {
        case EACCES:
        case EPERM:
            return ErrorKind::access_denied;
        case ENOENT:
        case ENOTDIR:
            return ErrorKind::not_found;
        case EEXIST:
            return ErrorKind::already_exists;
        default:
            return ErrorKind::other;
    }
}

inline OsError error_from_errno(int error_number) {
    return OsError{kind_of_errno(error_number), std::system_category().message(error_number)};
}

inline OsError last_error() {
    return error_from_errno(errno);
}

inline OsError error_from_code(const std::error_code& code) {
    return OsError{kind_of_errno(code.value()), code.message()};
}

// Closes a file descriptor when it goes out of scope.
class FileDescriptor {
  public:
    explicit FileDescriptor(int descriptor = -1) : descriptor_(descriptor) {}
    ~FileDescriptor();
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    FileDescriptor(FileDescriptor&& other) noexcept : descriptor_(other.release()) {}
    FileDescriptor& operator=(FileDescriptor&& other) noexcept {
        if (this != &other) {
            FileDescriptor old(descriptor_);
            descriptor_ = other.release();
        }
        return *this;
    }

    int get() const { return descriptor_; }
    bool valid() const { return descriptor_ >= 0; }
    int release() {
        int descriptor = descriptor_;
        descriptor_ = -1;
        return descriptor;
    }

  private:
    int descriptor_;
};

}  // namespace tesvane::platform::posix
