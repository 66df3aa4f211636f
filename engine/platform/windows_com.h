// Windows: the little COM the platform layer uses, owned: an apartment for the length of a
// call, interface pointers and BSTRs released when they go, and an HRESULT as an OsError.
#pragma once

#include "windows_support.h"
// windows_support.h first: it brings windows.h as the layer configures it.
#include <objbase.h>
#include <oleauto.h>

#include <string>
#include <string_view>
#include <utility>

namespace tesvane::platform::windows {

// COM for the calling thread while the object lives. A thread already in the other kind of
// apartment (RPC_E_CHANGED_MODE) can use COM as it is, and is left as it was.
class ComApartment {
  public:
    ComApartment() : result_(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)) {}
    ~ComApartment() {
        if (SUCCEEDED(result_)) {
            ::CoUninitialize();
        }
    }
    ComApartment(const ComApartment&) = delete;
    ComApartment& operator=(const ComApartment&) = delete;

    bool usable() const { return SUCCEEDED(result_) || result_ == RPC_E_CHANGED_MODE; }
    HRESULT result() const { return result_; }

  private:
    HRESULT result_;
};

template <typename Interface>
class ComPtr {
  public:
    ComPtr() = default;
    ~ComPtr() { reset(); }
    ComPtr(ComPtr&& other) noexcept : pointer_(std::exchange(other.pointer_, nullptr)) {}
    ComPtr& operator=(ComPtr&& other) noexcept {
        if (this != &other) {
            reset();
            pointer_ = std::exchange(other.pointer_, nullptr);
        }
        return *this;
    }
    ComPtr(const ComPtr&) = delete;
    ComPtr& operator=(const ComPtr&) = delete;

    Interface* get() const { return pointer_; }
    Interface* operator->() const { return pointer_; }
    explicit operator bool() const { return pointer_ != nullptr; }
    // For a call that hands out a new reference.
    Interface** put() {
        reset();
        return &pointer_;
    }
    void** put_void() { return reinterpret_cast<void**>(put()); }
    void reset() {
        if (pointer_ != nullptr) {
            pointer_->Release();
            pointer_ = nullptr;
        }
    }

  private:
    Interface* pointer_ = nullptr;
};

class Bstr {
  public:
    Bstr() = default;
    explicit Bstr(std::wstring_view text)
        : value_(::SysAllocStringLen(text.data(), static_cast<UINT>(text.size()))) {}
    ~Bstr() { ::SysFreeString(value_); }
    Bstr(const Bstr&) = delete;
    Bstr& operator=(const Bstr&) = delete;

    BSTR get() const { return value_; }
    BSTR* put() {
        ::SysFreeString(value_);
        value_ = nullptr;
        return &value_;
    }
    std::wstring text() const {
        return value_ == nullptr ? std::wstring() : std::wstring(value_, ::SysStringLen(value_));
    }

  private:
    BSTR value_ = nullptr;
};

// A VARIANT that holds nothing, for the optional arguments of a call.
inline VARIANT empty_variant() {
    VARIANT value;
    ::VariantInit(&value);
    return value;
}

inline bool names_nothing(HRESULT result) {
    return result == HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND) ||
           result == HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND);
}

inline OsError error_from_hresult(HRESULT result, std::string_view what) {
    ErrorKind kind = ErrorKind::other;
    if (result == E_ACCESSDENIED) {
        kind = ErrorKind::access_denied;
    } else if (names_nothing(result)) {
        kind = ErrorKind::not_found;
    } else if (result == HRESULT_FROM_WIN32(ERROR_ALREADY_EXISTS)) {
        kind = ErrorKind::already_exists;
    }
    char code[16];
    ::snprintf(code, sizeof code, "0x%08lX", static_cast<unsigned long>(result));
    return OsError{kind, std::string(what) + " failed (" + code + ")", static_cast<int>(result)};
}

// A run of COM calls that stops at the first failure and tells which call it was.
class ComCalls {
  public:
    template <typename Call>
    ComCalls& then(const char* what, Call call) {
        if (SUCCEEDED(result_)) {
            result_ = call();
            failed_ = what;
        }
        return *this;
    }
    bool ok() const { return SUCCEEDED(result_); }
    Result<void> outcome() const {
        if (SUCCEEDED(result_)) {
            return {};
        }
        return error_from_hresult(result_, failed_);
    }

  private:
    HRESULT result_ = S_OK;
    const char* failed_ = "";
};

}  // namespace tesvane::platform::windows
