// 移动或复制工作表 of the tab menu: a sheet copied or moved into another open workbook or its
// own, with merges, borders and formats; a taken name gets " (2)"; the only visible sheet stays.

#include "platform/sheet/model.h"
#include "platform/sheet/sheeterror.h"
#include "platform/sheetwindow/sheetwindow.h"

#include <gtest/gtest.h>

using namespace sheet;

namespace {

struct MoveCopy : ::testing::Test {
    Application app;
    Workbook* from = app.Add();
    Workbook* to = app.Add();
    Worksheet* table = nullptr;
    void SetUp() override {
        from->Sheets(1)->setName(QStringLiteral("其他"));
        table = from->addSheet(QStringLiteral("余额表"), nullptr, from->Sheets(1));
        table->Cells(1, 1).setValue(QStringLiteral("科目余额表"));
        table->RangeA1(QStringLiteral("A1:D1")).Merge();
        table->Cells(2, 3).setValue(1234.5);
        table->Cells(2, 3).setNumberFormat(QStringLiteral("#,##0.00"));
        Border b = table->Cells(2, 3).Borders(xlEdgeBottom);
        b.setLineStyle(xlContinuous);
        to->Sheets(1)->setName(QStringLiteral("凭证表"));
        to->addSheet(QStringLiteral("科目设置表"), nullptr, to->Sheets(1));
    }
    static QStringList names(Workbook* wb) {
        QStringList out;
        for (int k = 1; k <= wb->SheetCount(); ++k) out << wb->Sheets(k)->Name();
        return out;
    }
};

} // namespace

TEST_F(MoveCopy, CopyIntoAnotherWorkbookKeepsMergesFormatsAndBorders) {
    Worksheet* c = sheetwindow::moveOrCopySheet(table, to, to->Sheets(QStringLiteral("科目设置表")), true);
    EXPECT_EQ(names(to), (QStringList{"凭证表", "余额表", "科目设置表"}));
    EXPECT_TRUE(c->Cells(1, 2).MergeCells());
    EXPECT_EQ(c->Cells(1, 1).MergeArea().Address(), QStringLiteral("$A$1:$D$1"));
    EXPECT_EQ(c->Cells(2, 3).NumberFormat(), QStringLiteral("#,##0.00"));
    EXPECT_EQ(c->Cells(2, 3).Borders(xlEdgeBottom).LineStyle(), int(xlContinuous));
    EXPECT_EQ(c->Cells(2, 3).Value().asNumber(), 1234.5);
    EXPECT_EQ(names(from), (QStringList{"其他", "余额表"}));   // a copy leaves the source
    // again: the name is taken
    Worksheet* again = sheetwindow::moveOrCopySheet(table, to, nullptr, true);
    EXPECT_EQ(again->Name(), QStringLiteral("余额表 (2)"));
    EXPECT_EQ(names(to).last(), QStringLiteral("余额表 (2)"));
}

TEST_F(MoveCopy, MoveTakesTheSheetAlongAndKeepsItsName) {
    Worksheet* m = sheetwindow::moveOrCopySheet(table, to, nullptr, false);
    EXPECT_EQ(m->Name(), QStringLiteral("余额表"));
    EXPECT_EQ(names(to), (QStringList{"凭证表", "科目设置表", "余额表"}));
    EXPECT_EQ(names(from), (QStringList{"其他"}));
    // within its own workbook: before another sheet, the name kept
    Worksheet* back = sheetwindow::moveOrCopySheet(m, to, to->Sheets(1), false);
    EXPECT_EQ(back->Name(), QStringLiteral("余额表"));
    EXPECT_EQ(names(to), (QStringList{"余额表", "凭证表", "科目设置表"}));
}

TEST_F(MoveCopy, TheOnlyVisibleSheetIsNeverMoved) {
    from->Sheets(QStringLiteral("其他"))->setVisible(xlSheetHidden);
    EXPECT_THROW(sheetwindow::moveOrCopySheet(table, to, nullptr, false), SheetError);
    EXPECT_EQ(names(from), (QStringList{"其他", "余额表"}));
    EXPECT_EQ(names(to), (QStringList{"凭证表", "科目设置表"}));
    // a copy of it is fine
    EXPECT_NO_THROW(sheetwindow::moveOrCopySheet(table, to, nullptr, true));
}
