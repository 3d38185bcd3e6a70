// The counter-account column of 明细账: a selection of I4 fills column I from 凭证表, the
// selection event reaches the procedure from code and from a click in the sheet window, and
// nothing is written while events are off.

#include "fixture.h"

#include "app/core/appstate.h"
#include "app/core/attach.h"
#include "platform/sheet/model.h"
#include "platform/sheetwindow/sheetprint.h"
#include "support/test_env.h"
#include "platform/sheetwindow/sheetview.h"
#include "platform/sheetwindow/sheetwindow.h"
#include "platform/sheetwindow/workbookmanager.h"
#include "workbook/ledgers/builder.h"
#include "workbook/ledgers/counteraccounts.h"
#include "workbook/ledgers/ui/handlers.h"

#include <QApplication>
#include <QTest>

namespace ledgertest {
namespace {

using zt::test::cellText;

class CounterAccounts : public LedgerTest {
protected:
    void SetUp() override {
        LedgerTest::SetUp();
        // A reference into the global state, not a copy: build() hands the same app::state() to
        // buildLedger, so the settings below reach the builder.
        app::LedgerRequest& o = app::state().ledger;
        o.g_auxMode = 1;
        o.g_ledgerFormat = o.g_shownLedgerFormat = ledgers::ThreeColumn;
        o.g_shownLedgerType = 1;
        book = std::make_unique<LedgerBook>();
        // 1002 has two children, so one voucher can touch the ledger's account on both sides.
        // 222101 stands before its parent 2221 on purpose: finding the level-1 name must not
        // depend on the order of the chart.
        book->accounts({Account(QStringLiteral("1001"), QStringLiteral("库存现金")),
                        Account(QStringLiteral("1002"), QStringLiteral("银行存款")),
                        Account(QStringLiteral("100201"), QStringLiteral("工商银行")),
                        Account(QStringLiteral("100202"), QStringLiteral("建设银行")),
                        Account(QStringLiteral("1122"), QStringLiteral("应收账款")),
                        Account(QStringLiteral("2211"), QStringLiteral("应付职工薪酬"), QStringLiteral("贷")),
                        Account(QStringLiteral("221101"), QStringLiteral("工资"), QStringLiteral("贷")),
                        Account(QStringLiteral("6601"), QStringLiteral("销售费用")),
                        Account(QStringLiteral("6602"), QStringLiteral("管理费用")),
                        Account(QStringLiteral("222101"), QStringLiteral("应交增值税"), QStringLiteral("贷")),
                        Account(QStringLiteral("2221"), QStringLiteral("应交税费"), QStringLiteral("贷"))});
        // The tests that select I4 or click it depend on this registration. Those that call
        // fillCounterAccounts themselves do not.
        ledgers::registerCounterAccountProcedure(app::spreadsheetApplication());
    }
    // Builds the ledger anew on each call. The default code is the parent 1002, so lines posted to
    // 100201 and 100202 both appear in it. The returned sheet belongs to the book's workbook.
    sheet::Worksheet& build(const QString& code = QStringLiteral("1002")) {
        EXPECT_TRUE(ledgersui::buildLedger(app::state(), code + QStringLiteral("          科目"), nullptr));
        sheet::Worksheet* ws = book->wb->findSheet(ledgers::kDetailSheet);
        EXPECT_TRUE(ws);
        return *ws;
    }
    // Column I of the lines (rows with a 凭证号), top to bottom, as "凭证号:对方科目".
    static QStringList counterColumn(sheet::Worksheet& ws) {
        QStringList out;
        // Row 6 is the first row under the headings. Column 3 holds the 凭证号 and column 9 is I.
        // Opening and total rows have no 凭证号 and are passed over, while a line with no counter
        // account still gives "记-1:", so a missing name shows up in a comparison.
        for (int r = 6; r <= ws.UsedRange().area().r2; ++r)
            if (!cellText(ws, r, 3).isEmpty()) out << cellText(ws, r, 3) + QLatin1Char(':') + cellText(ws, r, 9);
        return out;
    }
    // The row of the ledger's first line.
    static int firstLine(sheet::Worksheet& ws) {
        for (int r = 6; r <= ws.UsedRange().area().r2; ++r)
            if (!cellText(ws, r, 3).isEmpty()) return r;
        // Rows count from 1, so 0 can only mean that the ledger has no lines.
        return 0;
    }
    std::unique_ptr<LedgerBook> book;
};

// Each voucher below covers one rule for choosing the names: the opposite side first, level-1
// names without repeats, then the same side, and last the ledger's own account.
TEST_F(CounterAccounts, SelectingI4FillsTheOtherSidesLevelOneNames) {
    // a two-line voucher
    book->line({2024, 1, 2, QStringLiteral("1001"), 100.0, {}, QStringLiteral("记-1")});
    // The bank line is a credit, so its counter account is the debit side: 1001, 库存现金.
    book->line({2024, 1, 2, QStringLiteral("100201"), {}, 100.0, QStringLiteral("记-1")});
    // one debit against three credits, two of one level-1 account
    book->line({2024, 1, 5, QStringLiteral("100202"), 500.0, {}, QStringLiteral("记-2")});
    book->line({2024, 1, 5, QStringLiteral("1122"), {}, 300.0, QStringLiteral("记-2")});
    book->line({2024, 1, 5, QStringLiteral("222101"), {}, 50.0, QStringLiteral("记-2")});
    // 222101 and 2221 share the level-1 account 2221, so the three credits (300 + 50 + 150 = 500)
    // give two names, 应收账款、应交税费, in the order the voucher first mentions them.
    book->line({2024, 1, 5, QStringLiteral("2221"), {}, 150.0, QStringLiteral("记-2")});
    // the ledger's account on both sides: none on the other side, none on the same side
    book->line({2024, 1, 9, QStringLiteral("100201"), 70.0, {}, QStringLiteral("记-3")});
    // Both lines fall under 1002, so both are lines of this ledger, and with no other account in
    // the voucher each one shows 银行存款 itself.
    book->line({2024, 1, 9, QStringLiteral("100202"), {}, 70.0, QStringLiteral("记-3")});
    // other side only the account; the same side names two expenses
    book->line({2024, 1, 12, QStringLiteral("6602"), 20.0, {}, QStringLiteral("记-4")});
    book->line({2024, 1, 12, QStringLiteral("6601"), 10.0, {}, QStringLiteral("记-4")});
    // The bank amount is a negative debit, so the voucher balances (20 + 10 - 30 = 0) with no
    // credit line at all. The names then come from the same side, in voucher order: 6602 before
    // 6601.
    book->line({2024, 1, 12, QStringLiteral("100201"), -30.0, {}, QStringLiteral("记-4")});
    // one 凭证号 in two months: each month's voucher is its own
    book->line({2024, 2, 3, QStringLiteral("100201"), {}, 40.0, QStringLiteral("记-1")});
    // If vouchers were matched by 凭证号 alone, January's 记-1 would mix with this one and both lines
    // would name 库存现金 and 应付职工薪酬 together.
    book->line({2024, 2, 3, QStringLiteral("221101"), 40.0, {}, QStringLiteral("记-1")});
    sheet::Worksheet& ws = build();
    // Set explicitly after the build, so the test does not rest on whatever state the builder
    // leaves the flag in.
    app::spreadsheetApplication().EnableEvents = true;
    ws.RangeA1(QStringLiteral("I4")).Select();
    // Six lines from five vouchers: 记-3 appears twice because both of its lines belong to the
    // ledger.
    EXPECT_EQ(counterColumn(ws), QStringList({QStringLiteral("记-1:库存现金"), QStringLiteral("记-2:应收账款、应交税费"),
                                              QStringLiteral("记-3:银行存款"), QStringLiteral("记-3:银行存款"),
                                              QStringLiteral("记-4:管理费用、销售费用"), QStringLiteral("记-1:应付职工薪酬")}));
    // the opening, month and year rows keep their column I
    for (int r = 6; r <= ws.UsedRange().area().r2; ++r)
        if (cellText(ws, r, 3).isEmpty()) {
            EXPECT_EQ(cellText(ws, r, 9), QString()) << r;
        }
}

// The first case meets every condition. Each later one breaks exactly one of them, so a wrong fill
// points to the condition that was not checked.
TEST_F(CounterAccounts, OnlyTheSingleCellI4WithItsCaptionAndEventsOnFills) {
    book->line({2024, 1, 2, QStringLiteral("1001"), 100.0, {}, QStringLiteral("记-1")});
    book->line({2024, 1, 2, QStringLiteral("100201"), {}, 100.0, QStringLiteral("记-1")});
    struct Case {
        const char* what;
        bool events;
        QString select;
        QString caption;   // empty: the builder's
        bool fills;
    };
    // I4:I5 begins at the right cell but has two cells, which tells a test for a single cell from
    // a test of the top left corner only.
    const Case cases[] = {
        {"I4, events on", true, QStringLiteral("I4"), QString(), true},
        {"events off", false, QStringLiteral("I4"), QString(), false},
        {"I4:I5", true, QStringLiteral("I4:I5"), QString(), false},
        {"H4", true, QStringLiteral("H4"), QString(), false},
        {"I4 with another caption", true, QStringLiteral("I4"), QStringLiteral("备注"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sheet::Worksheet& ws = build();
        if (!c.caption.isEmpty()) ws.RangeA1(QStringLiteral("I4")).setValue(sheet::CellValue::text(c.caption));
        // Set after the caption is changed and just before the selection, so the selection is the
        // step that runs under the case's setting.
        app::spreadsheetApplication().EnableEvents = c.events;
        ws.RangeA1(c.select).Select();
        // Turned on again so the case with events off does not affect the next one. This must not
        // fill anything by itself, and the check below would show it if it did.
        app::spreadsheetApplication().EnableEvents = true;
        EXPECT_EQ(cellText(ws, firstLine(ws), 9), c.fills ? QStringLiteral("库存现金") : QString());
    }
}

TEST_F(CounterAccounts, AVoucherNotFoundLeavesItsCellEmpty) {
    book->line({2024, 1, 2, QStringLiteral("1001"), 100.0, {}, QStringLiteral("记-1")});
    book->line({2024, 1, 2, QStringLiteral("100201"), {}, 100.0, QStringLiteral("记-1")});
    sheet::Worksheet& ws = build();
    const int line = firstLine(ws);
    // An old text is put in first, so an empty cell at the end proves that the fill cleared it and
    // did not merely leave it alone.
    ws.Cells(line, 9).setValue(sheet::CellValue::text(QStringLiteral("旧")));
    // No line in 凭证表 carries 记-99. Only the ledger's cell is changed, so the line still counts as
    // a line but its voucher cannot be found.
    ws.Cells(line, 3).setValue(sheet::CellValue::text(QStringLiteral("记-99")));
    const ledgers::CounterFill fill = ledgers::fillCounterAccounts(*book->wb, ws);
    // A voucher that is not found does not stop the fill: stop remains empty and the line is
    // counted in lines all the same.
    EXPECT_EQ(fill.stop, QString());
    EXPECT_EQ(fill.lines, 1);
    EXPECT_EQ(cellText(ws, line, 9), QString());
}

// A voucher whose lines stand apart in 凭证表, another voucher between them, is one voucher:
// on the sheet (the vouchers the ledger names) and on values in memory (every voucher).
TEST_F(CounterAccounts, AVouchersLinesApartInTheSheetAreOneVoucher) {
    // 记-1 has its bank line first and its cash line fourth. Reading only the first unbroken run of
    // 记-1 would miss 1001 and could not give 库存现金.
    book->line({2024, 1, 2, QStringLiteral("100201"), {}, 100.0, QStringLiteral("记-1")});
    book->line({2024, 1, 2, QStringLiteral("100202"), 60.0, {}, QStringLiteral("记-2")});
    book->line({2024, 1, 2, QStringLiteral("1122"), {}, 60.0, QStringLiteral("记-2")});
    book->line({2024, 1, 2, QStringLiteral("1001"), 100.0, {}, QStringLiteral("记-1")});
    book->line({2024, 1, 2, QStringLiteral("6602"), 30.0, {}, QStringLiteral("记-2")});
    // The second credit to 1122 must not repeat the name, and 6602 stays out because it is a debit
    // like the bank line: 记-2 gives 应收账款 alone.
    book->line({2024, 1, 2, QStringLiteral("1122"), {}, 30.0, QStringLiteral("记-2")});
    const QStringList expected = {QStringLiteral("记-1:库存现金"), QStringLiteral("记-2:应收账款")};
    sheet::Worksheet& ws = build();
    const ledgers::CounterFill fill = ledgers::fillCounterAccounts(*book->wb, ws);
    EXPECT_EQ(fill.stop, QString());
    EXPECT_EQ(counterColumn(ws), expected);

    // Built again so the names written by the first fill cannot pass for the result of the second
    // one.
    sheet::Worksheet& again = build();
    const sheet::Area used = again.UsedRange().area();
    sheet::Block values = again.RangeOf(again.Cells(1, 1), again.Cells(used.r2, std::max(used.c2, 9))).Values();
    ledgers::LedgerBlockCache cache;
    // This form writes the names into values, which is why the result is read from the block below
    // and not from the sheet.
    EXPECT_EQ(ledgers::fillCounterAccounts(*book->wb, values, cache).stop, QString());
    QStringList inMemory;
    for (int r = 6; r <= values.rows(); ++r)
        if (values(r, 3).isText()) inMemory << values(r, 3).asText() + QLatin1Char(':') + (values(r, 9).isText() ? values(r, 9).asText() : QString());
    EXPECT_EQ(inMemory, expected);
}

// The column asked for is on paper: inside the print area, and each line's counter accounts,
// four long names on one line, whole inside their cell in type one can read.
TEST_F(CounterAccounts, TheFilledColumnPrintsWithTheLedger) {
    book->accounts({Account(QStringLiteral("1221"), QStringLiteral("其他应收款项目往来专项核算明细")),
                    Account(QStringLiteral("1405"), QStringLiteral("库存商品及委托加工物资专项核算"))});
    // One debit of 1000 against four credits of 250, each under its own level-1 account, so a
    // single cell must hold four names.
    book->line({2024, 1, 2, QStringLiteral("100201"), 1000.0, {}, QStringLiteral("记-1")});
    for (const char* code : {"1001", "1122", "1221", "1405"})
        book->line({2024, 1, 2, QString::fromLatin1(code), {}, 250.0, QStringLiteral("记-1")});
    book->line({2024, 1, 3, QStringLiteral("100202"), {}, 30.0, QStringLiteral("记-2")});
    book->line({2024, 1, 3, QStringLiteral("6602"), 30.0, {}, QStringLiteral("记-2")});
    sheet::Worksheet& ws = build();
    app::spreadsheetApplication().EnableEvents = true;
    ws.RangeA1(QStringLiteral("I4")).Select();
    const int first = firstLine(ws);
    // Makes sure the last long name has arrived before the print is measured; a short text would
    // fit in any case and prove nothing.
    ASSERT_TRUE(cellText(ws, first, 9).contains(QStringLiteral("库存商品及委托加工物资专项核算")));
    // Only the start is compared, since the last row of the print area depends on the length of
    // the ledger.
    EXPECT_TRUE(ws.PageSetup().PrintArea().startsWith(QStringLiteral("$A$1:$I$"))) << ws.PageSetup().PrintArea().toStdString();
    zt::test::ScratchDir dir;
    const QString pdf = dir.file(QStringLiteral("counter.pdf"));
    sheetwindow::printSheetToPdf(&ws, pdf);
    const std::optional<std::vector<zt::test::PdfWord>> words = zt::test::pdfWords(pdf);
    // Only the checks on the printed text need pdftotext; the print area has already been checked
    // by now.
    if (!words) GTEST_SKIP() << "pdftotext is not installed";
    int shown = 0;
    // Starts at row 4 to take in the caption in I4 as well as the lines.
    for (int r = 4; r <= ws.UsedRange().area().r2; ++r) {
        const QString t = cellText(ws, r, 9).remove(QLatin1Char(' '));
        if (t.isEmpty()) continue;
        ++shown;
        const sheetwindow::PrintedCell at = sheetwindow::printedCell(&ws, r, 9);
        // An assertion that ends the test, because the rectangle is of use only for a cell that
        // has a page.
        ASSERT_GT(at.page, 0) << "row " << r;
        const QRectF& b = at.points;
        // The text found inside the cell's rectangle must equal the whole value, so a name cut off
        // or running over the edge fails.
        EXPECT_EQ(zt::test::pdfTextInside(*words, at.page, b.left(), b.top(), b.right(), b.bottom()).toStdString(), t.toStdString())
            << "row " << r;
        // The size is checked too, or the text could be made to fit by shrinking it until nobody
        // could read it. Words that merely touch the cell count as well.
        for (const zt::test::PdfWord& w : zt::test::pdfWordsTouching(*words, at.page, b.left(), b.top(), b.right(), b.bottom()))
            EXPECT_GE(zt::test::pdfWordPoints(*words, w), 6.0) << w.text.toStdString();
    }
    // Empty cells are skipped above, so without this count a column with nothing in it would pass.
    EXPECT_EQ(shown, 3) << "the caption and two lines";
}

TEST_F(CounterAccounts, AClickOnI4InTheSheetWindowFillsTheColumn) {
    book->line({2024, 1, 2, QStringLiteral("1001"), 100.0, {}, QStringLiteral("记-1")});
    book->line({2024, 1, 2, QStringLiteral("100201"), {}, 100.0, QStringLiteral("记-1")});
    sheet::Worksheet& ws = build();
    // Moves the selection away from I4, so that the click is a real change of selection.
    ws.RangeA1(QStringLiteral("A6")).Select();
    app::spreadsheetApplication().EnableEvents = true;
    sheetwindow::WorkbookManager manager(&app::spreadsheetApplication());
    manager.showWindows = false;
    sheetwindow::SheetWindow* window = manager.show(book->wb);
    window->resize(1400, 700);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    // Brings the window up to date with the workbook before the cell's position is taken from the
    // view.
    window->syncFromWorkbook(true);
    sheetwindow::SheetView* v = window->view();
    // The model counts from 0, so index (3, 8) is row 4, column 9: I4.
    const QPoint at = v->visualRect(v->model()->index(3, 8)).center();
    // Sent to the viewport because visualRect gives its coordinates there.
    QTest::mouseClick(v->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QApplication::processEvents();
    EXPECT_EQ(cellText(ws, firstLine(ws), 9), QStringLiteral("库存现金"));
}

} // namespace
} // namespace ledgertest
