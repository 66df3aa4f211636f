// Windows only: the Win32 side of the platform layer, run for real under Wine.
#include <gtest/gtest.h>

#include <cstdlib>

#include <windows.h>
// After windows.h, which these need.
#include <aclapi.h>

#include "test_support.h"
#include "tesvane/platform/platform.h"

namespace tesvane {
namespace {

// "C:\PROGRA~1\x" must be judged as the folder it stands for.
TEST(WindowsPlatform, ShortNamesAreReadAsTheLongFolder) {
    wchar_t buffer[MAX_PATH] = {};
    const DWORD length = ::GetShortPathNameW(L"C:\\Program Files", buffer, MAX_PATH);
    const std::wstring short_form(buffer, length < MAX_PATH ? length : 0);
    if (short_form.empty() || short_form == L"C:\\Program Files") {
        GTEST_SKIP() << "no short name for C:\\Program Files here";
    }
    std::string text;
    for (wchar_t c : short_form) {
        text += static_cast<char>(c);  // short names are ASCII
    }
    EXPECT_EQ(platform::system_full_path(text + "\\app"), "C:\\Program Files\\app");
}

// A folder made for the backup store takes nothing from the folder above: its access list is
// protected and names only the user, SYSTEM and Administrators, with full control.
TEST(WindowsPlatform, PrivateFoldersGetAProtectedAccessListOfTheirOwn) {
    testing::ScratchFolder scratch;
    const std::string folder = scratch.path() + "\\made\\store";
    ASSERT_TRUE(platform::create_private_directories(folder));
    ASSERT_TRUE(platform::create_private_directories(folder));  // there already
    EXPECT_TRUE(platform::is_directory(folder));
    EXPECT_EQ(platform::folder_access(folder).value().known, false);
    // Wine takes the access list when a folder is made, but gives its own default back.
    if (::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr) {
        GTEST_SKIP() << "Wine keeps no access lists of its own for folders";
    }
    for (const std::string& path : {scratch.path() + "\\made", folder}) {
        PACL acl = nullptr;
        PSECURITY_DESCRIPTOR descriptor = nullptr;
        std::wstring wide(path.begin(), path.end());
        ASSERT_EQ(::GetNamedSecurityInfoW(wide.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION,
                                          nullptr, nullptr, &acl, nullptr, &descriptor),
                  static_cast<DWORD>(ERROR_SUCCESS))
            << path;
        SECURITY_DESCRIPTOR_CONTROL control = 0;
        DWORD revision = 0;
        ASSERT_TRUE(::GetSecurityDescriptorControl(descriptor, &control, &revision));
        EXPECT_NE(control & SE_DACL_PROTECTED, 0) << path;
        ASSERT_NE(acl, nullptr);
        EXPECT_EQ(acl->AceCount, 3) << path;
        for (WORD index = 0; index < acl->AceCount; ++index) {
            void* ace = nullptr;
            ASSERT_TRUE(::GetAce(acl, index, &ace));
            EXPECT_EQ(static_cast<ACE_HEADER*>(ace)->AceType, ACCESS_ALLOWED_ACE_TYPE);
            EXPECT_EQ(static_cast<ACCESS_ALLOWED_ACE*>(ace)->Mask & FILE_ALL_ACCESS,
                      static_cast<DWORD>(FILE_ALL_ACCESS));
        }
        ::LocalFree(descriptor);
    }
}

TEST(WindowsPlatform, DriveCIsPresentReadyAndMeasured) {
    const std::uint32_t mask = platform::logical_drive_mask();
    EXPECT_NE(mask & (1u << 2), 0u);
    EXPECT_TRUE(platform::drive_ready('C'));
    const platform::DiskSpace space = platform::system_drive_space();
    EXPECT_GT(space.total_bytes, 0u);
    EXPECT_LE(space.free_bytes, space.total_bytes);
}

// The test script lays out C:\tesvane-link-fixture with a folder "target" and "link", a
// link to it made on the host, which Wine shows as a reparse point.
TEST(WindowsPlatform, LinkedFolderIsListedAsLinkNotToEnter) {
    const char* fixture = std::getenv("TESVANE_LINK_FIXTURE");
    if (fixture == nullptr) {
        GTEST_SKIP() << "TESVANE_LINK_FIXTURE is not set";
    }
    const auto listing = platform::list_directory(fixture);
    ASSERT_TRUE(listing) << listing.error().description;
    bool saw_link = false;
    bool saw_target = false;
    for (const platform::DirEntry& entry : listing.value()) {
        if (entry.name == "link") {
            saw_link = true;
            EXPECT_TRUE(entry.is_link);
            EXPECT_EQ(entry.type, platform::FileType::directory);
        } else if (entry.name == "target") {
            saw_target = true;
            EXPECT_FALSE(entry.is_link);
        }
    }
    EXPECT_TRUE(saw_link);
    EXPECT_TRUE(saw_target);
}

// The system's own text, whole: only the line break it ends with is dropped.
TEST(WindowsPlatform, ErrorDescriptionKeepsTheSystemText) {
    const auto listing = platform::list_directory("C:\\tesvane-surely-missing\\folder");
    ASSERT_FALSE(listing);
    const std::string& description = listing.error().description;
    ASSERT_FALSE(description.empty());
    EXPECT_EQ(description.back(), '.') << description;
    EXPECT_EQ(description.find_first_of("\r\n"), std::string::npos) << description;
}

TEST(WindowsPlatform, ProcessOutputAndExitCodeAreCaptured) {
    const auto run = platform::run_process("cmd.exe", {"/c", "echo out& echo err 1>&2& exit /b 3"},
                                           testing::kChildTimeLimit);
    ASSERT_TRUE(run) << run.error().description;
    EXPECT_EQ(run.value().exit_code, 3);
    EXPECT_EQ(run.value().standard_output, "out\r\n");
    EXPECT_NE(run.value().standard_error.find("err"), std::string::npos);
}

TEST(WindowsPlatform, EnvironmentTellsEmptyFromUnset) {
    EXPECT_TRUE(platform::process_environment().get("SystemRoot").has_value());
    EXPECT_EQ(platform::process_environment().get("TESVANE_SURELY_UNSET"), std::nullopt);
}

TEST(WindowsPlatform, TempFolderIsFirstUsableOfTmpdirTempTmp) {
    testing::ScratchFolder scratch;
    const std::string file = scratch.write_file("not-a-folder", "x");
    const std::string usable = scratch.make_folder("usable");
    const std::string other = scratch.make_folder("other");
    using testing::FakeEnvironment;

    const FakeEnvironment environment(
        {{"TMPDIR", scratch.path() + "\\missing"}, {"TEMP", file}, {"TMP", usable}});
    EXPECT_EQ(platform::user_temp_folder(environment), usable);
    EXPECT_EQ(platform::user_temp_folder(FakeEnvironment({{"TEMP", other}, {"TMP", usable}})),
              other);
    EXPECT_EQ(platform::user_temp_folder(FakeEnvironment()), platform::platform_temp_folder());
}

}  // namespace
}  // namespace tesvane
