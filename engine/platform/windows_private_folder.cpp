// Windows: folders only their user, SYSTEM and Administrators reach, given a protected access
// list when they are made; the access facts of a folder are not read, as an access list the
// user chose is theirs to keep.
#include <vector>

#include "tesvane/platform/platform.h"
#include "windows_support.h"
// After windows.h, which windows_support.h includes and sddl.h needs.
#include <sddl.h>

namespace tesvane::platform {

using windows::Handle;
using windows::last_error;

namespace {

// The process's user as SDDL text ("S-1-5-21-…").
Result<std::wstring> user_sid_text() {
    HANDLE raw = nullptr;
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &raw)) {
        return last_error();
    }
    const Handle token(raw);
    DWORD needed = 0;
    ::GetTokenInformation(token.get(), TokenUser, nullptr, 0, &needed);
    std::vector<unsigned char> buffer(needed);
    if (needed == 0 ||
        !::GetTokenInformation(token.get(), TokenUser, buffer.data(), needed, &needed)) {
        return last_error();
    }
    LPWSTR text = nullptr;
    if (!::ConvertSidToStringSidW(reinterpret_cast<const TOKEN_USER*>(buffer.data())->User.Sid,
                                  &text)) {
        return last_error();
    }
    std::wstring sid(text);
    ::LocalFree(text);
    return sid;
}

}  // namespace

Result<void> create_private_directories(const std::string& path) {
    auto sid = user_sid_text();
    if (!sid) {
        return sid.error();
    }
    // Protected (P): nothing is inherited from the folder above; what lies inside inherits
    // these entries (OICI).
    const std::wstring sddl =
        L"D:P(A;OICI;FA;;;" + sid.value() + L")(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)";
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!::ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.c_str(), SDDL_REVISION_1,
                                                                &descriptor, nullptr)) {
        return last_error();
    }
    SECURITY_ATTRIBUTES attributes{.nLength = sizeof(SECURITY_ATTRIBUTES),
                                   .lpSecurityDescriptor = descriptor,
                                   .bInheritHandle = FALSE};
    auto made = windows::create_directories_with(path, &attributes);
    ::LocalFree(descriptor);
    return made;
}

Result<FolderAccess> folder_access(const std::string& path) {
    if (!exists(path)) {
        return OsError{ErrorKind::not_found, "not found: " + path};
    }
    return FolderAccess{};
}

}  // namespace tesvane::platform
