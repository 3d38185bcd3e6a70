/*
 * Turns one account's chart and voucher rows into a finished ledger sheet, in steps that a caller
 * can run together or apart. startLedger reads the source columns, finds the account and settles
 * the auxiliary category; compute then makes the whole ledger in memory, and finishLedger writes
 * it into a staged copy of the template. ledgerSheetValues gives the same ledger as a block of
 * cell values, with no sheet written. A step stops by throwing, and ui::stopOf turns that into the
 * stop field of its result, which the next step checks first. LedgerStart points at the blocks it
 * was made from, so they must live until the last step that uses it.
 */
#include "workbook/ledgers/builder.h"

#include "platform/sheet/address.h"
#include "platform/sheet/model.h"
#include "platform/ui/core/errortrap.h"
#include "platform/ui/core/talk.h"
#include "platform/vb/vb.h"
#include "sheetlayout/fitnumbers.h"
#include "sheetlayout/layout.h"
#include "workbook/ledgers/auxledger.h"
#include "workbook/ledgers/counteraccounts.h"
#include "workbook/ledgers/finish.h"
#include "workbook/ledgers/sheetlayout.h"
#include "sheetlayout/readers/chart.h"
#include "sheetlayout/readers/vouchers.h"

#include <QElapsedTimer>
#include <algorithm>
#include <optional>

namespace ledgers {

using sheet::CellValue;
namespace L = ::layout;

// The blank is looked for before trimming, so "1001 Cash" gives "1001", a line with no blank is
// taken whole as the code, and a line that begins with a blank gives an empty code.
QString accountCodeOf(const QString& line) {
    const int blank = line.indexOf(QLatin1Char(' '));
    return (blank < 0 ? line : line.left(blank)).trimmed();
}

// The requested application wins over the workbook's parent. Without a request the workbook must
// have a parent, because the reference returned cannot stand for none.
sheet::Application& applicationOf(sheet::Application* requested, sheet::Workbook& wb) {
    if (requested) return *requested;
    Q_ASSERT(wb.Parent());
    return *wb.Parent();
}

// One record shared by all builds: startLedger puts its reading time here, compute adds its own
// reading to it, and finishLedger replaces the whole record once a ledger is written. The
// reference therefore shows later builds too.
PhaseTimes& lastPhaseTimes() {
    static PhaseTimes t;
    return t;
}

namespace {

// Alerts, screen updating and events come back however the build ends.
class Guard {
public:
    // Nothing is switched off here; the code under the guard does that itself. The application is
    // held by reference and must outlive the guard.
    explicit Guard(sheet::Application& a) : a_(a) {}
    // The switches are set on rather than put back to what they were, so a caller that had turned
    // one off finds it on afterwards.
    ~Guard() {
        sheet::Application& a = a_;
        a.DisplayAlerts = true;
        a.ScreenUpdating = true;
        a.EnableEvents = true;
        // Ends a copy still pending when writeSheet is left by an exception between copying the
        // model row and pasting its formats.
        a.CutCopyMode = 0;
    }
    // A copy would have its own destructor and switch everything back on while the build is still
    // running.
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;

private:
    sheet::Application& a_;
};

// Must be called under a ui::stopOf, which catches the exception and hands the message back as a
// value. Being noreturn, it lets requireSheet end without a return.
[[noreturn]] void stop(const QString& message) { throw ui::CommandStop(message); }

// The flag picks the message and nothing else: a missing template asks for an upgrade of the data
// file, a missing data sheet for a check of it. Callers can use the reference without testing it.
sheet::Worksheet& requireSheet(sheet::Workbook& wb, const QString& name, bool isTemplate) {
    sheet::Worksheet* ws = wb.findSheet(name);
    if (ws) return *ws;
    if (isTemplate)
        stop(QStringLiteral("    提示：当前账套文件中没有明细账的模板工作表【%1】，无法生成明细账。").arg(name) + vb::vbCrLf() +
             QStringLiteral("    这是较早版本的excel数据文件，请在设置标签中升级数据文件后再生成明细账。"));
    stop(QStringLiteral("    提示：当前账套文件中找不到工作表【%1】，无法生成明细账，请检查账套文件。").arg(name));
}

// The template's three child columns become as many as the ledger has: inserted at J with
// the format of I, or deleted at I.
void fitChildColumns(sheet::Worksheet& ws, int children) {
    // With three template columns, five children insert two at J and one child deletes two at I;
    // three leave the sheet alone. This has to come before any value is written, as later columns
    // move.
    if (children > kTemplateChildColumns)
        ws.insertColumns(kFirstChildColumn + 1, children - kTemplateChildColumns, sheet::xlFormatFromLeftOrAbove);
    else if (children < kTemplateChildColumns)
        ws.deleteColumns(kFirstChildColumn, kTemplateChildColumns - children);
}

// The caption over the child columns: one merged cell across them, centred.
void childCaption(sheet::Application& a, sheet::Worksheet& ws, const LedgerSheet& s) {
    if (s.childColumns < 1) return;
    // Merging cells that hold several values normally asks for confirmation, which would hold up
    // the build.
    a.DisplayAlerts = false;
    a.ScreenUpdating = false;
    ui::tryStep([&] {
        const sheet::Range r = ws.RangeOf(ws.Cells(kHeadingRow, kFirstChildColumn), ws.Cells(kHeadingRow, s.columns));
        r.setHorizontalAlignment(sheet::xlHAlignCenter);
        r.setVerticalAlignment(sheet::xlVAlignCenter);
        r.setWrapText(false);
        r.setOrientation(0);
        r.setAddIndent(false);
        r.setIndentLevel(0);
        r.setShrinkToFit(false);
        r.setReadingOrder(sheet::xlContext);
        // Merges left by the template are undone first, so that the new merge covers exactly the
        // child columns.
        r.setMergeCells(false);
        r.Merge();
        // A merged area shows its first cell, so the caption goes there after the merge. An empty
        // caption leaves the template's text.
        if (!s.childCaption.isEmpty()) ws.Cells(kHeadingRow, kFirstChildColumn).setValue(CellValue::text(s.childCaption));
    });
    a.DisplayAlerts = true;
    a.ScreenUpdating = true;
}

// A multi-column ledger prints across: landscape, its rows running down as many pages as they
// need, and as many pages wide as keep its smallest text at 7 pt or more (fitted to one page
// wide, forty child columns came out at 3 pt).
void multiColumnPages(sheet::Worksheet& ws, int columns) {
    // 842 points is the long edge of A4: 297 mm / 25.4 * 72.
    constexpr double kLeastPrintedPoints = 7, kA4LandscapeWidthPoints = 842;   // the template prints on A4
    sheet::PageSetup ps = ws.PageSetup();
    ps.setOrientation(sheet::xlLandscape);
    double smallest = 0;
    for (int c = 1; c <= columns; ++c)
        for (int r : {kCaptionRow, kFirstEntryRow}) {
            // The caption row and the first ledger row stand for the whole column. Sizes of 0 or
            // less are passed over, and 11 is assumed below if no cell gives a usable one.
            const double size = ws.Cells(r, c).Font().Size();
            if (size > 0 && (smallest == 0 || size < smallest)) smallest = size;
        }
    if (smallest <= 0) smallest = 11;
    // A smallest text of 9 pt allows shrinking to 7 / 9, about 0.78. Text of 6 pt would give 1.17,
    // which is capped at 1 so that the estimate never counts on enlarging.
    const double leastScale = std::min(1.0, kLeastPrintedPoints / smallest);
    // the pages whole columns fill at that scale; fitted to as many, the print is no smaller
    const double room = (kA4LandscapeWidthPoints - ps.LeftMargin() - ps.RightMargin()) / leastScale;
    // Column widths are in characters: 7 pixels each plus 5 of padding, at 96 pixels to 72 points.
    // A width of 10 gives 75 pixels, or 56.25 points.
    auto width = [&](int c) { return (ws.Cells(kFirstEntryRow, c).ColumnWidth() * 7 + 5) * 72.0 / 96.0; };   // as the sheet draws it
    // a page across starts with the date, voucher number and summary again, so that its
    // child columns can be read
    ps.setPrintTitleColumns(QStringLiteral("$A:$%1").arg(sheet::columnName(kSummaryColumn)));
    // The repeated columns take their room on each page across, so their total is where every page
    // after the first starts counting.
    double titles = 0;
    for (int c = 1; c <= kSummaryColumn; ++c) titles += width(c);
    int wide = 1;
    double used = 0;
    for (int c = 1; c <= columns; ++c) {
        const double w = width(c);
        // Columns are never split: one that does not fit opens a new page. With room 900, titles
        // 300 and twelve more columns of 100, six fill the first page exactly, the seventh opens
        // the second at 300, and the twelfth fills that one, so two pages. The test on used keeps
        // a first column wider than the page from counting an empty page before it.
        if (used > 0 && used + w > room) {
            ++wide;
            used = titles;
        }
        used += w;
    }
    // Zoom 0 gives up a fixed scale in favour of the page counts, and 0 pages tall leaves the
    // length free. A fixed height would shrink long ledgers below the least text size worked out
    // above.
    ps.setZoom(0);
    ps.setFitToPagesWide(wide);
    ps.setFitToPagesTall(0);
}

// The sheet must already have its final columns, since every cell is addressed by its place in the
// finished ledger. Values come first, then the formats of added rows, then shading and print
// setup, which build on both.
void writeSheet(sheet::Application& a, sheet::Worksheet& ws, const LedgerSheet& s, const Finish& finish) {
    a.ScreenUpdating = false;
    // A ledger with no rows skips the write, as a range cannot be resized to zero rows.
    if (s.block.rows() > 0) ws.Cells(kFirstEntryRow, 1).Resize(s.block.rows(), s.columns).setValues(s.block);
    for (int k = 0; k < s.childNames.size(); ++k) {
        // a name wider than its column widens it, so no name is cut
        const sheet::Range name = ws.Cells(kCaptionRow, kFirstChildColumn + k);
        name.setValue(CellValue::text(s.childNames[k]));
        // AutoFit narrows as well as widens, so the old width is remembered: a column of 12 fitted
        // to 8 goes back to 12, one fitted to 20 stays at 20.
        const double width = name.ColumnWidth();
        name.AutoFit();
        if (name.ColumnWidth() < width) name.EntireColumn().setColumnWidth(width);
    }
    ws.RangeA1(kTitleCell).setValue(CellValue::text(s.title));
    ws.RangeA1(kUnitCell).setValue(CellValue::text(s.unit));
    ws.RangeA1(kAccountCell).setValue(CellValue::text(s.account));
    ws.RangeA1(s.periodCell).setValue(CellValue::text(s.period));
    // Without a measure the template's own text stays in the cell.
    if (!s.measure.isEmpty()) ws.RangeA1(kMeasureCell).setValue(CellValue::text(s.measure));
    fitHeading(ws, s.periodCell);
    // Both the quantity and the foreign currency ledger use the quantity template, so the latter
    // needs its captions replaced. The quantity, price and amount constants are offsets within
    // each of the debit, credit and balance groups.
    if (s.foreignCaptions)
        for (int c : {qlDebit, qlCredit, qlBalance}) {
            ws.Cells(kCaptionRow, c + qlQuantity).setValue(CellValue::text(QStringLiteral("外币金额")));
            ws.Cells(kCaptionRow, c + qlPrice).setValue(CellValue::text(QStringLiteral("汇率")));
            ws.Cells(kCaptionRow, c + qlAmount).setValue(CellValue::text(QStringLiteral("本币金额")));
        }
    ws.RangeA1(kYearCell).setValue(CellValue::text(s.year));
    // The ledger's rows are ruled and printed, no more: the model row's formats reach its last
    // row, and template rows it leaves empty lose theirs, so no empty ruled rows show or print.
    const int last = s.lastRow();
    if (last > kLastTemplateRow) {
        // Formats alone are pasted, because the rows below already hold the ledger's values.
        ws.RangeOf(ws.Cells(kModelRow, 1), ws.Cells(kModelRow, s.columns)).Copy();
        ws.RangeOf(ws.Cells(kLastTemplateRow + 1, 1), ws.Cells(last, s.columns))
            .PasteSpecial(sheet::xlPasteFormats, sheet::xlPasteSpecialOperationNone, false, false);
        a.CutCopyMode = 0;
        // the rows below the template's keep the height of its ledger rows
        ws.RangeOf(ws.Cells(kLastTemplateRow + 1, 1), ws.Cells(last, 1))
            .EntireRow()
            .setRowHeight(ws.Cells(kModelRow, 1).RowHeight());
    } else if (last < kLastTemplateRow) {
        // When the ledger ends exactly on the template's last row, neither branch runs and the
        // template's formats fit as they are.
        ws.RangeOf(ws.Cells(last + 1, 1), ws.Cells(kLastTemplateRow, s.columns)).ClearFormats();
    }
    // Comes after the pasting, which would overwrite shading on the added rows.
    shadeLabelRows(ws, finish);
    ws.PageSetup().setPrintArea(ws.RangeOf(ws.Cells(1, 1), ws.Cells(last, s.columns)).Address());
    // Reads column widths and font sizes, so it has to follow the widening for names and the
    // pasting of formats. Other ledgers keep the template's page setup.
    if (s.childColumns > 0) multiColumnPages(ws, s.columns);
    a.ScreenUpdating = true;
}

} // namespace

// Both sheets are looked up before either is read, so a missing one stops at once. The index is
// built from the voucher columns and has to be filled after them.
LedgerBlocks readLedgerBlocks(sheet::Workbook& wb, const QStringList& accountLines) {
    sheet::Worksheet& chartSheet = requireSheet(wb, L::kChartSheet, false);
    sheet::Worksheet& voucherSheet = requireSheet(wb, L::kVoucherSheet, false);
    LedgerBlocks b;
    b.chart = readers::SheetColumns(chartSheet, chartColumns());
    b.vouchers = readers::voucherColumns(voucherSheet, voucherColumns());
    QStringList codes;
    // Full list lines and bare codes both work here; startLedger passes a bare code.
    for (const QString& line : accountLines) codes << accountCodeOf(line);
    b.index = VoucherIndex(b.vouchers, codes);
    return b;
}

// False means that a source sheet is missing; what was cached stays untouched. True means that
// blocks_ matches the sheets as they are now.
bool LedgerBlockCache::refresh(sheet::Workbook& wb) {
    sheet::Worksheet* chartSheet = wb.findSheet(L::kChartSheet);
    sheet::Worksheet* voucherSheet = wb.findSheet(L::kVoucherSheet);
    if (!chartSheet || !voucherSheet) return false;
    // A source is the sheet together with its change count, so both an edit and a different sheet
    // of the same name, such as another workbook's, make the blocks be read again.
    const Source chart{chartSheet, chartSheet->changeCount}, vouchers{voucherSheet, voucherSheet->changeCount};
    if (blocks_ && chart == chart_ && vouchers == vouchers_) return true;
    // Both were built from the old blocks and would describe rows that may have moved or gone, so
    // they are dropped with them and rebuilt on demand.
    lines_.reset();
    counter_.reset();
    auto b = std::make_shared<LedgerBlocks>();
    b->chart = readers::SheetColumns(*chartSheet, chartColumns());
    b->vouchers = readers::voucherColumns(*voucherSheet, voucherColumns());
    blocks_ = std::move(b);
    chart_ = chart;
    vouchers_ = vouchers;
    return true;
}

// The pointer belongs to the cache: a later call that finds a changed sheet replaces the blocks
// and may free these. Null means a missing sheet or voucher lines that could not be read.
const LedgerBlocks* LedgerBlockCache::blocksFor(sheet::Workbook& wb, const QString& account) {
    if (!refresh(wb)) return nullptr;
    // The lines are shared by every account asked for until the sheets change. They are stored
    // after they were built in full, so a failed attempt leaves lines_ empty and the next call
    // tries again.
    if (!lines_) {
        std::shared_ptr<const VoucherLines> lines;
        if (ui::stopOf([&] { lines = std::make_shared<const VoucherLines>(blocks_->vouchers); })) return nullptr;
        lines_ = std::move(lines);
    }
    // The fresh blocks have no accounts in their index; each is covered when it is first needed,
    // which avoids reading the sheets again for the next account.
    blocks_->index.cover(*lines_, accountCodeOf(account));
    return blocks_.get();
}

// One index is kept, for the last code structure asked for; asking for another replaces it and
// ends the life of pointers handed out before.
const CounterIndex* LedgerBlockCache::counterIndexFor(sheet::Workbook& wb, const QString& codeStructure) {
    if (!refresh(wb)) return nullptr;
    if (!counter_ || counterStructure_ != codeStructure) {
        // Built aside first, so that when it stops, counter_ and counterStructure_ still belong
        // together.
        std::shared_ptr<const CounterIndex> index;
        if (ui::stopOf([&] { index = std::make_shared<const CounterIndex>(blocks_->chart, blocks_->vouchers, codeStructure); })) return nullptr;
        counter_ = std::move(index);
        counterStructure_ = codeStructure;
    }
    return counter_.get();
}

namespace {

// These two formats share the quantity template and its columns. The others count as ThreeColumn
// when accounts are looked up and rows laid out, and multi-column is told apart separately.
bool quantityFormat(int format) { return format == QuantityAmount || format == ForeignCurrency; }

} // namespace

// Given blocks are borrowed and must outlive the result; without them the result owns its own.
// After a stop the fields set later keep their defaults, so test stop before using account or
// blocks.
LedgerStart startLedger(sheet::Workbook& wb, const LedgerBuildRequest& spec, const LedgerBlocks* blocks) {
    sheet::Application& xl = applicationOf(spec.application, wb);
    Guard guard(xl);
    LedgerStart start;
    start.stop = ui::stopOf([&] {
        xl.EnableEvents = false;
        QElapsedTimer clock;
        clock.start();
        const QString code = spec.code();
        if (code.isEmpty()) stop(QStringLiteral("    提示：请先在科目列表中选择一个科目。"));
        const bool quantity = quantityFormat(spec.format);
        const int format = quantity ? spec.format : ThreeColumn;
        // Everything is read and checked before the old ledger goes.
        if (!blocks) {
            // The shared pointer keeps these blocks alive through every copy of the result, which
            // matters when the user picks an item between this step and the next.
            start.own = std::make_shared<const LedgerBlocks>(readLedgerBlocks(wb, {code}));
            blocks = start.own.get();
        }
        start.blocks = blocks;
        // The template is not used until finishLedger, but checking it here stops the command
        // before the user is asked for an item.
        requireSheet(wb, quantity ? kQuantityTemplate : kDetailTemplate, true);
        // The chart codes are kept in the blocks, even through a const pointer, and worked out
        // again when the first level length differs. Ledgers built in turn from the same blocks
        // thus share them.
        if (blocks->codes.firstLevelLength != spec.firstLevelLength) blocks->codes = chartCodes(blocks->chart, spec.firstLevelLength);
        start.account = findAccount(blocks->chart, code, spec.firstLevelLength, format, &blocks->codes);
        // an account without sub-accounts is built three-column
        start.leafAsThreeColumn = spec.format == MultiColumn && start.account.leaf;
        // Modes below 2 have no category. Otherwise the account's own wins, and the request's
        // stands in when the build was requested: an account with category 0 in an unrequested
        // build ends at 0, and no item is asked for.
        if (spec.auxMode < 2)
            start.auxCategory = 0;
        else if (start.account.auxCategory != 0)
            start.auxCategory = start.account.auxCategory;
        else
            start.auxCategory = spec.requested ? spec.auxCategory : 0;
        // the user picks the item before anything is written; no choice: the whole account
        start.askItem = !spec.requested && spec.auxMode > 1 && start.auxCategory > 0;
        lastPhaseTimes().reading = clock.elapsed();
    });
    return start;
}

namespace {

// The ledger in memory; stops (throws) on anything that does not read.
ComputedLedger compute(sheet::Workbook& wb, const LedgerBuildRequest& spec, const LedgerStart& start, PhaseTimes& times) {
    QElapsedTimer clock;
    clock.start();
    ComputedLedger c;
    const LedgerAccount& account = start.account;
    const QString& code = account.code;
    const bool quantity = quantityFormat(spec.format);
    const int format = quantity ? spec.format : ThreeColumn;
    // Set by a startLedger that did not stop; both callers test start.stop before they come here.
    const LedgerBlocks& blocks = *start.blocks;
    const readers::SheetColumns& chart = blocks.chart;
    const readers::SheetColumns& vouchers = blocks.vouchers;
    const bool multi = spec.format == MultiColumn && !start.leafAsThreeColumn;

    LineInput in;
    in.account = account;
    // A start year of 0 stands for the first voucher year, here and in the output request below,
    // so rows and layout begin alike.
    in.startYear = spec.startYear ? spec.startYear : spec.firstVoucherYear;
    in.openingRule = spec.policy.opening;
    in.itemOpeningRule = spec.policy.itemOpening;
    readers::SheetColumns itemOpenings;
    // Outside mode 2, or with no item picked, the item and its openings stay empty and the ledger
    // covers the whole account.
    if (spec.auxMode == 2 && !spec.item.isNone()) {
        in.item.code = spec.item.text();
        in.item.name = spec.itemName;
        const readers::SheetColumns items(requireSheet(wb, L::kItemSheet, false), {readers::icCode});
        in.item.leaf = itemIsLeaf(items, in.item.code);
        in.itemOpening = !multi;   // the multi-column ledger opens with its columns' openings
        itemOpenings = readers::SheetColumns(requireSheet(wb, L::kItemOpeningSheet, false), itemOpeningColumns());
    }
    MultiColumns columns;
    if (multi) {
        // A positive digit count in the policy overrides the one looked up by the length of the
        // code: for a code of four characters, entry 4. An absent entry gives 0.
        const int childDigits =
            spec.policy.childDigits > 0 ? spec.policy.childDigits : spec.nextLevelDigits.value(int(code.size()), 0);
        columns = childColumns(chart, account, childDigits, spec.multiColumnMode, itemOpenings, in.item);
        // Eight fixed columns plus one for each child, so 40 children need 48. Checked here, while
        // the old ledger is still in place.
        const int needed = 8 + int(columns.columns.size());
        if (needed > sheet::kMaxCols)
            stop(QStringLiteral("    提示：科目 %1 有 %2 个下级科目，多栏式明细账需要 %3 列，超出了工作表的最大列数 %4，无法生成。请改用三栏式明细账。")
                     .arg(code).arg(columns.columns.size()).arg(needed).arg(sheet::kMaxCols));
        // Points at a local, which is enough because both buildLines and layoutLedger run before
        // this function returns.
        in.multi = &columns;
    }
    // restart returns the time so far and starts again at zero, so the engine time below leaves
    // out the reading.
    times.reading = lastPhaseTimes().reading + clock.restart();

    OutputRequest req;
    req.format = format;
    req.generalLedger = spec.generalLedger;
    req.firstVoucherYear = spec.firstVoucherYear;
    req.lastVoucherYear = spec.lastVoucherYear;
    req.lastVoucherMonth = lastMonthOf(blocks.index.span(), spec.lastVoucherYear, spec.lastVoucherMonth);
    req.startYear = spec.startYear ? spec.startYear : req.firstVoucherYear;
    req.endYear = spec.endYear ? spec.endYear : req.lastVoucherYear;
    req.endMonth = spec.endMonth;
    req.unitName = spec.unitName;
    req.auxCategory = start.auxCategory;
    req.itemName = spec.itemName;
    if (multi) req.multi = &columns;
    // chosen years: their rows alone are kept as they are built
    if (!wholeSpan(req) && req.startYear > 0) {
        // The limits go to buildLines so that rows outside the years are not gathered first and
        // cut later; linesChosen tells layoutLedger that this cut is done.
        in.chosenFrom = req.startYear;
        in.chosenTo = req.endYear;
        if (cutsMonths(req)) in.chosenToMonth = req.endMonth;
        req.linesChosen = true;
    }
    const std::vector<LedgerLine> lines = buildLines(chart, vouchers, itemOpenings, in, &blocks.index);
    c.sheet = layoutLedger(lines, account, req);
    // Twenty rows are kept free below the ledger, so it is refused slightly before the sheet is
    // really full.
    if (c.sheet.lastRow() + 20 > sheet::kMaxRows)
        stop(QStringLiteral("    提示：科目 %1 的明细账有 %2 行，超出了工作表的最大行数，无法生成。请缩小年度范围后重新生成。")
                 .arg(code).arg(c.sheet.block.rows()));
    c.quantity = quantity;
    c.multi = multi;
    c.chartRows = chart.rows();
    times.engine = clock.elapsed();
    return c;
}

} // namespace

ComputedLedger computeLedger(sheet::Workbook& wb, const LedgerBuildRequest& spec, const LedgerStart& start) {
    ComputedLedger c;
    if (start.stop) {
        c.stop = start.stop;
        return c;
    }
    PhaseTimes times;
    // The assignment inside replaces all of c, its stop field included, and the outer one sets
    // stop afterwards. If compute throws, c keeps its defaults and carries the message alone. The
    // times are not passed on to lastPhaseTimes.
    c.stop = ui::stopOf([&] { c = compute(wb, spec, start, times); });
    return c;
}

namespace {

// `b` with `count` empty columns at `at` (or, with count < 0, -count columns at `at` gone), at
// least `minCols` wide.
sheet::Block shiftColumns(const sheet::Block& b, int at, int count, int minCols) {
    // The width follows the shift but never falls below minCols; the extra columns on the right
    // are empty.
    const int cols = std::max(minCols, std::max(0, b.cols() + count));
    sheet::Block out(b.rows(), cols);
    for (int r = 1; r <= b.rows(); ++r)
        for (int c = 1; c <= b.cols(); ++c) {
            int to = c;
            if (c >= at) {
                // With at 9 and count -3, columns 9 to 11 are dropped and 12 moves to 9. With at
                // 10 and count 2, column 10 moves to 12 and leaves 10 and 11 empty.
                if (count < 0 && c < at - count) continue;
                to = c + count;
            }
            if (to >= 1 && to <= cols) out(r, to) = b(r, c);
        }
    return out;
}

} // namespace

// Repeats in memory what fitChildColumns, writeSheet, childCaption and finishSheet do to cell
// values, without formats. A change to the values in one of them has to be made here as well.
sheet::Block ledgerSheetValues(sheet::Workbook& wb, const LedgerBuildRequest& spec, const ComputedLedger& c) {
    const LedgerSheet& s = c.sheet;
    sheet::Worksheet& templ = requireSheet(wb, c.quantity ? kQuantityTemplate : kDetailTemplate, true);
    // The used range need not begin at A1, so the block is read from A1 to its far corner; block
    // indexes then equal sheet rows and columns.
    const sheet::Area used = templ.UsedRange().area();
    sheet::Block v = templ.RangeOf(templ.Cells(1, 1), templ.Cells(used.r2, used.c2)).Values();
    // the template's child columns, as the builder fits them
    int shift = 0;
    // Five children give 2, one gives -2, and a three-column ledger drops all the template's child
    // columns. The quantity template has none and stays at 0.
    if (c.multi) shift = s.childColumns - kTemplateChildColumns;
    else if (!c.quantity) shift = -kTemplateChildColumns;
    const int at = shift > 0 ? kFirstChildColumn + 1 : kFirstChildColumn;
    const int rows = std::max({v.rows(), s.lastRow(), kLastTemplateRow});
    const bool threeColumnDetail = !c.quantity && !c.multi && !spec.generalLedger;
    const bool legacy = spec.policy.finishing == LedgerPolicy::Finishing::Legacy;
    const bool smallThreeColumn = !c.quantity && !s.generalLedger && !s.chosenYears && c.chartRows < 200 && s.columns == 8;
    const bool tip = smallThreeColumn && !legacy && !spec.exporting;
    // The tip goes into column 12, so the block is made at least that wide before it is written by
    // index.
    v = shiftColumns(v, at, shift, std::max({s.columns, kFirstChildColumn, tip ? 12 : 0}));
    if (rows > v.rows()) {
        sheet::Block taller(rows, v.cols());
        for (int r = 1; r <= v.rows(); ++r)
            for (int k = 1; k <= v.cols(); ++k) taller(r, k) = v(r, k);
        v = std::move(taller);
    }
    // A cell outside the block is passed over, since the block, unlike a sheet, has no cells
    // beyond its size.
    auto put = [&](const QString& a1, const CellValue& value) {
        sheet::Area a;
        if (sheet::parseArea(a1, &a) && a.r1 <= v.rows() && a.c1 <= v.cols()) v(a.r1, a.c1) = value;
    };
    for (int r = 1; r <= s.block.rows(); ++r)
        for (int k = 1; k <= s.columns; ++k) v(kFirstEntryRow + r - 1, k) = s.block(r, k);
    for (int k = 0; k < s.childNames.size(); ++k) v(kCaptionRow, kFirstChildColumn + k) = CellValue::text(s.childNames[k]);
    put(kTitleCell, CellValue::text(s.title));
    put(kUnitCell, CellValue::text(s.unit));
    put(kAccountCell, CellValue::text(s.account));
    put(s.periodCell, CellValue::text(s.period));
    if (!s.measure.isEmpty()) put(kMeasureCell, CellValue::text(s.measure));
    if (s.foreignCaptions)
        for (int g : {qlDebit, qlCredit, qlBalance}) {
            v(kCaptionRow, g + qlQuantity) = CellValue::text(QStringLiteral("外币金额"));
            v(kCaptionRow, g + qlPrice) = CellValue::text(QStringLiteral("汇率"));
            v(kCaptionRow, g + qlAmount) = CellValue::text(QStringLiteral("本币金额"));
        }
    put(kYearCell, CellValue::text(s.year));
    // the caption merged over the child columns keeps its first cell only
    if (s.childColumns >= 1) {
        for (int k = kFirstChildColumn + 1; k <= s.columns; ++k) v(kHeadingRow, k) = CellValue();
        if (!s.childCaption.isEmpty()) v(kHeadingRow, kFirstChildColumn) = CellValue::text(s.childCaption);
    }
    // the finishing (finishSheet)
    if (legacy && smallThreeColumn) put(QStringLiteral("J8"), CellValue::text(legacyTipText()));
    else if (tip) {
        const QStringList tip = tipTexts();
        // The texts run down column L from row 7.
        for (int i = 0; i < tip.size(); ++i) v(7 + i, 12) = CellValue::text(tip[i]);
    }
    if (!threeColumnDetail || spec.exporting) return v;
    // A text cell of length zero counts as blank, like an empty one.
    auto blank = [](const CellValue& x) { return x.isEmpty() || (x.isText() && x.asText().isEmpty()); };
    if (legacy) {
        // the quick-jump column: one entry per change of A, then the end
        constexpr int kQuickJump = 11;
        v(kHeadingRow, kQuickJump) = CellValue::text(quickJumpLabel());
        // Rows past the block read as empty, so a ledger that fills the block to its last row
        // still gets its end entry.
        auto a = [&](int r) { return r <= v.rows() ? v(r, 1) : CellValue(); };
        auto set = [&](int r, const CellValue& x) {
            if (r <= v.rows()) v(r, kQuickJump) = x;
        };
        int entry = kHeadingRow;
        for (int r = kFirstEntryRow; r <= 10000; ++r) {
            if (blank(a(r))) {
                set(++entry, CellValue::text(quickJumpEnd()));
                break;
            }
            // Each value is compared with the one above: x, x, y lists x and y once each, on
            // successive rows under the label, and the first blank adds the end entry.
            if (a(r) != a(r - 1)) set(++entry, a(r));
        }
        return v;
    }
    put(QStringLiteral("I4"), CellValue::text(counterCaption()));
    // The row count is tested first, so row 100 is not read from a shorter block. The label
    // appears when the ledger reaches that row.
    if (v.rows() >= 100 && !blank(v(100, kSummaryColumn))) put(QStringLiteral("K4"), CellValue::text(quickJumpLabel()));
    return v;
}

// Needs the start made by startLedger for the same request. All computing is done before the
// template is copied, so a ledger that cannot be built touches no sheet.
LedgerBuild finishLedger(sheet::Workbook& wb, const LedgerBuildRequest& spec, const LedgerStart& start) {
    sheet::Application& xl = applicationOf(spec.application, wb);
    // Stands outside the stopOf, so the switches come back on whether the build ends normally or
    // by a stop.
    Guard guard(xl);
    LedgerBuild result;
    result.auxCategory = start.auxCategory;
    result.leafAsThreeColumn = start.leafAsThreeColumn;
    if (start.stop) {
        result.stop = start.stop;
        return result;
    }
    result.stop = ui::stopOf([&] {
        xl.EnableEvents = false;
        PhaseTimes times;
        const ComputedLedger c = compute(wb, spec, start, times);
        const LedgerSheet& out = c.sheet;
        QElapsedTimer clock;
        clock.start();
        const QString templateName = c.quantity ? kQuantityTemplate : kDetailTemplate;

        // The ledger is written into a copy of the template that replaces the old one only once
        // every write went through: a failed write ends the command with its message and the
        // previous ledger and the active sheet stay.
        L::StagedOutput staged(wb, templateName, out.sheetName);
        sheet::Worksheet* ws = staged.sheet();
        xl.DisplayAlerts = true;
        xl.ScreenUpdating = true;
        const QString notCopied = QStringLiteral("    提示：明细账模板【%1】未能复制，明细账没有生成。").arg(templateName);
        if (!ws) stop(notCopied);
        // Columns are fitted before writeSheet, which places names and values by their final
        // column numbers.
        if (c.multi) fitChildColumns(*ws, out.childColumns);
        else if (!c.quantity) ws->deleteColumns(kFirstChildColumn, kTemplateChildColumns);
        Finish finish;
        finish.quantitySheet = c.quantity;
        finish.generalLedger = out.generalLedger;
        finish.chosenYears = out.chosenYears;
        finish.threeColumnDetail = !c.quantity && !c.multi && !spec.generalLedger;
        finish.exporting = spec.exporting;
        finish.legacy = spec.policy.finishing == LedgerPolicy::Finishing::Legacy;
        finish.columns = out.columns;
        finish.entries = out.entries;
        finish.chartRows = c.chartRows;
        writeSheet(xl, *ws, out, finish);
        childCaption(xl, *ws, out);
        // Comes after the values and captions are in place; fitting the numbers follows it, once
        // widths and formats have settled.
        finishSheet(*ws, finish);
        // an amount wider than its column prints whole, smaller
        L::fitNumbers(*ws);
        // Leaving by an exception before this point leaves the copy uncommitted and the old ledger
        // in place.
        if (!staged.commit()) stop(notCopied);
        ui::tryStep([&] {
            ws->Activate();
            ws->RangeA1(kFirstEntryCell).Select();
        });
        // The picked account and item are cleared after the commit, so a build that stops earlier
        // keeps the user's choice for another try.
        if (spec.requested)
            if (sheet::Worksheet* balance = wb.findSheet(QStringLiteral("科目余额表")))
                ui::tryStep([&] {
                    balance->RangeOf(balance->Cells(L::kLedgerPickRow, L::lpAccount), balance->Cells(L::kLedgerPickRow, L::lpItemName))
                        .ClearContents();
                });
        times.writing = clock.elapsed();
        // Recorded near the end of a successful build; one that stops earlier leaves the previous
        // times, apart from the reading time set by startLedger.
        lastPhaseTimes() = times;
        result.written = true;
    });
    return result;
}

// Runs both steps without a pause, so askItem is not acted on and the item in the request is used
// as it is. The temporary start, with any blocks it owns, lives until finishLedger returns.
LedgerBuild buildLedger(sheet::Workbook& wb, const LedgerBuildRequest& spec, const LedgerBlocks* blocks) {
    return finishLedger(wb, spec, startLedger(wb, spec, blocks));
}

} // namespace ledgers
