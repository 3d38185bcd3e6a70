// End to end on the sample account set (January to March 2025): the preview of every level-1
// account opens with its opening balance, totals each month's lines and ends on the balance
// engine's March closing balance.

#include "treebook.h"

#include "app/core/appstate.h"
#include "app/core/attach.h"
#include "app/core/balancerequest.h"
#include "app/core/codestructure.h"
#include "platform/sheet/model.h"
#include "platform/ui/core/dialogs.h"
#include "workbook/balances/engine.h"
#include "workbook/balances/engine.h"
#include "sheetlayout/layout.h"
#include "sheetlayout/readers/cells.h"
#include "workbook/vouchers/accounttree.h"
#include "workbook/vouchers/ledgerpreview.h"
#include "support/test_env.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <gtest/gtest.h>

namespace {

// Amounts are compared as whole cents: "730,320.50" loses its comma and becomes 73032050. Rounding
// is needed because the product of a double and 100 can fall just beside the whole number. The
// text is copied first because remove() changes the string it is called on.
qint64 cents(const QString& amount) { return amount.isEmpty() ? 0 : qRound64(QString(amount).remove(QLatin1Char(',')).toDouble() * 100); }
// A cell that does not read as a number counts as zero, like the empty text above.
qint64 cents(const sheet::CellValue& v) {
    double d = 0;
    return readers::cellNumber(v, &d) ? qRound64(d * 100) : 0;
}

} // namespace

TEST(TreeSample, PreviewAgreesWithTheChartAndTheBalanceEngine) {
    app::resetState();
    const QString path = QDir(qEnvironmentVariable("ZT_BIN_DIR")).filePath(QStringLiteral("templates/示例账套.xlsx"));
    ASSERT_TRUE(QFileInfo::exists(path)) << path.toStdString();
    ui::ScriptedAnswerer answers;
    sheet::Workbook* wb = app::spreadsheetApplication().Open(path);
    app::attachWorkbook(wb);
    // The state read below, such as the last voucher's year and month and the digits of each code
    // level, has to be filled before the period and the tree are built from it.
    app::AttachSpreadsheet();
    app::LoadCodeStructure(*wb);
    app::AppState& st = app::state();
    st.period.g_reportYear = st.link.g_lastVoucherYear;
    st.period.g_reportStartMonth = 1;
    st.period.g_reportEndMonth = st.link.g_lastVoucherMonth;
    ASSERT_EQ(st.link.g_lastVoucherMonth, 3);
    balances::BalanceRequest request = app::balanceRequest(st);
    request.items = false;
    const balances::BalanceReport report = balances::computeAccountBalances(*wb, request);
    ASSERT_TRUE(report.ok());
    // The map points into report.rows, so the report must stay alive and unchanged while the map
    // is used.
    QHash<QString, const balances::BalanceRow*> rowOf;
    for (const balances::BalanceRow& row : report.rows) rowOf.insert(row.code, &row);

    // Chart and voucher columns are read once and shared by the previews of all accounts in the
    // loop.
    const readers::SheetColumns chart(*wb->Sheets(layout::kChartSheet), vouchers::previewChartColumns());
    const readers::SheetColumns lines(*wb->Sheets(layout::kVoucherSheet), vouchers::previewVoucherColumns());
    const vouchers::AccountTree tree =
        vouchers::buildAccountTree(readers::SheetColumns(*wb->Sheets(layout::kChartSheet), vouchers::treeChartColumns()),
                                   readers::SheetColumns(*wb->Sheets(layout::kVoucherSheet), vouchers::treeVoucherColumns()),
                                   st.link.g_lastVoucherRow, vouchers::UsedFilter::All, st.params.g_dicLevelDigits);
    ASSERT_TRUE(tree.messages.isEmpty());
    int checked = 0;
    for (const vouchers::TreeRow& node : tree.rows) {
        if (node.depth != 0) continue;
        SCOPED_TRACE(node.code.toStdString());
        vouchers::PreviewRequest rq{node.code, false, 2025, 2025, st.link.g_firstVoucherYear, st.link.g_lastVoucherYear};
        const vouchers::Preview p = vouchers::buildPreview(chart, lines, rq);
        // Balances are signed towards the account's own side. An account with 贷 shows credit minus
        // debit, so an opening credit of 300 reads as +300 and not as -300.
        const bool debitSide = p.account.direction == QStringLiteral("借");
        // the opening line carries 科目设置表's opening on the account's side
        const qint64 openDr = cents(chart.at(node.row, layout::ccOpenDebit)), openCr = cents(chart.at(node.row, layout::ccOpenCredit));
        // Asks whether a cell is filled, not whether it differs from zero, so an opening entered
        // as 0 still needs its opening line.
        const bool hasOpening = !chart.at(node.row, layout::ccOpenDebit).isEmpty() || !chart.at(node.row, layout::ccOpenCredit).isEmpty();
        // A preview row is tab-separated: 1 is the month, 3 the voucher number, 4 the summary, 5
        // the debit, 6 the credit, 7 the side and 8 the balance. first() relies on the preview
        // having at least one row.
        const QStringList first = p.rows.first().split(QLatin1Char('\t'));
        if (hasOpening) {
            EXPECT_EQ(first[4], vouchers::kOpeningText);
            EXPECT_EQ(cents(first[8]), debitSide ? openDr - openCr : openCr - openDr);
        }
        // each month total sums the lines above it since the last total
        qint64 dr = 0, cr = 0, last = hasOpening ? cents(first[8]) : 0;
        for (const QString& row : p.rows) {
            const QStringList c = row.split(QLatin1Char('\t'));
            if (c[4] == vouchers::kMonthTotalText) {
                EXPECT_EQ(cents(c[5]), dr) << qPrintable(row);
                EXPECT_EQ(cents(c[6]), cr) << qPrintable(row);
                dr = cr = 0;
            } else if (!c[3].isEmpty()) {
                dr += cents(c[5]);
                cr += cents(c[6]);
            }
            // 平 stands for a zero balance, so the balance column is not read there. Rows without a
            // month leave the last balance as it was.
            if (!c[1].isEmpty()) last = c[7] == QStringLiteral("平") ? 0 : cents(c[8]);
        }
        // the last balance is the engine's March closing balance on the account's side (the
        // engine leaves out an account without opening or lines)
        const balances::BalanceRow* r = rowOf.value(node.code);
        // value() gives a null pointer for a code the engine left out, which counts as zero. The
        // net is debit minus credit, so it is negated for a credit account: a closing credit of
        // 300.00 is -30000 here and 30000 in the preview.
        const qint64 net = r ? (r->figures.closingDebit - r->figures.closingCredit).cents() : 0;
        EXPECT_EQ(last, debitSide ? net : -net);
        ++checked;
    }
    // Keeps the test from passing on a tree with few or no level-1 accounts.
    EXPECT_GT(checked, 30);
    EXPECT_TRUE(answers.messages().isEmpty());
    wb->Close(false);
    app::resetState();
}

// booktool prints what the windows show, from the same code.
TEST(TreeSample, BooktoolTreeAndPreview) {
    const QDir bin(qEnvironmentVariable("ZT_BIN_DIR"));
    const QString sample = bin.filePath(QStringLiteral("templates/示例账套.xlsx"));
    struct Case { const char* name; QStringList args; int exit; QStringList firstLines; };
    // The expected lines are only the start of the output, and the two refused calls check nothing
    // but exit code 2. The general ledger's figures fit together: 730,320.50 + 155,122.45 -
    // 220,041.80 = 665,401.15.
    const Case cases[] = {
        {"tree", {"tree", sample}, 0, {"1001  库存现金", "1002  银行存款", "  100201  工商银行"}},
        {"used accounts", {"tree", sample, "--used"}, 0, {"1001  库存现金", "1002  银行存款", "  100201  工商银行"}},
        {"preview", {"preview", sample, "1002"}, 0, {"1\t2025-01\t1\t\t                    期初余额\t\t\t借\t730,320.50"}},
        {"general ledger", {"preview", sample, "1002", "--general", "--years", "2025"}, 0,
         {"1\t2025-01\t1\t\t                    期初余额\t\t\t借\t730,320.50", "2\t2025-01\t\t\t                    本月合计\t155,122.45\t220,041.80\t借\t665,401.15"}},
        {"bad years", {"preview", sample, "1002", "--years", "2025-"}, 2, {}},
        {"bad switch", {"tree", sample, "--all"}, 2, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QProcess p;
        p.start(bin.filePath(QStringLiteral("booktool")), c.args);
        ASSERT_TRUE(p.waitForFinished(zt::test::kProcessWaitMs));
        EXPECT_EQ(p.exitCode(), c.exit);
        const QStringList out = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'));
        for (int i = 0; i < c.firstLines.size(); ++i) {
            // Output that is too short ends the test here instead of being indexed past its end.
            ASSERT_LT(i, out.size());
            EXPECT_EQ(out[i], c.firstLines[i]);
        }
    }
}
