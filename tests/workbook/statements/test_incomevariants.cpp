// The 原制度格式 / 民非格式2, 小企业准则 (with the item statement) and 利润表04 income statements
// on generated account sets with a few vouchers: signs, the restricted split and the transfer
// line, the previous year's column, the column swap, the item filter, the report-line fill of
// column AB, and that every stop leaves 科目设置表 and 利润表 as they were.
#include "app/core/appstate.h"
#include "app/core/attach.h"
#include "app/core/codestructure.h"
#include "platform/sheet/model.h"
#include "platform/sheet/numfmt.h"
#include "platform/ui/core/dialogs.h"
#include "platform/vb/vb.h"
#include "templates/generator.h"
#include "templates/income_templates_more.h"
#include "workbook/balances/hooks.h"
#include "sheetlayout/layout.h"
#include "sheetlayout/settingsrows.h"
#include "sheetlayout/readers/cells.h"
#include "workbook/statements/incomestatement.h"
#include "workbook/statements/incomevariants.h"
#include "workbook/statements/ui/reportcommands.h"

#include <gtest/gtest.h>

#include <cmath>
#include <tuple>

using namespace statements;
using sheet::CellValue;
using sheet::Worksheet;
namespace L = ::layout;
namespace S = layout::settings;

namespace {

CellValue tx(const char* s) { return CellValue::text(QString::fromUtf8(s)); }

struct Line {
    int year, month;
    const char* number;
    const char* code;
    const char* name;
    double debit, credit;
    const char* item = "";
};

class VariantBook : public ::testing::Test {
protected:
    sheet::Workbook* wb = nullptr;
    ui::ScriptedAnswerer answers;
    QString itemCaption = kNoItemCaption;

    void make(int system, std::initializer_list<Line> lines) {
        wb = tpl::buildAccountSet(app::spreadsheetApplication(), system);
        Worksheet* v = wb->Sheets(L::kVoucherSheet);
        int r = L::kFirstDataRow;
        for (const Line& l : lines) {
            v->Cells(r, L::vcDate).setDate(vb::DateSerial(l.year, l.month, 10));
            v->Cells(r, L::vcNumber).setValue(tx(l.number));
            v->Cells(r, L::vcSummary).setValue(tx("业务"));
            v->Cells(r, L::vcCode).setValue(tx(l.code));
            v->Cells(r, L::vcName).setValue(tx(l.name));
            if (l.debit) v->Cells(r, L::vcDebit).setValue(l.debit);
            if (l.credit) v->Cells(r, L::vcCredit).setValue(l.credit);
            if (*l.item) v->Cells(r, L::vcItem).setValue(tx(l.item));
            ++r;
        }
        app::attachWorkbook(wb);
        app::AttachSpreadsheet();
        app::LoadCodeStructure(*wb);
        period(3, 3, 0);
        incomePanelHooks().itemCaption = [this] { return itemCaption; };
        incomePanelHooks().setItemCaption = [this](const QString& c) { itemCaption = c; };
    }
    void TearDown() override {
        sheet::Application& a = app::spreadsheetApplication();
        while (a.WorkbooksCount() > 0) a.Workbooks(1)->Close(false);
        app::resetState();
        incomePanelHooks() = IncomePanelHooks();
    }
    static void period(int start, int end, int quarter) {
        app::ReportPeriod& p = app::state().period;
        p.g_reportYear = 2025;
        p.g_reportStartMonth = start;
        p.g_reportEndMonth = end;
        p.g_reportQuarter = std::int16_t(quarter);
    }
    Worksheet* chart() { return wb->Sheets(L::kChartSheet); }
    Worksheet* out() { return wb->findSheet(kIncomeSheet); }
    int chartRow(const char* code) {
        for (int r = 3; r < 600; ++r)
            if (readers::codeText(chart()->Cells(r, 1).Value()) == QString::fromUtf8(code)) return r;
        ADD_FAILURE() << code;
        return 3;
    }
    double at(int row, int column) {
        double d = 0;
        readers::cellNumber(out()->Cells(row, column).Value(), &d);
        return d;
    }
    QString text(Worksheet* ws, const char* cell) {
        const CellValue v = ws->RangeA1(QString::fromLatin1(cell)).Value();
        return v.isText() ? v.asText() : QString();
    }
    QStringList snapshot(Worksheet* ws, int rows, int columns) {
        QStringList s;
        for (int r = 1; r <= rows; ++r)
            for (int c = 1; c <= columns; ++c) s << ws->Cells(r, c).Formula();
        return s;
    }
};

// ---- 原制度格式 ----

TEST_F(VariantBook, OldFormLineFiveCountsCreditMinusDebitForEveryAccount) {
    make(0, {{2025, 3, "记-1", "1002", "银行存款", 1000, 0}, {2025, 3, "记-1", "5051", "其他业务收入", 0, 1000},
             {2025, 3, "记-2", "5402", "其他业务成本", 300, 0}, {2025, 3, "记-2", "1002", "银行存款", 0, 300},
             {2025, 3, "记-3", "5401", "主营业务成本", 200, 0}, {2025, 3, "记-3", "1405", "库存商品", 0, 200}});
    ASSERT_EQ(runIncomeStatementOldFormat(app::state()), Result::Completed) << answers.lastMessage().toStdString();
    EXPECT_DOUBLE_EQ(at(9, 3), 700);    // line 5: 1000 income less 300 expense
    EXPECT_DOUBLE_EQ(at(6, 3), 200);    // line 2: an expense counts debit minus credit
    EXPECT_EQ(text(out(), "A2"), vb::Space(38) + QStringLiteral("2025 年 3 月份 "));
    EXPECT_EQ(text(out(), "A3"), QStringLiteral(" 编制单位： ") + app::state().params.g_unitName);
}

TEST_F(VariantBook, OldFormHeadersByTaxpayerAndQuarter) {
    struct Case { const char* taxpayer; int quarter; const char* a2; const char* c4; };
    const Case cases[] = {
        {"", 0, "                                      2025 年 3 月份 ", "本月数"},
        {"91420100X", 1, " 纳税人识别号： 91420100X                 2025 年 1 季度 ", "本季金额"},
    };
    for (const Case& c : cases) {
        make(0, {{2025, 3, "记-1", "5001", "主营业务收入", 0, 10}, {2025, 3, "记-1", "1002", "银行存款", 10, 0}});
        if (*c.taxpayer) S::setSetting(*wb, S::TaxpayerNumber, QString::fromUtf8(c.taxpayer));
        if (c.quarter) period(1, 3, c.quarter);
        ASSERT_EQ(runIncomeStatementOldFormat(app::state()), Result::Completed);
        EXPECT_EQ(text(out(), "A2"), QString::fromUtf8(c.a2)) << c.taxpayer;
        EXPECT_EQ(text(out(), "C4"), QString::fromUtf8(c.c4)) << c.taxpayer;
        TearDown();
    }
}

TEST_F(VariantBook, GovernmentAndVillageSetsAreRefusedWithNothingChanged) {
    for (int system : {20, 30}) {
        make(system, {});
        answers.clear();
        const int sheets = wb->SheetCount();
        EXPECT_EQ(runIncomeStatementOldFormat(app::state()), Result::Stopped);
        EXPECT_EQ(wb->SheetCount(), sheets);
        EXPECT_EQ(out(), nullptr);
        EXPECT_TRUE(answers.lastMessage().contains(system == 20 ? QStringLiteral("行政事业单位制度") : QStringLiteral("村集体制度")))
            << answers.lastMessage().toStdString();
        TearDown();
    }
}

// ---- 民非格式2 ----

TEST_F(VariantBook, NonProfitFormSplitsRestrictedAmounts) {
    // 4101 捐赠收入 (line 1) and 4201 会费收入 (line 2) with restricted parts
    make(10, {{2025, 3, "记-1", "1002", "银行存款", 500, 0}, {2025, 3, "记-1", "4101", "捐赠收入", 0, 500},
              {2025, 3, "记-2", "1002", "银行存款", 80, 0}, {2025, 3, "记-2", "420101", "限定会费", 0, 80},
              {2025, 2, "记-1", "1002", "银行存款", 40, 0}, {2025, 2, "记-1", "4301", "提供服务收入", 0, 40}});
    // 4101 wholly restricted; 420101 a restricted sub-account under a 损益类 parent
    chart()->Cells(chartRow("4101"), L::ccCategory).setValue(tx("损益类（限定性）"));
    const int r = chartRow("4201");
    chart()->Rows(r + 1).Insert();
    for (auto [c, v] : {std::pair{1, tx("420101")}, {2, CellValue::number(2)}, {3, tx("限定会费")}, {4, tx("损益类（限定性）")}, {5, tx("贷")}})
        chart()->Cells(r + 1, c).setValue(v);
    ASSERT_EQ(runIncomeStatementOldFormat(app::state()), Result::Completed) << answers.lastMessage().toStdString();
    out()->Calculate();
    struct Case { int row; double c, d, e, f, g; };
    const Case cases[] = {
        {7, 0, 500, 500, 0, 500},    // restricted equal to the total: 0 unrestricted
        {8, 0, 80, 80, 0, 80},       // the sub-account's restricted part on its parent's line
        {9, 0, 0, 0, 40, 0},         // year only, nothing restricted
    };
    for (const Case& k : cases) {
        EXPECT_DOUBLE_EQ(at(k.row, 3), k.c) << k.row;
        EXPECT_DOUBLE_EQ(at(k.row, 4), k.d) << k.row;
        EXPECT_DOUBLE_EQ(at(k.row, 5), k.e) << k.row;
        EXPECT_DOUBLE_EQ(at(k.row, 6), k.f) << k.row;
        EXPECT_DOUBLE_EQ(at(k.row, 7), k.g) << k.row;
    }
    // unrestricted and restricted add up to the total of 收入合计
    EXPECT_DOUBLE_EQ(at(14, 3) + at(14, 4), at(14, 5));
    EXPECT_DOUBLE_EQ(at(14, 8), 620);
}

// A small non-profit book with restricted and unrestricted income and expenses in the month
// and before it, and a transfer: on every line, the transfer's included, the unrestricted and
// the restricted column add up to the total (E = C + D, H = F + G), the totals add their lines,
// the transfer shows as T, -T and 0, and every column's 净资产变动额 is its income less its
// expenses plus its transfer cell, so that the transfer moves from the restricted to the
// unrestricted column and leaves the total as it is.
TEST_F(VariantBook, NonProfitColumnsAddUp) {
    make(10, {{2025, 2, "记-1", "1002", "银行存款", 300, 0},        {2025, 2, "记-1", "4101", "捐赠收入", 0, 300},
              {2025, 2, "记-2", "5201", "管理费用", 50, 0},          {2025, 2, "记-2", "1002", "银行存款", 0, 50},
              {2025, 3, "记-1", "1002", "银行存款", 1000, 0},       {2025, 3, "记-1", "4101", "捐赠收入", 0, 1000},
              {2025, 3, "记-2", "1002", "银行存款", 700, 0},        {2025, 3, "记-2", "4201", "会费收入", 0, 700},
              {2025, 3, "记-3", "510199", "限定项目支出", 250, 0}, {2025, 3, "记-3", "1002", "银行存款", 0, 250},
              {2025, 3, "记-4", "5201", "管理费用", 120, 0},         {2025, 3, "记-4", "1002", "银行存款", 0, 120},
              {2025, 3, "记-5", "3102", "限定性净资产", 400, 0},    {2025, 3, "记-5", "3101", "非限定性净资产", 0, 400}});
    // 4101 wholly restricted; 510199 a restricted expense under 5101 业务活动成本
    chart()->Cells(chartRow("4101"), L::ccCategory).setValue(tx("损益类（限定性）"));
    const int parent = chartRow("5101");
    chart()->Rows(parent + 1).Insert();
    for (auto [c, v] : {std::pair{1, tx("510199")}, {2, CellValue::number(2)}, {3, tx("限定项目支出")}, {4, tx("损益类（限定性）")},
                        {5, tx("借")}})
        chart()->Cells(parent + 1, c).setValue(v);
    ASSERT_EQ(runIncomeStatementOldFormat(app::state()), Result::Completed) << answers.lastMessage().toStdString();
    out()->Calculate();
    auto cents = [this](int row, int column) { return qint64(std::llround(at(row, column) * 100)); };

    constexpr int kTransferRow = 25;
    int lineRows = 0;
    for (int r = 7; r <= 26; ++r) {
        if (!out()->Cells(r, 2).Value().isNumber()) continue;
        ++lineRows;
        EXPECT_EQ(cents(r, 5), cents(r, 3) + cents(r, 4)) << "E" << r;
        EXPECT_EQ(cents(r, 8), cents(r, 6) + cents(r, 7)) << "H" << r;
    }
    EXPECT_EQ(lineRows, 19);
    for (int c = 3; c <= 8; ++c) EXPECT_EQ(cents(26, c), cents(14, c) - cents(24, c) + cents(kTransferRow, c)) << "column " << c;

    struct Case { int row; double c, d, e, f, g, h; };
    const Case cases[] = {
        {7, 0, 1000, 1000, 0, 1300, 1300},          // line 1: restricted only, the month and the year
        {8, 700, 0, 700, 700, 0, 700},              // line 2: unrestricted only
        {16, 0, 250, 250, 0, 250, 250},             // line 12: a restricted sub-account of an expense
        {21, 120, 0, 120, 170, 0, 170},             // line 21
        {14, 700, 1000, 1700, 700, 1300, 2000},     // 收入合计
        {24, 120, 250, 370, 170, 250, 420},         // 费用合计
        {kTransferRow, 400, -400, 0, 400, -400, 0},
        {26, 980, 350, 1330, 930, 650, 1580},       // 净资产变动额: income - expenses + transfer
    };
    for (const Case& k : cases) {
        const double want[] = {k.c, k.d, k.e, k.f, k.g, k.h};
        for (int c = 3; c <= 8; ++c) EXPECT_DOUBLE_EQ(at(k.row, c), want[c - 3]) << "row " << k.row << " column " << c;
    }
}

// The transfer line as T, -T and 0 in numbers to the cent, shown with ".00", on the template of
// a new account set and on one of an older workbook, whose restricted and total columns of
// 净资产变动额 subtracted a transfer written alike in all six cells: the net figures are those
// of the transfer moved from the restricted column to the unrestricted one, whichever template.
TEST_F(VariantBook, TransferLineHoldsNumbersToTheCent) {
    struct Case { double amount; const char* shown; const char* negated; bool olderTemplate; };
    const Case cases[] = {{0, ".00", ".00", false}, {1234.5, "1234.50", "-1234.50", false}, {1234.5, "1234.50", "-1234.50", true}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.olderTemplate ? "older template" : "new template");
        if (k.amount)
            make(10, {{2025, 3, "记-1", "1002", "银行存款", 700, 0}, {2025, 3, "记-1", "4101", "捐赠收入", 0, 700},
                      {2025, 3, "记-2", "3102", "限定性净资产", k.amount, 0}, {2025, 3, "记-2", "3101", "非限定性净资产", 0, k.amount}});
        else
            make(10, {{2025, 3, "记-1", "1002", "银行存款", 5, 0}, {2025, 3, "记-1", "4101", "捐赠收入", 0, 5}});
        chart()->Cells(chartRow("4101"), L::ccCategory).setValue(tx("损益类（限定性）"));
        if (k.olderTemplate) {
            Worksheet* t = wb->Sheets(QStringLiteral("利润表模板11"));
            for (int c : {5, 8}) t->Cells(25, c).setValue(CellValue());
            for (const char* col : {"D", "G"})
                t->RangeA1(QStringLiteral("%1%2").arg(QLatin1String(col)).arg(26))
                    .setFormula(QStringLiteral("=%1%2-%1%3-%1%4").arg(QLatin1String(col)).arg(14).arg(24).arg(25));
            for (auto [total, a, b] : {std::tuple{"E", "C", "D"}, {"H", "F", "G"}})
                t->RangeA1(QStringLiteral("%1%2").arg(QLatin1String(total)).arg(26))
                    .setFormula(QStringLiteral("=%1%3+%2%3").arg(QLatin1String(a), QLatin1String(b)).arg(26));
        }
        ASSERT_EQ(runIncomeStatementOldFormat(app::state()), Result::Completed) << answers.lastMessage().toStdString();
        out()->Calculate();
        for (int c = 3; c <= 8; ++c) {
            const CellValue v = out()->Cells(25, c).Value();
            ASSERT_TRUE(v.isNumber()) << c;
            const int part = (c - 3) % 3;   // unrestricted, restricted, total
            EXPECT_DOUBLE_EQ(v.asNumber(), part == 0 ? k.amount : part == 1 ? -k.amount : 0) << c;
            EXPECT_EQ(out()->Cells(25, c).Text(), QString::fromUtf8(part == 0 ? k.shown : part == 1 ? k.negated : ".00")) << c;
        }
        // 净资产变动额: the restricted income less the transfer, the transfer unrestricted, the
        // total the income alone; every column its income less expenses plus its transfer cell
        const double income = k.amount ? 700 : 5;
        for (int c : {3, 6}) {
            EXPECT_DOUBLE_EQ(at(26, c), k.amount) << c;
            EXPECT_DOUBLE_EQ(at(26, c + 1), income - k.amount) << c + 1;
            EXPECT_DOUBLE_EQ(at(26, c + 2), income) << c + 2;
        }
        for (int c = 3; c <= 8; ++c) EXPECT_DOUBLE_EQ(at(26, c), at(14, c) - at(24, c) + at(25, c)) << c;
        TearDown();
    }
}

TEST_F(VariantBook, NoteIsClearedOnlyOnceVouchersReachRowTwenty) {
    for (int lines : {4, 18, 200}) {
        std::vector<Line> v;
        make(10, {});
        Worksheet* s = wb->Sheets(L::kVoucherSheet);
        for (int i = 0; i < lines; ++i) {
            s->Cells(3 + i, L::vcDate).setDate(vb::DateSerial(2025, 1, 5));
            s->Cells(3 + i, L::vcNumber).setValue(tx("记-1"));
            s->Cells(3 + i, L::vcCode).setValue(tx(i % 2 ? "4101" : "1002"));
            s->Cells(3 + i, i % 2 ? L::vcCredit : L::vcDebit).setValue(1.0);
        }
        ASSERT_EQ(runIncomeStatementOldFormat(app::state()), Result::Completed);
        EXPECT_EQ(out()->Cells(8, 10).Value().isEmpty(), lines >= 18) << lines;   // A20 is row 3 + 17
        TearDown();
    }
}

// A200 is read from the sheet right after the copy, A20 from the voucher block at the end:
// a line far below a short 凭证表 clears the note too.
TEST_F(VariantBook, NoteIsClearedByALineInRowTwoHundredAlone) {
    struct Case { bool row20, row200, cleared; };
    const Case cases[] = {{false, false, false}, {false, true, true}, {true, false, true}};
    for (const Case& k : cases) {
        make(10, {{2025, 3, "记-1", "1002", "银行存款", 5, 0}, {2025, 3, "记-1", "4101", "捐赠收入", 0, 5}});
        Worksheet* s = wb->Sheets(L::kVoucherSheet);
        for (int row : {20, 200})
            if ((row == 20 && k.row20) || (row == 200 && k.row200)) {
                // a line of a bank account without amounts, far below the others
                s->Cells(row, L::vcDate).setDate(vb::DateSerial(2025, 3, 20));
                s->Cells(row, L::vcNumber).setValue(tx("记-9"));
                s->Cells(row, L::vcCode).setValue(tx("1002"));
                s->Cells(row, L::vcName).setValue(tx("银行存款"));
            }
        ASSERT_EQ(runIncomeStatementOldFormat(app::state()), Result::Completed) << answers.lastMessage().toStdString();
        for (int r = 8; r <= 20; ++r) {
            const bool empty = out()->Cells(r, 10).Value().isEmpty();
            EXPECT_TRUE(!k.cleared || empty) << "J" << r << " row20 " << k.row20 << " row200 " << k.row200;
        }
        EXPECT_EQ(out()->Cells(8, 10).Value().isEmpty(), k.cleared) << "row20 " << k.row20 << " row200 " << k.row200;
        EXPECT_DOUBLE_EQ(at(7, 3), 5);   // the stray lines add nothing
        TearDown();
    }
}

// The activity statement's headers: C2 with twelve blanks, C4 "本  季  数" in quarter mode
// and left as the template has it for a month; the quarter's three months in the period columns.
TEST_F(VariantBook, NonProfitFormHeadersByMonthAndQuarter) {
    struct Case { int start, end, quarter; const char* c2; const char* c4; double period; };
    const Case cases[] = {
        {3, 3, 0, "            2025 年 3 月份 ", "本月数", 5},
        {1, 3, 1, "            2025 年 1 季度 ", "本  季  数", 12},
    };
    for (const Case& k : cases) {
        make(10, {{2025, 1, "记-1", "1002", "银行存款", 7, 0}, {2025, 1, "记-1", "4101", "捐赠收入", 0, 7},
                  {2025, 3, "记-1", "1002", "银行存款", 5, 0}, {2025, 3, "记-1", "4101", "捐赠收入", 0, 5}});
        S::setSetting(*wb, S::TaxpayerNumber, QStringLiteral("91420100X"));   // no A2 on this form
        period(k.start, k.end, k.quarter);
        ASSERT_EQ(runIncomeStatementOldFormat(app::state()), Result::Completed) << answers.lastMessage().toStdString();
        EXPECT_EQ(text(out(), "C2"), QString::fromUtf8(k.c2)) << k.quarter;
        EXPECT_EQ(text(out(), "C4"), QString::fromUtf8(k.c4)) << k.quarter;
        EXPECT_EQ(text(out(), "F4"), QStringLiteral("本年累计数")) << k.quarter;
        EXPECT_TRUE(text(out(), "A2").isEmpty()) << k.quarter;
        EXPECT_DOUBLE_EQ(at(7, 3), k.period) << k.quarter;
        EXPECT_DOUBLE_EQ(at(7, 6), 12) << k.quarter;
        TearDown();
    }
}

// C53 changed to 10 after the set was attached: the command attaches again, so the form and its
// rules both follow C53.
TEST_F(VariantBook, C53OfTenAfterAttachingGivesTheActivityStatement) {
    make(0, {{2025, 3, "记-1", "5001", "主营业务收入", 0, 10}, {2025, 3, "记-1", "1002", "银行存款", 10, 0}});
    S::setSetting(*wb, S::AccountingSystem, 10.0);
    if (sheet::Worksheet* gone = wb->findSheet(QStringLiteral("利润表模板11"))) wb->deleteSheet(gone);
    EXPECT_EQ(runIncomeStatementOldFormat(app::state()), Result::Stopped);   // no activity-statement template
    EXPECT_TRUE(answers.lastMessage().contains(QStringLiteral("升级")));
    EXPECT_EQ(out(), nullptr);
    Worksheet* t11 = wb->addSheet(QStringLiteral("利润表模板11"), nullptr, wb->Sheets(1));
    tpl::lirunbiaomuban11(*t11);
    t11->setVisible(sheet::xlSheetHidden);
    ASSERT_EQ(runIncomeStatementOldFormat(app::state()), Result::Completed);
    EXPECT_EQ(text(out(), "A1").contains(QStringLiteral("业")), true);   // 利润表模板11 copied
    EXPECT_DOUBLE_EQ(at(7, 3), 10);                                       // line 1, unsplit, in C
    EXPECT_EQ(text(out(), "C2"), vb::Space(12) + QStringLiteral("2025 年 3 月份 "));
    EXPECT_TRUE(text(out(), "A2").isEmpty());
}

// ---- 小企业准则 ----

TEST_F(VariantBook, SmallEnterpriseColumnsSwapOnlyForOne) {
    struct Case { CellValue c55; int quarter; bool swapped; const char* c4; const char* d4; };
    const Case cases[] = {
        {CellValue(), 0, false, "本年累计金额", "本月金额"}, {CellValue::number(1), 0, true, "本月金额", "本年累计金额"},
        {tx("1"), 0, true, "本月金额", "本年累计金额"},      {tx("是"), 0, false, "本年累计金额", "本月金额"},
        {CellValue::number(2), 0, false, "本年累计金额", "本月金额"}, {CellValue(), 1, false, "本年累计金额", "本季金额"},
        {CellValue::number(1), 1, true, "本季金额", "本年累计金额"},
    };
    for (const Case& k : cases) {
        make(0, {{2025, 1, "记-1", "5001", "主营业务收入", 0, 7}, {2025, 1, "记-1", "1002", "银行存款", 7, 0},
                 {2025, 3, "记-1", "5001", "主营业务收入", 0, 10}, {2025, 3, "记-1", "1002", "银行存款", 10, 0}});
        S::setSetting(*wb, S::SwapIncomeColumns, k.c55);
        if (k.quarter) period(1, 3, 1);
        ASSERT_EQ(runIncomeStatementSmallEnterprise(app::state()), Result::Completed) << answers.lastMessage().toStdString();
        const double periodAmount = k.quarter ? 17 : 10;
        EXPECT_DOUBLE_EQ(at(5, k.swapped ? 3 : 4), periodAmount);
        EXPECT_DOUBLE_EQ(at(5, k.swapped ? 4 : 3), 17);
        EXPECT_EQ(text(out(), "C4"), QString::fromUtf8(k.c4));
        EXPECT_EQ(text(out(), "D4"), QString::fromUtf8(k.d4));
        EXPECT_TRUE(text(out(), "A2").startsWith(vb::Space(45)));
        TearDown();
    }
}

TEST_F(VariantBook, PreviousYearColumnAndItsStops) {
    make(0, {{2023, 3, "记-1", "", "", 1, 0},   // two years back: ignored
             {2024, 2, "记-1", "5001", "主营业务收入", 0, 30}, {2024, 2, "记-1", "1002", "银行存款", 30, 0},
             {2024, 5, "记-1", "5001", "主营业务收入", 0, 99}, {2024, 5, "记-1", "1002", "银行存款", 99, 0}});
    ASSERT_EQ(runIncomeStatementSmallEnterprise(app::state()), Result::Completed) << answers.lastMessage().toStdString();
    EXPECT_DOUBLE_EQ(at(5, 5), 30);   // January to March of 2024 only
    EXPECT_TRUE(out()->Cells(5, 3).Value().isEmpty());
    TearDown();
    make(0, {{2024, 2, "记-1", "", "", 1, 0}});
    EXPECT_EQ(runIncomeStatementSmallEnterprise(app::state()), Result::Stopped);
    EXPECT_TRUE(answers.lastMessage().contains(QStringLiteral("凭证表第  3  行")));
    EXPECT_EQ(out(), nullptr);
}

TEST_F(VariantBook, OfWhichLinesOfSubAccountsArePositive) {
    make(0, {{2025, 3, "记-1", "540301", "消费税", 12, 0},     {2025, 3, "记-1", "2221", "应交税费", 0, 12},
             {2025, 3, "记-2", "560105", "广告费", 20, 0},      {2025, 3, "记-2", "1002", "银行存款", 0, 20},
             {2025, 3, "记-3", "560209", "业务招待费", 30, 0},  {2025, 3, "记-3", "1002", "银行存款", 0, 30},
             {2025, 3, "记-4", "560303", "利息支出", 40, 0},    {2025, 3, "记-4", "1002", "银行存款", 0, 40}});
    ASSERT_EQ(runIncomeStatementSmallEnterprise(app::state()), Result::Completed);
    struct Case { int line; double amount; };
    for (const Case& k : {Case{4, 12}, Case{13, 20}, Case{16, 30}, Case{19, 40}, Case{3, 12}, Case{14, 30}, Case{18, 40}})
        EXPECT_DOUBLE_EQ(at(k.line + 4, 4), k.amount) << "line " << k.line;
}

TEST_F(VariantBook, VersionGateChangesNothing) {
    make(0, {{2025, 3, "记-1", "5001", "主营业务收入", 0, 10}, {2025, 3, "记-1", "1002", "银行存款", 10, 0}});
    wb->Sheets(QStringLiteral("利润表模板04"))->Delete();
    const QStringList chartBefore = snapshot(chart(), 40, 28);
    for (auto run : {&runIncomeStatementSmallEnterprise, &runIncomeStatement04}) {
        answers.clear();
        EXPECT_EQ(run(app::state()), Result::Stopped);
        EXPECT_TRUE(answers.lastMessage().contains(QStringLiteral("方案一")));
        EXPECT_EQ(out(), nullptr);
        EXPECT_EQ(snapshot(chart(), 40, 28), chartBefore);
    }
}

// A missing sheet stops each command with a message naming it, and leaves the workbook and
// the previous 利润表 as they were.
TEST_F(VariantBook, MissingSheetStopsWithItsNameAndChangesNothing) {
    struct Case { const char* command; Result (*run)(app::AppState&); const char* sheet; bool rename; };
    const Case cases[] = {
        {"原制度格式", runIncomeStatementOldFormat, "账套基础信息表", false},
        {"原制度格式", runIncomeStatementOldFormat, "利润表模板02", false},
        {"原制度格式", runIncomeStatementOldFormat, "科目设置表", true},
        {"原制度格式", runIncomeStatementOldFormat, "凭证表", true},
        {"小企业准则", runIncomeStatementSmallEnterprise, "账套基础信息表", false},
        {"小企业准则", runIncomeStatementSmallEnterprise, "利润表模板03", false},
        {"小企业准则", runIncomeStatementSmallEnterprise, "凭证表", true},
        {"利润表04", runIncomeStatement04, "账套基础信息表", false},
        {"利润表04", runIncomeStatement04, "科目设置表", true},
        {"利润表04", runIncomeStatement04, "凭证表", true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.command) + " without " + k.sheet);
        make(0, {{2025, 3, "记-1", "5001", "主营业务收入", 0, 10}, {2025, 3, "记-1", "1002", "银行存款", 10, 0}});
        chart()->Cells(2, L::ccReportLine4).setValue(tx("旧表头"));   // 利润表04 would repair it
        Worksheet* old = wb->addSheet(kIncomeSheet, nullptr, wb->Sheets(1));
        old->Cells(1, 1).setValue(tx("旧利润表"));
        Worksheet* gone = wb->Sheets(QString::fromUtf8(k.sheet));
        if (k.rename) gone->setName(gone->Name() + QStringLiteral("旧"));
        else gone->Delete();
        Worksheet* chartSheet = wb->findSheet(L::kChartSheet) ? chart() : wb->Sheets(QStringLiteral("科目设置表旧"));
        const QStringList chartBefore = snapshot(chartSheet, 40, 29);
        const int sheets = wb->SheetCount();
        answers.clear();
        EXPECT_EQ(k.run(app::state()), Result::Stopped);
        EXPECT_TRUE(answers.messages().join(QStringLiteral("|")).contains(QString::fromUtf8(k.sheet)))
            << answers.messages().join(QStringLiteral("|")).toStdString();
        EXPECT_EQ(wb->SheetCount(), sheets);
        ASSERT_NE(out(), nullptr);
        EXPECT_EQ(text(out(), "A1"), QStringLiteral("旧利润表"));
        EXPECT_EQ(snapshot(chartSheet, 40, 29), chartBefore);
        TearDown();
    }
}

// A write that fails (here: a protected template, so its copy refuses the figures) ends each
// income statement with the failure's message, not as done: the previous 利润表, the sheet
// that was active and the template stay, and no half-written copy is left behind.
TEST_F(VariantBook, AFailedWriteKeepsThePreviousStatementAndTheActiveSheet) {
    struct Case { const char* command; Result (*run)(app::AppState&); const char* templateSheet; };
    const Case cases[] = {
        {"新准则格式", runIncomeStatement, "利润表模板01"},
        {"原制度格式", runIncomeStatementOldFormat, "利润表模板02"},
        {"小企业准则", runIncomeStatementSmallEnterprise, "利润表模板03"},
        {"利润表04", runIncomeStatement04, "利润表模板04"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.command);
        make(0, {{2025, 3, "记-1", "5001", "主营业务收入", 0, 10}, {2025, 3, "记-1", "1002", "银行存款", 10, 0}});
        ASSERT_EQ(k.run(app::state()), Result::Completed) << answers.lastMessage().toStdString();
        out()->Cells(10, 10).setValue(tx("previous"));
        const QStringList before = snapshot(out(), 40, 10);
        chart()->Activate();
        const int sheets = wb->SheetCount();
        Worksheet* tmpl = wb->Sheets(QString::fromUtf8(k.templateSheet));
        tmpl->Protect();
        answers.clear();
        EXPECT_EQ(k.run(app::state()), Result::Stopped);
        EXPECT_TRUE(answers.lastMessage().contains(QStringLiteral("受保护"))) << answers.lastMessage().toStdString();
        ASSERT_NE(out(), nullptr);
        EXPECT_EQ(snapshot(out(), 40, 10), before);
        EXPECT_EQ(wb->ActiveSheet(), chart());
        EXPECT_EQ(wb->SheetCount(), sheets);
        EXPECT_EQ(tmpl->Visible(), sheet::xlSheetHidden);
        TearDown();
    }
}

// ---- the item statement ----

TEST(DecimalValue, ReadsTheLeadingDecimalNumber) {
    struct Case { const char* text; double value; };
    const Case cases[] = {{"1001", 1001}, {" 1001", 1001}, {"1001 客户甲", 1001}, {"1001001", 1001001},
                          {"", 0},        {"客户", 0},      {"&H10", 0},           {"12.5元", 12.5}};
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(decimalValue(QString::fromUtf8(c.text)), c.value) << c.text;
    const AuxItem item = auxItemOf(QStringLiteral("1001    客户甲"));
    EXPECT_DOUBLE_EQ(item.code, 1001);
    EXPECT_EQ(item.name, QStringLiteral("1001 客户甲"));
}

TEST_F(VariantBook, ItemStatementSumsOnlyThatItem) {
    make(0, {{2025, 3, "记-1", "5001", "主营业务收入", 0, 1, "1001"},
             {2025, 3, "记-1", "5001", "主营业务收入", 0, 2, "1001 客户甲"},
             {2025, 3, "记-1", "5001", "主营业务收入", 0, 4, "1001001"},
             {2025, 3, "记-1", "5001", "主营业务收入", 0, 8},
             {2025, 3, "记-1", "1002", "银行存款", 15, 0}});
    itemCaption = QStringLiteral("1001    客户甲");
    app::state().ledger.g_auxItemName = QStringLiteral("旧");
    ASSERT_EQ(runIncomeStatementSmallEnterprise(app::state()), Result::Completed) << answers.lastMessage().toStdString();
    EXPECT_DOUBLE_EQ(at(5, 4), 3);
    EXPECT_EQ(text(out(), "A3"), QStringLiteral(" 编制单位： 1001 客户甲"));
    EXPECT_TRUE(app::state().ledger.g_auxItemName.isEmpty());
    EXPECT_DOUBLE_EQ(app::state().ledger.g_auxItemCode, 1001);
    EXPECT_EQ(itemCaption, QStringLiteral("1001    客户甲"));
}

// A stopped item statement also leaves the name empty and the code as the label gave it.
TEST_F(VariantBook, ItemNameIsEmptiedAfterAStoppedRunToo) {
    make(0, {{2025, 3, "记-1", "5001", "主营业务收入", 0, 1, "1001"}, {2025, 3, "记-1", "", "", 1, 0}});
    itemCaption = QStringLiteral("1001    客户甲");
    EXPECT_EQ(runIncomeStatementSmallEnterprise(app::state()), Result::Stopped);
    EXPECT_TRUE(app::state().ledger.g_auxItemName.isEmpty());
    EXPECT_DOUBLE_EQ(app::state().ledger.g_auxItemCode, 1001);
    EXPECT_EQ(itemCaption, QStringLiteral("1001    客户甲"));
    EXPECT_EQ(out(), nullptr);
}

// ---- 利润表04 ----

// Interest income (line 9) counts credit minus debit; interest expense (line 8) by its
// account's 余额方向, positive. The 小企业准则 form's line 19 (其中：利息费用（收入以“-”号填列）)
// holds both accounts of the preset chart: interest expense less interest income.
TEST_F(VariantBook, Form04InterestLinesArePositive) {
    make(0, {{2025, 3, "记-1", "560301", "利息收入", 0, 50}, {2025, 3, "记-1", "1002", "银行存款", 50, 0},
             {2025, 3, "记-2", "560303", "利息支出", 80, 0}, {2025, 3, "记-2", "1002", "银行存款", 0, 80},
             {2025, 3, "记-3", "560303", "利息支出", 0, 5}, {2025, 3, "记-3", "1002", "银行存款", 5, 0}});
    ASSERT_EQ(runIncomeStatementSmallEnterprise(app::state()), Result::Completed) << answers.lastMessage().toStdString();
    const double line19 = at(23, 3);
    ASSERT_EQ(runIncomeStatement04(app::state()), Result::Completed) << answers.lastMessage().toStdString();
    EXPECT_DOUBLE_EQ(at(13, 3), 50);    // line 9
    EXPECT_DOUBLE_EQ(at(12, 3), 75);    // line 8
    EXPECT_DOUBLE_EQ(line19, 25);       // 75 less 50
    EXPECT_DOUBLE_EQ(at(12, 3) - at(13, 3), line19);
    EXPECT_DOUBLE_EQ(at(11, 3), 25);    // line 7 财务费用, debit minus credit
}

TEST_F(VariantBook, Form04FillsReportLinesAfterTheChecks) {
    make(0, {{2025, 3, "记-1", "5403", "税金及附加", 5, 0}, {2025, 3, "记-1", "2221", "应交税费", 0, 5}});
    Worksheet* c = chart();
    c->Cells(2, L::ccReportLine4).setValue(tx("旧表头"));
    c->Cells(5, L::ccUsedNote).setNumberFormat(QStringLiteral("0.0"));
    const int tax = chartRow("5403"), interest = chartRow("560301"), expense = chartRow("560303"), income = chartRow("5001");
    for (int r : {tax, interest, expense}) c->Cells(r, L::ccReportLine4).setValue(CellValue());
    c->Cells(tax, 3).setValue(tx("营业税金及附加"));       // not in the preset: the name rule gives 3
    c->Cells(income, L::ccReportLine4).setFormula(QStringLiteral("=0+1"));   // a formula the fill does not set
    ASSERT_EQ(runIncomeStatement04(app::state()), Result::Completed) << answers.lastMessage().toStdString();
    EXPECT_EQ(text(c, "AB2"), kReportLine4Header);
    EXPECT_EQ(c->Cells(5, L::ccReportLine4).NumberFormat(), QStringLiteral("0.0"));
    EXPECT_DOUBLE_EQ(c->Cells(tax, L::ccReportLine4).Value().asNumber(), 3);
    EXPECT_DOUBLE_EQ(c->Cells(interest, L::ccReportLine4).Value().asNumber(), 9);
    EXPECT_DOUBLE_EQ(c->Cells(expense, L::ccReportLine4).Value().asNumber(), 8);
    EXPECT_EQ(c->Cells(income, L::ccReportLine4).Formula(), QStringLiteral("=0+1"));
    EXPECT_DOUBLE_EQ(at(7, 3), 5);
}

TEST_F(VariantBook, Form04FillRulesOnTheBlock) {
    // template names first, then the rules in order; interest rows only under 财务费用
    make(0, {});
    Worksheet* c = chart();
    struct Row { const char* code; int level; const char* name; const char* category; };
    const Row rows[] = {{"5701", 1, "其他业务支出及税金及附加", "损益类"}, {"5702", 1, "主营业务成本", "损益类"},
                        {"5703", 1, "以前年度损益调整", "损益类"},          {"5704", 1, "资产减值损失", "损益类"},
                        {"5705", 1, "管理费用", "损益类"},                  {"570501", 2, "利息收入", "损益类"},
                        {"5706", 1, "财务费用", "损益类"},                  {"570601", 2, "利息", "损益类"},
                        {"570602", 2, "利息收入", "费用类"},                {"5707", 1, "", "损益类"},
                        {"5708", 1, "营业外支出", "损益类"}};
    const double expected[] = {2, 2, 50, 14, 5, 0, 7, 8, 0, 0, 0};
    int r = 3;
    for (const Row& x : rows) {
        for (int col = 1; col <= 28; ++col) c->Cells(r, col).setValue(CellValue());
        c->Cells(r, 1).setValue(tx(x.code));
        c->Cells(r, 2).setValue(CellValue::number(x.level));
        c->Cells(r, 3).setValue(tx(x.name));
        c->Cells(r, 4).setValue(tx(x.category));
        ++r;
    }
    readers::SheetColumns block(*c, {L::ccCode, L::ccLevel, L::ccName, L::ccCategory, L::ccReportLine4});
    fillReportLines04(block, presetLines04(wb->Sheets(L::kChartTemplate01)));
    for (int i = 0; i < int(std::size(rows)); ++i) {
        double v = 0;
        readers::cellNumber(block.at(3 + i, L::ccReportLine4), &v);
        EXPECT_DOUBLE_EQ(v, expected[i]) << rows[i].code;
    }
    // every level-1 line filled: no trigger, sub-accounts stay empty
    readers::SheetColumns filled(*wb->Sheets(L::kChartTemplate01), {L::ccCode, L::ccLevel, L::ccName, L::ccCategory, L::ccReportLine4});
    const int interest = chartRow("560301");
    filled.set(interest, L::ccReportLine4, CellValue());
    EXPECT_TRUE(fillReportLines04(filled, {}).empty());
}

// Without 科目设置表模板01 only the name rules fill column AB: an account that only the
// preset chart knows stays without its line, and the level-1 check then stops the run before
// the rules' lines are written.
TEST_F(VariantBook, Form04WithoutThePresetChartUsesTheNameRulesOnly) {
    make(0, {{2025, 3, "记-1", "5401", "主营业务成本", 9, 0}, {2025, 3, "记-1", "1405", "库存商品", 0, 9}});
    wb->Sheets(L::kChartTemplate01)->Delete();
    const int cost = chartRow("5401"), tax = chartRow("5403");
    for (int r : {cost, tax}) chart()->Cells(r, L::ccReportLine4).setValue(CellValue());
    EXPECT_EQ(runIncomeStatement04(app::state()), Result::Stopped);
    EXPECT_TRUE(answers.lastMessage().contains(QStringLiteral("5401"))) << answers.lastMessage().toStdString();
    EXPECT_TRUE(chart()->Cells(tax, L::ccReportLine4).Value().isEmpty());
    EXPECT_EQ(out(), nullptr);

    chart()->Cells(cost, L::ccReportLine4).setValue(2.0);
    ASSERT_EQ(runIncomeStatement04(app::state()), Result::Completed) << answers.lastMessage().toStdString();
    EXPECT_DOUBLE_EQ(chart()->Cells(tax, L::ccReportLine4).Value().asNumber(), 3);
    EXPECT_DOUBLE_EQ(at(6, 3), 9);
}

TEST_F(VariantBook, Form04StopLeavesChartAndStatementAsTheyWere) {
    make(0, {{2025, 3, "记-1", "5001", "主营业务收入", 0, 10}, {2025, 3, "记-1", "", "", 10, 0}});
    chart()->Cells(2, L::ccReportLine4).setValue(tx("旧表头"));
    chart()->Cells(chartRow("560301"), L::ccReportLine4).setValue(CellValue());
    chart()->Cells(chartRow("5403"), L::ccReportLine4).setValue(CellValue());
    Worksheet* old = wb->addSheet(kIncomeSheet, nullptr, wb->Sheets(1));
    old->Cells(1, 1).setValue(tx("旧利润表"));
    const QStringList before = snapshot(chart(), 120, 29);
    EXPECT_EQ(runIncomeStatement04(app::state()), Result::Stopped);
    EXPECT_EQ(snapshot(chart(), 120, 29), before);
    EXPECT_EQ(text(out(), "A1"), QStringLiteral("旧利润表"));
}

// ---- the templates ----

// Indents are full-width blanks, so that indented captions line up under the CJK text above
// them in any font: no caption starts with an ASCII blank, and the lines under 减：, 其中： and
// the lines under 其中： start where the text after those words starts.
TEST(MoreIncomeTemplates, CaptionsIndentWithFullWidthBlanks) {
    struct Case { int system; const char* sheet; int row; int indent; const char* text; };
    const Case cases[] = {
        {0, "利润表模板02", 6, 1, "减：主营业务成本"},    {0, "利润表模板02", 7, 3, "主营业务税金及附加"},
        {0, "利润表模板03", 6, 1, "减：营业成本"},        {0, "利润表模板03", 7, 3, "税金及附加"},
        {0, "利润表模板03", 8, 4, "其中：消费税"},        {0, "利润表模板03", 9, 7, "城市维护建设税"},
        {0, "利润表模板03", 24, 1, "加：投资收益（损失以“-”号填列）"},
        {0, "利润表模板04", 12, 4, "其中：利息费用"},     {0, "利润表模板04", 13, 7, "利息收入"},
        {10, "利润表模板11", 7, 0, "其中：捐赠收入"},     {10, "利润表模板11", 8, 3, "会费收入"},
    };
    const QChar fullWidth(0x3000);
    for (int system : {0, 10}) {
        sheet::Workbook* wb = tpl::buildAccountSet(app::spreadsheetApplication(), system);
        for (const QString& name : tpl::moreIncomeTemplateSheets(system)) {
            Worksheet* ws = wb->Sheets(name);
            for (int r = 5; r <= 40; ++r) {
                const CellValue v = ws->Cells(r, 1).Value();
                EXPECT_FALSE(v.isText() && v.asText().startsWith(QLatin1Char(' '))) << name.toStdString() << " A" << r;
            }
        }
        for (const Case& c : cases) {
            if (c.system != system) continue;
            const QString caption = wb->Sheets(QString::fromUtf8(c.sheet))->Cells(c.row, 1).Value().asText();
            EXPECT_EQ(caption, QString(c.indent, fullWidth) + QString::fromUtf8(c.text)) << c.sheet << " A" << c.row;
        }
        wb->Close(false);
    }
}

// ---- the spreadsheet layer ----

TEST(SheetFormats, TwoDecimalsWithoutLeadingZeroAndFormatPaste) {
    struct Case { double v; const char* shown; };
    for (const Case& c : {Case{0.5, ".50"}, Case{1234.5, "1234.50"}, Case{-12, "-12.00"}, Case{0, ".00"}})
        EXPECT_EQ(sheet::formatValue(CellValue::number(c.v), QStringLiteral(".00"), false), QString::fromUtf8(c.shown)) << c.v;
    sheet::Workbook* wb = app::spreadsheetApplication().Add();
    Worksheet* ws = wb->Sheets(1);
    ws->Cells(4, 27).setNumberFormat(QStringLiteral("0.000"));
    ws->Cells(4, 28).setValue(CellValue::number(7));
    ws->Columns(27).Copy();
    ws->RangeA1(QStringLiteral("AB:AC")).PasteSpecial(sheet::xlPasteFormats, sheet::xlPasteSpecialOperationNone, false, false);
    EXPECT_EQ(ws->Cells(4, 28).NumberFormat(), QStringLiteral("0.000"));
    EXPECT_EQ(ws->Cells(4, 29).NumberFormat(), QStringLiteral("0.000"));
    EXPECT_DOUBLE_EQ(ws->Cells(4, 28).Value().asNumber(), 7);   // values stay
    wb->Close(false);
}

} // namespace
