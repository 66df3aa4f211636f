// The small optional text of scan items: it must read, compare and copy like the
// std::optional<std::string> it stands in for, or items would lose or share their texts.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tesvane/optional_text.h"
#include "tesvane/scan_results.h"

namespace tesvane {
namespace {

TEST(OptionalText, ReadsLikeAnOptionalString) {
    OptionalText missing;
    EXPECT_FALSE(missing.has_value());
    EXPECT_FALSE(missing);
    EXPECT_EQ(missing.value_or("?"), "?");
    EXPECT_THROW(missing.value(), std::bad_optional_access);

    OptionalText text = std::string("2024-05-01 14:03:07");
    ASSERT_TRUE(text);
    EXPECT_EQ(text->size(), 19u);
    EXPECT_EQ(text.value(), "2024-05-01 14:03:07");
    EXPECT_EQ(text.value_or("?"), "2024-05-01 14:03:07");

    // An empty text is a text: a large file without an extension has one.
    OptionalText empty = "";
    EXPECT_TRUE(empty.has_value());
    EXPECT_EQ(*empty, "");

    text = std::nullopt;
    EXPECT_FALSE(text);
    text = "very_old_installer";
    EXPECT_EQ(*text, "very_old_installer");
    *text = "temp_installer";
    EXPECT_EQ(text, "temp_installer");

    EXPECT_EQ(OptionalText(std::optional<std::string>()), std::nullopt);
    EXPECT_EQ(OptionalText(std::optional<std::string>(".iso")), ".iso");
}

TEST(OptionalText, ComparesWithItselfNulloptAndText) {
    const OptionalText none, a = "a", also_a = std::string("a"), b = "b", empty = "";
    const struct {
        const OptionalText& left;
        const OptionalText& right;
        bool equal;
    } cases[] = {
        {none, none, true}, {a, also_a, true},    {a, b, false},        {a, none, false},
        {none, a, false},   {empty, none, false}, {empty, empty, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.left) + " vs " + ::testing::PrintToString(c.right));
        EXPECT_EQ(c.left == c.right, c.equal);
        EXPECT_EQ(c.left != c.right, !c.equal);
    }

    EXPECT_TRUE(none == std::nullopt);
    EXPECT_TRUE(std::nullopt == none);
    EXPECT_TRUE(a != std::nullopt);
    EXPECT_TRUE(a == "a");
    EXPECT_TRUE("a" == a);
    EXPECT_TRUE(a == std::string("a"));
    EXPECT_TRUE(a != std::string_view("b"));
    EXPECT_TRUE(none != "");  // a missing text is no empty text
    EXPECT_TRUE(empty == "");
}

TEST(OptionalText, CopiesAreDeepAndMovesTakeTheText) {
    OptionalText original = ".mp4";
    OptionalText copy = original;
    *copy = ".iso";
    EXPECT_EQ(original, ".mp4");

    OptionalText assigned;
    assigned = original;
    assigned = assigned;  // to itself: keeps the text
    EXPECT_EQ(assigned, ".mp4");
    *original = ".gz";
    EXPECT_EQ(assigned, ".mp4");

    OptionalText moved = std::move(original);
    EXPECT_EQ(moved, ".gz");
    copy = std::move(moved);
    EXPECT_EQ(copy, ".gz");

    // Scan items copied into a clean keep texts of their own.
    const ScanItem item{.path = "C:\\Users\\bench\\Videos\\a.iso",
                        .size = 5,
                        .type = "large_files",
                        .modified = "2024-05-01 14:03:07",
                        .extension = ".iso"};
    std::vector<ScanItem> items(3, item);
    items[1].extension = std::nullopt;
    EXPECT_TRUE(items[0] == item);
    EXPECT_FALSE(items[1] == item);
    EXPECT_EQ(item.extension, ".iso");
}

TEST(OptionalText, PrintsQuotedOrAsNullopt) {
    EXPECT_EQ(::testing::PrintToString(OptionalText()), "nullopt");
    EXPECT_EQ(::testing::PrintToString(OptionalText("a \"b\"")), "\"a \\\"b\\\"\"");
}

}  // namespace
}  // namespace tesvane
