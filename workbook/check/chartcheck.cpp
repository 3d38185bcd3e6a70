// 数据检查1: the data check of 科目设置表. One snapshot of the used range is read at the start;
// the openings P-U, the name and the category are read again after the blank removal. The
// row pass runs from the last code row up, so a fault further down is reported first.

#include "workbook/check/chart.h"
#include "workbook/check/rules.h"
#include "workbook/check/structure.h"

#include "platform/sheet/model.h"
#include "platform/ui/core/errortrap.h"
#include "platform/vb/vb.h"
#include "sheetlayout/cells.h"
#include "sheetlayout/layout.h"
#include "sheetlayout/readers/cells.h"

#include <QHash>
#include <cmath>
#include <optional>

namespace check {

namespace {

using sheet::CellValue;
using sheet::Worksheet;

// Columns of 科目设置表 the check reads.
constexpr int A = 1, B = 2, C = 3, D = 4, E = 5, F = 6, G = 7, K = 11, P = 16, Q = 17, R = 18, S = 19, T = 20, U = 21,
              V = 22, X = 24, Z = 26, AA = 27;

// A block of values addressed by sheet row and column, empty beyond its edges.
class Snapshot {
public:
    Snapshot() = default;
    // firstRow and firstCol are the sheet address of the block's own cell (1, 1).
    Snapshot(sheet::Block b, int firstRow, int firstCol) : b_(std::move(b)), r0_(firstRow), c0_(firstCol) {}
    // Turns a sheet address into a block index. With a block that starts at C3, cell P5 becomes i
    // = 5 - 3 + 1 = 3 and j = 16 - 3 + 1 = 14. The empty value is static because a reference to it
    // is returned and must outlive the call.
    const CellValue& operator()(int r, int c) const {
        static const CellValue empty;
        const int i = r - r0_ + 1, j = c - c0_ + 1;
        if (i < 1 || j < 1 || i > b_.rows() || j > b_.cols()) return empty;
        return b_(i, j);
    }
    // The sheet row of the last block row: 38 rows starting at row 3 end at row 40.
    int lastRow() const { return r0_ + b_.rows() - 1; }

private:
    sheet::Block b_;
    int r0_ = 1, c0_ = 1;
};

// A value as VB's CStr prints it; errors have no text (their tests count as met).
QString str(const CellValue& v) { return printedText(v); }
constexpr auto blank = layout::isBlank;
// Text counts as a number when VB's rules can read it as one; empty cells and error values do not.
bool numeric(const CellValue& v) {
    double d = 0;
    return v.isNumber() || v.isBoolean() || (v.isText() && vb::parseNumber(v.asText(), &d));
}
QString row(int r) { return QString::number(r); }
// A code cell as text, trimmed: a number in plain decimal form.
QString codeOf(const CellValue& v) { return str(v).trimmed(); }
// Compares with ASCII 0 to 9 on purpose narrow: QChar::isDigit would accept digits of other
// scripts too.
bool isDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

// Opens the questions and stops; kFoundInfo opens the plain notices. Both break off right before
// the row number.
const QString kFound = QStringLiteral("    发现 科目设置表 中第 ");
const QString kFoundInfo = QStringLiteral("错误提示：发现 科目设置表 中第 ");

// Holds the state of one check run. run() fills snap_, rows_, last_ and live_ in that order, and
// the tests read them, so a test called on its own or earlier would see empty values. totals_ and
// rollUp_ gather figures during the row pass; openingTotals reads the first of them afterwards.
class ChartCheck {
public:
    ChartCheck(StepContext& ctx, Worksheet& ws) : ctx_(ctx), ws_(ws), levelDigits_(storedCodeStructure(ctx.workbook()).levelDigits) {}

    void run() {
        // The block is addressed from A1, so row and column numbers agree with the sheet as long
        // as its used range begins there.
        snap_ = Snapshot(ws_.UsedRange().Values(), 1, 1);
        rows_ = snap_.lastRow();
        headerTests();
        // Excel cannot activate a hidden sheet, so it is made visible before Activate.
        if (ws_.Visible() != sheet::xlSheetVisible) ui::tryStep([&] { ws_.setVisible(sheet::xlSheetVisible); });
        ui::tryStep([&] { ws_.Activate(); });
        duplicateCodes();
        // 2 is the heading row and stands for a sheet without codes: the loops that run between
        // row 3 and last_ then do nothing.
        last_ = 2;
        // With codes down to row 40 and stray notes down to row 45, rows_ is 45 and last_ is 40,
        // so the row pass leaves rows 41 to 45 alone.
        for (int r = rows_; r >= 3; --r)
            if (!blank(snap_(r, A))) {
                last_ = r;
                break;
            }
        // Has to run between finding last_, which bounds the replacement, and reading live_, which
        // must show the cells after it.
        removeBlanks();
        live_ = Snapshot(last_ >= 3 ? ws_.RangeOf(ws_.Cells(3, C), ws_.Cells(last_, U)).Values() : sheet::Block(), 3, C);
        // The direction matters beyond the order of messages: rollUp compares a row with the one
        // below it and carries its figures from call to call.
        for (int r = last_; r >= 3; --r) {
            fieldChecks(r);
            rowToRow(r);
            rollUp(r);
        }
        clearRepeatedLines();
        openingTotals();
        itemOpenings();
    }

private:
    // ---- structure ----------------------------------------------------------------------

    void headerTests() {
        // Four characters are compared, so a heading that goes on after these words still passes.
        const QString a2 = str(snap_(2, A)).left(4);
        if (a2 != QStringLiteral("科目编码") && a2 != QStringLiteral("科目代码"))
            ctx_.inform(QStringLiteral("错误提示：当前科目设置表，第二行第一列位置内容不是【科目编码】或【科目代码】，请检查是否在【科目设置表】标题行之前插入或删除了行，") +
                        QStringLiteral("如有请恢复原状。（标题行及之前位置禁止插入或删除行）"));
        // One matching heading is enough; the notice appears when both AA and Z lack theirs.
        if (!str(snap_(2, AA)).contains(QStringLiteral("科目说明")) && !str(snap_(2, Z)).contains(QStringLiteral("归属报表项目3")))
            ctx_.inform(QStringLiteral("错误提示：请检查是否在列表中插入了列，如有请恢复原状。（科目设置表禁止插入或删除列）"));
    }

    // Remembers the first row of a code while walking down. With the same code in rows 4, 9 and
    // 12, the first pair found is row 9 with row 4.
    void duplicateCodes() {
        QHash<QString, int> first;
        for (int i = 3; i <= rows_; ++i) {
            const CellValue& a = snap_(i, A);
            if (blank(a) || a.isError()) continue;   // the row checks report both
            const QString key = readers::codeKey(a);
            const auto it = first.constFind(key);
            if (it == first.constEnd()) {
                first.insert(key, i);
                continue;
            }
            const int f = it.value();
            ctx_.mark(ws_, {sheet::Area{i, A, i, A}, sheet::Area{f, A, f, A}}, i, C);
            ctx_.stop(QStringLiteral(" 错误提示：") + blankLine() + QStringLiteral("       科目设置表中科目代码： ") + str(a) +
                          QStringLiteral(" 在第 ") + row(f) + QStringLiteral(" 行和第 ") + row(i) +
                          QStringLiteral(" 行有重复，请检查处理后重新运行数据检查过程。"),
                      false);
        }
    }

    // Blanks typed into the openings: one replacement over P3:U(last code row) when any
    // opening cell of the sheet holds one.
    void removeBlanks() {
        bool found = false;
        for (int c = P; c <= U && !found; ++c)
            for (int r = 3; r <= rows_ && !found; ++r) {
                const CellValue& v = snap_(r, c);
                found = v.isText() && v.asText().contains(QLatin1Char(' '));
            }
        // With last_ at 2 the range would run from P3 back to U2 and take in the heading row.
        if (!found || last_ < 3) return;
        ui::tryStep([&] {
            // xlPart matches a blank inside a longer text; a whole-cell match would find just the
            // cells that consist of a single blank.
            ws_.RangeOf(ws_.Cells(3, P), ws_.Cells(last_, U)).Replace(QStringLiteral(" "), QString(), sheet::xlPart, sheet::xlByRows, false);
        });
    }

    // ---- the row pass -------------------------------------------------------------------

    void widen(int col, double width) {
        ui::tryStep([&] { ws_.Columns(col).setColumnWidth(width); });
    }
    // Marks the cell, asks, and passes a no on to ctx_.end(true); after a yes the remaining tests
    // of the row follow. scroll is the column handed to mark for the view. With switches set, they
    // are on for the time of the question and off again afterwards.
    void promptAt(int r, int col, int scroll, const QString& finding, const QString& tail, bool switches) {
        ctx_.mark(ws_, sheet::Area{r, col, r, col}, r, scroll);
        if (switches) ctx_.switchesOn();
        const bool yes = ctx_.ask(kFound + row(r) + finding, tail);
        if (switches) ctx_.switchesOff();
        if (!yes) ctx_.end(true);
    }

    void fieldChecks(int r) {
        // The row is added to the totals before any test can ask a question. A code of four
        // characters is a level-1 account: 1001 counts and 100101 does not, as its opening is
        // already part of its parent's and would be added twice. The code comes from snap_, the
        // openings from live_.
        const CellValue& a = snap_(r, A);
        // the level-1 openings, read as the balance engine reads them
        totals_.add(!a.isError() && str(a).size() == 4, live_(r, P), live_(r, Q));
        const QString shortTail = check::shortTail();
        // Rows up to last_ are expected to be filled without a gap, so an empty row between two
        // accounts is a finding here.
        if (blank(a) || a.isError())
            promptAt(r, A, C, QStringLiteral("行 A列【科目编码】为空白，此处为必填项，请补充完整。另外科目表数据中间不可以留有空行，如有空行请及时删除。"),
                     longTail(), true);
        // An error value counts as missing. Reading snap_ is enough for columns C to E, because
        // the blank removal changes P to U and nothing else.
        auto required = [&](int col, const QString& finding) {
            const CellValue& v = snap_(r, col);
            if (blank(v) || v.isError()) promptAt(r, col, C, finding, shortTail, false);
        };
        required(C, QStringLiteral("行 C列【科目名称】为空白，此处为必填项，请补充完整。"));
        required(D, QStringLiteral("行 D列【科目类别】为空白，此处为必填项，请补充完整。"));
        required(E, QStringLiteral("行 E列【余额方向】为空白，此处为必填项，请补充完整。"));
        // Blank passes, as the column may be left open. Any other content must be exactly one of
        // the two words, and an error value is a finding.
        auto yesNo = [&](int col, double width, const QString& finding) {
            const CellValue& v = snap_(r, col);
            if (blank(v)) return;
            const QString t = str(v);
            if (v.isError() || (t != QStringLiteral("是") && t != QStringLiteral("否"))) {
                widen(col, width);
                promptAt(r, col, C, finding, shortTail, false);
            }
        };
        yesNo(F, 6.89, QStringLiteral("行 F列【是否辅助核算科目】内容录入有问题，此列不是时可以填否或不填，是辅助核算科目是填是，不可录入其他内容。"));
        // Just the first character is tested, so a digit followed by a name passes. The error test
        // stands before at(0), because an error value has no text to take a character from.
        if (const CellValue& g = snap_(r, G); !blank(g) && (g.isError() || !isDigit(str(g).at(0)))) {
            widen(G, 9.56);
            promptAt(r, G, C,
                     QStringLiteral("行 G列【辅助核算类别选择】内容录入有问题，此列只能在录入前列内容后选择本列然后使用窗体选择录入，") +
                         QStringLiteral("不可手动录入其他内容。"),
                     shortTail, false);
        }
        yesNo(K, 9.56, QStringLiteral("行 K列【是否数量核算科目】内容录入有问题，此列不是时可以填否或不填，是数量核算科目是填是，不可录入其他内容。"));
        // Reads live_ because snap_ still holds the blanks: an amount typed as 1 200 is text with
        // a blank there, while live_ has the cell as it stands after the replacement.
        auto amount = [&](int col, const QString& finding) {
            const CellValue& v = live_(r, col);
            if (!blank(v) && !numeric(v)) {
                widen(col, 16);
                promptAt(r, col, col, finding, shortTail, true);
            }
        };
        amount(P, QStringLiteral("行 P列【年初余额借方】输入的内容为非数值，此处应输入数值型数据，请检查。"));
        amount(Q, QStringLiteral("行 Q列【年初余额贷方】输入的内容为非数值，此处应输入数值型数据，请检查。"));
        struct Other { int col; const char16_t* header; };
        const Other others[] = {{R, u"R列【年初余额(外币借方）】"}, {S, u"S列【年初余额(外币贷方）】"},
                                {T, u"T列【年初余额(数量借方）】"}, {U, u"U列【年初余额(数量贷方）】"}};
        // Treats an error value more strictly than columns P and Q do: there it leads to the same
        // question as any other non-number, here it goes to ctx_.stop. Text that is not a number
        // still leads to a question.
        for (const Other& o : others) {
            const CellValue& v = live_(r, o.col);
            const QString header = QString::fromUtf16(o.header);
            if (v.isError()) {
                widen(o.col, 16);
                ctx_.mark(ws_, sheet::Area{r, o.col, r, o.col}, r, o.col);
                ctx_.stop(kFound + row(r) + QStringLiteral("行 ") + header +
                          QStringLiteral("输入的内容为非法值，此处应输入数值型数据，请检查处理后重新运行当前检查过程。") + blankLine());
            }
            if (!blank(v) && !numeric(v)) {
                widen(o.col, 16);
                promptAt(r, o.col, o.col, QStringLiteral("行 ") + header + QStringLiteral("输入的内容为非数值，此处应输入数值型数据，请检查。"),
                         shortTail, false);
            }
        }
        // The hint applies to accounting system 10 alone; the report-line test after it gets the
        // system as an argument.
        if (ctx_.accountingSystem() == 10) restrictedHint(r);
        reportLines(r);
    }

    // The non-profit system's hint on 损益类 accounts that may be 损益类（限定性）.
    void restrictedHint(int r) {
        const QString hint =
            QStringLiteral("行 D列【科目类别】当前选择内容为 损益类，程序判断当前科目（也包含其下级科目）的科目类别可能是 损益类（限定性），请检查（如需修改可以清空当前科目类别后，重新选中科目类别位置，然后从下拉列表中选择最后一项即可（如有下级科目也需要同时按上级科目的科目类别进行修改）。");
        const QString tail = blankLine() +
                             QStringLiteral("    对损益类科目，在科目类别列进行限定与非限定的区分后，程序在生成业务活动表时，可以自动按不同类别的损益收支，生成对应的限定性收支和非限定性收支数据。") +
                             shortTail();
        const QString income = QStringLiteral("损益类");
        const CellValue &c = live_(r, C), &d = live_(r, D);
        // 非限定性 contains 限定性 as its tail, so the second contains is needed to keep unrestricted
        // accounts out. A name with 限定性 and the plain category 损益类 meets the rule, and so does an
        // error value in either cell.
        const bool rule1 = c.isError() || d.isError() ||
                           (str(c).contains(QStringLiteral("限定性")) && !str(c).contains(QStringLiteral("非限定性")) && str(d) == income);
        if (rule1) promptAt(r, D, D, hint, tail, false);
        // Above row 3 lies the heading, so there is no account to compare with.
        if (r <= 3) return;
        const CellValue &up = live_(r - 1, D), &a = snap_(r, A), &aUp = snap_(r - 1, A);
        // Finds a lower account that did not follow its parent: the row above, say 5001, is
        // 损益类（限定性）, while the longer code 500101 still has plain 损益类. The length of the code is
        // what marks it as lower.
        const bool rule2 = d.isError() || up.isError() ||
                           (str(d) == income && str(up) == QStringLiteral("损益类（限定性）") && str(a).size() > str(aUp).size());
        if (rule2) promptAt(r, D, D, hint, tail, false);
    }

    void reportLines(int r) {
        // The findings come as column spans with their text; this loop widens, marks and reports
        // them, and does not ask whether to go on.
        for (const RowFinding& f : blankReportLines(cell(), r, ctx_.accountingSystem())) {
            widen(f.firstCol, 12);
            ctx_.mark(ws_, sheet::Area{r, f.firstCol, r, f.lastCol}, r, f.firstCol);
            ctx_.inform(kFoundInfo + row(r) + f.text);
        }
    }

    ChartCell cell() const {
        // The explicit return type keeps this a reference into snap_; without it the lambda would
        // return a copy. It captures this, so it must not be kept longer than the object.
        return [this](int r, int c) -> const CellValue& { return snap_(r, c); };
    }

    // ---- row to row ---------------------------------------------------------------------

    void rowFinding(int r, const sheet::Area& cells, const QString& text, bool switches) {
        // switches also picks the column for the view: B for the code and level findings, D for
        // the category ones.
        ctx_.mark(ws_, cells, r, switches ? B : D);
        if (switches) ctx_.switchesOn();
        ctx_.inform(kFoundInfo + row(r) + text);
        if (switches) ctx_.switchesOff();
    }

    // Tests of a row that is not a level-1 row against the row above it.
    void rowToRow(int r) {
        // the category finding shows its cell; the code and level ones the codes, switches on
        for (const RowFinding& f : rowAgainstAbove(cell(), r, levelDigits_))
            rowFinding(r, sheet::Area{r, f.firstCol, r, f.lastCol}, f.text, f.firstCol != D);
    }

    // ---- roll-up ------------------------------------------------------------------------

    void rollUp(int r) {
        // The last row has nothing below it that belongs to the chart, so it passes no level.
        const std::optional<int> below = r == last_ ? std::nullopt : rollUpLevel(snap_(r + 1, B));
        // This is the one place that feeds rollUp_, so it must be reached for all rows of the
        // pass, from last_ up to 3 without a gap; an added early return above it would lose a
        // row's opening.
        if (!rollUp_.differs(rollUpLevel(snap_(r, B)), openingNet(live_(r, P), live_(r, Q)), below, r == last_)) return;
        ctx_.mark(ws_, sheet::Area{r, A, r, B}, r, B);
        ctx_.switchesOn();
        ctx_.inform(QStringLiteral("  错误提示：  ") + openingFindingText(r, str(snap_(r, A)), str(snap_(r, C))) + QStringLiteral("，请检查处理。"));
        ctx_.switchesOff();
    }

    // ---- after the pass -----------------------------------------------------------------

    // Report lines a lower-level account repeats from its level-1 account are emptied.
    void clearRepeatedLines() {
        // Row of the latest level-1 code met on the way down; 0 until there is one, and lower
        // accounts before it are skipped. With 1001 in row 3 and 100101 in row 4, equal entries in
        // V3 and V4 lead to V4 being emptied.
        int top = 0;
        const struct { int col; const char16_t* text; } lines[] = {
            {V, u"行V列,明细科目所属报表行次，与一级科目相同时，不需要重复填写，自动清空。明细科目的报表行次默认自动按一级科目。"},
            {X, u"行X列,明细科目所属报表行次，与一级科目相同时，不需要重复填写，已自动清空。明细科目的报表行次默认自动按一级科目。"},
            {Z, u"行Z列,明细科目所属报表行次，与一级科目相同时，不需要重复填写，已自动清空。明细科目的报表行次默认自动按一级科目。"}};
        for (int r = 3; r <= last_; ++r) {
            const CellValue& a = snap_(r, A);
            if (a.isError()) continue;
            const int len = int(codeOf(a).size());
            if (len == 4) top = r;
            if (len <= 4 || top == 0) continue;
            for (const auto& l : lines) {
                const CellValue &v = snap_(r, l.col), &mine = snap_(top, l.col);
                // A blank cell has nothing to clear. Both values come from snap_, so cells emptied
                // earlier in this loop do not affect the comparison.
                if (blank(v) || !sameValue(v, mine)) continue;
                // Moves the view by selecting past the row, then above it, then the cell itself:
                // row 40 selects rows 90, 25 and 40. Up to row 18 the middle step is left out, as
                // r - 15 would reach the heading rows or fall off the sheet.
                ui::tryStep([&] { ws_.Cells(r + 50, D).Select(); });
                if (r > 18) ui::tryStep([&] { ws_.Cells(r - 15, D).Select(); });
                ui::tryStep([&] { ws_.Cells(r, l.col).Select(); });
                ui::tryStep([&] { ws_.Cells(r, l.col).ClearContents(); });
                ctx_.inform(QStringLiteral("科目设置表第 ") + row(r) + QStringLiteral(" ") + QString::fromUtf16(l.text));
            }
        }
    }

    // Types must agree: the number 15 and the text 15 differ, so such an entry is kept. Two empty
    // cells or two error values are not the same either.
    static bool sameValue(const CellValue& a, const CellValue& b) {
        if (a.isNumber() && b.isNumber()) return a.asNumber() == b.asNumber();
        if (a.isText() && b.isText()) return a.asText() == b.asText();
        return false;
    }

    void openingTotals() {
        if (totals_.balanced()) return;
        const double sumP = totals_.debit(), sumQ = totals_.credit();
        ctx_.switchesOn();
        const QString crlf = vb::vbCrLf();
        // Groups thousands and shows two decimals, so 1234.5 becomes 1,234.50 with a trailing
        // blank.
        auto f = [](double x) { return vb::Format(x, QStringLiteral("#,###.00 ")); };
        // The difference is shown without a sign: 100 against 130 gives 30.00, and the two sums
        // above it tell which side is larger.
        ctx_.inform(QStringLiteral("  错误提示：") + crlf + crlf + QStringLiteral("发现科目设置表中 年初余额列：") + crlf + crlf +
                    QStringLiteral("P列年初余额借方合计值为： ") + f(sumP) + crlf + crlf + QStringLiteral("Q列年初余额贷方合计值为： ") +
                    f(sumQ) + crlf + crlf + QStringLiteral("借贷方合计值不平，差额：  ") + f(std::fabs(sumP - sumQ)) + crlf + crlf +
                    QStringLiteral("需要检查。"));
    }

    // No account-and-item pair twice in 项目核算科目期初余额表 (a missing sheet skips this).
    void itemOpenings() {
        Worksheet* items = ctx_.workbook().findSheet(layout::kItemOpeningSheet);
        if (!items) return;
        const Snapshot snap(items->UsedRange().Values(), 1, 1);
        // Remembered so that a sheet shown for the check is hidden again after the loop.
        const bool hidden = items->Visible() != sheet::xlSheetVisible;
        if (hidden) ui::tryStep([&] { items->setVisible(sheet::xlSheetVisible); });
        ui::tryStep([&] { items->Activate(); });
        // A blank item counts as 0, so two rows of one account that both lack an item are a
        // duplicate pair.
        auto key = [](const CellValue& v) { return blank(v) ? QStringLiteral("0") : readers::codeKey(v); };
        QHash<QString, int> first;
        const QString sheetName = QStringLiteral("<项目核算科目期初余额表>");
        for (int i = 3; i <= snap.lastRow(); ++i) {
            const CellValue &a = snap(i, A), &f = snap(i, F);
            if (blank(a)) continue;
            // The cell is reported and its row left out of the pair test. When both cells hold an
            // error, A is the one named.
            if (a.isError() || f.isError()) {
                const int col = a.isError() ? A : F;
                ctx_.mark(*items, sheet::Area{i, col, i, col}, i, C);
                ctx_.inform(QStringLiteral("错误提示：发现 ") + sheetName + QStringLiteral(" 中第 ") + row(i) + QStringLiteral("行 ") +
                            (col == A ? QStringLiteral("A列【科目编码】") : QStringLiteral("F列【辅助核算项目明细代码】")) +
                            QStringLiteral("的内容为错误值 ") + sheet::errorText((col == A ? a : f).asError()) + QStringLiteral("，请检查。"));
                continue;
            }
            // The separator keeps the two parts apart: 1001 with 12 and 10011 with 2 would
            // otherwise both read 100112.
            const QString k = key(a) + QChar(0x1f) + key(f);
            const auto it = first.constFind(k);
            if (it == first.constEnd()) {
                first.insert(k, i);
                continue;
            }
            const int p = it.value();
            // Marks columns A to F of both rows, so the code and the item can be compared side by
            // side.
            ctx_.mark(*items, {sheet::Area{i, A, i, F}, sheet::Area{p, A, p, F}}, i, C);
            ctx_.stop(QStringLiteral(" 错误提示：") + blankLine() + QStringLiteral("       ") + sheetName + QStringLiteral(" 中科目代码： ") +
                          str(a) + QStringLiteral(" 及辅助核算项目代码 ") + str(f) + QStringLiteral(" 在第 ") + row(p) +
                          QStringLiteral(" 行和第 ") + row(i) + QStringLiteral(" 行有重复，请检查处理后重新运行数据检查过程。"),
                      false);
        }
        if (hidden) ui::tryStep([&] { items->setVisible(sheet::xlSheetHidden); });
    }

    StepContext& ctx_;
    Worksheet& ws_;
    const QMap<int, int> levelDigits_;
    // snap_ is the whole sheet as it was at the start; live_ covers C to U from row 3 to last_,
    // read after the blank removal.
    Snapshot snap_, live_;
    // rows_ ends the used range and last_ the rows with a code.
    int rows_ = 0, last_ = 2;
    OpeningTotals totals_;
    OpeningRollUp rollUp_;
};

} // namespace

void chartCheck(StepContext& ctx) {
    Worksheet* ws = ctx.workbook().findSheet(layout::kChartSheet);
    // The code below uses ws without a further test, so it relies on fail not returning.
    if (!ws) ctx.fail(missingChartText());
    // 科目设置表 is the active sheet at the end, however the step ends
    struct ActivateAtEnd {
        Worksheet* ws;
        // Being a destructor, it runs on a normal return and when an exception leaves the step. It
        // is needed even without one, as itemOpenings makes another sheet active.
        ~ActivateAtEnd() {
            ui::tryStep([this] { ws->Activate(); });
        }
    } activate{ws};
    ChartCheck(ctx, *ws).run();
}

} // namespace check
