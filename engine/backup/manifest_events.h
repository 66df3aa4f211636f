// The manifest read as a stream of parse events rather than as one document: its members are
// noted as they come and each entry of its "copies" lists is handed on, so that a reader holds
// one entry at a time.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <streambuf>
#include <string>

#include "tesvane/platform/platform.h"

namespace tesvane {

// The bytes of an open file as a stream buffer, up to `limit` bytes; a read error or bytes
// past the limit end the stream early and are told afterwards.
class FileStreamBuffer : public std::streambuf {
  public:
    FileStreamBuffer(const platform::ReadOnlyFile& file, std::uint64_t limit)
        : file_(file), limit_(limit) {}

    const std::optional<platform::OsError>& error() const { return error_; }

  protected:
    int_type underflow() override;

  private:
    const platform::ReadOnlyFile& file_;
    std::uint64_t limit_;
    std::uint64_t offset_ = 0;
    std::optional<platform::OsError> error_;
    std::array<char, 1 << 16> buffer_{};
};

// One entry of a "copies" list as written: its "original" and "copy" when they are strings.
struct ManifestEntry {
    bool is_object = false;
    std::optional<std::string> original{};
    std::optional<std::string> copy{};
};

// What the manifest's top-level members said, the last of each name counting as a document
// reader would have it.
struct ManifestFacts {
    bool is_object = false;
    bool format_known = false;  // "format" is the integer kBackupManifestFormat
    std::optional<std::string> created;
    int copies_lists = 0;  // "copies" members seen; entries name theirs, counted from 1
    bool copies_is_array = false;
};

// The parse events of a manifest. `entry` is called with each entry of every "copies" list
// and the list's number, and stops the parse by returning false.
class ManifestEvents : public nlohmann::json_sax<nlohmann::json> {
  public:
    using Entry = std::function<bool(int list, const ManifestEntry& entry)>;
    explicit ManifestEvents(Entry entry) : entry_(std::move(entry)) {}

    const ManifestFacts& facts() const { return facts_; }

    bool null() override { return scalar(nullptr, std::nullopt); }
    bool boolean(bool) override { return scalar(nullptr, std::nullopt); }
    bool number_integer(number_integer_t value) override {
        return scalar(nullptr, static_cast<std::int64_t>(value));
    }
    bool number_unsigned(number_unsigned_t value) override {
        // Only small values matter: the format is 1.
        return scalar(nullptr, value <= 1'000'000
                                   ? std::optional<std::int64_t>(static_cast<std::int64_t>(value))
                                   : std::nullopt);
    }
    bool number_float(number_float_t, const string_t&) override {
        return scalar(nullptr, std::nullopt);
    }
    bool string(string_t& value) override { return scalar(&value, std::nullopt); }
    bool binary(binary_t&) override { return scalar(nullptr, std::nullopt); }
    bool start_object(std::size_t) override { return start(true); }
    bool start_array(std::size_t) override { return start(false); }
    bool key(string_t& value) override;
    bool end_object() override;
    bool end_array() override;
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
        return false;
    }

  private:
    // A value that is no object or array: its text when a string, its value when an integer.
    bool scalar(const std::string* text, std::optional<std::int64_t> integer);
    bool start(bool object);
    // Notes the value of the member `key_` of the top object, before its events if any.
    void member_value(bool is_array, const std::string* text, std::optional<std::int64_t> integer);

    Entry entry_;
    ManifestFacts facts_;
    std::size_t depth_ = 0;  // objects and arrays open
    std::string key_;        // the last key of the top object
    bool in_copies_ = false;
    bool in_entry_ = false;
    std::string entry_key_;
    ManifestEntry current_;
};

}  // namespace tesvane
