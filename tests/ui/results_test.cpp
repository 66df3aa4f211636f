// The results list: item names, sorting, the selection line, the item column's width, the
// context menu, the Delete key and Qt's own texts in the chosen language.
#include <QAction>
#include <QClipboard>
#include <QHeaderView>
#include <QMenu>
#include <QtTest/QTest>

#include "window_fixture.h"

namespace tesvane {
namespace {

using testing::Row;

// The expected names show that a colon splits a path only right after a single leading letter, as
// in "C:name.txt", while "ab:c" and "file:stream" keep theirs; a path ending in a separator, a
// bare drive and an empty path all give an empty name.
TEST(ItemNames, AreTheLastComponentAfterASeparatorOrADrivesColon) {
    const struct {
        std::string_view path;
        std::string_view name;
    } cases[] = {
        {"C:\\Windows\\Temp\\a.tmp", "a.tmp"},
        {"C:/Windows/Temp/b.tmp", "b.tmp"},
        {"C:\\Users\\x\\Downloads\\", ""},  // a trailing separator
        {"C:", ""},                         // a bare drive
        {"", ""},
        {"C:name.txt", "name.txt"},
        {"C:\\x\\file:stream", "file:stream"},  // a colon elsewhere belongs to the name
        {"ab:c", "ab:c"},
    };
    // Each failure prints its path, so one bad case among the eight is named.
    for (const auto& [path, name] : cases) {
        EXPECT_EQ(item_name_of(path), name) << path;
    }
}

// Each column's order is built once and read again either way round; ties keep the list's
// order in both directions.
TEST(ItemOrders, SortEachKeyEitherWayWithTiesInTheListsOrder) {
    // Rows are indexes into this list. Item 4's size is 2^40 + 20, whose low 32 bits equal 20, so
    // it sorts last ascending only if the whole 64-bit size is compared. The two long names agree,
    // case aside, in their first eight bytes, so their order rests on what follows.
    const std::vector<ScanItem> list = {
        {.path = "C:\\T\\b.tmp", .size = 300, .type = "temp"},
        {.path = "C:\\U\\B.TMP", .size = 20, .type = "temp"},
        {.path = "C:\\T\\a.tmp", .size = 20, .type = "temp"},
        {.path = "C:\\t\\A.tmp", .size = 300, .type = "temp"},
        {.path = "C:\\T\\c.tmp", .size = (std::uint64_t{1} << 40) + 20, .type = "temp"},
        {.path = "C:\\T\\long-name-2.tmp", .size = 7, .type = "temp"},  // alike in 8 bytes
        {.path = "C:\\T\\LONG-name-1.tmp", .size = 7, .type = "temp"},
    };
    // Descending is not the ascending order reversed. For size, items 5 and 6 (7 B each) come 5
    // then 6 both ways, and 0 comes before 3 (300 B each) likewise.
    const struct {
        ItemKey key;
        bool descending;
        // By name, case is ignored: a.tmp (2) and A.tmp (3) tie and keep 2 before 3 both ways, and
        // LONG-name-1 (6) precedes long-name-2 (5) ascending. By path the folder's case is ignored
        // too, so C:\t\A.tmp ties with C:\T\a.tmp, and C:\U\B.TMP (1) ends the ascending order.
        std::vector<std::uint32_t> rows;
    } cases[] = {
        {ItemKey::size, false, {5, 6, 1, 2, 0, 3, 4}},
        {ItemKey::size, true, {4, 0, 3, 1, 2, 5, 6}},
        {ItemKey::name, false, {2, 3, 0, 1, 4, 6, 5}},
        {ItemKey::name, true, {5, 6, 4, 0, 1, 2, 3}},
        {ItemKey::path, true, {1, 5, 6, 4, 0, 2, 3}},
        {ItemKey::path, false, {2, 3, 0, 4, 6, 5, 1}},
    };
    // One ItemOrders serves every case in both rounds, so the second round checks that orders
    // already built for a key give the same rows they gave when first built.
    ItemOrders orders;
    for (int round = 0; round < 2; ++round) {  // built, then kept
        for (const auto& c : cases) {
            std::vector<std::uint32_t> rows;
            // rows is declared anew for each case; sort leaves in it the list's indexes in the
            // requested order.
            orders.sort(list, c.key, c.descending, rows);
            EXPECT_EQ(rows, c.rows) << int(c.key) << " " << c.descending << " " << round;
        }
    }
}

// Tests here show results built in memory, so their paths need not exist on disk; only the
// Delete-key test puts a real file there.
class Results : public testing::WindowFixture {
  protected:
    // Opens the window without a scan of its own and shows `results` as a scan report.
    CleanerWindow& show(ScanResults results) {
        CleanerWindow& window = build_window();
        window.set_language("en");
        window.show();
        // on_scan_finished is called by name through Qt's meta-object system, with the results
        // wrapped by make_scan_report, so the window takes them as a finished scan's report.
        QMetaObject::invokeMethod(&window, "on_scan_finished",
                                  Q_ARG(tesvane::ScanReport, make_scan_report(std::move(results))));
        // Clearing here leaves in boxes_ only the message boxes a test itself brings up.
        boxes_.clear();
        return window;
    }

    static void add(ScanResults& results, const std::string& key, const std::string& path,
                    std::uint64_t size) {
        // Each item's type is its category key.
        results[key].push_back({.path = path, .size = size, .type = key});
    }

    QStringList names(const QString& category) const {
        QStringList texts;
        const Row row = category_row(category);
        // Children are read in their displayed order, so the list reflects the current sort.
        for (int child = 0; child < row->childCount(); ++child) {
            texts << row->child(child)->text(0);
        }
        return texts;
    }

    QString selection_line() const { return named<QLabel>("lbl_selection")->text(); }

    // `results` with two temp files and a log besides, shown.
    CleanerWindow& show_with_temp_and_logs(ScanResults results = {}) {
        // These are added after anything the caller put in results, so a caller's extra logs item
        // precedes x.log in the list.
        add(results, "temp", "C:\\T\\a.tmp", 100);
        add(results, "temp", "C:\\T\\b.tmp", 200);
        add(results, "logs", "C:\\L\\x.log", 1000);
        return show(std::move(results));
    }
};

TEST_F(Results, HeaderClicksSortItemsWithinCategoriesAndCategoriesOnlyBySize) {
    ScanResults results;
    add(results, "temp", "C:\\T\\b.tmp", 300);
    add(results, "temp", "C:\\T\\C.tmp", 20);
    add(results, "temp", "C:\\T\\a.tmp", 10);
    add(results, "logs", "C:\\L\\x.log", 5000);
    show(std::move(results));
    category_row("temp")->child(2)->setSelected(true);  // a.tmp
    EXPECT_EQ(category_row("temp")->text(2), "3 items");
    EXPECT_EQ(category_row("logs")->text(2), "1 item");

    // The largest first at the start, categories and items; a click on Size turns it round.
    QHeaderView* header = tree()->header();
    // At the start the Size column (1) sorts descending, so logs (5000 B) leads temp (300 + 20 +
    // 10 = 330 B).
    EXPECT_EQ(header->sortIndicatorSection(), 1);
    EXPECT_EQ(header->sortIndicatorOrder(), Qt::DescendingOrder);
    EXPECT_EQ(top_level(0)->data(0, Qt::UserRole).toString(), "logs");
    EXPECT_EQ(names("temp"), QStringList({"b.tmp", "C.tmp", "a.tmp"}));
    // The click lands 5 pixels inside the Size section at half the header's height, so it goes
    // through the header's own click handling rather than setSortIndicator.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(1) + 5, header->height() / 2));
    EXPECT_EQ(header->sortIndicatorOrder(), Qt::AscendingOrder);
    // Ascending, temp's 330 B now comes before logs' 5000 B.
    EXPECT_EQ(top_level(0)->data(0, Qt::UserRole).toString(), "temp");
    EXPECT_EQ(names("temp"), QStringList({"a.tmp", "C.tmp", "b.tmp"}));

    // By name, letter case ignored; the categories are back in the scan's order.
    header->setSortIndicator(0, Qt::AscendingOrder);
    EXPECT_EQ(top_level(0)->data(0, Qt::UserRole).toString(), "temp");
    EXPECT_EQ(names("temp"), QStringList({"a.tmp", "b.tmp", "C.tmp"}));
    // The selection stays on the item it was on, whatever row that now is.
    EXPECT_TRUE(category_row("temp")->child(0)->isSelected());
    EXPECT_FALSE(category_row("temp")->child(2)->isSelected());
    EXPECT_EQ(selection_line(), "Selected: 1 item, 10 B");

    // With -1 no column sorts; the items come back as b, C, a, which is both the order they were
    // added in and their order by size, largest first.
    header->setSortIndicator(-1, Qt::AscendingOrder);
    EXPECT_EQ(names("temp"), QStringList({"b.tmp", "C.tmp", "a.tmp"}));
}

// A click on a category row selects all of its items, with Ctrl and Shift as usual; an item
// taken out takes the category row out and leaves its other items.
TEST_F(Results, AClickOnACategoryRowSelectsItsItems) {
    ScanResults results;
    add(results, "temp", "C:\\T\\a.tmp", 100);
    add(results, "temp", "C:\\T\\b.tmp", 200);
    add(results, "logs", "C:\\L\\x.log", 1000);
    add(results, "prefetch", "C:\\P\\y.pf", 10);
    show(std::move(results));
    EXPECT_EQ(category_row("temp")->toolTip(0), category_tip("en", "temp"));
    const auto click = [&](const Row& row, Qt::KeyboardModifiers modifiers = {}) {
        QTest::mouseClick(tree()->viewport(), Qt::LeftButton, modifiers,
                          tree()->visualRect(row.index()).center());
    };

    // Worked totals: temp's two items make 300 B; adding prefetch's 10 B gives 310 B.
    click(category_row("temp"));
    EXPECT_EQ(selection_line(), "Selected: 2 items, 300 B");
    EXPECT_TRUE(named<QPushButton>("btn_clean_selected")->isEnabled());
    click(category_row("prefetch"), Qt::ControlModifier);
    EXPECT_EQ(selection_line(), "Selected: 3 items, 310 B");
    // The size sort puts logs (1000 B) first and prefetch (10 B) last, so the range covers all
    // three categories: 1310 B, shown as 1.28 KB.
    click(category_row("logs"), Qt::ShiftModifier);  // the rows from logs down to prefetch
    EXPECT_EQ(selection_line(), "Selected: 4 items, 1.28 KB");

    // Expanding gives the child rows a place on screen, so the clicks below can hit them.
    tree()->expand(category_row("temp").index());
    QApplication::processEvents();  // the rows laid out anew
    // Sorted largest first, child 0 is b.tmp (200 B); Ctrl-clicking it off leaves 1110 B, shown as
    // 1.08 KB.
    ASSERT_EQ(category_row("temp")->child(0)->text(0), "b.tmp");
    click(category_row("temp")->child(0), Qt::ControlModifier);
    EXPECT_FALSE(category_row("temp")->isSelected());
    EXPECT_TRUE(category_row("temp")->child(1)->isSelected());
    EXPECT_EQ(selection_line(), "Selected: 3 items, 1.08 KB");

    // A plain click replaces the whole selection with a.tmp alone.
    click(category_row("temp")->child(1));
    EXPECT_EQ(selection_line(), "Selected: 1 item, 100 B");
    EXPECT_FALSE(category_row("logs")->isSelected());
}

// Ctrl+A selects every row, open categories' items and closed ones' alike, and each category
// row with them; an item taken out afterwards takes its category row out as a click would.
TEST_F(Results, CtrlASelectsEveryCategoryWithItsItems) {
    // temp is opened and logs left closed, so Ctrl+A is checked on both kinds of category.
    CleanerWindow& window = show_with_temp_and_logs();
    tree()->expand(category_row("temp").index());
    QApplication::processEvents();

    QTest::keyClick(tree(), Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(window.selected_count(), 3u);
    // 100 + 200 + 1000 = 1300 B, shown as 1.27 KB.
    EXPECT_EQ(selection_line(), "Selected: 3 items, 1.27 KB");
    for (const char* key : {"temp", "logs"}) {
        const Row category = category_row(key);
        EXPECT_TRUE(category->isSelected()) << key;
        for (int child = 0; child < category->childCount(); ++child) {
            EXPECT_TRUE(category->child(child)->isSelected()) << key << " " << child;
        }
    }

    ASSERT_EQ(category_row("temp")->child(0)->text(0), "b.tmp");
    QTest::mouseClick(tree()->viewport(), Qt::LeftButton, Qt::ControlModifier,
                      tree()->visualRect(category_row("temp")->child(0).index()).center());
    EXPECT_FALSE(category_row("temp")->isSelected());
    EXPECT_TRUE(category_row("temp")->child(1)->isSelected());
    EXPECT_TRUE(category_row("logs")->isSelected());
    // Dropping b.tmp's 200 B leaves 1100 B, shown as 1.07 KB.
    EXPECT_EQ(selection_line(), "Selected: 2 items, 1.07 KB");
}

// A sort keeps a whole category whole, its row selected with every item, and a single item
// selected wherever it moves.
TEST_F(Results, ASortKeepsWholeCategoriesAndItemsSelected) {
    ScanResults results;
    add(results, "logs", "C:\\L\\y.log", 10);
    CleanerWindow& window = show_with_temp_and_logs(std::move(results));
    category_row("temp")->setSelected(true);
    category_row("logs")->child(1)->setSelected(true);  // y.log
    // 100 + 200 from temp and 10 from y.log make 310 B; y.log sits second because items start
    // sorted by size, largest first.
    ASSERT_EQ(selection_line(), "Selected: 3 items, 310 B");

    // Sorted by column 2, descending, y.log moves ahead of x.log; the selection follows y.log to
    // row 0, while logs' own row stays unselected since x.log is not chosen.
    tree()->header()->setSortIndicator(2, Qt::DescendingOrder);
    EXPECT_TRUE(category_row("temp")->isSelected());
    EXPECT_TRUE(category_row("temp")->child(0)->isSelected());
    EXPECT_TRUE(category_row("temp")->child(1)->isSelected());
    EXPECT_EQ(category_row("logs")->child(0)->text(0), "y.log");
    EXPECT_TRUE(category_row("logs")->child(0)->isSelected());
    EXPECT_FALSE(category_row("logs")->child(1)->isSelected());
    EXPECT_FALSE(category_row("logs")->isSelected());
    EXPECT_EQ(window.selected_count(), 3u);
    EXPECT_EQ(selection_line(), "Selected: 3 items, 310 B");
}

TEST_F(Results, TotalsAndTheSelectionLineCountEveryByteOnce) {
    ScanResults results;
    add(results, "temp", "C:\\Windows\\Temp\\a.tmp", 100);
    add(results, "logs", "C:\\Windows\\Temp\\a.tmp", 100);  // one file, two categories
    add(results, "downloads", "C:\\Users\\tester\\Downloads", 1000);
    add(results, "large_files", "C:\\Users\\tester\\Downloads\\big.iso", 600);  // inside it
    CleanerWindow& window = show(std::move(results));
    // The total counts a.tmp once though two categories list it, and big.iso only within the
    // Downloads folder's 1000 B: 100 + 1000 = 1100 B, shown as 1.07 KB.
    EXPECT_EQ(named<QLabel>("lbl_status")->text(), "Scan complete, space can be freed: 1.07 KB");
    EXPECT_EQ(selection_line(), "");
    EXPECT_FALSE(named<QPushButton>("btn_clean_selected")->isEnabled());

    category_row("large_files")->child(0)->setSelected(true);
    EXPECT_EQ(selection_line(), "Selected: 1 item, 600 B");
    EXPECT_TRUE(named<QPushButton>("btn_clean_selected")->isEnabled());

    tree()->selectAll();  // category rows take no part
    // Four item rows are selected, while their bytes are still counted once each.
    EXPECT_EQ(window.selected_count(), 4u);
    EXPECT_EQ(selection_line(), "Selected: 4 items, 1.07 KB");
    // Switching language rewrites both lines from the same numbers.
    window.set_language("zh");
    EXPECT_EQ(selection_line(), "已选择：4 项，1.07 KB");
    EXPECT_EQ(named<QLabel>("lbl_status")->text(), "扫描完成，可释放空间：1.07 KB");

    tree()->clearSelection();
    EXPECT_EQ(selection_line(), "");
    EXPECT_FALSE(named<QPushButton>("btn_clean_selected")->isEnabled());
}

TEST_F(Results, ALongNameLeavesThePathsReadable) {
    ScanResults results;
    const std::string long_name(300, 'n');
    add(results, "temp", "C:\\Windows\\Temp\\" + long_name, 1);
    add(results, "temp", "C:\\Windows\\Temp\\short.tmp", 1);
    show(std::move(results));
    const int item = tree()->columnWidth(0);
    // The item column stays within a third of the tree's width, with 1 pixel allowed for rounding,
    // however long a name is, and column 2 gets more room than it.
    EXPECT_LE(item, tree()->width() / 3 + 1);
    EXPECT_GT(tree()->columnWidth(2), item);
    EXPECT_EQ(category_row("temp")->child(0)->toolTip(0),
              QString::fromStdString("C:\\Windows\\Temp\\" + long_name));
    // Text that does not fit is cut in the middle, so both ends of a path stay visible.
    EXPECT_EQ(tree()->textElideMode(), Qt::ElideMiddle);
}

TEST_F(Results, ContextMenuCopiesAPathAndSelectsACategory) {
    ScanResults results;
    add(results, "temp", "C:\\Windows\\Temp\\a.tmp", 1);
    add(results, "temp", "C:\\Windows\\Temp\\b.tmp", 2);
    add(results, "logs", "C:\\Windows\\Logs\\c.log", 3);
    CleanerWindow& window = show(std::move(results));
    // A category row gets no menu: item_menu returns nullptr for it.
    EXPECT_EQ(window.item_menu(category_row("temp").index()), nullptr);

    category_row("logs")->child(0)->setSelected(true);
    // The caller owns the returned menu, which unique_ptr deletes. The menu is for temp's child 0,
    // which by size is b.tmp (2 B).
    std::unique_ptr<QMenu> menu(window.item_menu(category_row("temp")->child(0).index()));
    ASSERT_NE(menu, nullptr);
    const auto action = [&](const char* name) { return menu->findChild<QAction*>(name); };
    EXPECT_EQ(action("act_open_folder")->text(), "Open containing folder");
    EXPECT_TRUE(action("act_open_folder")->isEnabled());

    action("act_copy_path")->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), "C:\\Windows\\Temp\\b.tmp");
    // Selecting the category replaces the selection, so logs' item is dropped: a.tmp and b.tmp, 1
    // + 2 = 3 B.
    action("act_select_category")->trigger();
    EXPECT_TRUE(category_row("temp")->child(0)->isSelected());
    EXPECT_TRUE(category_row("temp")->child(1)->isSelected());
    EXPECT_FALSE(category_row("logs")->child(0)->isSelected());
    EXPECT_EQ(selection_line(), "Selected: 2 items, 3 B");
}

TEST_F(Results, DeleteKeyAsksTheSameQuestionsWithQtsButtonsInTheChosenLanguage) {
    ScanResults results;
    const std::string download = layout_.file("C:\\Users\\tester\\Downloads\\setup.exe", 4096);
    add(results, "downloads", download, 4096);
    CleanerWindow& window = show(std::move(results));

    // With nothing selected, Delete shows the select_prompt text and no question.
    QTest::keyClick(tree(), Qt::Key_Delete);  // nothing selected
    ASSERT_EQ(boxes_.shown().size(), 1u);
    EXPECT_EQ(boxes_.shown()[0].text, window.t("select_prompt"));

    window.set_language("zh");
    category_row("downloads")->child(0)->setSelected(true);
    boxes_.clear();
    boxes_.answer_with({QMessageBox::No});
    QTest::keyClick(tree(), Qt::Key_Delete);
    ASSERT_EQ(boxes_.shown().size(), 1u);
    EXPECT_EQ(boxes_.shown()[0].icon, QMessageBox::Question);
    // The question names the category with its count and size, here 4096 B shown as 4.00 KB.
    EXPECT_TRUE(boxes_.shown()[0].text.contains("下载文件夹（立刻清理）：1 项，4.00 KB"));
    // After set_language("zh") the standard Yes and No buttons carry Chinese texts, and after "en"
    // the English ones, as the check below shows.
    EXPECT_EQ(boxes_.shown()[0].buttons, QStringList({"是(&Y)", "否(&N)"}));
    EXPECT_FALSE(window.cleaning());
    EXPECT_TRUE(platform::exists(download));

    window.set_language("en");
    boxes_.clear();
    boxes_.answer_with({QMessageBox::No});
    QTest::keyClick(tree(), Qt::Key_Delete);
    ASSERT_EQ(boxes_.shown().size(), 1u);
    EXPECT_EQ(boxes_.shown()[0].buttons, QStringList({"&Yes", "&No"}));
}

}  // namespace
}  // namespace tesvane
