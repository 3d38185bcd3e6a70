#include "workbook/ledgers/finish.h"

#include "platform/ui/core/errortrap.h"
#include "sheetlayout/fitnumbers.h"
#include "workbook/ledgers/lines.h"
#include "workbook/ledgers/output.h"
#include "workbook/ledgers/sheetlayout.h"

namespace ledgers {

using sheet::CellValue;

namespace {
constexpr double kShadeTint = 0.799981688894314;
constexpr int kShadeTheme = 9, kTipTheme = 7;
constexpr double kBoundWidth = 9;
constexpr int kCutRows = 31;
constexpr int kQuickJumpColumn = 11, kLastScannedRow = 10000;

bool emptyCell(sheet::Worksheet& ws, int r, int c) {
    const CellValue v = ws.Cells(r, c).Value();
    return v.isEmpty() || (v.isText() && v.asText().isEmpty());
}
} // namespace

QStringList tipTexts() {
    return {QStringLiteral("   小提示:"), QStringLiteral("1、鼠标选中凭证号列，可以自动打开对应凭证。"),
            QStringLiteral("2、重新生成其他明细账时，程序默认会自动删除当前明细账，"),
            QStringLiteral("   以保证当前文件不会越来越大，如需保留当前明细账工作表，"),
            QStringLiteral("   可以在生成其他明细账前，先修改下当前明细账工作表名称即可。")};
}
QString counterCaption() { return QStringLiteral("对方科目"); }
QString counterComment() {
    return QStringLiteral("墨枢软件提示：:") + QChar(10) + QStringLiteral("点击此位置可自动生成对方科目列。");
}
QString quickJumpLabel() { return QStringLiteral("快速直达"); }
QString legacyTipText() { return QStringLiteral("鼠标选中凭证号列，可以自动打开对应凭证。"); }
QString quickJumpEnd() { return QStringLiteral("最 后"); }

void shade(const sheet::Range& r) {
    sheet::Interior in = r.Interior();
    in.setPatternColorIndex(sheet::xlColorIndexAutomatic);
    in.setThemeColor(kShadeTheme);
    in.setTintAndShade(kShadeTint);
}

void shadeLabelRows(sheet::Worksheet& ws, const Finish& f) {
    if (f.generalLedger && !f.quantitySheet) return;
    const int blanks = f.quantitySheet ? 8 : 20;
    const QString labels[] = {openingLabel(blanks), monthLabel(blanks), yearLabel(blanks)};
    // the limits as the ledger has always had them: +6 on the whole-span 明细账, +9 elsewhere
    const int last = f.entries + 1 + (!f.quantitySheet && !f.chosenYears ? 6 : 9);
    const int lastColumn = f.quantitySheet ? 14 : f.columns;
    if (last < kFirstEntryRow) return;
    // the summary column read once
    const sheet::Block summary = ws.RangeOf(ws.Cells(kFirstEntryRow, kSummaryColumn), ws.Cells(last, kSummaryColumn)).Values();
    auto isLabel = [&](int k) {
        const CellValue& d = summary(k - kFirstEntryRow + 1, 1);
        if (!d.isText()) return false;
        const QString& t = d.asText();
        return t == labels[0] || t == labels[1] || t == labels[2];
    };
    // adjacent label rows (a month total and its year total) are shaded as one range: the
    // fill is the same, made once per look the rows have
    for (int k = kFirstEntryRow; k <= last; ++k) {
        if (!isLabel(k)) continue;
        int end = k;
        while (end < last && isLabel(end + 1)) ++end;
        const sheet::Range rows = ws.RangeOf(ws.Cells(k, 1), ws.Cells(end, lastColumn));
        if (f.quantitySheet && !f.chosenYears) shade(rows);   // the whole-span quantity ledger stops on a failure
        else ui::tryStep([&] { shade(rows); });
        k = end;
    }
}

namespace {

void ruleAndShade(const sheet::Range& r) {
    sheet::BorderSet b = r.Borders();
    b.setLineStyle(sheet::xlContinuous);
    b.setColorIndex(sheet::xlColorIndexAutomatic);
    b.setTintAndShade(0);
    b.setWeight(sheet::xlHairline);
    r.setHorizontalAlignment(sheet::xlHAlignCenter);
    r.setVerticalAlignment(sheet::xlVAlignCenter);
    shade(r);
    r.Interior().setPatternTintAndShade(0);
}

bool emptyValue(const CellValue& v) { return v.isEmpty() || (v.isText() && v.asText().isEmpty()); }

} // namespace

int quickJumpColumn(sheet::Worksheet& ws) {
    ws.Cells(kHeadingRow, kQuickJumpColumn).setValue(CellValue::text(quickJumpLabel()));
    // column A read once, from the caption row (the first entry row is compared with it)
    const sheet::Block a = ws.RangeOf(ws.Cells(kCaptionRow, 1), ws.Cells(kLastScannedRow, 1)).Values();
    auto at = [&](int r) -> const CellValue& { return a(r - kCaptionRow + 1, 1); };
    int entry = kHeadingRow;
    auto link = [&](int r, const CellValue& v) {
        const sheet::Range k = ws.Cells(++entry, kQuickJumpColumn);
        k.setValue(v);
        ws.addHyperlink(k, QString(), kDetailSheet + QStringLiteral("!A") + QString::number(r));
    };
    for (int r = kFirstEntryRow; r <= kLastScannedRow; ++r) {
        const CellValue& v = at(r);
        if (emptyValue(v)) {
            link(r, CellValue::text(quickJumpEnd()));
            break;
        }
        if (v != at(r - 1)) link(r, v);
    }
    ruleAndShade(ws.RangeOf(ws.Cells(kHeadingRow, kQuickJumpColumn), ws.Cells(entry, kQuickJumpColumn)));
    return entry;
}

void fitHeading(sheet::Worksheet& ws, const QString& periodCell) {
    // up to the period's column, which the columns a multi-column ledger repeats on its pages
    // across end before: a caption merged past them would print again on the next page
    const int last = ws.RangeA1(periodCell).Column() - 1;
    for (const QString& caption : {kUnitCell, kAccountCell}) {
        const sheet::Range c = ws.RangeA1(caption);
        layout::fitCaption(ws, c.Row(), c.Column(), last);
    }
    // the template's N3 is right-aligned and ran on to its left into the period's merge,
    // which cut it
    const sheet::Range measure = ws.RangeA1(kMeasureCell);
    if (measure.Value().isEmpty()) return;
    const int end = ws.RangeA1(periodCell).MergeArea().area().c2;
    if (measure.Column() <= end) return;
    // up to the table's last column, the last caption of row 5
    int lastColumn = measure.Column();
    while (!ws.Cells(kCaptionRow, lastColumn + 1).Value().isEmpty()) ++lastColumn;
    measure.setHorizontalAlignment(sheet::xlHAlignRight);
    layout::fitCaption(ws, measure.Row(), measure.Column(), lastColumn, 1);
}

void finishSheet(sheet::Worksheet& ws, const Finish& f) {
    sheet::Application& a = *ws.application();
    // the tip, beside a small three-column ledger of the whole span
    const bool smallThreeColumn = !f.quantitySheet && !f.generalLedger && !f.chosenYears && f.chartRows < 200 && f.columns == 8;
    if (f.legacy) {
        if (smallThreeColumn)
            ui::tryStep([&] { ws.RangeA1(QStringLiteral("J8")).setValue(CellValue::text(legacyTipText())); });
    } else if (smallThreeColumn && !f.exporting)
        ui::tryStep([&] {
            const QStringList tip = tipTexts();
            for (int i = 0; i < tip.size(); ++i) ws.Cells(7 + i, 12).setValue(CellValue::text(tip[i]));
            ws.RangeA1(QStringLiteral("L7:L11")).Font().setThemeColor(kTipTheme);
        });
    // widths of 数量金额明细账: quantities (foreign amounts) at least 9 wide, prices (rates)
    // at most 9; the whole-span quantity ledger lets a failure here end the build
    auto widths = [&] {
        ws.RangeA1(QStringLiteral("E:E,H:H,L:L")).EntireColumn().AutoFit();
        for (const char* c : {"E", "L", "H"}) {
            const sheet::Range col = ws.RangeA1(QString::fromLatin1(c) + QStringLiteral("1"));
            if (col.ColumnWidth() < kBoundWidth) col.EntireColumn().setColumnWidth(kBoundWidth);
        }
        ws.RangeA1(QStringLiteral("F:F,I:I,M:M")).EntireColumn().AutoFit();
        for (const char* c : {"F", "I", "M"}) {
            const sheet::Range col = ws.RangeA1(QString::fromLatin1(c) + QStringLiteral("1"));
            if (col.ColumnWidth() > kBoundWidth) col.EntireColumn().setColumnWidth(kBoundWidth);
        }
    };
    if (f.quantitySheet && !f.chosenYears) widths();
    else if (f.quantitySheet) ui::tryStep(widths);
    // a summary wider than its column wraps in a taller row, smaller where it must, so that
    // it neither runs over the amount beside it nor is cut there on paper
    if (f.entries > 0) layout::fitTexts(ws, {kFirstEntryRow, 1, kFirstEntryRow + f.entries - 1, f.columns});
    // an empty last page: the rows from the last break on are cut
    auto cutLastPage = [&] {
        const std::vector<int> breaks = ws.PageSetup().HPageBreaks();
        if (breaks.empty()) return;
        const int r = breaks.back();
        if (emptyCell(ws, r, 1)) ws.deleteRows(r, kCutRows);
    };
    if (f.quantitySheet && !f.chosenYears) cutLastPage();
    else ui::tryStep(cutLastPage);
    // the counter-account caption and the quick-jump label of the three-column detail ledger
    a.ScreenUpdating = false;
    a.EnableEvents = false;
    a.DisplayAlerts = false;
    if (!f.threeColumnDetail || f.exporting) return;
    if (f.legacy) {
        ui::tryStep([&] { quickJumpColumn(ws); });
        return;
    }
    ui::tryStep([&] { ws.RangeA1(QStringLiteral("I4")).setValue(CellValue::text(counterCaption())); });
    ui::tryStep([&] { ws.AddComment(4, 9, counterComment()); });
    if (emptyCell(ws, 100, kSummaryColumn)) return;
    ui::tryStep([&] {
        const sheet::Range k4 = ws.RangeA1(QStringLiteral("K4"));
        k4.setValue(CellValue::text(quickJumpLabel()));
        ruleAndShade(k4);
    });
}

} // namespace ledgers
