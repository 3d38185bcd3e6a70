// The look of a copied 科目设置表: the outline nested by code length over the whole chart, the
// level fills, the columns each system hides, the indents and system 10's second report line.
#include "platform/sheet/model.h"
#include "sheetlayout/layout.h"
#include "workbook/setup/chartformat.h"
#include "workbook/setup/sheetcopy.h"

#include <gtest/gtest.h>

namespace {

using namespace sheet;
using namespace layout;

// Writes codes (with levels by length for a 4-2-2 structure) from row 3.
void writeChart(Worksheet& ws, const std::vector<QString>& codes) {
    Block b(int(codes.size()), 3);
    for (int i = 0; i < int(codes.size()); ++i) {
        if (codes[std::size_t(i)].isEmpty()) continue;
        b(i + 1, 1) = CellValue::text(codes[std::size_t(i)]);
        b(i + 1, 2) = CellValue::number((codes[std::size_t(i)].size() - 4) / 2 + 1);
        b(i + 1, 3) = CellValue::text(QStringLiteral("名") + codes[std::size_t(i)]);
    }
    setup::writeBlock(ws, 3, 1, b);
}

int outline(Worksheet& ws, int r) {
    const Row* row = ws.cells.row(r);
    return row ? row->outline : 0;
}

struct ChartFormat : ::testing::Test {
    Application app;
    Worksheet& ws = *app.Add()->Sheets(1);
    QStringList statuses;
    setup::StepLog log;
    void format(int last, int system = 0) {
        setup::formatChartSheet(ws, last, system, log, [this](const QString& s) { statuses << s; });
        EXPECT_TRUE(log.failures().isEmpty()) << log.failures().join('\n').toStdString();
    }
};

TEST_F(ChartFormat, NestedFamiliesFillsAndIndents) {
    writeChart(ws, {QStringLiteral("1001"), QStringLiteral("100101"), QStringLiteral("10010101"), QStringLiteral("1002"),
                    QStringLiteral("1122"), QStringLiteral("112201"), QStringLiteral("112202"), QString(), QStringLiteral("2001"),
                    QStringLiteral("200101")});
    format(12);
    // rows 4-5 the group of 1001, row 5 nested under 100101; 1002 none; the walk stops at the
    // empty code in row 10
    const int expected[] = {0, 1, 2, 0, 0, 1, 1, 0, 0, 0};
    for (int r = 3; r <= 12; ++r) EXPECT_EQ(outline(ws, r), expected[r - 3]) << r;
    // fills: level 1 always, a parent below level 1, not a leaf
    EXPECT_EQ(ws.Cells(3, 1).Interior().ThemeColor(), 9);
    EXPECT_EQ(ws.Cells(6, 29).Interior().ThemeColor(), 9);
    EXPECT_EQ(ws.Cells(4, 1).Interior().ThemeColor(), 10);
    EXPECT_NE(ws.Cells(5, 1).Interior().ThemeColor(), 10);
    EXPECT_NE(ws.Cells(5, 1).Interior().ThemeColor(), 9);
    EXPECT_NE(ws.Cells(11, 1).Interior().ThemeColor(), 9);   // after the empty code
    // names indented by level
    for (auto [r, indent] : {std::pair{3, 0}, {4, 1}, {5, 2}, {6, 0}}) EXPECT_EQ(ws.Cells(r, ccName).IndentLevel(), indent) << r;
    EXPECT_EQ(ws.Cells(2, ccUsedNote).Text(), QStringLiteral("科目说明（是否已使用）"));
    EXPECT_TRUE(statuses.contains(QStringLiteral("正在设置 科目设置表分级显示")));
    EXPECT_TRUE(statuses.contains(QStringLiteral("正在设置科目设置表 非一级科目的自动缩进")));
}

TEST_F(ChartFormat, FamiliesGroupedOverTheWholeChart) {
    // a parent in row 1990 whose family runs to row 2080, and one in row 2500 with three children
    std::vector<QString> codes;
    for (int r = 3; r <= 2600; ++r) codes.push_back(QStringLiteral("%1").arg(1000 + r));
    codes[1990 - 3] = QStringLiteral("5001");
    for (int r = 1991; r <= 2080; ++r) codes[std::size_t(r - 3)] = QStringLiteral("5001%1").arg(r - 1990, 2, 10, QLatin1Char('0'));
    codes[2500 - 3] = QStringLiteral("6001");
    for (int r = 2501; r <= 2503; ++r) codes[std::size_t(r - 3)] = QStringLiteral("6001%1").arg(r - 2500, 2, 10, QLatin1Char('0'));
    writeChart(ws, codes);
    format(2600);
    EXPECT_EQ(outline(ws, 1990), 0);
    EXPECT_EQ(outline(ws, 1991), 1);
    EXPECT_EQ(outline(ws, 2080), 1);
    EXPECT_EQ(outline(ws, 2081), 0);
    EXPECT_EQ(outline(ws, 2501), 1);
    EXPECT_EQ(outline(ws, 2503), 1);
    EXPECT_EQ(outline(ws, 2504), 0);
}

TEST_F(ChartFormat, SystemsHideTheirColumnsAndTakeTheSecondReportLine) {
    struct Case {
        int system;
        bool nonProfitColumns;
    };
    for (const Case& k : {Case{0, false}, Case{10, true}, Case{20, false}, Case{30, false}}) {
        SCOPED_TRACE(k.system);
        Worksheet& s = *app.Add()->Sheets(1);
        writeChart(s, {QStringLiteral("1001"), QStringLiteral("1002")});
        s.Cells(3, ccReportLine1).setValue(5.0);
        s.Cells(4, ccReportLine1).setValue(6.0);
        s.Cells(4, ccReportLine2).setValue(7.0);
        setup::StepLog l;
        setup::formatChartSheet(s, 4, k.system, l);
        EXPECT_EQ(s.Columns(ccUsedNote).ColumnWidth(), 0);
        for (int c : {ccReclass1, ccReportLine2, ccReclass2, ccReportLine4}) EXPECT_EQ(s.Columns(c).ColumnWidth() == 0, k.nonProfitColumns) << c;
        EXPECT_EQ(s.Cells(3, ccReportLine2).Value(), k.system == 10 ? CellValue::number(5) : CellValue());
        EXPECT_EQ(s.Cells(4, ccReportLine2).Value(), CellValue::number(7));
    }
}

} // namespace
