// End to end on the sample account set (January to March 2025): every account's ledger
// agrees with 科目余额表, its totals with its lines, and its general ledger with its detail.

#include "fixture.h"

#include "app/core/appstate.h"
#include "app/core/attach.h"
#include "app/core/codestructure.h"
#include "common/amount.h"
#include "platform/sheet/model.h"
#include "workbook/balances/commands.h"
#include "workbook/balances/ui/tablecommands.h"
#include "workbook/balances/hooks.h"
#include "sheetlayout/layout.h"
#include "workbook/ledgers/ui/handlers.h"
#include "workbook/ledgers/builder.h"

#include <QDir>
#include <QFileInfo>

namespace ledgertest {
namespace {

using ledgers::RowKind;
using zt::test::cellNumber;
using zt::test::cellText;

// Amounts are compared as whole cents, so that sums over many lines do not drift as doubles would.
// A cell that holds no number, such as an empty debit, counts as 0.
qint64 cents(const sheet::CellValue& v) { return v.isNumber() ? common::Amount::of(v.asNumber()).cents() : 0; }

TEST(LedgerSample, LedgersAgreeWithTheBalanceTable) {
    zt::test::resetAll();
    const QString path = QDir(qEnvironmentVariable("ZT_BIN_DIR")).filePath(QStringLiteral("templates/示例账套.xlsx"));
    // Stops here if the sample is not there, before anything tries to open it.
    ASSERT_TRUE(QFileInfo::exists(path)) << path.toStdString();
    ui::ScriptedAnswerer answers;
    sheet::Workbook* wb = app::spreadsheetApplication().Open(path);
    app::attachWorkbook(wb);
    app::AttachSpreadsheet();
    app::LoadCodeStructure(*wb);
    auto& st = app::state();
    // The balance table is built for the last voucher month alone, so its closing balances stand
    // at the same point as the last line of each ledger. The period must be set before the table
    // is run.
    st.period.g_reportYear = st.link.g_lastVoucherYear;
    st.period.g_reportStartMonth = st.period.g_reportEndMonth = st.link.g_lastVoucherMonth;
    st.flags.g_showAuxDetail = 0;
    balances::runAccountBalanceTable(app::state());
    sheet::Worksheet& table = *wb->findSheet(balances::kBalanceSheet);

    // The chart and the vouchers are read once and shared by every account in the loop.
    const readers::SheetColumns chart(*wb->Sheets(layout::kChartSheet), ledgers::chartColumns());
    const readers::SheetColumns vouchers(*wb->Sheets(layout::kVoucherSheet), ledgers::voucherColumns());
    const readers::SheetColumns none;
    int checked = 0;
    for (int r = 6; !cellText(table, r, 1).isEmpty(); ++r) {
        const QString code = cellText(table, r, 1).trimmed();
        // Skips rows whose first cell is not a plain account code. The row loop tests the
        // untrimmed text, so a cell of blanks gets this far; the empty check must come before
        // at(0).
        if (code.contains(QLatin1Char(' ')) || code.isEmpty() || !code.at(0).isDigit()) continue;
        SCOPED_TRACE(code.toStdString());
        ledgers::LineInput in;
        in.account = ledgers::findAccount(chart, code, 4, 1);
        in.startYear = 2025;
        const auto lines = ledgers::buildLines(chart, vouchers, none, in);
        // Columns 9 and 10 hold the closing debit and credit. A ledger shows its balance on the
        // account's own side, so the sign turns for credit accounts: 0 and 250 give a net of -250
        // and a closing balance of 250.
        const qint64 net = common::Amount::of(cellNumber(table, r, 9)).cents() - common::Amount::of(cellNumber(table, r, 10)).cents();
        const qint64 closing = in.account.debitSide() ? net : -net;
        // An account without any lines must close at 0 in the table too; the check for empty also
        // keeps back() off an empty vector.
        EXPECT_EQ(lines.empty() ? 0 : cents(lines.back().field(8)), closing);
        // Each balance steps by its line; 平 exactly at 0; each month total sums its lines.
        qint64 balance = 0, dr = 0, cr = 0;
        for (const auto& l : lines) {
            switch (l.kind) {
            // The opening row sets the running balance and adds nothing to the month's debit and
            // credit sums.
            case RowKind::Opening: balance = cents(l.field(8)); break;
            case RowKind::Detail: {
                const qint64 step = cents(l.field(5)) - cents(l.field(6));
                balance += in.account.debitSide() ? step : -step;
                dr += cents(l.field(5));
                cr += cents(l.field(6));
                EXPECT_EQ(cents(l.field(8)), balance);
                break;
            }
            case RowKind::MonthTotal:
                EXPECT_EQ(cents(l.field(5)), dr);
                EXPECT_EQ(cents(l.field(6)), cr);
                // The sums start again only after the comparison, so each month total is held
                // against its own lines alone.
                dr = cr = 0;
                break;
            // The amounts of a year total are not compared, but its 平 mark is still checked below.
            case RowKind::YearTotal: break;
            }
            if (l.kind != RowKind::Opening) {
                EXPECT_EQ(l.field(7).asText() == QStringLiteral("平"), cents(l.field(8)) == 0);
            }
        }
        ++checked;
    }
    // Guards against a loop that skipped every row and so compared nothing.
    EXPECT_GT(checked, 20);
}

class LedgerSampleFrame : public ::testing::Test {
protected:
    void SetUp() override {
        zt::test::resetAll();
        const QString path = QDir(qEnvironmentVariable("ZT_BIN_DIR")).filePath(QStringLiteral("templates/示例账套.xlsx"));
        wb = app::spreadsheetApplication().Open(path);
        app::attachWorkbook(wb);
        app::state().ledger.g_auxMode = 1;
    }
    // The tests change the shared app::state(), for example g_shownLedgerType; the reset keeps
    // that from reaching the next test.
    void TearDown() override { zt::test::resetAll(); }
    sheet::Workbook* wb = nullptr;
    ui::ScriptedAnswerer answers;
};

// The general ledger holds exactly the detail ledger's rows without a voucher number.
TEST_F(LedgerSampleFrame, GeneralLedgerIsTheDetailWithoutVoucherNumbers) {
    ASSERT_TRUE(ledgersui::buildLedger(app::state(), QStringLiteral("1002"), nullptr));
    // The rows are copied out as text because the second build writes to the same sheet.
    QList<QStringList> detail;
    sheet::Worksheet* ws = wb->findSheet(ledgers::kDetailSheet);
    for (int r = 6; !cellText(*ws, r, 1).isEmpty(); ++r)
        if (cellText(*ws, r, 3).isEmpty()) {
            QStringList row;
            for (int c = 1; c <= 8; ++c) row << cellText(*ws, r, c);
            detail << row;
        }
    app::state().ledger.g_shownLedgerType = 2;
    ASSERT_TRUE(ledgersui::buildLedger(app::state(), QStringLiteral("1002"), nullptr));
    // The sheet is looked up again after the second build rather than relying on the earlier
    // pointer.
    ws = wb->findSheet(ledgers::kDetailSheet);
    QList<QStringList> general;
    for (int r = 6; !cellText(*ws, r, 1).isEmpty(); ++r) {
        QStringList row;
        for (int c = 1; c <= 8; ++c) row << cellText(*ws, r, c);
        general << row;
    }
    EXPECT_EQ(general, detail);
    // Two empty lists would also be equal, so a minimum number of rows is required.
    EXPECT_GT(general.size(), 3);
}

// The other receivable 1221 with its item 4001 opens at 3000.
TEST_F(LedgerSampleFrame, ItemLedgerOpensAtTheItemsOpening) {
    auto& o = app::state().ledger;
    o.g_ledgerRequested = -1;
    // buildLedger gets an empty account below, so the account comes from this request text: the
    // code, blanks, then the name.
    o.g_ledgerRequestAccount = QStringLiteral("1221          其他应收款");
    o.g_auxMode = 2;
    o.g_auxItemCode = 4001;
    o.g_auxItemName = QStringLiteral("4001");
    ASSERT_TRUE(ledgersui::buildLedger(app::state(), QString(), nullptr)) << answers.lastMessage().toStdString();
    sheet::Worksheet* ws = wb->findSheet(ledgers::kDetailSheet);
    // Row 6 is the first ledger row below the headings, so the opening row must stand there.
    EXPECT_EQ(cellText(*ws, 6, 4), ledgers::openingLabel());
    EXPECT_EQ(cellText(*ws, 6, 8), QStringLiteral("3000"));
}

} // namespace
} // namespace ledgertest
