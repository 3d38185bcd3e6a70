// The picker list kemushaixuan rebuilt from 科目设置表.
#include "book.h"

#include "templates/charts.h"
#include "sheetlayout/layout.h"
#include "workbook/setup/pickerlist.h"

#include <gtest/gtest.h>

using setuptest::Book;

namespace {

// Rebuilds the picker list from small charts and from the preset ones, then reads the result back
// from the list sheet. Chart entries land in the list in their own order from row 2: code, own
// name, full name joined from the ancestors with "-", and code, tab and full name. An entry
// without a usable level still takes up its row and is counted, so list rows stay in step with
// chart rows. The rebuild needs both sheets and throws when one is absent.
const QString kList = layout::kLookupSheet;

TEST(PickerList, FullNamesByLevelsInSheetOrder) {
    Book b;
    b.chart({{1002, 1, "银行存款"},
             {100201, 2, "工商银行"},
             {10020101, "3", "基本户"},          // a level written as text
             {1002010101, 4, "甲"},
             {100201010101.0, 5, "乙"},
             {10020101010101.0, 6, "丙"},
             {1002010101010101.0, 7, "丁"},     // too deep: its list row stays empty
             {"01122", 1, "应收账款"},          // a code kept as text
             {112201, 2.5, "半级"},              // no whole level
             {112202, 2, "甲公司"}});
    b.rows(kList, 2, {{9, "旧", "旧", "旧"}});
    b.rows(kList, 7000, {{9, "旧", "旧", "旧"}});   // an old list longer than the cleared block

    // The count is of chart entries, not of filled rows: ten entries fill rows 2 to 11, although
    // the seventh, too deep, leaves row 8 empty.
    EXPECT_EQ(setup::rebuildPickerList(*b.wb), 10);
    EXPECT_EQ(b.str(kList, 2, 1), "1002");
    EXPECT_TRUE(b.at(kList, 2, 1).isNumber());
    EXPECT_EQ(b.str(kList, 2, 3), "银行存款");
    EXPECT_EQ(b.str(kList, 4, 3), "银行存款-工商银行-基本户");
    EXPECT_EQ(b.str(kList, 7, 3), "银行存款-工商银行-基本户-甲-乙-丙");
    EXPECT_EQ(b.str(kList, 7, 4), "10020101010101\t银行存款-工商银行-基本户-甲-乙-丙");
    for (int c = 1; c <= 4; ++c) EXPECT_EQ(b.str(kList, 8, c), "") << c;
    // A code keeps its cell type, because turning "01122" into a number would drop the leading
    // zero.
    EXPECT_TRUE(b.at(kList, 9, 1).isText());
    EXPECT_EQ(b.str(kList, 9, 1), "01122");
    EXPECT_EQ(b.str(kList, 9, 4), "01122\t应收账款");
    EXPECT_EQ(b.str(kList, 10, 3), "");
    EXPECT_EQ(b.str(kList, 11, 3), "应收账款-甲公司");
    EXPECT_EQ(b.str(kList, 11, 2), "甲公司");
    EXPECT_EQ(b.str(kList, 12, 1), "");
    EXPECT_EQ(b.str(kList, 7000, 1), "");
}

TEST(PickerList, EmptyCodeEndsTheListAndLevelLimitsFollowTheOptions) {
    Book b;
    b.chart({{1001, 1, "库存现金"}, {100101, 2, "人民币"}, {"", 1, "空"}, {1002, 1, "银行存款"}});
    b.sheet(kList);
    setup::PickerListOptions levelOne;
    levelOne.maxLevel = 1;
    // Two entries are counted although 100101 at level 2 gets no full name under maxLevel 1. The
    // blank code stops the walk, so 1002 after it never reaches row 4.
    EXPECT_EQ(setup::rebuildPickerList(*b.wb, levelOne), 2);
    EXPECT_EQ(b.str(kList, 2, 3), "库存现金");
    EXPECT_EQ(b.str(kList, 3, 3), "");
    EXPECT_EQ(b.str(kList, 4, 1), "");
}

TEST(PickerList, MissingSheetsChangeNothing) {
    Book b;
    b.chart({{1001, 1, "库存现金"}});
    EXPECT_THROW(setup::rebuildPickerList(*b.wb), sheet::SheetError);   // no kemushaixuan yet
    Book c;
    c.rows(kList, 2, {{9, "旧", "旧", "旧"}});
    EXPECT_THROW(setup::rebuildPickerList(*c.wb), sheet::SheetError);   // no chart
    // The old row survives, so the chart must be looked up before the list is cleared.
    EXPECT_EQ(c.str(kList, 2, 2), "旧");
}

// On each system's preset chart the rebuilt list is the one the templates carry.
TEST(PickerList, RebuiltListOfEachPresetIsTheTemplatesOwn) {
    for (int system : tpl::kSystems) {
        Book b(system);
        sheet::Worksheet* list = b.wb->Sheets(kList);
        const sheet::Block before = list->UsedRange().Values();
        setup::rebuildPickerList(*b.wb);
        const sheet::Block after = list->UsedRange().Values();
        // Equal row counts come first, so that the cell loop cannot miss a list that grew or
        // shrank.
        ASSERT_EQ(before.rows(), after.rows()) << system;
        for (int r = 2; r <= before.rows(); ++r)
            for (int c = 1; c <= 4; ++c)
                ASSERT_TRUE(before(r, c) == after(r, c)) << system << " row " << r << " col " << c;
    }
}

} // namespace
