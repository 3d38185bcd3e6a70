/*
 * Turns an exported balance table into a uniform layout in place: header and columns are
 * recognised by their words, then codes, names, levels and formats are rewritten. TidyBalanceTable
 * drives it with one TidyFields of row and column numbers, where 0 means not found; the steps read
 * them and adjust those they are handed when rows go or a column comes in. Recognition itself just
 * reads the sheet and can end with a stop text, which the driver passes on. The order counts:
 * empty top rows go before recognition, name prefixes before the codes are rewritten, and levels
 * before the indents.
 */
#include "import/tidybalance.h"

#include "import/headerfinder.h"
#include "import/journal.h"
#include "import/messages.h"
#include "import/tablesteps.h"
#include "import/wordtables.h"

#include <algorithm>

namespace import {

namespace {

const QString kMessage15 = QStringLiteral(
    "错误提示15： 在<余额表工作表> 中未识别到 科目编码 列，请保留原始数据的标题行，并保证标题行在第一行，如果标题行之前有空白行或标题行请先手动删除，"
    "如果标题行为两行的请整理为一行，保证数据行从第二行开始。如果科目编码列标题为其他名称可以手工修改列标题为 科目编码 后重试，仍有问题可以联系客服解决。");
const QString kMessage20 = QStringLiteral(
    "错误提示20： 在在 <余额表工作表> 中未识别到 科目名称 列，请保留原始数据的标题行，如源数据标题行名称为其他名称，可以手工修改为 科目名称 后再试，仍有问题可以联系客服解决。");
// This text and the three after it are also compared with out.stop in RecogniseBalanceTableColumns
// to decide whether a hint is added, so they have to stay distinct from one another.
const QString kMessage25 = QStringLiteral(
    "错误提示25： 在 【余额表】工作表中未识别到 期初借方 列，请保留原始数据的标题行，如源数据标题行名称为其他名称，可以手工修改为 期初借方 后再试，仍有问题可以联系客服解决。");
const QString kMessage30 = QStringLiteral(
    "错误提示30： 在 【余额表】工作表中未识别到 期初贷方 列，请保留原始数据的标题行，如源数据标题行名称为其他名称，可以手工修改为 期初贷方 后再试，仍有问题可以联系客服解决。");
const QString kMessage26 = QStringLiteral(
    "错误提示26： 在 【余额表】工作表中未识别到 期末借方 列，请保留原始数据的标题行，如源数据标题行名称为其他名称，可以手工修改为 期末借方 后再试，仍有问题可以联系客服解决。");
const QString kMessage332 = QStringLiteral(
    "错误提示332： 在 【余额表】工作表中未识别到 期末贷方 列，请保留原始数据的标题行，如源数据标题行名称为其他名称，可以手工修改为 期末贷方 后再试，仍有问题可以联系客服解决。");

bool has(const QString& t, const char16_t* word) { return t.contains(QString::fromUtf16(word)); }

bool merged(const sheet::Worksheet& ws, int row, int col) {
    return sheet::Range(const_cast<sheet::Worksheet*>(&ws), {row, col, row, col}).MergeCells();
}

// Answers 1 for an empty column, the same as for a column filled in row 1 alone, so callers get a
// usable row number and no sign of emptiness.
int lastFilledRowOfColumn(const sheet::Worksheet& ws, int col) {
    const int bottom = ws.UsedRange().area().r2;
    for (int r = bottom; r >= 1; --r)
        if (!ws.valueAt(r, col).isEmpty()) return r;
    return 1;
}

int lastFilledColumnOfRow(const sheet::Worksheet& ws, int row) {
    const int right = ws.UsedRange().area().c2;
    for (int c = right; c >= 1; --c)
        if (!ws.valueAt(row, c).isEmpty()) return c;
    return 1;
}

// The text of a row's distinct filled cells among columns 1-20, joined.
QString distinctText(const sheet::Worksheet& ws, int row) {
    QString out;
    sheet::CellValue left;
    // A cell is skipped when it equals its left neighbour, so a caption repeated side by side is
    // read once. The same text after a gap or after another caption is joined again, because
    // `left` follows the previous cell, empty or not.
    for (int c = 1; c <= 20; ++c) {
        const sheet::CellValue v = ws.valueAt(row, c);
        if (!v.isEmpty() && (c == 1 || !(v == left))) out += cellText(ws, row, c);
        left = v;
    }
    return out;
}

// Seven tests on the joined text of a row, one point each however often a word occurs. findHeader
// goes on with a row from four points, which lets the upper row of a two-row header through before
// its lower row is read.
int firstScore(const QString& t) {
    return int(has(t, u"科目") || has(t, u"码")) + int(has(t, u"名称")) + int(has(t, u"初")) + int(has(t, u"末")) +
           int(has(t, u"累计")) + int(has(t, u"贷") || has(t, u"借")) + int(has(t, u"方向"));
}

// Nine stricter tests, with 借方 and 贷方 counted apart. The headings 科目编码, 科目名称, 期初借方, 期初贷方, 本年累计借方,
// 本年累计贷方, 期末借方 and 期末贷方 score exactly the seven findHeader asks for: no direction and no 余额.
int secondScore(const QString& t) {
    return int(has(t, u"科目") || has(t, u"码")) + int(has(t, u"名称")) + int(has(t, u"初")) + int(has(t, u"末")) +
           int(has(t, u"累计")) + int(has(t, u"借方")) + int(has(t, u"贷方")) + int(has(t, u"借/贷") || has(t, u"方向")) +
           int(has(t, u"余额"));
}

// The header found by words, by a merged caption or by how full the rows are.
void findHeader(const sheet::Worksheet& ws, TidyFields& f) {
    for (int r = 1; r <= 30; ++r) {
        if (firstScore(rowText(ws, r, 1, 30)) < 4) continue;
        // One filled merged cell in columns 1-20 is enough to take the row for the upper of two
        // header rows, whichever way the cell is merged.
        f.balTwoRowHeader = 0;
        for (int c = 1; c <= 20; ++c)
            if (!ws.valueAt(r, c).isEmpty() && merged(ws, r, c)) {
                f.balTwoRowHeader = 1;
                break;
            }
        QString text = distinctText(ws, r);
        if (f.balTwoRowHeader) text += distinctText(ws, r + 1);
        // A row that falls short is passed over. The two-row flag set for it does no harm, since
        // the next candidate or the fallback below sets it anew.
        if (secondScore(text) >= 7) {
            f.balHeaderRow = r;
            // A header in row 3 gives first data row 4, or 5 when it has two rows. The other
            // functions count back from this number to reach the header rows.
            f.stagedFirstDataRow = r + f.balTwoRowHeader + 1;
            return;
        }
    }
    // the merged caption over 30 columns, then how full the rows are
    const HeaderPlace p = import::findHeader(ws, MergedRule::BalanceHeading, 30);
    // All three fields are set again here, so nothing remains of rows rejected in the loop.
    f.balTwoRowHeader = p.twoRowHeader;
    f.balHeaderRow = p.topRow();
    f.stagedFirstDataRow = p.firstDataRow;
}

void amountsOneRow(const sheet::Worksheet& ws, TidyFields& f) {
    const int h = f.stagedFirstDataRow - 1;
    // the year's opening (年初) before the month's (期初) in a table showing both
    // a foreign currency's columns (期初借方原币) only where the book's (期初借方本位币) are none
    for (const bool foreign : {false, true}) {
        OpeningPick openingDebit{true}, openingCredit{true};
        // A fresh record for each pass: within a pass the last matching column wins for 累计 and 末,
        // while OpeningPick settles the opening among its offers.
        TidyFields found;
        for (int c = 1; c <= 20; ++c) {
            const QString t = noSpaces(cellText(ws, h, c));
            if (foreignCurrencyHeading(t) != foreign) continue;
            const bool debit = has(t, u"借"), credit = has(t, u"贷");
            if (debit && has(t, u"初")) openingDebit.offer(c, t);
            if (credit && has(t, u"初")) openingCredit.offer(c, t);
            if (debit && has(t, u"累计")) found.balTidyYearDebitCol = c;
            if (credit && has(t, u"累计")) found.balTidyYearCreditCol = c;
            if (debit && has(t, u"末")) found.balTidyClosingDebitCol = c;
            if (credit && has(t, u"末")) found.balTidyClosingCreditCol = c;
        }
        // Fills a field just while it is 0, so a foreign currency column from the second pass
        // never replaces one found in the first.
        auto take = [](int& field, int col) {
            if (field == 0) field = col;
        };
        take(f.balTidyOpeningDebitCol, openingDebit.col);
        take(f.balTidyOpeningCreditCol, openingCredit.col);
        take(f.balTidyYearDebitCol, found.balTidyYearDebitCol);
        take(f.balTidyYearCreditCol, found.balTidyYearCreditCol);
        take(f.balTidyClosingDebitCol, found.balTidyClosingDebitCol);
        take(f.balTidyClosingCreditCol, found.balTidyClosingCreditCol);
    }
    const HeaderPlace place{f.stagedFirstDataRow, 0};
    // the year's opening as one balance beside its side (年初方向 年初余额) before the period's in
    // two columns (期初借方 期初贷方): the balance column is taken below
    if (f.balTidyOpeningDebitCol && !isYearOpening(noSpaces(cellText(ws, h, f.balTidyOpeningDebitCol))))
        for (int c = 1; c <= 20; ++c) {
            const QString t = noSpaces(cellText(ws, h, c));
            if (has(t, u"借") || has(t, u"贷") || directionHeading(t) != DirectionScope::None || !isYearOpening(t)) continue;
            // Setting both to 0 is what lets the search below look for a single opening balance:
            // with 年初方向, 年初余额, 期初借方 and 期初贷方 the year's balance is then used. Without a direction
            // column beside it the period's pair stays.
            if (directionColumnOf(ws, place, c, true)) f.balTidyOpeningDebitCol = f.balTidyOpeningCreditCol = 0;
            break;
        }
    // With both pairs complete no single balance column is needed, and the balance and direction
    // fields keep their 0.
    if (f.balTidyOpeningDebitCol && f.balTidyOpeningCreditCol && f.balTidyClosingDebitCol && f.balTidyClosingCreditCol) return;
    OpeningPick opening;
    for (int c = 1; c <= 20; ++c) {
        const QString t = noSpaces(cellText(ws, h, c));
        // a balance column: neither sided nor itself a direction (期初方向)
        if (has(t, u"借") || has(t, u"贷") || directionHeading(t) != DirectionScope::None) continue;
        // Searched for one end of the year at a time: a table with 期末借方 and 期末贷方 but a lone 期初余额
        // gets a balance column for the opening and none for the closing.
        if ((!f.balTidyOpeningDebitCol || !f.balTidyOpeningCreditCol) && has(t, u"初")) opening.offer(c, t);
        if ((!f.balTidyClosingDebitCol || !f.balTidyClosingCreditCol) && !f.balTidyClosingBalanceCol && has(t, u"末"))
            f.balTidyClosingBalanceCol = c;
    }
    f.balTidyOpeningBalanceCol = opening.col;
    if (f.balTidyOpeningBalanceCol) f.balTidyOpeningDirCol = directionColumnOf(ws, place, f.balTidyOpeningBalanceCol, true);
    if (f.balTidyClosingBalanceCol) {
        // The place of the opening's direction relative to its balance is handed on for the
        // closing pair: direction in column 3 and balance in 4 give -1. It is 0 when the opening
        // has no direction column.
        const int at = f.balTidyOpeningDirCol ? f.balTidyOpeningDirCol - f.balTidyOpeningBalanceCol : 0;
        f.balTidyClosingDirCol = directionColumnOf(ws, place, f.balTidyClosingBalanceCol, false, at);
    }
}

void amountsTwoRows(const sheet::Worksheet& ws, TidyFields& f) {
    // The upper row holds the group captions and the lower row the sides. This path looks for
    // debit and credit pairs alone and leaves the single balance and direction fields at 0.
    const int upper = f.stagedFirstDataRow - 2, lower = f.stagedFirstDataRow - 1;
    // the opening's groups: the year's (年初余额) before the month's (期初余额), else the first
    OpeningPick debit, credit;
    for (int c = 1; c <= 20; ++c) {
        const QString group = noSpaces(cellText(ws, upper, c));
        // A caption has to reach over the next column, as the credit side is looked for there:
        // 期初余额 over D and E with 借方 and 贷方 below gives debit 4 and credit 5.
        if (!has(group, u"初") || !captionSpansNext(ws, upper, c)) continue;
        if (has(noSpaces(cellText(ws, lower, c)), u"借")) debit.offer(c, group);
        if (has(noSpaces(cellText(ws, lower, c + 1)), u"贷")) credit.offer(c + 1, group);
    }
    f.balTidyOpeningDebitCol = debit.col;
    f.balTidyOpeningCreditCol = credit.col;
    struct Pass {
        const char16_t* word;
        int* debit;
        int* credit;
    };
    // Pointers into `f`, so the loop below writes the fields directly. It ends once a pair is
    // complete, which makes the leftmost complete group win; a half-found pair lets the search go
    // on.
    const Pass passes[] = {{u"累计", &f.balTidyYearDebitCol, &f.balTidyYearCreditCol}, {u"末", &f.balTidyClosingDebitCol, &f.balTidyClosingCreditCol}};
    for (const Pass& p : passes)
        for (int c = 1; c <= 20 && !(*p.debit > 0 && *p.credit > 0); ++c) {
            if (!has(noSpaces(cellText(ws, upper, c)), p.word) || !captionSpansNext(ws, upper, c)) continue;
            if (has(noSpaces(cellText(ws, lower, c)), u"借")) *p.debit = c;
            if (has(noSpaces(cellText(ws, lower, c + 1)), u"贷")) *p.credit = c + 1;
        }
}

// Codes written with hyphens or blanks between their parts (1002-01, 1002 01) rewritten with
// points, as the journal reads its own: the preparation and the renumbering then take them as
// dotted codes, and the two files read one rule.
void pointCodes(sheet::Worksheet& ws, int first, int last, int codeCol) {
    if (codeCol < 1 || first > last) return;
    // The column is read and written as one block, whose rows count from 1 whatever `first` is.
    const sheet::Range column = ws.RangeOf(ws.Cells(first, codeCol), ws.Cells(last, codeCol));
    sheet::Block codes = column.Values();
    bool changed = false;
    for (int r = 1; r <= codes.rows(); ++r) {
        // A number cannot hold a hyphen or blank between parts, so number cells stay numbers.
        if (!codes(r, 1).isText()) continue;
        const QString written = codes(r, 1).asText();
        const QString pointed = pointedCode(written);
        // A difference that is no more than blanks at the ends is not worth a write: such a code
        // keeps its cell as it is, and cutNamePrefixes trims codes for itself.
        if (pointed == written || pointed == written.trimmed()) continue;
        codes(r, 1) = sheet::CellValue::text(pointed);
        changed = true;
    }
    if (changed) column.setValues(codes, sheet::Range::Empty::Leaves);
}

} // namespace

Recognition RecogniseBalanceTableColumns(const sheet::Worksheet& ws) {
    Recognition out;
    TidyFields& f = out.fields;
    // Three rows are added below the last filled cell of column A, so a closing row whose label
    // stands in another column a little lower is still scanned: filled to row 40 gives 43.
    f.balUsedRows = lastFilledRowOfColumn(ws, 1) + 3;
    // The width is the larger of what rows 1 and 20 show, a title or header row and a likely data
    // row. It is a first estimate, which lastColumnByContent later searches beyond.
    f.balUsedCols = std::max(lastFilledColumnOfRow(ws, 1), lastFilledColumnOfRow(ws, 20));
    findHeader(ws, f);

    const int lastHeader = f.stagedFirstDataRow - 1;
    // One header row gives the same first and last row; two give the pair, as balTwoRowHeader is 0
    // or 1.
    const int firstHeader = std::max(1, lastHeader - f.balTwoRowHeader);
    for (int c = 1; c <= 30; ++c)
        for (int r = firstHeader; r <= lastHeader; ++r) {
            const QString t = noSpaces(cellText(ws, r, c));
            // Exact headings over columns 1-30 come first and the leftmost wins. The looser search
            // below runs for what is still missing, so a 部门编码 further left cannot displace a real
            // 科目编码.
            if (!f.balCodeCol && (t == QStringLiteral("科目代码") || t == QStringLiteral("科目编码"))) f.balCodeCol = c;
            if (!f.balNameCol && t == QStringLiteral("科目名称")) f.balNameCol = c;
            if (has(t, u"级次")) f.balTidyLevelCol = c;
        }
    if (f.balTwoRowHeader) amountsTwoRows(ws, f);
    else amountsOneRow(ws, f);
    // Any heading with 码 or 名称 will do now, but just in columns 1-8, and a column already found
    // exactly is kept.
    if (!f.balCodeCol || !f.balNameCol)
        for (int c = 1; c <= 8; ++c)
            for (int r = firstHeader; r <= lastHeader; ++r) {
                const QString t = noSpaces(cellText(ws, r, c));
                if (!f.balCodeCol && has(t, u"码")) f.balCodeCol = c;
                if (!f.balNameCol && has(t, u"名称")) f.balNameCol = c;
            }

    // The first missing item decides the message, in the order code, name, opening, closing. A
    // direction column satisfies both side tests, since directions are looked up just for a
    // balance column that was found.
    if (!f.balCodeCol) out.stop = kMessage15;
    else if (!f.balNameCol) out.stop = kMessage20;
    else if (!f.balTidyOpeningDirCol && !f.balTidyOpeningDebitCol) out.stop = kMessage25;
    else if (!f.balTidyOpeningDirCol && !f.balTidyOpeningCreditCol) out.stop = kMessage30;
    else if (!f.balTidyClosingDirCol && !f.balTidyClosingDebitCol) out.stop = kMessage26;
    else if (!f.balTidyClosingDirCol && !f.balTidyClosingCreditCol) out.stop = kMessage332;
    // one balance column without a side (a signed 期初余额): no debit column to rename, but a side
    // column or two columns wanted
    const int header = f.stagedFirstDataRow - 1;
    // Done while out.stop still equals one of the constants, because appending the hint ends that
    // equality. The hint quotes the heading found, so the user can see which column lacks a side.
    if (out.stop == kMessage25 || out.stop == kMessage30) {
        if (f.balTidyOpeningBalanceCol && !f.balTidyOpeningDirCol)
            out.stop += text::balanceSideUnknown(QStringLiteral("期初"), noSpaces(cellText(ws, header, f.balTidyOpeningBalanceCol)), directionWordList());
    } else if ((out.stop == kMessage26 || out.stop == kMessage332) && f.balTidyClosingBalanceCol && !f.balTidyClosingDirCol) {
        out.stop += text::balanceSideUnknown(QStringLiteral("期末"), noSpaces(cellText(ws, header, f.balTidyClosingBalanceCol)), directionWordList());
    }
    return out;
}

QString startPeriodWarning(const sheet::Worksheet& ws, int headerRow, int lastCol) {
    // the numeric value of a text: its leading digits
    auto leading = [](const QString& t) {
        int n = 0;
        for (const QChar ch : t) {
            if (ch < QLatin1Char('0') || ch > QLatin1Char('9')) break;
            n = n * 10 + (ch.unicode() - '0');
            if (n > 1000000) break;
        }
        return n;
    };
    // Moves back four characters from the mark at `p`, so that the year's digits come first and
    // position 5 is just behind the mark.
    auto cut = [](const QString& t, qsizetype p) { return p < 4 ? t : t.mid(p - 4); };
    int year = 0, month = 0;
    bool found = false;
    for (int r = 1; r < headerRow && !found; ++r)
        for (int c = 1; c <= lastCol && !found; ++c) {
            const QString t = noSpaces(cellText(ws, r, c));
            // Two 年 stand for a period with a start and an end; a single date does not match.
            // 期间:2023年3月-2023年12月 is cut to begin at 2023, the rest begins with 3月, and month 3
            // leads to the warning.
            if (t.count(QChar(u'年')) >= 2 && t.contains(QChar(u'月'))) {
                const QString s = cut(t, t.indexOf(QChar(u'年')));
                year = leading(s.left(4));
                const QString rest = s.mid(5);
                month = leading(rest.left(rest.indexOf(QChar(u'月')) + 1));
                found = true;
            }
        }
    // Tried when no cell has the 年 form. It covers the rows above the header alone, so amounts
    // with decimal points in the table are not read as dates.
    for (int r = 1; r < headerRow && !found; ++r)
        for (int c = 1; c <= lastCol && !found; ++c) {
            const QString t = noSpaces(cellText(ws, r, c));
            if (t.count(QLatin1Char('.')) >= 2) {
                const QString s = cut(t, t.indexOf(QLatin1Char('.')));
                year = leading(s.left(4));
                const QString rest = s.mid(5);
                // Takes one or two digits: 2023.03-2023.12 leaves 03-2023.12 and gives 3, and
                // 2023.3-2023.12 also gives 3.
                month = rest.size() >= 2 && rest.at(1).isDigit() ? leading(rest.left(2)) : leading(rest.left(1));
                found = true;
            }
        }
    // A year or month of 0 means the text could not be read, and then no warning is given.
    if (found && year && month && month != 1)
        return QStringLiteral("提示：当前余额表开始期间不是1月份，请注意确定余额表的【期初金额】及【本年累计金额】是否为1-12月份全部期间。");
    return QString();
}

// Runs the whole tidying on `ws` and reports in one TidyOutcome. A non-empty stop means the table
// was not finished; failed formatting just adds to notes, and the start-period remark goes to
// warnings.
TidyOutcome TidyBalanceTable(sheet::Worksheet& ws) {
    TidyOutcome out;
    TidyFields& f = out.fields;
    try {
        // Goes upwards so that a deletion does not shift rows still to be tested. It has to
        // precede recognition, whose row numbers then fit the shortened sheet, and the moves keep
        // the way back to the user's rows.
        for (int r = 20; r >= 1; --r)
            if (rowText(ws, r, 1, 100).isEmpty()) {
                ws.deleteRows(r, 1);
                out.moves.rowsDeleted(r, 1);
            }

        Recognition rec = RecogniseBalanceTableColumns(ws);
        f = rec.fields;
        if (!rec.stop.isEmpty()) {
            out.stop = rec.stop;
            return out;
        }

        f.balLastRow = closingRow(ws, f.balUsedRows, f.balUsedCols);
        // Raised after closingRow has used the measured width, so that scan is not widened.
        f.balUsedCols = std::max(f.balUsedCols, 9);
        f.balLastCol = lastColumnByContent(ws, f.balHeaderRow, f.balUsedCols);
        // The ruling is asked just when no blank column was found by content.
        if (!f.balLastCol) f.balLastCol = lastColumnByBorders(ws);
        if (!f.balLastCol) {
            out.stop = QStringLiteral("未找到结束列");
            return out;
        }
        // Fills in a header or closing row that is still 0; a row already found by its words is
        // kept. The two checks after it therefore report what neither way could find.
        rowsByBorders(ws, f.balUsedRows, &f.balHeaderRow, &f.balLastRow);
        if (!f.balHeaderRow) {
            out.stop = QStringLiteral("未找到标题行");
            return out;
        }
        if (!f.balLastRow) {
            out.stop = QStringLiteral("未找到余额表的结束行：表中没有合计、总计行，也没有数据行。");
            return out;
        }

        setRowHeights(ws, f.balHeaderRow, f.balLastRow, 16, &out.notes);
        // Has to run while codes are still written as in the names: code 1002-01 matches the name
        // 1002-01工行, but once pointCodes has made it 1002.01 the prefix would no longer be
        // recognised.
        cutNamePrefixes(ws, f.balHeaderRow, f.balLastRow, f.balCodeCol, f.balNameCol);
        pointCodes(ws, f.balHeaderRow + 1, f.balLastRow, f.balCodeCol);
        // Lowers balLastRow by the rows deleted, and the steps below rely on that. Without an
        // opening debit column the field is 0 and whole rows are judged.
        out.rowsDeleted = deleteRowsWithoutAmounts(ws, f.balHeaderRow, &f.balLastRow, f.balTidyOpeningDebitCol, f.balLastCol, out.moves, f.balCodeCol);
        if (f.stagedFirstDataRow <= f.balUsedRows)
            formatting(&out.notes, [&] {
                // "@" is Excel's text format: a code typed into these cells later stays text and
                // keeps its leading zeros.
                ws.RangeOf(ws.Cells(f.stagedFirstDataRow, f.balCodeCol), ws.Cells(f.balUsedRows, f.balCodeCol)).setNumberFormatLocal(QStringLiteral("@"));
            });

        // The level column belongs directly right of the codes. If its header cell already reads
        // 级次 the column is used as it is, so tidying a table again does not insert a second one.
        const int levelCol = f.balCodeCol + 1;
        if (cellText(ws, f.balHeaderRow, levelCol) != QStringLiteral("级次")) {
            // only the fields right of the new column move: a name left of the codes stays found
            insertColumnAt(ws, levelCol,
                           {&f.balNameCol, &f.balLastCol, &f.balTidyOpeningDebitCol, &f.balTidyOpeningCreditCol, &f.balTidyYearDebitCol,
                            &f.balTidyYearCreditCol, &f.balTidyClosingDebitCol, &f.balTidyClosingCreditCol, &f.balTidyOpeningBalanceCol,
                            &f.balTidyClosingBalanceCol},
                           &out.notes, out.moves);
            // With two header rows the new caption spans both, like the captions beside it that
            // are merged downwards.
            if (f.balTwoRowHeader)
                formatting(&out.notes, [&] { ws.RangeOf(ws.Cells(f.balHeaderRow, levelCol), ws.Cells(f.balHeaderRow + 1, levelCol)).Merge(); });
            ws.Cells(f.balHeaderRow, levelCol).setValue(sheet::CellValue::text(QStringLiteral("级次")));
            formatting(&out.notes, [&] {
                ws.RangeOf(ws.Cells(f.balHeaderRow, levelCol), ws.Cells(f.balLastRow, levelCol)).setHorizontalAlignment(sheet::xlHAlignCenter);
            });
        }

        // balHeaderRow is the upper header row, so a two-row header in row 3 puts the first data
        // row at 5.
        const int first = f.balHeaderRow + f.balTwoRowHeader + 1;
        // Whichever of the two opening columns was found starts the amount area; a 0 is skipped.
        // The area reaches to the last column and includes the closing row.
        for (const int from : {f.balTidyOpeningDebitCol, f.balTidyOpeningBalanceCol})
            if (from >= 1 && f.balLastCol >= 1 && first <= f.balLastRow)
                formatting(&out.notes, [&] { ws.RangeOf(ws.Cells(first, from), ws.Cells(f.balLastRow, f.balLastCol)).setStyle(QStringLiteral("Comma")); });

        // The closing row is left out here and in the next call, so the total gets no level and no
        // level-1 paint from this run. indentAndPaint reads the levels this call writes.
        writeLevels(ws, f.balHeaderRow, first, f.balLastRow - 1, f.balCodeCol, levelCol, LevelRule::Tidy, false);
        indentAndPaint(ws, first, f.balLastRow - 1, levelCol, f.balNameCol, f.balLastCol, true, &out.notes);

        const QString warning = startPeriodWarning(ws, f.balHeaderRow, f.balLastCol);
        if (!warning.isEmpty()) out.warnings << warning;
    } catch (const sheet::SheetError& e) {
        // Nothing is rolled back: changes made before the failure stay on `ws`, and out.moves
        // still lists the deletions and insertions noted so far.
        out.stop = e.message();
    }
    return out;
}

} // namespace import
