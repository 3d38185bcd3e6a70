/*
 * Builds the balance-sheet export in a new workbook. newWorkbookFromTemplate comes first and
 * leaves a copy of one template sheet active; a filler then writes amounts, unit, date and
 * signatories into that sheet. The small-enterprise filler finds its amounts through the line
 * numbers standing in the template, while the non-profit filler copies grid texts by fixed row
 * positions, so moving a template row affects the two differently.
 */
#include "database/statements/sheetexport.h"

#include "accounting/statement.h"
#include "platform/sheet/model.h"
#include "platform/sheet/sheeterror.h"
#include "platform/vb/vb.h"
#include "sheetlayout/readers/cells.h"

#include <QFileInfo>
#include <algorithm>

namespace dbstatements {

using sheet::CellValue;

namespace {

// A template's line-number cell as a whole line number: a number, or a text that reads as one.
std::optional<int> lineOf(const CellValue& v) {
    double d = 0;
    // A blank or non-numeric text is no line, so heading rows drop out here; the text "12" gives
    // 12 just as the number does.
    if (v.isNumber()) d = v.asNumber();
    else if (!v.isText() || v.asText().trimmed().isEmpty() || !readers::cellNumber(v, &d)) return std::nullopt;
    // A fraction is refused: 12.5 cut to int is 12, which no longer equals 12.5.
    if (d != double(int(d))) return std::nullopt;
    return int(d);
}

// A caption cell without text reads as an empty caption and so matches none of the total words
// tested below.
QString textOf(const CellValue& v) { return v.isText() ? v.asText() : QString(); }

// A cell holding an empty text counts as unfilled, like a cell with nothing in it.
bool filled(const CellValue& v) { return !v.isEmpty() && !(v.isText() && v.asText().isEmpty()); }

// The store reads a signer it holds as Null as blanks: no name for the footer.
QString signerName(const QString& s) { return s.trimmed().isEmpty() ? QString() : s; }

// The names go over by position, so SheetHeader::signers and accounting::Signers must keep the
// same order.
accounting::Signers signersOf(const SheetHeader& h) {
    return {h.signers[0], h.signers[1], h.signers[2], h.signers[3]};
}

} // namespace

void fillSmallEnterpriseSheet(sheet::Worksheet& ws, const accounting::LineMap& lines, const SheetHeader& h) {
    ws.RangeA1(QStringLiteral("B5:B36")).setNumberFormatLocal(QStringLiteral("0_ "));
    ws.RangeA1(QStringLiteral("F5:F36")).setNumberFormatLocal(QStringLiteral("0_ "));
    const std::vector<int>& totals = totalLines(SheetForm::SmallEnterprise);
    auto isTotal = [&](int n) { return std::find(totals.begin(), totals.end(), n) != totals.end(); };
    for (int r = 5; r <= 36; ++r) {
        const QString left = textOf(ws.Cells(r, 1).Value());
        const QString right = textOf(ws.Cells(r, 5).Value());
        const CellValue b = ws.Cells(r, 2).Value(), f = ws.Cells(r, 6).Value();
        // Old amounts are cleared by caption, new ones are written by line number. A detail row
        // whose number is missing from `lines` therefore ends blank instead of keeping template
        // content.
        if (filled(b) && !left.contains(QStringLiteral("合计")) && !left.contains(QStringLiteral("总计")) &&
            !left.contains(QStringLiteral("账面价值"))) {
            ws.Cells(r, 3).ClearContents();
            ws.Cells(r, 4).ClearContents();
        }
        if (filled(f) && !right.contains(QStringLiteral("合计")) && !right.contains(QStringLiteral("总计"))) {
            // The right side gets empty texts instead of cleared cells, and its test has no 账面价值
            // exception.
            ws.Cells(r, 7).setValue(CellValue::text(QString()));
            ws.Cells(r, 8).setValue(CellValue::text(QString()));
        }
        // total rows keep the template's formulas
        // The sign goes onto the written number, so a zero of a negated line is written as -0
        // as this export always wrote it.
        auto write = [&](int column, accounting::Side side, const QString& caption, int n) {
            const auto it = lines.find(n);
            if (it == lines.end()) return;
            const double sign = accounting::shownSign(side, caption);
            ws.Cells(r, column).setValue(sign * it->second.closing.toDouble());
            ws.Cells(r, column + 1).setValue(sign * it->second.opening.toDouble());
        };
        // The caption goes along because the sign depends on it as well as on the side. Numbers in
        // totalLines are passed over so that a fixed amount does not replace a formula.
        if (const auto n = lineOf(b); n && !isTotal(*n)) write(3, accounting::Side::Assets, left, *n);
        if (const auto n = lineOf(f); n && !isTotal(*n)) write(7, accounting::Side::Claims, right, *n);
    }
    ws.Cells(3, 1).setValue(CellValue::text(accounting::unitCaption(accounting::Format::SmallEnterprise, h.unitName)));
    ws.Cells(3, 4).setValue(CellValue::text(accounting::reportDateText(h.year, h.month)));
    const accounting::Signers s = signersOf(h);
    ws.Cells(37, 1).setValue(CellValue::text(accounting::smallEnterpriseFooter(
        {signerName(s.head), signerName(s.accountant), signerName(s.reviewer), signerName(s.preparer)})));
    ws.setSelection({3, 10, 3, 10}, {3, 10});
}

// These are zero-based grid rows, so 2 lands on sheet row 6. The gaps are deliberate: by the
// non-profit print table, whose row r reads grid row r - 1, they are headings, blanks and sums
// such as 固定资产净值 (grid row 19).
const std::vector<int>& nonProfitExportRows(bool left) {
    static const std::vector<int> l{2, 3, 4, 5, 6, 7, 8, 9, 13, 14, 17, 18, 20, 21, 22, 26, 29};
    static const std::vector<int> r{2, 3, 4, 5, 6, 7, 8, 9, 10, 14, 15, 16, 20, 25, 26};
    return left ? l : r;
}

void fillNonProfitSheet(sheet::Worksheet& ws, const CellTable& grid, const SheetHeader& h) {
    auto copy = [&](int gridRow, int gridCol, int sheetCol) {
        // A grid with too few rows or columns yields an empty text, which still overwrites the
        // template cell.
        const QString text = gridRow < int(grid.size()) ? grid[std::size_t(gridRow)].value(gridCol) : QString();
        // as the spreadsheet takes a text assigned to a cell: "1,234.50" becomes a number
        if (text.isEmpty()) ws.Cells(gridRow + 4, sheetCol).setValue(CellValue::text(QString()));
        else ws.Cells(gridRow + 4, sheetCol).setValue(text);
    };
    for (int r : nonProfitExportRows(true)) {
        copy(r, 3, 3);
        copy(r, 4, 4);
    }
    for (int r : nonProfitExportRows(false)) {
        copy(r, 7, 7);
        copy(r, 8, 8);
    }
    ws.Cells(3, 1).setValue(CellValue::text(accounting::unitCaption(accounting::Format::New, h.unitName)));
    ws.Cells(3, 4).setValue(CellValue::text(accounting::reportDateText(h.year, h.month)));
    const bool village = h.systemCode == 30;
    if (!village) {
        const std::array<QString, 3> texts = accounting::formSignerTexts(signersOf(h));
        ws.Cells(39, 1).setValue(CellValue::text(texts[0]));
        ws.Cells(39, 4).setValue(CellValue::text(texts[1]));
        ws.Cells(39, 7).setValue(CellValue::text(texts[2]));
    }
    if (village) ws.setSelection({5, 9, 5, 9}, {5, 9});
    else ws.setSelection({3, 10, 3, 10}, {3, 10});
}

sheet::Workbook* newWorkbookFromTemplate(sheet::Application& xl, const QString& path, const QString& templateName,
                                         const QString& outputName, QString* problem) {
    if (!QFileInfo(path).isFile()) {
        *problem = QStringLiteral("excel模板下载失败，导出终止。");
        return nullptr;
    }
    const QString fileName = QFileInfo(path).fileName();
    sheet::Workbook* open = xl.Workbooks(fileName);
    // The name alone is not enough: a workbook of the same file name from another folder does not
    // count as this one already being open.
    const bool wasOpen = open && QFileInfo(open->FullName()) == QFileInfo(path);
    sheet::Workbook* out = nullptr;
    sheet::Workbook* active = xl.ActiveWorkbook();
    try {
        sheet::Workbook* book = xl.Open(path);
        sheet::Worksheet* from = nullptr;
        for (int i = 1; i <= book->SheetCount(); ++i)
            if (book->Sheets(i)->Name() == templateName) from = book->Sheets(i);
        if (!from) {
            if (!wasOpen) book->Close(false);
            *problem = QStringLiteral("打印模板文件中没有模板工作表“%1”，导出终止。请删除打印模板文件后重新导出，程序会重新下载。")
                           .arg(templateName);
            return nullptr;
        }
        // The copy goes in before the blank sheet is deleted, so the new workbook is at no point
        // without a sheet.
        out = xl.Add();
        sheet::Worksheet* blank = out->Sheets(1);
        sheet::Worksheet* copy = from->CopyTo(out);
        out->deleteSheet(blank);
        copy->setName(outputName);
        copy->setVisible(sheet::xlSheetVisible);
        out->setActiveSheet(copy);
        if (!wasOpen) book->Close(false);
    } catch (const sheet::SheetError& e) {
        // The half-made workbook is dropped unsaved and the workbook active before the call
        // becomes active again.
        if (out) out->Close(false);
        if (active) xl.setActiveWorkbook(active);
        *problem = QStringLiteral("异常提示：打印模板文件“%1”无法打开：%2。").arg(path, e.message());
        return nullptr;
    }
    // Set explicitly after the print workbook has been opened and perhaps closed, since either may
    // have moved the active workbook.
    xl.setActiveWorkbook(out);
    return out;
}

} // namespace dbstatements
