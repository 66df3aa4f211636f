// The manifest's parse events: the members of its top object, and the entries of its
// "copies" lists one at a time.
#include "manifest_events.h"

#include <algorithm>

#include "backup_manifest.h"
#include "tesvane/json_input.h"

namespace tesvane {

FileStreamBuffer::int_type FileStreamBuffer::underflow() {
    // Bytes already in the buffer are served first; only an empty buffer reads from the file.
    if (gptr() < egptr()) {
        return traits_type::to_int_type(*gptr());
    }
    // One byte past the limit is asked for, to tell a file that has more from one that ends.
    const std::uint64_t room = limit_ - std::min(limit_, offset_);
    const std::size_t want =
        static_cast<std::size_t>(std::min<std::uint64_t>(buffer_.size(), room + 1));
    const auto read = file_.read_at(offset_, buffer_.data(), want);
    if (!read) {
        error_ = read.error();
        return traits_type::eof();
    }
    // error_ is set before eof is returned, so a parse cut short here can be told apart from a
    // clean end through error().
    if (read.value() > room) {
        error_ = platform::OsError{platform::ErrorKind::other,
                                   "larger than " + std::to_string(limit_) + " bytes"};
        return traits_type::eof();
    }
    // Zero bytes is the file's true end, with no error recorded.
    if (read.value() == 0) {
        return traits_type::eof();
    }
    offset_ += read.value();
    setg(buffer_.data(), buffer_.data(), buffer_.data() + read.value());
    return traits_type::to_int_type(buffer_[0]);
}

// The depth tells where the value sits: 1 is a top member's value, 2 inside copies is an entry
// itself, and 3 inside an entry is one of its members.
bool ManifestEvents::scalar(const std::string* text, std::optional<std::int64_t> integer) {
    if (depth_ == 1) {
        member_value(false, text, integer);
    } else if (depth_ == 2 && in_copies_) {
        // An entry that is no object.
        return entry_(facts_.copies_lists, ManifestEntry{});
    } else if (depth_ == 3 && in_entry_) {
        // A value that is not a string stores nullopt, so a repeated "original" or "copy" of
        // another type clears an earlier string and the last one counts.
        const std::optional<std::string> value =
            text ? std::optional<std::string>(*text) : std::nullopt;
        if (entry_key_ == "original") {
            current_.original = value;
        } else if (entry_key_ == "copy") {
            current_.copy = value;
        }
    }
    return true;
}

void ManifestEvents::member_value(bool is_array, const std::string* text,
                                  std::optional<std::int64_t> integer) {
    if (key_ == "format") {
        // A later "format" overrides an earlier one; an unsigned value above 1,000,000 arrives as
        // nullopt and counts as unknown.
        facts_.format_known = integer && *integer == kBackupManifestFormat;
    } else if (key_ == "created") {
        facts_.created = text ? std::optional<std::string>(*text) : std::nullopt;
    } else if (key_ == "copies") {
        // Every "copies" member is counted, array or not, and this count is the list number given
        // to entry_ for its entries.
        ++facts_.copies_lists;
        facts_.copies_is_array = is_array;
    }
}

bool ManifestEvents::start(bool object) {
    if (depth_ == 0) {
        facts_.is_object = object;
    } else if (depth_ == 1) {
        member_value(!object, nullptr, std::nullopt);
        // Entries are handed on only when "copies" is an array; a "copies" object is counted but
        // its contents are not passed on.
        in_copies_ = !object && key_ == "copies";
    } else if (depth_ == 2 && in_copies_) {
        // An array in place of an entry is reported at once as a non-object entry. A false return
        // from entry_ stops the parse.
        if (!object && !entry_(facts_.copies_lists, ManifestEntry{})) {
            return false;
        }
        in_entry_ = object;
        // current_ is handed on only from end_object under in_entry_, so for an array entry it is
        // never used.
        current_ = ManifestEntry{.is_object = true};
    } else if (depth_ == 3 && in_entry_) {
        // An object or array where a string belongs.
        if (entry_key_ == "original") {
            current_.original.reset();
        } else if (entry_key_ == "copy") {
            current_.copy.reset();
        }
    }
    // The depth rises after the checks above, so they see the depth of the container holding the
    // new one. Going past kMaxJsonDepth stops the parse.
    return ++depth_ <= kMaxJsonDepth;
}

bool ManifestEvents::key(string_t& value) {
    if (depth_ == 1) {
        key_ = value;
    } else if (depth_ == 3 && in_entry_) {
        entry_key_ = value;
    }
    return true;
}

bool ManifestEvents::end_object() {
    // This is computed before the decrement, since an open entry object is what sets depth 3.
    const bool entry_ends = depth_ == 3 && in_entry_;
    --depth_;
    if (entry_ends) {
        in_entry_ = false;
        return entry_(facts_.copies_lists, current_);
    }
    return true;
}

bool ManifestEvents::end_array() {
    // Any array closing at depth 2 clears in_copies_; only the copies list could have set it.
    if (depth_ == 2) {
        in_copies_ = false;
    }
    --depth_;
    return true;
}

}  // namespace tesvane
