// The cash-flow statements: the scan of 凭证表 over hand-made lines (stops with their exact
// messages, the period, out-of-order lines, the no-effect item summed exactly), the cash
// figures from balance rows, and the two commands on the sample account set and on small
// books made from a system's template.
#include "app/core/appstate.h"
#include "app/core/attach.h"
#include "app/core/balancerequest.h"
#include "app/core/codestructure.h"
#include "platform/sheet/model.h"
#include "platform/ui/core/dialogs.h"
#include "platform/vb/vb.h"
#include "support/balancereport.h"
#include "templates/generator.h"
#include "tests/workbook/statements/fixture.h"
#include "workbook/balances/engine.h"
#include "workbook/balances/hooks.h"
#include "sheetlayout/layout.h"
#include "sheetlayout/settingsrows.h"
#include "sheetlayout/readers/cells.h"
#include "sheetlayout/readers/sheets.h"
#include "sheetlayout/readers/vouchers.h"
#include "workbook/statements/cashflow.h"
#include "workbook/statements/cashflowitems.h"
#include "workbook/statements/ui/balancesheetrun.h"
#include "workbook/statements/ui/reportcommands.h"
#include "workbook/statements/ui/reporttab.h"

#include <gtest/gtest.h>
#include <functional>

using namespace statements;
using common::Amount;
using sheet::CellValue;
using sheet::Worksheet;
namespace L = ::layout;
namespace S = layout::settings;

namespace {

using statementtest::cents;

// Stands for "leave the cell unwritten". The helpers compare against it exactly, so a real 0 can
// still be written to a cell and stays distinct from a blank one, a difference the scan's rules
// about lines without amounts depend on.
constexpr double E = -1e300;   // an empty amount cell

// ---- the scan over hand-made lines ------------------------------------------------------

struct V {
    // One voucher line. The helper supplies the day (the 5th) and the voucher number, so a case
    // states just what the sums depend on: month, code, the two amounts and the item in column Q.
    int year, month;
    const char* code;   // nullptr: empty
    double dr, cr;
    CellValue item;
};
CellValue n(double d) { return CellValue::number(d); }
// The literals are UTF-8 bytes and hold Chinese text, so they are decoded explicitly here rather
// than left to a default conversion.
CellValue t(const char* s) { return CellValue::text(QString::fromUtf8(s)); }
const CellValue none;

// Each test gets a new workbook holding a bare 凭证表 with no chart and no settings. That is enough
// because sumCashFlowItems receives its columns, the kind, the system and the period as arguments.
class CashFlowScan : public ::testing::Test {
protected:
    void SetUp() override {
        wb = app::spreadsheetApplication().Add();
        v = wb->addSheet(L::kVoucherSheet);
    }
    void TearDown() override {
        // The application object is shared by the tests, so whatever is left open would leak into
        // the next one. Closing a book shrinks the collection, which is why index 1 is closed
        // again and again instead of counting upward.
        sheet::Application& a = app::spreadsheetApplication();
        while (a.WorkbooksCount() > 0) a.Workbooks(1)->Close(false);
    }
    // Writes the lines from the first data row, row 3, downward and sums them at once. Earlier
    // contents are not cleared: a null code or an E amount leaves the cell as it was, so a test
    // that calls this twice has to blank those cells itself. The default period is March 2025.
    CashFlowSums scan(const std::vector<V>& lines, CashFlowKind kind, CashFlowPeriod p = {2025, 3, 3},
                      common::AccountingSystem system = common::AccountingSystem::SmallEnterprise) {
        int r = L::kFirstDataRow;
        for (const V& l : lines) {
            v->Cells(r, 1).setDate(vb::DateSerial(l.year, l.month, 5));
            v->Cells(r, 2).setValue(t("记-1"));
            if (l.code) v->Cells(r, 4).setValue(t(l.code));
            if (l.dr != E) v->Cells(r, 6).setValue(l.dr);
            if (l.cr != E) v->Cells(r, 7).setValue(l.cr);
            // Written without a condition, unlike the code and the amounts, so an empty item also
            // wipes one left by a previous call.
            v->Cells(r, 17).setValue(l.item);
            ++r;
        }
        // The columns are built after the last write, and just the five the sums need are asked
        // for. The voucher number in column B plays no part in the scan.
        const readers::SheetColumns cols(*v, {L::vcDate, L::vcCode, L::vcDebit, L::vcCredit, L::vcCashFlow});
        return sumCashFlowItems(cols, kind, system, p);
    }
    sheet::Workbook* wb = nullptr;
    Worksheet* v = nullptr;
};

// A good line goes to row 3 and the line under test to row 4, so every expected text names row 4.
// This also shows that the good line before it causes no stop of its own.
TEST_F(CashFlowScan, EveryStopNamesItsRowWithItsText) {
    const CashFlowKind SE = CashFlowKind::SmallEnterprise, NP = CashFlowKind::NonProfit;
    struct Case {
        const char* what;
        CashFlowKind kind;
        V line;
        // Read in three ways below: empty means that no stop is expected, two characters are a
        // cell address the stop must contain, and anything longer must match the whole text.
        QString message;
        // Whether the stop asks for column Q to be shown. In these cases it is set for the
        // small-enterprise item faults, and stays false for the non-profit kind and for faults in
        // the code or the amount.
        bool showQ;
    };
    // The two kinds differ in more than the upper limit. A non-profit cash line needs an item even
    // when both amounts are blank, while the small-enterprise form passes such a line over. Item
    // 2.5 lies between 1 and 18 and is still refused, because an item has to be a whole number.
    const Case cases[] = {
        {"empty code with an amount", SE, {2025, 3, nullptr, 10, E, n(1)}, cashFlowMissingCodeMessage(4), false},
        {"empty code, non-profit, no amount", NP, {2025, 3, nullptr, E, E, n(1)}, cashFlowMissingCodeMessage(4), false},
        {"empty item", SE, {2025, 3, "1002", 10, E, none}, cashFlowEmptyItemMessage(4, SE), true},
        {"empty item, non-profit, no amount", NP, {2025, 3, "1002", E, E, none}, cashFlowEmptyItemMessage(4, NP), false},
        {"item text", SE, {2025, 3, "1001", 10, E, t("销售")}, cashFlowNotNumericMessage(4), true},
        {"item text, non-profit", NP, {2025, 3, "1001", 10, E, t("销售")}, cashFlowNotNumericMessage(4), false},
        {"item 19", SE, {2025, 3, "1012", 10, E, n(19)}, cashFlowRangeMessage(4, SE), true},
        {"item 0", SE, {2025, 3, "1012", 10, E, n(0)}, cashFlowRangeMessage(4, SE), true},
        {"item 2.5", SE, {2025, 3, "1012", 10, E, n(2.5)}, cashFlowRangeMessage(4, SE), true},
        {"item 56, non-profit", NP, {2025, 3, "1002", 10, E, n(56)}, cashFlowRangeMessage(4, NP), false},
        {"item 0 left by the non-profit identification", NP, {2025, 3, "1002", 10, E, n(0)}, cashFlowRangeMessage(4, NP), false},
        {"item 30, non-profit", NP, {2025, 3, "1002", 10, E, n(31)}, QString(), false},
        {"code no number", SE, {2025, 3, "现金", 10, E, n(1)}, QStringLiteral("D4"), false},
        {"amount no number", SE, {2025, 3, "1002", E, E, n(1)}, QStringLiteral("G4"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Row 4 still holds the previous case, and scan() skips null codes and E amounts. Without
        // blanking these three cells, "empty code" would run with the code of the case before it
        // and raise no stop.
        v->Cells(4, 4).setValue(none);
        v->Cells(4, 6).setValue(none);
        v->Cells(4, 7).setValue(none);
        std::vector<V> lines = {{2025, 3, "1002", 5, E, n(1)}, c.line};
        // V holds amounts as doubles and cannot carry text. So the lines are laid out first, with
        // that result ignored, then G4 is overwritten with text and the sheet is summed again
        // through newly built columns.
        if (QString::fromUtf8(c.what) == QStringLiteral("amount no number")) {
            scan(lines, c.kind);
            v->Cells(4, 7).setValue(t("一百"));
            const readers::SheetColumns cols(*v, {L::vcDate, L::vcCode, L::vcDebit, L::vcCredit, L::vcCashFlow});
            const CashFlowSums s = sumCashFlowItems(cols, c.kind, common::AccountingSystem::SmallEnterprise, {2025, 3, 3});
            // An ASSERT, not an EXPECT: the next line dereferences the optional, which must not
            // happen when no stop was returned.
            ASSERT_TRUE(s.stop);
            EXPECT_TRUE(s.stop->contains(c.message)) << s.stop->toStdString();
            continue;
        }
        const CashFlowSums s = scan(lines, c.kind);
        if (c.message.isEmpty()) {
            EXPECT_FALSE(s.stop) << s.stop.value_or(QString()).toStdString();
            continue;
        }
        ASSERT_TRUE(s.stop);
        // "D4" has two characters, so it is looked for inside the message; the texts built by the
        // message functions are compared whole.
        if (c.message.size() == 2) EXPECT_TRUE(s.stop->contains(c.message)) << s.stop->toStdString();
        else EXPECT_EQ(*s.stop, c.message);
        EXPECT_EQ(s.showColumnQ, c.showQ);
    }
}

// The other tests build their expected texts with these same functions and would follow a changed
// wording silently. Here the literals themselves are fixed, including the uneven runs of spaces
// and the CR LF before the non-profit hint.
TEST_F(CashFlowScan, MessageTexts) {
    EXPECT_EQ(cashFlowMissingCodeMessage(12), QStringLiteral("提示：    凭证表第  12  行，科目代码 未录入，运行结束。请补充完整后再次运行。"));
    EXPECT_EQ(cashFlowEmptyItemMessage(7, CashFlowKind::SmallEnterprise),
              QStringLiteral("错误提示： 凭证表第 7 行，科目为现金流量科目，但 Q 列应指定现金流量项目未指定，请输入正确的现金流量项目后重新运行本过程。"));
    EXPECT_EQ(cashFlowEmptyItemMessage(7, CashFlowKind::NonProfit),
              cashFlowEmptyItemMessage(7, CashFlowKind::SmallEnterprise) + QStringLiteral("\r\n") +
                  QStringLiteral("[或者请检查是否在软件中设置了凭证表保护，如果有凭证表保护，请在软件--凭证--1、常用设置软件升级--凭证表保护  中取消保护，再重新生成现金流量表。]"));
    EXPECT_EQ(cashFlowNotNumericMessage(9),
              QStringLiteral("错误提示： 凭证表第 9 行，  Q 列现金流量项目指定有误（非数字），请输入正确的现金流量流量后重新运行本过程。"));
    EXPECT_EQ(cashFlowRangeMessage(9, CashFlowKind::SmallEnterprise),
              QStringLiteral("错误提示： 凭证表第 9 行，  Q 列现金流量项目指定有误（指定所属现金流量表项目行次取值在1-18之间，不可超限。），请输入正确的现金流量项目后重新运行本过程。"));
    EXPECT_EQ(cashFlowRangeMessage(9, CashFlowKind::NonProfit),
              QStringLiteral("错误提示： 凭证表第 9 行，  Q 列现金流量项目指定有误（指定所属现金流量表项目行次取值在1-55之间，不可超限。），请输入正确的现金流量项目后重新运行本过程。"));
    EXPECT_EQ(cashFlowNoEffectMessage(),
              QStringLiteral("你好，发现本期现金流量选项中，对现金流量无影响的选项的累计数不为0，需要检查复核。（对现金流量无影响的现金流量借贷抵消后应为0.）"));
}

TEST_F(CashFlowScan, WhichLinesCountAndWhere) {
    // the period is March; year to date from January
    const CashFlowSums s = scan(
        {
            {2024, 12, "1002", 1000, E, n(1)},   // an earlier year: not at all
            {2025, 1, "1002", 100, E, n(1)},     // year to date only
            {2025, 3, "1002", 50, E, n(1)},      // both
            {2025, 4, "1002", 7, E, n(1)},       // after the period: passed over, not the end
            {2025, 3, "1001", E, 30, n(3)},      // a payment, negative
            {2025, 2, "1012", 20, E, n(2)},      // out of order, still counted
            {2025, 3, "1101", 9, E, none},       // 短期投资 is no cash line
            {2025, 3, "1121", 9, E, t("x")},     // 应收账款 neither
            {2025, 3, "1002", E, E, none},       // no amounts: passed over by the small-enterprise form
            {2025, 3, "1002", 0.004, E, none},   // rounds to nothing
            {2025, 3, "1002", 0.1, E, n(30)},
            {2025, 3, "1002", 0.2, E, n(30)},
            {2025, 3, "1002", E, 0.3, n(30)},
            {2025, 3, "1002", 1.006, E, n(7)},   // a total line's number: summed, to the cent
            {2026, 1, "1002", 5, E, n(1)},       // a later year
        },
        CashFlowKind::SmallEnterprise);
    ASSERT_FALSE(s.stop) << s.stop->toStdString();
    // Gives -1 cent for an item that has no entry, so comparing with 0 also proves that the entry
    // exists. Item 2, met in February alone, must therefore appear in the period sums with a zero
    // and not be absent from them.
    auto at = [](const std::map<int, Amount>& m, int k) { return m.count(k) ? m.at(k).cents() : -1; };
    // 100 from January and 50 from March make 150.00. The 1000 of 2024, the 7 of April and the 5
    // of 2026 stay out; if April ended the scan instead of being passed over, items 3, 2, 30 and 7
    // further down would be lost.
    EXPECT_EQ(at(s.year, 1), 15000);
    EXPECT_EQ(at(s.period, 1), 5000);
    // The sign is debit minus credit: 30 on the credit side of 1001 is money going out, hence
    // -30.00.
    EXPECT_EQ(at(s.year, 3), -3000);
    EXPECT_EQ(at(s.period, 3), -3000);
    EXPECT_EQ(at(s.year, 2), 2000);
    EXPECT_EQ(at(s.period, 2), 0);
    // With doubles this sum leaves a tiny remainder, about 5.6e-17, which would look like a
    // no-effect item that does not cancel. Each amount is turned into cents first, so the sum is
    // 10 + 20 - 30 = 0.
    EXPECT_EQ(at(s.period, 30), 0) << "0.1 + 0.2 - 0.3 cancels out exactly";
    // 1.006 becomes 1.01 when the line is read. The same rounding turns the 0.004 line into zero
    // cents, which is why its empty item causes no stop.
    EXPECT_EQ(at(s.year, 7), 101);
}

// scan() dates every line it writes, so the date of row 4 is removed afterwards and the sheet is
// summed again. If the undated row were merely skipped, row 5 would still count and the result
// would be 120.00 instead of 50.00.
TEST_F(CashFlowScan, TheFirstLineWithoutADateEndsTheLines) {
    scan({{2025, 3, "1002", 50, E, n(1)}, {2025, 3, "1002", 50, E, n(1)}, {2025, 3, "1002", 70, E, n(1)}}, CashFlowKind::SmallEnterprise);
    v->Cells(4, 1).setValue(none);
    const readers::SheetColumns cols(*v, {L::vcDate, L::vcCode, L::vcDebit, L::vcCredit, L::vcCashFlow});
    const CashFlowSums s = sumCashFlowItems(cols, CashFlowKind::SmallEnterprise, common::AccountingSystem::SmallEnterprise, {2025, 3, 3});
    EXPECT_EQ(s.period.at(1).cents(), 5000);
}

// A long table is summed in parts side by side (140,000 rows make two, the second from row
// 70003 on): an item met in both parts adds up as in one pass, and of two faults the upper one
// is told.
TEST_F(CashFlowScan, ALongTableSummedInPartsAddsAsOnePass) {
    constexpr int kRows = 140000;
    // The block counts from 1, so block row i lands on sheet row i + 2. Odd rows are March
    // receipts of 1.25 on item 1, even rows January payments of 0.50 on item 3, which spreads both
    // items over both parts.
    sheet::Block lines(kRows, 17);
    for (int i = 1; i <= kRows; ++i) {
        lines(i, 1) = CellValue::number(vb::DateSerial(2025, i % 2 ? 3 : 1, 5));
        // The codes alternate between text and number on purpose: the scan has to recognise a cash
        // account in either form of cell.
        lines(i, 4) = i % 2 ? t("1002") : CellValue::number(1001);
        if (i % 2) lines(i, 6) = CellValue::number(1.25);
        else lines(i, 7) = CellValue::number(0.5);
        lines(i, 17) = n(i % 2 ? 1 : 3);
    }
    // One block write in place of several hundred thousand single cell writes, which keeps the
    // test's running time acceptable.
    v->Cells(L::kFirstDataRow, 1).Resize(kRows, 17).setValues(lines);
    // Builds the columns anew on each call, so that the cells spoiled further down are read again.
    auto sums = [&] {
        const readers::SheetColumns cols(*v, {L::vcDate, L::vcCode, L::vcDebit, L::vcCredit, L::vcCashFlow});
        return sumCashFlowItems(cols, CashFlowKind::SmallEnterprise, common::AccountingSystem::SmallEnterprise, {2025, 3, 3});
    };
    CashFlowSums s = sums();
    ASSERT_FALSE(s.stop) << s.stop->toStdString();
    // 70,000 lines of 1.25 are 87,500.00. They all lie in March, so the period and the year agree.
    EXPECT_EQ(s.period.at(1).cents(), 8750000);
    EXPECT_EQ(s.year.at(1).cents(), 8750000);
    // The January payments reach the year alone: 70,000 lines of 0.50 give -35,000.00. The period
    // still has an entry for item 3, with zero; at() would throw if it were absent.
    EXPECT_EQ(s.period.at(3).cents(), 0);
    EXPECT_EQ(s.year.at(3).cents(), -3500000);

    // Row 100000 lies in the second part, so this first checks that a fault found there is
    // reported with its sheet row and not with its position inside the part.
    v->Cells(100000, 17).setValue(t("销售"));
    s = sums();
    ASSERT_TRUE(s.stop);
    EXPECT_EQ(*s.stop, cashFlowNotNumericMessage(100000));
    // The fault in row 100000 is still in place, so both parts now have a stop. The one in row 50
    // must win whichever part finishes first, as a single pass from the top would have met it
    // first.
    v->Cells(50, 17).setValue(n(19));
    s = sums();
    ASSERT_TRUE(s.stop);
    EXPECT_EQ(*s.stop, cashFlowRangeMessage(50, CashFlowKind::SmallEnterprise));
}

// The period is the second quarter. The January receipt counts for the year alone, and the highest
// non-profit item, 55, is accepted. The third line has an item and zero amounts, which this kind
// allows.
TEST_F(CashFlowScan, NonProfitItemsAndQuarter) {
    const CashFlowSums s = scan(
        {
            {2025, 1, "1002", 100, E, n(1)},
            {2025, 4, "1001", E, 40, n(15)},
            {2025, 5, "1009", 0, 0, n(30)},   // no amounts, but an item: fine
            {2025, 6, "1002", 25, E, n(55)},
        },
        CashFlowKind::NonProfit, {2025, 4, 6});
    ASSERT_FALSE(s.stop) << s.stop->toStdString();
    EXPECT_EQ(s.period.at(1).cents(), 0);
    EXPECT_EQ(s.year.at(1).cents(), 10000);
    EXPECT_EQ(s.period.at(15).cents(), -4000);
    EXPECT_EQ(s.period.at(55).cents(), 2500);
}

// The statement sums the lines the marking read, with the items it wrote, instead of reading
// 凭证表 once more: over lines of every kind and every stop, its sums and its stop are those of
// the scan of the sheet as the marking left it.
TEST_F(CashFlowScan, MarkedLinesSumAsTheSheetAfterTheMarking) {
    const CashFlowKind SE = CashFlowKind::SmallEnterprise, NP = CashFlowKind::NonProfit;
    // A line as the marking needs it: V with the voucher number and the account name added, and a
    // date that can be left out. The items are mostly blank because the marking is expected to
    // fill them.
    struct M {
        int year, month;   // year 0: no date
        const char* number;
        const char* code;  // nullptr: empty
        const char* name;
        double dr, cr;
        CellValue item;
    };
    // a month of vouchers the marking gives items (管理费用 6, 主营业务收入 1, a transfer 30 by
    // hand), lines outside the period and the year, an empty row, a cash line with its item
    const std::vector<M> month = {
        {2025, 3, "记-1", "6602", "管理费用", 100, E, none},
        {2025, 3, "记-1", "1002", "银行存款", E, 100, none},
        {2025, 3, "记-2", "6001", "主营业务收入", E, 300.25, none},
        {2025, 3, "记-2", "1001", "库存现金", 300.25, E, none},
        {0, 0, nullptr, nullptr, "", E, E, none},
        {2025, 2, "记-3", "1002", "银行存款", 40, E, n(2)},
        {2025, 2, "记-3", "1001", "库存现金", E, 40, n(30)},
        {2024, 3, "记-4", "1002", "银行存款", 70, E, n(1)},
        {2025, 4, "记-5", "2001", "短期借款", E, 90, none},
        {2025, 4, "记-5", "1002", "银行存款", 90, E, none},
        {2025, 3, "记-6", "1002", "银行存款", 0, 0, none},
    };
    // (the non-profit scan wants an item on the cash line without amounts too)
    const std::vector<M> monthNP(month.begin(), month.end() - 1);
    // Takes the lines by value, so each case extends its own copy and the shared month stays as it
    // is. The added lines come last, below the vouchers that already work.
    auto with = [&](std::vector<M> lines, std::initializer_list<M> more) {
        lines.insert(lines.end(), more);
        return lines;
    };
    struct Case {
        const char* what;
        CashFlowKind kind;
        std::vector<M> lines;
        CashFlowPeriod period;
        // Protects the sheet during the marking, which then has to report a refusal and write
        // nothing.
        bool protect;
        // What the scan of the sheet must do. Comparing the two sums with each other is not
        // enough, since they could agree on a wrong answer; this fixes whether a stop is due.
        bool stops;
    };
    // The stops come from three sources: an item or code entered wrongly by hand, a cash line for
    // which the marking finds no item, and a refused write. With the protected sheet the bank line
    // in row 4 keeps its empty item and therefore stops the sums. The non-profit kind stops on the
    // plain month because its last line is a cash line with zero amounts and no item.
    const Case cases[] = {
        {"a month", SE, month, {2025, 3, 3}, false, false},
        {"a quarter", SE, month, {2025, 1, 3}, false, false},
        {"an earlier year", SE, month, {2024, 3, 3}, false, false},
        {"an undated line past the last dated one", SE, with(month, {{0, 0, "记-7", "1002", "银行存款", 5, E, none}}), {2025, 3, 3}, false, false},
        {"a text item", SE, with(month, {{2025, 3, "记-7", "1002", "银行存款", 5, E, t("销售")}}), {2025, 3, 3}, false, true},
        {"a boolean item", SE, with(month, {{2025, 3, "记-7", "1002", "银行存款", 5, E, CellValue::boolean(true)}}), {2025, 3, 3}, false, true},
        {"item 19", SE, with(month, {{2025, 3, "记-7", "1002", "银行存款", 5, E, n(19)}}), {2025, 3, 3}, false, true},
        {"an amount without a code", SE, with(month, {{2025, 3, "记-7", nullptr, "", 5, E, n(1)}}), {2025, 3, 3}, false, true},
        {"a cash line the marking leaves", SE, with(month, {{2025, 3, "记-7", "1002", "银行存款", 5, E, none}}), {2025, 3, 3}, false, true},
        {"a protected sheet", SE, month, {2025, 3, 3}, true, true},
        // (the formula reads the item the marking writes into Q4: 1, where it read -5 before)
        {"a formula on a cell the marking writes", SE, with(month, {{2025, 3, "记-7", "1001", "库存现金", 5, E, t("=Q4-5")}}), {2025, 3, 3},
         false, false},
        {"non-profit", NP, monthNP, {2025, 3, 3}, false, false},
        {"non-profit, no amounts", NP, month, {2025, 3, 3}, false, true},
        {"non-profit, a receivable of no income", NP,
         with(monthNP, {{2025, 3, "记-8", "1002", "银行存款", 60, E, none}, {2025, 3, "记-8", "1122", "应收账款", E, 60, none}}), {2025, 3, 3},
         false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases differ in length, so rows left over from a longer one would be summed with the
        // next. The sheet has to be unprotected by now, which the end of the previous round sees
        // to.
        v->UsedRange().ClearContents();
        int r = L::kFirstDataRow;
        for (const M& l : c.lines) {
            if (l.year) v->Cells(r, 1).setDate(vb::DateSerial(l.year, l.month, 5));
            if (l.number) v->Cells(r, 2).setValue(t(l.number));
            if (l.code) v->Cells(r, 4).setValue(t(l.code));
            v->Cells(r, 5).setValue(t(l.name));
            if (l.dr != E) v->Cells(r, 6).setValue(l.dr);
            if (l.cr != E) v->Cells(r, 7).setValue(l.cr);
            // An item text starting with "=" is entered as a formula, so its value depends on what
            // the marking writes into the cell it refers to. The kept lines must then hold the
            // value after that write, not the one read before it.
            if (l.item.isText() && l.item.asText().startsWith(QLatin1Char('='))) v->Cells(r, 17).setFormula(l.item.asText());
            else v->Cells(r, 17).setValue(l.item);
            ++r;
        }
        // Protection comes after the lines are laid out, because the test's own writes would be
        // refused as well.
        if (c.protect) v->Protect();
        CashFlowReadLines kept;
        const CashFlowRun run = markCashFlowColumn(*wb, c.kind, &kept);
        if (c.protect) v->Unprotect();
        // A refusal is an accepted outcome here, not an error: the sums are still taken over the
        // lines as they stand.
        ASSERT_TRUE(run.ok || run.refused) << run.message.toStdString();
        EXPECT_EQ(run.refused, c.protect);
        const CashFlowSums fromLines = sumCashFlowLines(kept, c.kind, c.period);
        // Read after the marking has finished, so these columns include the items it wrote. They
        // are the reference that the kept lines are measured against.
        const readers::SheetColumns cols = readers::voucherColumns(*v, {L::vcCashFlow});
        const CashFlowSums fromSheet = sumCashFlowItems(cols, c.kind, common::AccountingSystem::SmallEnterprise, c.period);
        EXPECT_EQ(fromSheet.stop.has_value(), c.stops) << fromSheet.stop.value_or(QString()).toStdString();
        EXPECT_EQ(fromLines.stop, fromSheet.stop);
        EXPECT_EQ(fromLines.showColumnQ, fromSheet.showColumnQ);
        // The sums are compared after a stop too, so both ways must leave the same figures behind,
        // not just give the same message.
        EXPECT_EQ(fromLines.period, fromSheet.period);
        EXPECT_EQ(fromLines.year, fromSheet.year);
    }
}

// ---- the cash figures from a balance report ------------------------------------------------

TEST(CashBalances, LevelOneCashRowsOnly) {
    using balances::ReportLine;
    const ReportLine none, one = zt::test::rep::line(1), two = zt::test::rep::line(2);
    const ReportLine oneText{true, 1, QStringLiteral("1")};
    struct Row {
        const char* key;
        double opening, periodDebit, periodCredit, closing;
        ReportLine line2, line3;
    };
    const Row rows[] = {
        {" 1001", 100, 10, 20, 90, none, one},
        {" 1002", 1000, 300, 100, 1200, one, none},
        {" 100201", 1000, 300, 100, 1200, one, one},   // a sub-account: already in 1002
        {" 1002 01", 500, 0, 0, 500, one, one},        // an item row: likewise
        {" 1012", 7, 0, 0, 7, none, oneText},
        {" 1101", 5, 0, 0, 5, two, two},               // another line
        {" 1122", 5, 0, 0, 5, none, none},
        {" 2001", 50, 0, 0, 50, one, one},             // line 1 but no asset
    };
    balances::BalanceReport report;
    for (const Row& x : rows) {
        balances::BalanceRow b = zt::test::rep::row({QString::fromUtf8(x.key), QStringLiteral("科目"), 1, QStringLiteral("借"),
                                                     {x.opening, 0, x.periodDebit, x.periodCredit, 0, 0, x.closing, 0}});
        // The array counts from 0, so index 1 is the row's second report line and index 2 its
        // third. The first one, index 0, is not set by this test.
        b.lines[1] = x.line2;
        b.lines[2] = x.line3;
        report.rows.push_back(b);
    }
    const CashBalances c = cashBalances(report);
    // Just 1001, 1002 and 1012 qualify: 100 + 1000 + 7 = 1107.00 at the opening and 90 + 1200 + 7
    // = 1297.00 at the close.
    EXPECT_EQ(c.yearOpening.cents(), 110700);
    EXPECT_EQ(c.closing.cents(), 129700);
    // The period opening is worked back from the closing figure by taking off the period's debits
    // and adding its credits. For 1001 that is 90 - 10 + 20 = 100, and for 1002 it is 1200 - 300 +
    // 100 = 1000.
    EXPECT_EQ(c.periodOpening.cents(), (90 - 10 + 20 + 1200 - 300 + 100 + 7) * 100);
}

// ---- the commands on the sample account set ---------------------------------------------

class SampleCashFlow : public statementtest::SampleBookTest {
protected:
    void SetUp() override {
        openSample();
        // A failed ASSERT inside openSample() leaves that helper alone, so the failure is checked
        // here before any state is set for a book that did not open.
        if (HasFatalFailure()) return;
        app::state().flags.g_showAuxDetail = 1;   // as the report tab leaves it
        period(3, 3, 0);
    }
    // Sets the program-wide period that runCashFlowStatement reads. runOn takes its period from
    // the request instead, and one of the tests relies on the two being different. Quarter 0 means
    // the period is given by its months.
    void period(int start, int end, int quarter) {
        app::ReportPeriod& p = app::state().period;
        p.g_reportYear = 2025;
        p.g_reportStartMonth = start;
        p.g_reportEndMonth = end;
        p.g_reportQuarter = std::int16_t(quarter);
    }
    // The command on its own request, as the report tab's handler builds it: the period, the
    // unit and the balance table's options of the report tab (item rows on).
    CashFlowOutcome runOn(const accounting::ReportPeriod& p) {
        CashFlowRequest rq;
        rq.application = &app::spreadsheetApplication();
        rq.workbook = wb;
        rq.period = p;
        rq.unitName = QStringLiteral("江城示例商贸有限公司");
        rq.balance.year = p.year;
        rq.balance.items = true;
        return cashFlowStatement(rq);
    }
    // Looked up by name at each use and not kept, so that checks made after another run see the
    // sheet that exists then. It is nullptr until a statement has been made.
    Worksheet* output() const { return wb->findSheet(kCashFlowSheet); }
    qint64 at(int r, int c) const { return cents(output()->Cells(r, c).Value()); }
    // Takes the formulas and not the values, so a formula replaced by its own result would also
    // show as a change. The 45 rows by 8 columns include column H, where a test can leave a mark.
    QStringList snapshot(Worksheet* ws) const {
        QStringList out;
        for (int r = 1; r <= 45; ++r)
            for (int c = 1; c <= 8; ++c) out << ws->Cells(r, c).Formula();
        return out;
    }
    // Cash of 1001, 1002 and 1012 from the balance engine up to `month`: year opening, closing.
    std::pair<qint64, qint64> cash(int month) {
        // The balance request is built from the program's state, so the book and its code
        // structure have to be attached before that.
        app::attachWithCodeStructure(app::state());
        balances::BalanceRequest request = app::balanceRequest(app::state());
        request.month = month;
        const balances::BalanceReport report = balances::computeAccountBalances(*wb, request);
        EXPECT_TRUE(report.ok());
        qint64 opening = 0, closing = 0;
        for (const balances::BalanceRow& row : report.rows) {
            // Keys carry a leading space before the code. Comparing the whole key keeps
            // sub-accounts such as 100201 out, which would otherwise count the bank's money twice.
            const QString& k = row.key;
            if (k != QStringLiteral(" 1001") && k != QStringLiteral(" 1002") && k != QStringLiteral(" 1012")) continue;
            opening += row.figures.openingDebit.cents();
            closing += row.figures.closingDebit.cents();
        }
        return {opening, closing};
    }
    ui::ScriptedAnswerer answers;
};

TEST_F(SampleCashFlow, ClosingCashMatchesTheBalancesEveryMonthAndTheQuarter) {
    ASSERT_EQ(runCashFlowItems(wb), Result::Completed);
    struct Case { int start, end, quarter; const char* a2; const char* d4; };
    const Case cases[] = {{1, 1, 0, "2025 年 1 月份 ", "本月金额"},
                          {2, 2, 0, "2025 年 2 月份 ", "本月金额"},
                          {3, 3, 0, "2025 年 3 月份 ", "本月金额"},
                          {1, 3, 1, "2025 年 1 季度 ", "本季金额"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.a2);
        const auto [yearOpening, closing] = cash(c.end);
        // Cash at the start of a period is the closing cash of the month before. A period starting
        // in January has no such month in the year, so the year opening is used; this covers the
        // first quarter as well.
        const qint64 periodOpening = c.start == 1 ? yearOpening : cash(c.start - 1).second;
        const accounting::ReportPeriod asked{2025, c.start, c.end, c.quarter};
        // The program's own period stays on March throughout, while the request asks for other
        // months. The copy lets the test prove that the command neither follows the program's
        // period nor changes it.
        const app::ReportPeriod panel = app::state().period;
        // The balance sheet run at the end of each round talks to the same answerer, so its
        // messages must be gone before checking that the cash-flow command shows nothing.
        answers.clear();
        const CashFlowOutcome out = runOn(asked);
        ASSERT_EQ(out.result, Result::Completed) << (out.stop ? out.stop->toStdString() : std::string());
        EXPECT_TRUE(out.notices.empty());
        EXPECT_TRUE(out.showWorkbook);
        EXPECT_TRUE(answers.messages().isEmpty()) << "the command shows nothing: " << answers.lastMessage().toStdString();
        EXPECT_EQ(app::state().period.g_reportEndMonth, panel.g_reportEndMonth) << "the program's period is not the request's";
        ASSERT_TRUE(out.codeStructure) << "the code structure read afresh comes back";
        EXPECT_EQ(out.codeStructure->levelDigits, app::state().params.g_dicLevelDigits);
        ASSERT_NE(output(), nullptr);
        output()->Calculate();
        // Column 3 is the year to date and column 4 the period. Both end on the same day, so
        // closing cash is the same in the two, while the openings in row 28 may differ.
        EXPECT_EQ(at(29, 3), closing);
        EXPECT_EQ(at(29, 4), closing);
        EXPECT_EQ(at(28, 3), yearOpening);
        EXPECT_EQ(at(28, 4), periodOpening);
        // The heart of the test. Row 27 is built from the items on the voucher lines, rows 28 and
        // 29 from the account balances. These two routes meet here, so a cash line that is dropped
        // or counted twice breaks the equality.
        EXPECT_EQ(at(29, 3) - at(28, 3), at(27, 3));
        EXPECT_EQ(at(29, 4) - at(28, 4), at(27, 4));
        // An empty statement would satisfy the differences above with zeros, so a real movement is
        // required.
        EXPECT_NE(at(27, 4), 0);
        EXPECT_EQ(output()->Cells(12, 2).Value().asNumber(), 7) << "line 7 where the indicators read it";
        EXPECT_TRUE(output()->Cells(2, 1).Value().asText().endsWith(QString::fromUtf8(c.a2)));
        EXPECT_EQ(output()->Cells(4, 4).Value().asText(), QString::fromUtf8(c.d4));
        EXPECT_EQ(output()->Cells(3, 1).Value().asText(), QStringLiteral(" 编制单位： 江城示例商贸有限公司"));
        EXPECT_EQ(wb->findSheet(kCashFlowTemplate01)->Visible(), sheet::xlSheetHidden);

        // 货币资金 of the small-enterprise balance sheet, for the same period
        answers.pushMessage(ui::vbNo);
        ASSERT_EQ(reportTabProcedures(app::state()).balanceSheet(asked), Result::Completed);
        Worksheet* bs = wb->findSheet(kBalanceSheet);
        int row = 0;
        // The row is found by its label, so the check does not depend on where the template puts
        // 货币资金. The loop ends at the first match, and a row of 0 means that none was found.
        for (int r = 5; r <= 36 && !row; ++r)
            if (bs->Cells(r, 1).Value().asText().contains(QStringLiteral("货币资金"))) row = r;
        ASSERT_GT(row, 0);
        EXPECT_EQ(cents(bs->Cells(row, 3).Value()), at(29, 4));
    }
}

TEST_F(SampleCashFlow, HeadersSwapAndTaxpayerNumber) {
    ASSERT_EQ(runCashFlowItems(wb), Result::Completed);
    ASSERT_EQ(runCashFlowStatement(app::state()), Result::Completed);
    const qint64 year1 = at(6, 3), month1 = at(6, 4);
    // If the two figures were equal, the column swap checked below could not be seen.
    ASSERT_NE(year1, month1);
    const QString taxpayer = S::settingText(*wb, S::TaxpayerNumber);
    ASSERT_FALSE(taxpayer.isEmpty());
    EXPECT_EQ(output()->Cells(2, 1).Value().asText(),
              QStringLiteral(" 纳税人识别号： ") + taxpayer + vb::Space(23) + QStringLiteral("2025 年 3 月份 "));
    EXPECT_FALSE(output()->Cells(2, 1).WrapText());
    EXPECT_EQ(wb->ActiveSheet(), output());

    S::setSetting(*wb, S::TaxpayerNumber, QString());
    S::setSetting(*wb, S::SwapSmallCashFlowColumns, 1.0);
    period(1, 3, 1);
    ASSERT_EQ(runCashFlowStatement(app::state()), Result::Completed);
    // Without a taxpayer number the label goes as well, and the period text is pushed across by 50
    // spaces instead of the 23 that follow a number.
    EXPECT_EQ(output()->Cells(2, 1).Value().asText(), vb::Space(50) + QStringLiteral("2025 年 1 季度 "));
    EXPECT_EQ(output()->Cells(4, 3).Value().asText(), QStringLiteral("本季金额"));
    EXPECT_EQ(output()->Cells(4, 4).Value().asText(), QStringLiteral("本年累计金额"));
    // The quarter and the March run before it both end in March, so the year-to-date figure is the
    // same. It can therefore be recognised in column 4 after the swap.
    EXPECT_EQ(at(6, 4), year1);
    EXPECT_EQ(app::state().period.g_reportEndMonth, 3);

    // the non-profit swap setting does not move this form
    S::setSetting(*wb, S::SwapSmallCashFlowColumns, QString());
    S::setSetting(*wb, S::SwapNonProfitCashFlowColumns, 1.0);
    period(3, 3, 0);
    ASSERT_EQ(runCashFlowStatement(app::state()), Result::Completed);
    EXPECT_EQ(output()->Cells(4, 3).Value().asText(), QStringLiteral("本年累计金额"));
    EXPECT_EQ(at(6, 3), year1);
}

TEST_F(SampleCashFlow, EveryStopKeepsThePreviousSheet) {
    // Returns a function that writes one cell. It captures its values by copy, so it can outlive
    // this call, and it looks the sheet up in the book it is given, since every case works on a
    // newly opened one.
    auto cell = [](int r, int c, CellValue value) {
        return [r, c, value](sheet::Workbook* w) { w->findSheet(L::kVoucherSheet)->Cells(r, c).setValue(value); };
    };
    // the first cash line of March, found once
    int marchCash = 0;
    struct Stop {
        const char* name;
        std::function<void(sheet::Workbook*)> spoil;
        QString says;
    };
    // The fixture has already run this once; calling it again opens the sample afresh. It is
    // repeated for every stop below, because each one damages the book.
    SetUp();
    {
        Worksheet* v = wb->findSheet(L::kVoucherSheet);
        // The row has to be known before the table is built, as both the damaged cells and the
        // expected messages are tied to it. The code prefix "100" finds 1001 or 1002, and the loop
        // stops at the first match.
        for (int r = 3; r < 400 && !marchCash; ++r) {
            const CellValue d = v->Cells(r, 1).Value();
            if (d.isNumber() && vb::Month(d.asNumber()) == 3 &&
                readers::codeText(v->Cells(r, 4).Value()).startsWith(QStringLiteral("100")))
                marchCash = r;
        }
    }
    ASSERT_GT(marchCash, 0);
    // The stops are chosen from different stages: sheets that cannot be found, faults in a voucher
    // line, item 30 not cancelling out over the period, an account the balances do not know, and a
    // failing write when most of the work is done. The last one is the hardest for keeping the old
    // sheet, since a copy of the template already exists.
    const Stop stops[] = {
        {"template", [](sheet::Workbook* w) { w->findSheet(kCashFlowTemplate01)->Delete(); }, QStringLiteral("现金流量表模板01")},
        {"voucher sheet", [](sheet::Workbook* w) { w->findSheet(L::kVoucherSheet)->setName(QStringLiteral("凭证")); }, QStringLiteral("凭证表")},
        {"chart sheet", [](sheet::Workbook* w) { w->findSheet(L::kChartSheet)->setName(QStringLiteral("科目")); }, QStringLiteral("科目设置表")},
        {"empty code", cell(marchCash, 4, none), cashFlowMissingCodeMessage(marchCash)},
        {"item text", cell(marchCash, 17, t("abc")), cashFlowNotNumericMessage(marchCash)},
        {"item 19", cell(marchCash, 17, n(19)), cashFlowRangeMessage(marchCash, CashFlowKind::SmallEnterprise)},
        {"item 30 not cancelling", cell(marchCash, 17, n(30)), cashFlowNoEffectMessage()},
        {"bad date", cell(marchCash, 1, t("三月")), QStringLiteral("A%1").arg(marchCash)},
        {"bad amount", cell(marchCash, 6, t("一百")), QStringLiteral("F%1").arg(marchCash)},
        {"engine: unknown account", cell(marchCash + 1, 4, t("9999")), QStringLiteral("9999")},
        // a write that fails: the protected template's copy refuses the figures
        {"failed write", [](sheet::Workbook* w) { w->findSheet(kCashFlowTemplate01)->Protect(); }, QStringLiteral("受保护")},
    };
    for (const Stop& s : stops) {
        SCOPED_TRACE(s.name);
        SetUp();
        ASSERT_EQ(runCashFlowItems(wb), Result::Completed);
        // A good February statement has to exist first, otherwise there would be nothing to
        // preserve.
        ASSERT_EQ(runOn({2025, 2, 2, 0}).result, Result::Completed);
        // A mark that no statement writes. If the sheet were replaced by a new one with the same
        // figures, the mark would be gone and the comparison would fail.
        output()->Cells(10, 8).setValue(t("previous"));
        const QStringList before = snapshot(output());
        s.spoil(wb);
        answers.clear();
        // the stop comes back as the outcome's stop or, from the balances and the error trap,
        // as its last notice; nothing is shown
        const CashFlowOutcome out = runOn({2025, 3, 3, 0});
        EXPECT_EQ(out.result, Result::Stopped);
        EXPECT_FALSE(out.showWorkbook);
        QStringList said;
        for (const Notice& n : out.notices) said << n.text;
        if (out.stop) said << *out.stop;
        // Notices and the stop are gathered together, so this demands exactly one message in
        // total: a fault is neither passed over silently nor reported twice.
        ASSERT_EQ(said.size(), 1) << said.join(QStringLiteral("|")).toStdString();
        EXPECT_TRUE(said.constFirst().contains(s.says)) << said.constFirst().toStdString();
        EXPECT_TRUE(answers.messages().isEmpty()) << answers.lastMessage().toStdString();
        ASSERT_NE(output(), nullptr);
        EXPECT_EQ(snapshot(output()), before);
    }
}

TEST_F(SampleCashFlow, AnItemStopShowsColumnQAndAProtectedSheetIsSaidSo) {
    Worksheet* v = wb->findSheet(L::kVoucherSheet);
    // Width 0 hides the column. The stop is about an item the user has to correct there, so the
    // command must make the column visible again, at width 10.
    v->Columns(L::vcCashFlow).setColumnWidth(0);
    v->Cells(3, L::vcCashFlow).setValue(t("备用金"));
    // This entry point takes the program's state and shows its messages, while runOn hands them
    // back. That is why the answerer is examined here.
    EXPECT_EQ(runCashFlowStatement(app::state()), Result::Stopped);
    EXPECT_EQ(answers.lastMessage(), cashFlowNotNumericMessage(3));
    EXPECT_EQ(v->Columns(L::vcCashFlow).ColumnWidth(), 10);
    EXPECT_EQ(output(), nullptr);

    // a protected 凭证表 refuses the items: said so, then the first cash line without one stops
    v->Cells(3, L::vcCashFlow).setValue(none);
    v->Protect();
    answers.clear();
    EXPECT_EQ(runCashFlowStatement(app::state()), Result::Stopped);
    // The order matters: the refused marking is reported first and explains why the item in row 3
    // is still empty, which is what the second message complains about.
    ASSERT_EQ(answers.messages().size(), 2) << answers.messages().join(QStringLiteral("|")).toStdString();
    EXPECT_TRUE(answers.messages()[0].contains(QStringLiteral("保护")));
    EXPECT_EQ(answers.messages()[1], cashFlowEmptyItemMessage(3, CashFlowKind::SmallEnterprise));
    EXPECT_TRUE(v->Cells(3, L::vcCashFlow).Value().isEmpty());
    EXPECT_EQ(output(), nullptr);
}

// ---- small books from a system's template -----------------------------------------------

struct Posting {
    // One line of a voucher dated the 10th of this month in 2025. An amount of 0 leaves its cell
    // blank, so these books have no lines with explicit zero amounts. Lines of one voucher stand
    // together and share its number.
    int month;
    const char* voucher;
    const char* summary;
    const char* code;
    double dr, cr;
};

// Reuses the sample fixture's closing of every book after the test.
class TemplateBook : public statementtest::SampleBookTest {
protected:
    // Makes a new account set for the given system and enters the postings from row 3 on, so
    // posting i, counted from 0, is in row i + 3. The row numbers in the tests below follow from
    // this.
    void build(int system, const std::vector<Posting>& postings) {
        close();
        wb = tpl::buildAccountSet(app::spreadsheetApplication(), system);
        Worksheet* chart = wb->findSheet(L::kChartSheet);
        // The account names come from the template's own chart, so the postings need just a code.
        // A code that the chart does not have gives an empty name and no error.
        QHash<QString, QString> names;
        for (int r = 3; r < 600; ++r) {
            const QString code = readers::codeText(chart->Cells(r, 1).Value());
            if (!code.isEmpty()) names.insert(code, readers::codeText(chart->Cells(r, 3).Value()));
        }
        Worksheet* v = wb->findSheet(L::kVoucherSheet);
        int r = L::kFirstDataRow;
        for (const Posting& p : postings) {
            v->Cells(r, 1).setDate(vb::DateSerial(2025, p.month, 10));
            v->Cells(r, 2).setValue(t(p.voucher));
            v->Cells(r, 3).setValue(t(p.summary));
            v->Cells(r, 4).setValue(t(p.code));
            v->Cells(r, 5).setValue(CellValue::text(names.value(QString::fromUtf8(p.code))));
            if (p.dr) v->Cells(r, 6).setValue(p.dr);
            if (p.cr) v->Cells(r, 7).setValue(p.cr);
            ++r;
        }
        // The program's state has to point at this book before a command runs, and the level
        // structure is taken from it because systems may divide their codes differently.
        app::attachWorkbook(wb);
        app::AttachSpreadsheet();
        app::LoadCodeStructure(*wb);
    }
    // The command on its own request for a period of 2025; nothing it says is shown.
    CashFlowOutcome runOn(CashFlowOutcome (*command)(const CashFlowRequest&), int start, int end, int quarter) {
        CashFlowRequest rq;
        rq.application = &app::spreadsheetApplication();
        rq.workbook = wb;
        rq.period = {2025, start, end, quarter};
        rq.balance.year = 2025;
        rq.balance.items = true;
        return command(rq);
    }
    // Used as failure text: it joins the notices and the stop, so a failed run explains itself in
    // the test's output.
    static std::string said(const CashFlowOutcome& out) {
        QStringList texts;
        for (const Notice& n : out.notices) texts << n.text;
        if (out.stop) texts << *out.stop;
        return texts.join(QStringLiteral("|")).toStdString();
    }
    // Enters a year opening in the chart's column 16, so it has to follow build(), which replaces
    // the book. An unknown code fails the test instead of leaving the opening at zero unnoticed.
    void opening(const char* code, double dr) {
        Worksheet* chart = wb->findSheet(L::kChartSheet);
        for (int r = 3; r < 600; ++r)
            if (readers::codeText(chart->Cells(r, 1).Value()) == QString::fromUtf8(code)) {
                chart->Cells(r, 16).setValue(dr);
                return;
            }
        FAIL() << code;
    }
    qint64 at(int r, int c) const { return cents(wb->findSheet(kCashFlowSheet)->Cells(r, c).Value()); }
    ui::ScriptedAnswerer answers;
};

// A non-profit set: donations, fees, a service receivable collected later, salaries, an
// asset purchase and a loan.
const std::vector<Posting> kNonProfitYear = {
    {1, "记-1", "收到捐款", "1002", 50000, 0},      {1, "记-1", "收到捐款", "4101", 0, 50000},
    {1, "记-2", "收取会员费", "1001", 3000, 0},     {1, "记-2", "收取会员费", "4201", 0, 3000},
    {2, "记-1", "培训服务", "1121", 8000, 0},       {2, "记-1", "培训服务", "4301", 0, 8000},
    {2, "记-2", "发放工资", "2204", 12000, 0},      {2, "记-2", "发放工资", "1002", 0, 12000},
    {4, "记-1", "收回培训款", "1002", 8000, 0},     {4, "记-1", "收回培训款", "1121", 0, 8000},
    {5, "记-1", "购买电脑", "1501", 6000, 0},       {5, "记-1", "购买电脑", "1002", 0, 6000},
    {6, "记-1", "银行借款", "1009", 20000, 0},      {6, "记-1", "银行借款", "2101", 0, 20000},
    {6, "记-2", "发放工资", "2204", 4000, 0},       {6, "记-2", "发放工资", "1001", 0, 4000},
};

// By the end of February cash has changed by 50,000 + 3,000 - 12,000 = 41,000. The service of
// February went to a receivable and counts when it is collected in April. The openings of 1,000
// and 9,000 must not show up in the net increase.
TEST_F(TemplateBook, NonProfitNetIncreaseIsTheChangeOfCash) {
    build(10, kNonProfitYear);
    opening("1001", 1000);
    opening("1002", 9000);
    struct Case { int start, end, quarter; qint64 year, period; const char* b2; const char* c4; };
    const Case cases[] = {
        {2, 2, 0, 41000, -12000, " 2025 年 2 月份 ", "本月金额"},
        {4, 6, 2, 41000 + 8000 - 6000 + 20000 - 4000, 8000 - 6000 + 20000 - 4000, " 2025 年 2 季度 ", "本季金额"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.b2);
        // Both rounds run on the same book, so the second meets the items the first has already
        // written and must arrive at correct sums with them.
        const CashFlowOutcome out = runOn(nonProfitCashFlowStatement, c.start, c.end, c.quarter);
        ASSERT_EQ(out.result, Result::Completed) << said(out);
        EXPECT_TRUE(out.notices.empty()) << said(out);
        EXPECT_FALSE(out.codeStructure) << "the non-profit form reads no balances";
        Worksheet* ws = wb->findSheet(kCashFlowSheet);
        ASSERT_NE(ws, nullptr);
        ws->Calculate();
        // the change of 1001 + 1002 + 1009 over the year to date and over the period
        EXPECT_EQ(at(40, 3), c.year * 100) << "line 61";
        EXPECT_EQ(at(40, 4), c.period * 100);
        EXPECT_EQ(ws->Cells(2, 2).Value().asText(), QString::fromUtf8(c.b2));
        EXPECT_EQ(ws->Cells(4, 4).Value().asText(), QString::fromUtf8(c.c4));
        EXPECT_EQ(ws->Cells(2, 4).Value().asText(), QStringLiteral("会民非03表"));
        EXPECT_EQ(ws->Cells(5, 2).NumberFormat(), QStringLiteral("0_ "));
    }
    // donations 1, fees 2, the collected service 3, salaries 15, the computer 35, the loan 45
    Worksheet* v = wb->findSheet(L::kVoucherSheet);
    // Row and expected item. The April collection in row 11 faces the receivable 1121, not an
    // income account, and still gets the service item 3: the marking looks at what the receivable
    // arose from.
    const std::vector<std::pair<int, int>> items = {{3, 1}, {5, 2}, {10, 15}, {11, 3}, {14, 35}, {15, 45}, {18, 15}};
    for (const auto& [row, item] : items) EXPECT_EQ(v->Cells(row, 17).Value().asNumber(), item) << "row " << row;
}

TEST_F(TemplateBook, NonProfitSetRunsItsOwnFormFromTheSmallEnterpriseButton) {
    build(10, kNonProfitYear);
    ASSERT_EQ(S::setting(*wb, S::AccountingSystem).asNumber(), 10);
    // Noted before the run, because the command may make its new sheet the active one.
    Worksheet* active = wb->ActiveSheet();
    const CashFlowOutcome out = runOn(cashFlowStatement, 2, 2, 0);
    ASSERT_EQ(out.result, Result::Completed) << said(out);
    Worksheet* ws = wb->findSheet(kCashFlowSheet);
    ASSERT_NE(ws, nullptr);
    EXPECT_EQ(ws->Cells(2, 4).Value().asText(), QStringLiteral("会民非03表"));
    EXPECT_EQ(ws->Cells(2, 2).Value().asText(), QStringLiteral(" 2025 年 2 月份 "));
    EXPECT_TRUE(ws->Cells(2, 1).Value().isEmpty()) << "no 纳税人识别号 line";
    // Both positions are read after the copy was inserted. Two different sheets cannot share a
    // position, so "not greater" amounts to standing before it.
    EXPECT_LT(ws->Index(), active->Index() + 1) << "the copy stands before the active sheet";
    // the non-profit identification: the salary is 15 (the small-enterprise one would say 4)
    EXPECT_EQ(wb->findSheet(L::kVoucherSheet)->Cells(10, 17).Value().asNumber(), 15);
    ws->Calculate();
    EXPECT_EQ(at(40, 4), -1200000);
}

// A village set's cash is its 1001 现金 and 1002 银行存款 alone: 1011 短期投资 and 1012 应收款,
// which the small-enterprise chart's codes would make cash, are not. The net increase is the
// change of 1001 + 1002, as the opening and closing cash are; their own lines get no item.
TEST_F(TemplateBook, VillageCashIsItsCashAndBankAlone) {
    // The figures are chosen so that a wrong idea of cash shows up. 1012 ends 3,000 higher than it
    // began, so counting it as cash would make the year's net increase 57,000 instead of 54,000.
    build(30, {
                  {1, "记-1", "发包款", "1002", 50000, 0},  {1, "记-1", "发包款", "5011", 0, 50000},
                  {1, "记-2", "应收款", "1012", 8000, 0},   {1, "记-2", "应收款", "5001", 0, 8000},
                  {2, "记-1", "买债券", "1011", 20000, 0},  {2, "记-1", "买债券", "1002", 0, 20000},
                  {3, "记-1", "收应收款", "1002", 8000, 0}, {3, "记-1", "收应收款", "1012", 0, 8000},
                  {4, "记-1", "卖债券", "1002", 21000, 0},  {4, "记-1", "卖债券", "1011", 0, 20000},
                  {4, "记-1", "卖债券", "5061", 0, 1000},
                  {5, "记-1", "暂付款", "1012", 3000, 0},   {5, "记-1", "暂付款", "1001", 0, 3000},
                  {6, "记-1", "办公费", "5041", 2000, 0},   {6, "记-1", "办公费", "1001", 0, 2000},
              });
    ASSERT_EQ(S::setting(*wb, S::AccountingSystem).asNumber(), 30);
    opening("1001", 5000);
    opening("1002", 100000);
    struct Case { int start, end, quarter; qint64 period, periodOpening; };
    // the year: 1001 −5,000, 1002 +59,000 from 105,000
    for (const Case& c : {Case{6, 6, 0, -2000, 161000}, Case{4, 6, 2, 16000, 143000}}) {
        SCOPED_TRACE(c.start);
        const CashFlowOutcome out = runOn(cashFlowStatement, c.start, c.end, c.quarter);
        ASSERT_EQ(out.result, Result::Completed) << said(out);
        Worksheet* ws = wb->findSheet(kCashFlowSheet);
        ASSERT_NE(ws, nullptr);
        ws->Calculate();
        EXPECT_EQ(at(27, 3), 5400000) << "现金净增加额";
        EXPECT_EQ(at(27, 4), c.period * 100);
        EXPECT_EQ(at(28, 3), 10500000);
        EXPECT_EQ(at(28, 4), c.periodOpening * 100);
        EXPECT_EQ(at(29, 3), 15900000);
        EXPECT_EQ(at(29, 4), 15900000);
    }
    // the bank lines by their counter-lines: 2 the contract money and the receivable collected,
    // 11 and 8 the investment bought and sold, 6 the cash paid out
    Worksheet* v = wb->findSheet(L::kVoucherSheet);
    const std::vector<std::pair<int, int>> items = {{3, 2}, {8, 11}, {9, 2}, {11, 8}, {15, 6}, {17, 6}};
    for (const auto& [row, item] : items) EXPECT_EQ(v->Cells(row, 17).Value().asNumber(), item) << "row " << row;
    // These are the lines on 1012 and 1011. An item on one of them would mean that it had been
    // taken for a cash line.
    for (int row : {5, 7, 10, 12, 14}) EXPECT_TRUE(v->Cells(row, 17).Value().isEmpty()) << "row " << row;
}

// A lower-level cash account carrying its own line 1 is counted once, through its parent; the
// quarter's opening is the cash at the quarter's start.
TEST_F(TemplateBook, SubAccountsCountOnceAndTheQuarterOpensWhereItStarts) {
    // The year opens with 5,000. The first quarter adds 3,000 and takes 500, giving 7,500 on April
    // 1st; the second adds 1,000, while the transfer of 200 between cash and bank changes nothing,
    // giving 8,500.
    build(0, {
                 {1, "记-1", "收款", "1002", 3000, 0}, {1, "记-1", "收款", "5001", 0, 3000},
                 {2, "记-1", "付费用", "5602", 500, 0}, {2, "记-1", "付费用", "1001", 0, 500},
                 {4, "记-1", "收款", "1002", 1000, 0}, {4, "记-1", "收款", "5001", 0, 1000},
                 {5, "记-1", "转存", "1002", 200, 0}, {5, "记-1", "转存", "1001", 0, 200},
             });
    opening("1001", 5000);
    // the preset sub-account 100201 carries the cash line in its own report-line columns too
    Worksheet* chart = wb->findSheet(L::kChartSheet);
    int sub = 0;
    for (int r = 3; r < 600 && !sub; ++r)
        if (readers::codeText(chart->Cells(r, 1).Value()) == QStringLiteral("100201")) sub = r;
    ASSERT_GT(sub, 0);
    chart->Cells(sub, 24).setValue(1.0);   // X, 归属报表项目2
    chart->Cells(sub, 26).setValue(1.0);   // Z, 归属报表项目3
    Worksheet* v = wb->findSheet(L::kVoucherSheet);
    // Moves the bank lines to the sub-account after they were entered, so the whole bank movement
    // of 4,200 sits on 100201. Counting it next to its parent 1002 would raise the closing cash
    // from 8,500 to 12,700.
    for (int r : {3, 7, 9}) v->Cells(r, 4).setValue(t("100201"));
    ASSERT_EQ(runCashFlowItems(wb), Result::Completed);
    // Both sides of the transfer get the same item, so +200 and -200 cancel within it and the net
    // increase stays equal to the change of cash.
    EXPECT_EQ(v->Cells(9, 17).Value().asNumber(), 6) << "bank from cash";
    EXPECT_EQ(v->Cells(10, 17).Value().asNumber(), 6);
    const CashFlowOutcome out = runOn(cashFlowStatement, 4, 6, 2);
    ASSERT_EQ(out.result, Result::Completed) << said(out);
    EXPECT_TRUE(out.notices.empty()) << said(out);
    EXPECT_EQ(at(28, 3), 500000) << "year opening";
    // Differs from the year opening by the 2,500 of the first quarter. Using the year opening for
    // the quarter as well would give 5,000.00 here.
    EXPECT_EQ(at(28, 4), 750000) << "the cash at April 1st";
    EXPECT_EQ(at(29, 3), 850000);
    EXPECT_EQ(at(29, 4), 850000);
}

} // namespace
