#include "sheetlayout/printsheet.h"

#include "platform/sheet/sheeterror.h"
#include "platform/ui/core/errortrap.h"
#include "sheetlayout/fitnumbers.h"
#include "sheetlayout/layout.h"
#include "sheetlayout/voucherprint.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace vouchers::print {

using sheet::CellValue;
namespace L = layout;

PaperStyle paperStyle(int style, bool oneClick) {
    PaperStyle p;
    p.style = style >= 1 && style <= 7 ? style : 1;
    // styles 2-6 have a template of their own; 7 prints style 1's blocks one a page
    const int index = p.style >= 2 && p.style <= 6 ? p.style - 1 : 0;
    const L::PrintTemplate& t = L::printTemplates()[std::size_t(index)];
    p.templateName = t.name;
    p.blockRows = t.blockRows;
    p.lineRows = t.lineRows;
    p.breakEveryBlock = p.style == 7 && !oneClick;
    return p;
}

// ---- voucher runs -------------------------------------------------------------------------

int VoucherRuns::idOf(int row) const {
    const int i = row - firstRow;
    return i >= 0 && i < int(id.size()) ? id[std::size_t(i)] : 0;
}

int VoucherRuns::countOf(int row) const {
    const int i = row - firstRow;
    return i >= 0 && i < int(count.size()) ? count[std::size_t(i)] : 0;
}

RowSpan widenToVouchers(const VoucherRuns& runs, int first, int last, int usedRows) {
    RowSpan s{first, last};
    if (s.empty()) return s;
    if (const int top = runs.idOf(s.first))
        while (s.first - 1 >= runs.firstRow && runs.idOf(s.first - 1) == top) --s.first;
    if (s.last < usedRows)
        if (const int bottom = runs.idOf(s.last))
            while (runs.idOf(s.last + 1) == bottom) ++s.last;
    return s;
}

// ---- blocks -------------------------------------------------------------------------------

std::vector<BlockPlan> planVoucher(int lines, int lineRows) {
    std::vector<BlockPlan> plan;
    if (lines < 1 || lineRows < 1) return plan;
    const int of = (lines - 1) / lineRows + 1;
    for (int k = 1; k <= of; ++k) {
        BlockPlan b;
        b.number = k;
        b.of = of;
        b.firstLine = (k - 1) * lineRows + 1;
        b.lastLine = std::min(lines, k * lineRows);
        // Running totals only for a voucher of several blocks: every block's when it has
        // two full blocks or more, else the last block's alone.
        if (of > 1 && (lines / lineRows > 1 || k == of)) b.totalsThrough = b.lastLine;
        plan.push_back(b);
    }
    return plan;
}

Kind voucherKind(const PrintVoucher& v) {
    Kind kind = Kind::Plain;
    for (const PrintLine& l : v.lines) {
        if (!l.foreignDebit.isEmpty() || !l.foreignCredit.isEmpty()) kind = Kind::Foreign;
        if (!l.quantityDebit.isEmpty() || !l.quantityCredit.isEmpty()) kind = Kind::Quantity;
    }
    return kind;
}

QString dateText(vb::DateValue d, DateForm form) {
    const QString y = QString::number(vb::Year(d)), m = QString::number(vb::Month(d)), day = QString::number(vb::Day(d));
    if (form == DateForm::Spaced)
        return y + QStringLiteral("  年  ") + m + QStringLiteral("  月  ") + day + QStringLiteral("  日");
    return y + QStringLiteral("年 ") + m + QStringLiteral("月 ") + day + QStringLiteral("日");
}

QString signatureLine(const std::array<QString, 5>& s) {
    auto name = [](const QString& n) { return n.isEmpty() ? QStringLiteral("      ") : n; };
    return QStringLiteral("  财务主管：") + name(s[0]) + QStringLiteral("     记账：") + name(s[1]) + QStringLiteral("     复核：") +
           name(s[2]) + QStringLiteral("     出纳：") + name(s[3]) + QStringLiteral("     制单：") + name(s[4]);
}

int blocksNeeded(const std::vector<PrintVoucher>& vouchers, int lineRows) {
    int b = 0;
    for (const PrintVoucher& v : vouchers) b += int(planVoucher(int(v.lines.size()), lineRows).size());
    return b;
}

void extendBlocks(sheet::Worksheet& ws, int blockRows, int templateRows, int blocks) {
    const int have = std::max(1, templateRows / blockRows);
    if (blocks <= have) return;
    // the first block goes below the template's blocks, then what is copied doubles
    const int start = have * blockRows + 1, end = blocks * blockRows;
    ws.RowsRange(1, blockRows).Copy(ws.RowsRange(start, start + blockRows - 1));
    int filled = blockRows;
    while (start + filled - 1 < end) {
        const int n = std::min(filled, end - (start + filled - 1));
        ws.RowsRange(start, start + n - 1).Copy(ws.RowsRange(start + filled, start + filled + n - 1));
        filled += n;
    }
}

namespace {

// Column D of a foreign-currency or quantity voucher's blocks: B and C merged for the
// account, D ruled as a column of its own with its heading and its sum.
void prepareBlock(sheet::Worksheet& ws, int base, int lineRows, Kind kind) {
    const int head = base + L::pbHeadingRow, sum = base + L::pbFirstLineRow + lineRows;
    for (int r = head; r <= sum; ++r) {
        ws.Cells(r, L::pcAccount).MergeArea().UnMerge();
        ws.RangeOf(ws.Cells(r, L::pcAccount), ws.Cells(r, L::pcAccountEnd)).Merge();
    }
    const sheet::Range bd = ws.RangeOf(ws.Cells(head, L::pcAccount), ws.Cells(sum, L::pcQuantity));
    for (int index : {sheet::xlInsideVertical, sheet::xlInsideHorizontal}) {
        sheet::Border b = bd.Borders(index);
        b.setLineStyle(sheet::xlContinuous);
        b.setColorIndex(sheet::xlColorIndexAutomatic);
        b.setTintAndShade(0);
        b.setWeight(sheet::xlHairline);
    }
    ws.Cells(head, L::pcQuantity).setValue(CellValue::text(kind == Kind::Foreign ? QStringLiteral("外币") : QStringLiteral("数量*单价")));
    const sheet::Range d = ws.RangeOf(ws.Cells(head + 1, L::pcQuantity), ws.Cells(sum, L::pcQuantity));
    if (kind == Kind::Foreign) d.setStyle(QStringLiteral("Comma"));
    else d.setHorizontalAlignment(sheet::xlHAlignCenter);
    ws.Cells(sum, L::pcQuantity).setFormulaR1C1(QStringLiteral("=SUM(R[%1]C:R[-1]C)").arg(-lineRows));
}

// What the rows of every block are measured by, the same for all blocks of a sheet: the
// columns' pixels (pads included) and the type sizes of the unit, summary and account cells.
struct BlockMeasures {
    std::array<double, 7> columnPixels{};   // by column, 1 to 6
    double unitPoints = 11, summaryPoints = 11, accountPoints = 11;
    explicit BlockMeasures(sheet::Worksheet& ws) {
        for (int c = 1; c <= 6; ++c) columnPixels[std::size_t(c)] = sheet::Range(&ws, {1, c, 1, c}).ColumnWidth() * 7.0 + 5;
        unitPoints = ws.Cells(L::pbUnitRow, L::pcSummary).Font().Size();
        summaryPoints = ws.Cells(L::pbFirstLineRow, L::pcSummary).Font().Size();
        accountPoints = ws.Cells(L::pbFirstLineRow, L::pcAccount).Font().Size();
    }
    // columns first..last less the cell's pads
    double room(int first, int last) const {
        double w = -5;
        for (int c = first; c <= last; ++c) w += columnPixels[std::size_t(c)];
        return w;
    }
};

// The unit line takes the heading's line up to where 凭证号 begins on paper (right-aligned in
// F, running on to its left): merged with the empty columns before it, wrapped. Returns the
// merge's last column.
int placeUnitLine(sheet::Worksheet& ws, int row, const BlockMeasures& m) {
    const QString number = ws.Cells(row, L::pcCredit).Text();
    const double start = m.room(1, L::pcCredit) + 5 - L::textPixels(ws, row, L::pcCredit, number) - 5;
    int last = L::pcDebit;
    while (last > L::pcAccountEnd && m.room(1, last) + 5 > start) --last;
    // the merge takes the place of the template's A:C
    if (last > L::pcAccountEnd) ws.RangeOf(ws.Cells(row, L::pcSummary), ws.Cells(row, last)).Merge();
    return last;
}

// The rows of a block grown for their long texts (the unit line, a line's summary or account)
// so that their type need not shrink below what one can read: each first up to its text at
// kLeast points, then kReadable, then towards its own size. The room comes from the blank rows
// that end the block and from its empty line rows, so the block keeps its height and the pages
// still break between blocks.
constexpr double kLeast = 6.0, kReadable = 7.5;

// heights in whole pixels at 96 DPI, as the templates keep them
int heightPixels(double points) { return int(std::floor(points / 0.75 + 1e-6)); }

// The texts of one row and the room each wraps in.
struct RowText { int col; double room, points; QString text; };

// The pixels row `row` (of the template's height `height`) must grow by for its texts at
// `points`, their own size when 0.
int rowNeed(sheet::Worksheet& ws, int row, int height, const std::vector<RowText>& texts, double points) {
    int need = 0;
    for (const RowText& t : texts)
        need = std::max(need, heightPixels(L::wrappedTextHeight(ws, row, t.col, t.text, t.room,
                                                                points > 0 ? std::min(t.points, points) : t.points)) + 1);
    return std::max(0, need - height);
}

// What a block's rows may give to its long lines: the blank rows down to 4 pixels, the empty
// line rows to half.
struct Donor { int row, spare; };
std::vector<Donor> blockDonors(sheet::Worksheet& ws, int base, int blockRows, int lineRows, int usedLines) {
    std::vector<Donor> donors;
    auto height = [&](int r) { return heightPixels(ws.Rows(r).RowHeight()); };
    for (int r = base + blockRows - 2; r <= base + blockRows; ++r) donors.push_back({r, std::max(0, height(r) - 4)});
    for (int k = usedLines; k < lineRows; ++k) {
        const int r = base + L::pbFirstLineRow + k;
        donors.push_back({r, height(r) / 2});
    }
    return donors;
}

std::vector<RowText> lineTexts(const PrintLine& l, int accountLast, const BlockMeasures& m) {
    auto text = [](const sheet::CellValue& v) { return v.isText() ? v.asText() : QString(); };
    return {{L::pcSummary, m.room(L::pcSummary, L::pcSummary), m.summaryPoints, text(l.summary)},
            {L::pcAccount, m.room(L::pcAccount, accountLast), m.accountPoints, text(l.name)}};
}

void growLongRows(sheet::Worksheet& ws, int base, int blockRows, int lineRows, int usedLines, int unitLast, int accountLast,
                  const BlockMeasures& m) {
    auto height = [&](int r) { return heightPixels(ws.Rows(r).RowHeight()); };
    // the pixels each row asks for, tier by tier: kLeast, kReadable, its own size
    struct Need { int row; std::array<int, 3> at{}; int given = 0; };
    std::vector<Need> needs;
    auto cellText = [&](int r, int c) {
        const sheet::Cell* cell = ws.cells.cell(r, c);
        return cell && cell->type == sheet::CellType::String ? ws.textOf(*cell) : QString();
    };
    auto ask = [&](int r, const std::vector<RowText>& texts) {
        const int h = height(r);
        Need n{r};
        n.at[2] = rowNeed(ws, r, h, texts, 0);
        if (n.at[2] <= 0) return;
        n.at[0] = rowNeed(ws, r, h, texts, kLeast);
        n.at[1] = std::max(n.at[0], rowNeed(ws, r, h, texts, kReadable));
        needs.push_back(n);
    };
    const int unitRow = base + L::pbUnitRow;
    ask(unitRow, {{L::pcSummary, m.room(1, unitLast), m.unitPoints, cellText(unitRow, L::pcSummary)}});
    for (int k = 0; k < usedLines; ++k) {
        const int r = base + L::pbFirstLineRow + k;
        ask(r, {{L::pcSummary, m.room(L::pcSummary, L::pcSummary), m.summaryPoints, cellText(r, L::pcSummary)},
                {L::pcAccount, m.room(L::pcAccount, accountLast), m.accountPoints, cellText(r, L::pcAccount)}});
    }
    if (needs.empty()) return;
    const std::vector<Donor> donors = blockDonors(ws, base, blockRows, lineRows, usedLines);
    int room = 0;
    for (const Donor& d : donors) room += d.spare;
    // every row up to a tier before any goes on to the next; a tier not wholly met is shared
    // by what each asks of it
    for (std::size_t tier = 0; tier < 3 && room > 0; ++tier) {
        long long asked = 0;
        for (const Need& n : needs) asked += n.at[tier] - n.given;
        if (asked <= 0) continue;
        const int left = room;
        for (Need& n : needs) {
            const int step = int(asked <= left ? n.at[tier] - n.given : (long long)(n.at[tier] - n.given) * left / asked);
            n.given += step;
            room -= step;
        }
    }
    int taken = 0;
    for (const Need& n : needs) {
        if (n.given <= 0) continue;
        ws.Rows(n.row).setRowHeight((height(n.row) + n.given) * 0.75);
        taken += n.given;
    }
    for (const Donor& d : donors) {
        const int t = std::min(taken, d.spare);
        if (t > 0) ws.Rows(d.row).setRowHeight((height(d.row) - t) * 0.75);
        taken -= t;
    }
}

// The lines a voucher's blocks carry: as many as the template has, fewer where its long lines
// together ask more room at kLeast points than a block can give them, so that a voucher of
// long lines only takes more blocks and its type stays readable. Measured on the first block,
// whose rows every block copies.
int linesPerBlock(sheet::Worksheet& ws, const PrintVoucher& v, const BlockSetup& s, const BlockMeasures& m, int unitNeed) {
    const int Ln = s.lineRows, c = int(v.lines.size());
    const int accountLast = s.plain || voucherKind(v) == Kind::Plain ? L::pcQuantity : L::pcAccountEnd;
    std::vector<int> need(std::size_t(c), 0);
    bool any = false;
    for (int j = 0; j < c; ++j) {
        const int r = L::pbFirstLineRow + j % Ln;
        need[std::size_t(j)] = rowNeed(ws, r, heightPixels(ws.Rows(r).RowHeight()), lineTexts(v.lines[std::size_t(j)], accountLast, m), kLeast);
        any = any || need[std::size_t(j)] > 0;
    }
    if (!any) return Ln;
    for (int n = std::min(Ln, c); n > 1; --n) {
        int room = 0;
        for (const Donor& d : blockDonors(ws, 0, s.blockRows, Ln, n)) room += d.spare;
        bool fits = true;
        for (int first = 0; first < c && fits; first += n) {
            int asked = unitNeed;
            for (int j = first; j < std::min(c, first + n); ++j) asked += need[std::size_t(j)];
            // a last block of fewer lines has more room: judged as a full one, which asks no more
            fits = asked <= room;
        }
        if (fits) return n;
    }
    return 1;
}

std::vector<std::vector<BlockPlan>> planVouchers(sheet::Worksheet& ws, const std::vector<PrintVoucher>& vouchers,
                                                 const BlockSetup& s, const BlockMeasures& m, const QString& unitLine,
                                                 bool unitFits) {
    // the unit's need at kLeast, judged in the narrowest room it may have
    const int unitNeed = unitFits ? 0
                                  : rowNeed(ws, L::pbUnitRow, heightPixels(ws.Rows(L::pbUnitRow).RowHeight()),
                                            {{L::pcSummary, m.room(1, L::pcAccountEnd), m.unitPoints, unitLine}}, kLeast);
    std::vector<std::vector<BlockPlan>> plans;
    plans.reserve(vouchers.size());
    for (const PrintVoucher& v : vouchers) plans.push_back(planVoucher(int(v.lines.size()), linesPerBlock(ws, v, s, m, unitNeed)));
    return plans;
}

int writePlanned(sheet::Worksheet& ws, const std::vector<PrintVoucher>& vouchers,
                 const std::vector<std::vector<BlockPlan>>& plans, const BlockSetup& s, const BlockMeasures& measures,
                 const QString& unitLine, bool unitFits) {
    const int R = s.blockRows, Ln = s.lineRows;
    const QString signature = signatureLine(s.signatories);
    // the amounts, the unit and the signature line shrink where they would not fit (the
    // template wraps column D of the lines, which a number never does): a large amount prints
    // whole instead of ####, and long names are not cut at the voucher's edge; the summaries
    // and account names wrap within their cells and shrink where their lines would not fit
    // the row, whose height the block keeps
    std::vector<sheet::Area> shrink, wrap;
    int b = 0;
    for (std::size_t i = 0; i < vouchers.size(); ++i) {
        const PrintVoucher& v = vouchers[i];
        const std::vector<BlockPlan>& plan = plans[i];
        if (plan.empty()) continue;
        const Kind kind = s.plain ? Kind::Plain : voucherKind(v);
        if (kind != Kind::Plain)
            for (std::size_t p = 0; p < plan.size(); ++p) prepareBlock(ws, (b + int(p)) * R, Ln, kind);
        const QString date = dateText(v.date, s.dateForm);
        common::Amount debit, credit;
        for (const BlockPlan& block : plan) {
            ++b;
            const int base = (b - 1) * R;
            const int totals = base + L::pbFirstLineRow + Ln;
            shrink.push_back({base + L::pbFirstLineRow, L::pcQuantity, totals, L::pcCredit});
            shrink.push_back({base + R - 3, L::pcSummary, base + R - 3, L::pcSummary});
            // the unit line takes the heading's line up to where 凭证号 begins, wrapped
            wrap.push_back({base + L::pbUnitRow, L::pcSummary, base + L::pbUnitRow, L::pcSummary});
            wrap.push_back({base + L::pbFirstLineRow, L::pcSummary, totals - 1, L::pcAccountEnd});
            ws.Cells(base + L::pbDateRow, 3).setValue(CellValue::text(date));
            ws.Cells(base + L::pbUnitRow, 1).setValue(CellValue::text(unitLine));
            ws.Cells(base + L::pbUnitRow, 6).setValue(CellValue::text(QStringLiteral("凭证号： %1 - %2/%3").arg(v.number).arg(block.number).arg(block.of)));
            ws.Cells(base + R - 3, 1).setValue(CellValue::text(signature));
            ws.Cells(totals, L::pcSummary).setValue(CellValue::text(QStringLiteral("附单据数   ") + v.attachments + QStringLiteral("   张 ")));
            for (int j = block.firstLine; j <= block.lastLine; ++j) {
                const PrintLine& l = v.lines[std::size_t(j - 1)];
                const int row = base + L::pbFirstLineRow + (j - block.firstLine);
                ws.Cells(row, L::pcSummary).setValue(l.summary);
                ws.Cells(row, L::pcAccount).setValue(l.name);
                ws.Cells(row, L::pcDebit).setValue(l.debit);
                ws.Cells(row, L::pcCredit).setValue(l.credit);
                if (kind == Kind::Foreign) {
                    if (!l.foreign.isEmpty()) ws.Cells(row, L::pcQuantity).setValue(l.foreign);
                } else if (kind == Kind::Quantity) {
                    if (l.quantityText && l.unitPriceText)
                        ui::tryStep([&] {
                            ws.Cells(row, L::pcQuantity)
                                .setValue(CellValue::text(*l.quantityText + s.units.value(l.codeKey) + QStringLiteral("*") + *l.unitPriceText));
                        });
                }
                if (plan.size() > 1) {
                    debit += l.debitAmount;
                    credit += l.creditAmount;
                }
            }
            if (block.totalsThrough > 0) {
                ws.Cells(totals, L::pcDebit).setValue(debit.toDouble());
                ws.Cells(totals, L::pcCredit).setValue(credit.toDouble());
            }
            const int unitLast = unitFits ? int(L::pcAccountEnd) : placeUnitLine(ws, base + L::pbUnitRow, measures);
            growLongRows(ws, base, R, Ln, block.lastLine - block.firstLine + 1, unitLast,
                         kind == Kind::Plain ? L::pcQuantity : L::pcAccountEnd, measures);
        }
    }
    if (!wrap.empty()) L::wrapToFit(sheet::Range(&ws, wrap));
    if (!shrink.empty()) L::shrinkToFit(sheet::Range(&ws, shrink));
    return b;
}

// the same unit on every block: one that fits the template's cell keeps it
QString unitLineOf(const BlockSetup& s) { return QStringLiteral("核算单位：  ") + s.unitName; }
bool unitLineFits(sheet::Worksheet& ws, const QString& unitLine, const BlockMeasures& m) {
    return L::textPixels(ws, L::pbUnitRow, L::pcSummary, unitLine) <= m.room(L::pcSummary, L::pcAccountEnd);
}

} // namespace

int writeVouchers(sheet::Worksheet& ws, const std::vector<PrintVoucher>& vouchers, const BlockSetup& s) {
    const BlockMeasures measures(ws);
    const QString unitLine = unitLineOf(s);
    const bool unitFits = unitLineFits(ws, unitLine, measures);
    return writePlanned(ws, vouchers, planVouchers(ws, vouchers, s, measures, unitLine, unitFits), s, measures, unitLine, unitFits);
}

void finishSheet(sheet::Worksheet& ws, int blocks, int blockRows, int templateRows, bool hideBrandMark,
                 bool breakEveryBlock) {
    if (blocks < 1) throw sheet::SheetError(QStringLiteral("没有要打印的凭证"));
    if (hideBrandMark)
        ui::tryStep([&] { ws.AllCells().Replace(L::kBrandMark, QString(), sheet::xlPart, sheet::xlByRows, false); });
    const int last = blocks * blockRows;
    ws.PageSetup().setPrintArea(ws.RangeOf(ws.Cells(1, 1), ws.Cells(last, L::pcCredit)).Address());
    if (breakEveryBlock) {
        ws.PageSetup().clearHPageBreaks();
        for (int x = 1; x <= blocks; ++x) ws.PageSetup().addHPageBreak(blockRows * x + 1);
    }
    if (last < templateRows) ws.RowsRange(last + 1, templateRows).Delete();
}

int fillPrintSheet(sheet::Worksheet& ws, const std::vector<PrintVoucher>& vouchers, const BlockSetup& setup,
                   bool hideBrandMark, bool breakEveryBlock) {
    // measured before the blocks grow: the rows below the blocks written go
    const int rows = std::max(L::kPrintTemplateLastRow, ws.UsedRange().area().r2);
    const BlockMeasures measures(ws);
    const QString unitLine = unitLineOf(setup);
    const bool unitFits = unitLineFits(ws, unitLine, measures);
    const std::vector<std::vector<BlockPlan>> plans = planVouchers(ws, vouchers, setup, measures, unitLine, unitFits);
    int needed = 0;
    for (const auto& p : plans) needed += int(p.size());
    extendBlocks(ws, setup.blockRows, rows, needed);
    const int blocks = writePlanned(ws, vouchers, plans, setup, measures, unitLine, unitFits);
    finishSheet(ws, blocks, setup.blockRows, rows, hideBrandMark, breakEveryBlock);
    return blocks;
}

} // namespace vouchers::print
