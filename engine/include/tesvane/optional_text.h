// A text that may be missing, in the size of one pointer. Scan items carry a few texts that
// only some categories fill; as std::optional<std::string> each would cost 40 bytes in every
// item of every category, which a scan of a million items pays a million times. The text
// itself lives on the heap, so only the items that have one pay for it. Reads like the part
// of std::optional<std::string> the scan records use; copies are deep.
#pragma once

#include <concepts>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace tesvane {

class OptionalText {
  public:
    OptionalText() noexcept = default;
    OptionalText(std::nullopt_t) noexcept {}
    OptionalText(std::string text) : text_(std::make_unique<std::string>(std::move(text))) {}
    OptionalText(const char* text) : OptionalText(std::string(text)) {}
    OptionalText(std::optional<std::string> text) {
        if (text) {
            text_ = std::make_unique<std::string>(std::move(*text));
        }
    }

    OptionalText(const OptionalText& other)
        : text_(other.text_ ? std::make_unique<std::string>(*other.text_) : nullptr) {}
    OptionalText(OptionalText&&) noexcept = default;
    OptionalText& operator=(const OptionalText& other) {
        if (this != &other) {
            text_ = other.text_ ? std::make_unique<std::string>(*other.text_) : nullptr;
        }
        return *this;
    }
    OptionalText& operator=(OptionalText&&) noexcept = default;
    ~OptionalText() = default;

    bool has_value() const noexcept { return text_ != nullptr; }
    explicit operator bool() const noexcept { return has_value(); }

    // Like std::optional, these read a missing text without a check.
    std::string& operator*() noexcept { return *text_; }
    const std::string& operator*() const noexcept { return *text_; }
    std::string* operator->() noexcept { return text_.get(); }
    const std::string* operator->() const noexcept { return text_.get(); }

    // Throw std::bad_optional_access for a missing text.
    std::string& value() {
        if (!text_) {
            throw std::bad_optional_access();
        }
        return *text_;
    }
    const std::string& value() const {
        if (!text_) {
            throw std::bad_optional_access();
        }
        return *text_;
    }

    std::string value_or(std::string_view fallback) const {
        return text_ ? *text_ : std::string(fallback);
    }

    friend bool operator==(const OptionalText& a, const OptionalText& b) noexcept {
        return a.has_value() == b.has_value() && (!a.has_value() || *a == *b);
    }
    friend bool operator==(const OptionalText& a, std::nullopt_t) noexcept {
        return !a.has_value();
    }
    // A template, so that a literal or a std::string compares as text rather than being
    // turned into an OptionalText first (which would make the two overloads ambiguous).
    template <typename Text>
    requires(std::convertible_to<const Text&, std::string_view> &&
             !std::same_as<Text, OptionalText>) friend bool
    operator==(const OptionalText& a, const Text& b) {
        return a.has_value() && std::string_view(*a) == std::string_view(b);
    }

  private:
    std::unique_ptr<std::string> text_;
};

// Writes the text quoted, or nullopt, so that a failing test shows what it compared.
std::ostream& operator<<(std::ostream& out, const OptionalText& text);

}  // namespace tesvane
