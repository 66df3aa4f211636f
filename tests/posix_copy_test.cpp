// The copy of a file's bytes on POSIX, in the kernel and through memory (as where the kernel
// refuses): the bytes the source had when its size was read, or all it still has when it
// shrank meanwhile, never waiting for bytes that are gone.
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/posix_support.h"
#include "tesvane/platform/kernel_copies.h"

namespace tesvane {
namespace {

using platform::posix::FileDescriptor;

// A file of no name in the host's temporary folder, removed with its descriptor.
FileDescriptor unnamed_file() {
    const char* folder = std::getenv("TMPDIR");
    return FileDescriptor(::open(folder != nullptr ? folder : "/tmp", O_TMPFILE | O_RDWR, 0600));
}

FileDescriptor file_holding(const std::string& contents) {
    FileDescriptor file = unnamed_file();
    EXPECT_TRUE(platform::posix::write_all(file.get(), contents));
    ::lseek(file.get(), 0, SEEK_SET);
    return file;
}

std::string contents_of(int file) {
    std::string contents;
    char buffer[4096];
    ssize_t count = 0;
    while ((count = ::pread(file, buffer, sizeof buffer, static_cast<off_t>(contents.size()))) >
           0) {
        contents.append(buffer, static_cast<std::size_t>(count));
    }
    return contents;
}

std::string bytes(std::size_t count) {
    std::string text(count, '\0');
    for (std::size_t index = 0; index < count; ++index) {
        text[index] = static_cast<char>('a' + index % 23);
    }
    return text;
}

struct Case {
    const char* what;
    std::size_t file_size;
    std::uint64_t size_read;  // the size the caller read before the copy
    std::size_t copied;
};
const Case kCases[] = {
    {"an empty file", 0, 0, 0},
    {"a small file", 517, 517, 517},
    {"a file of more than one buffer", 200'003, 200'003, 200'003},
    {"a file that shrank since its size was read", 1'000, 70'000, 1'000},
    {"a file that grew since its size was read", 3'000, 1'000, 1'000},
};

class PosixCopy : public ::testing::TestWithParam<bool> {
  protected:
    PosixCopy() { platform::allow_kernel_copies(GetParam()); }
    ~PosixCopy() override { platform::allow_kernel_copies(true); }
};

INSTANTIATE_TEST_SUITE_P(BothWays, PosixCopy, ::testing::Bool(), [](const auto& way) {
    return std::string(way.param ? "InTheKernel" : "ThroughMemory");
});

TEST_P(PosixCopy, CopiesTheBytesTheFileHadWhenItsSizeWasReadOrAllItStillHas) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        const std::string contents = bytes(c.file_size);
        const FileDescriptor source = file_holding(contents);
        const FileDescriptor target = unnamed_file();
        ASSERT_TRUE(source.valid() && target.valid());
        ASSERT_TRUE(platform::posix::copy_contents(source.get(), target.get(), c.size_read));
        EXPECT_EQ(contents_of(target.get()), contents.substr(0, c.copied));
    }
}

TEST_P(PosixCopy, WithoutASizeCopiesTheWholeFileFromWhereItStands) {
    const std::string contents = bytes(70'001);
    const FileDescriptor source = file_holding(contents);
    const FileDescriptor target = unnamed_file();
    ASSERT_TRUE(platform::posix::copy_contents(source.get(), target.get()));
    EXPECT_EQ(contents_of(target.get()), contents);
}

// A file that holds more than its status said when the copy began, as one written to
// meanwhile: the kernel's own files give a size of 0 and still hold text.
TEST_P(PosixCopy, WithoutASizeCopiesWhatTheFileHoldsBeyondTheSizeItsStatusGave) {
    const FileDescriptor source(::open("/proc/version", O_RDONLY | O_CLOEXEC));
    const FileDescriptor target = unnamed_file();
    ASSERT_TRUE(source.valid() && target.valid());
    const std::string contents = contents_of(source.get());
    ASSERT_FALSE(contents.empty());
    ASSERT_TRUE(platform::posix::copy_contents(source.get(), target.get()));
    EXPECT_EQ(contents_of(target.get()), contents);
}

TEST_P(PosixCopy, ATargetTheKernelCannotCopyIntoStillGetsTheBytes) {
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    const FileDescriptor reading(ends[0]);
    const FileDescriptor writing(ends[1]);
    const std::string contents = bytes(4'000);  // within a pipe's buffer
    const FileDescriptor source = file_holding(contents);
    ASSERT_TRUE(platform::posix::copy_contents(source.get(), writing.get(), contents.size()));
    std::string received(contents.size(), '\0');
    ASSERT_EQ(::read(reading.get(), received.data(), received.size()),
              static_cast<ssize_t>(contents.size()));
    EXPECT_EQ(received, contents);
}

}  // namespace
}  // namespace tesvane
