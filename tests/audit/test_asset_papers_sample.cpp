// End to end: the current-asset papers of the sample account set (科目余额表 of January to
// March 2025 with item rows, seed fixed) through the handler, and both asset families of the
// fixture book through booktool.
#include "fixture.h"
#include "programreset.h"

#include "app/core/appstate.h"
#include "app/core/attach.h"
#include "app/core/codestructure.h"
#include "app/core/hooks.h"
#include "audit/frame.h"
#include "audit/hooks.h"
#include "audit/record.h"
#include "audit/run.h"
#include "audit/state.h"
#include "audit/ui/handlers.h"
#include "platform/ui/core/dialogs.h"
#include "workbook/balances/ui/tablecommands.h"
#include "sheetlayout/layout.h"
#include "workbook/ledgers/counteraccounts.h"
#include "sheetlayout/readers/cells.h"
#include "sheetlayout/readers/vouchers.h"

#include <gtest/gtest.h>

#include <QSet>

using namespace zt::test::audit;
using sheet::CellValue;

namespace {

QString text(const CellValue& v) {
    if (v.isText()) return v.asText();
    if (v.isNumber()) return QString::number(v.asNumber(), 'f', 2);
    return QString();
}

double number(sheet::Worksheet& ws, int r, int c) {
    const CellValue v = ws.Cells(r, c).Value();
    return v.isNumber() ? v.asNumber() : -999999;
}

// The closing balance (column I) and the row of an account code in 科目余额表.
struct Balances {
    sheet::Block values;
    explicit Balances(sheet::Workbook& wb) : values(wb.Sheets(QStringLiteral("科目余额表"))->UsedRange().Values()) {}
    int row(const QString& code) const {
        for (int r = 6; r <= values.rows(); ++r)
            if (text(values(r, 1)).trimmed() == code) return r;
        return 0;
    }
    double closing(const QString& code) const {
        const CellValue& v = values(row(code), layout::btClosingDebit);
        return v.isNumber() ? v.asNumber() : 0;
    }
};

// The voucher lines of an account (its code a prefix) in 2025 as "month|voucher|side|amount".
QSet<QString> voucherLines(sheet::Workbook& wb, const QString& code) {
    QSet<QString> lines;
    const sheet::Block v = wb.findSheet(layout::kVoucherSheet)->UsedRange().Values();
    for (int r = layout::kFirstDataRow; r <= v.rows(); ++r) {
        if (!readers::codeText(v(r, layout::vcCode)).startsWith(code)) continue;
        const QDate d = QDate(1899, 12, 30).addDays(qint64(v(r, layout::vcDate).asNumber()));
        if (d.year() != 2025) continue;
        const QString month = QStringLiteral("%1-%2").arg(d.year()).arg(d.month(), 2, 10, QLatin1Char('0'));
        for (const bool debit : {true, false}) {
            const CellValue& a = v(r, debit ? layout::vcDebit : layout::vcCredit);
            if (a.isNumber() && a.asNumber() != 0)
                lines << QStringLiteral("%1|%2|%3|%4").arg(month, text(v(r, layout::vcNumber)), debit ? QStringLiteral("借") : QStringLiteral("贷"), text(a));
        }
    }
    return lines;
}

// Every line of a check table is a voucher line of the account with a counter account.
void expectLedgerLines(sheet::Worksheet& table, const QSet<QString>& lines) {
    SCOPED_TRACE(table.Name().toStdString());
    int n = 0;
    for (int r = 12; !text(table.Cells(r, 2).Value()).isEmpty(); ++r, ++n) {
        const QString line = QStringLiteral("%1|%2|%3|%4").arg(text(table.Cells(r, 1).Value()), text(table.Cells(r, 2).Value()),
                                                              text(table.Cells(r, 4).Value()), text(table.Cells(r, 6).Value()));
        EXPECT_TRUE(lines.contains(line)) << line.toStdString();
        EXPECT_FALSE(text(table.Cells(r, 5).Value()).isEmpty()) << r;
    }
    EXPECT_GT(n, 0);
}

QStringList block(sheet::Workbook& wb, const QString& sheetName) {
    const sheet::Block b = wb.Sheets(sheetName)->UsedRange().Values();
    QStringList out;
    for (int r = 1; r <= b.rows(); ++r)
        for (int c = 1; c <= b.cols(); ++c) out << text(b(r, c));
    return out;
}

TEST(AssetPapersSample, CurrentAssetsOfTheSampleAgreeWithItsBalanceTable) {
    resetProgram();
    ui::ScriptedAnswerer answers;
    const QString path = QDir(qEnvironmentVariable("ZT_BIN_DIR")).filePath(QStringLiteral("templates/示例账套.xlsx"));
    sheet::Workbook* book = openFirstQuarter(path);
    ledgers::registerCounterAccountProcedure(app::spreadsheetApplication());
    app::AppState& st = app::state();
    st.flags.g_showAuxDetail = 1;
    balances::runAccountBalanceTable(st);
    audit::state().g_auditInfo = completeRecord();
    const Balances bal(*book);
    zt::test::ScratchDir folder;
    const audit::Family& family = *audit::familyById(QStringLiteral("01"));
    const audit::RunOutcome o = auditui::runPaperFamily(st, family, {{}, {}, 7, folder.path()});
    ASSERT_TRUE(o.completed) << o.message.toStdString();
    sheet::Workbook& p = *o.papers;
    sheet::Worksheet& za1 = *p.Sheets(QStringLiteral("ZA1"));
    EXPECT_EQ(number(za1, 11, 2), 10960.00);
    EXPECT_EQ(number(za1, 12, 2), 684272.40);
    EXPECT_EQ(number(za1, 11, 2), bal.closing(QStringLiteral("1001")));
    EXPECT_EQ(number(za1, 12, 2), bal.closing(QStringLiteral("1002")));
    sheet::Worksheet& list = *p.Sheets(QStringLiteral("ZA3-1"));
    EXPECT_EQ(list.Cells(12, 2).Text(), text(bal.values(bal.row(QStringLiteral("100201")), 2)));
    EXPECT_EQ(list.Cells(13, 2).Text(), text(bal.values(bal.row(QStringLiteral("100202")), 2)));
    p.Calculate();
    EXPECT_EQ(number(list, 24, 5), 684272.40);
    sheet::Worksheet& zd2 = *p.Sheets(QStringLiteral("ZD2"));
    for (int k = 1; k <= 4; ++k) {
        const int r = bal.row(QStringLiteral("11220%1").arg(k));
        ASSERT_GT(r, 0);
        const std::pair<int, int> columns[] = {{2, layout::btName}, {3, layout::btOpeningDebit}, {4, layout::btYearDebit},
                                               {5, layout::btYearCredit}, {6, layout::btClosingDebit}};
        for (const auto& [paper, snapshot] : columns) EXPECT_EQ(text(zd2.Cells(10 + k, paper).Value()), text(bal.values(r, snapshot))) << k;
    }
    EXPECT_EQ(number(*p.Sheets(QStringLiteral("ZD1")), 12, 2), 322050.00);
    EXPECT_EQ(number(*p.Sheets(QStringLiteral("ZD1")), 13, 2), 322050.00);
    sheet::Worksheet& zh2 = *p.Sheets(QStringLiteral("ZH2"));
    QStringList items;
    for (int r = 11; !zh2.Cells(r, 2).Text().isEmpty(); ++r) items << zh2.Cells(r, 2).Text().trimmed();
    EXPECT_TRUE(items.contains(QStringLiteral("张伟")) && items.contains(QStringLiteral("李娜"))) << items.join(QLatin1Char(',')).toStdString();
    EXPECT_EQ(number(*p.Sheets(QStringLiteral("ZH1")), 12, 2), 2120.00);
    // each lead's 期末未审数 is its account's closing balance
    const std::pair<const char*, double> leads[] = {{"ZA", bal.closing(QStringLiteral("1001")) + bal.closing(QStringLiteral("1002"))},
                                                    {"ZD", bal.closing(QStringLiteral("1122"))},
                                                    {"ZH", bal.closing(QStringLiteral("1221"))}};
    for (const auto& [lead, closing] : leads) EXPECT_NEAR(number(*p.Sheets(QString::fromLatin1(lead)), 10, 2), closing, 0.005) << lead;
    const std::pair<const char*, const char*> tables[] = {{"ZA3-6", "1001"}, {"ZA3-62", "1002"}, {"ZD7", "1122"}, {"ZH5", "1221"}};
    for (const auto& [table, code] : tables) expectLedgerLines(*p.Sheets(QString::fromLatin1(table)), voucherLines(*book, QString::fromLatin1(code)));
    EXPECT_EQ(p.Sheets(QStringLiteral("ZA3-5"))->RangeA1(QStringLiteral("A9")).Text(), QStringLiteral("    截至2025年3月31日，本公司与贵行相关的信息列示如下："));
    for (const char* hidden : {"ZC", "ZE"}) EXPECT_EQ(p.Sheets(QString::fromLatin1(hidden))->Visible(), sheet::xlSheetHidden) << hidden;
    // the same seed gives the same papers
    const QStringList first62 = block(p, QStringLiteral("ZA3-62")), firstZd7 = block(p, QStringLiteral("ZD7"));
    const audit::RunOutcome again = auditui::runPaperFamily(st, family, {{}, {}, 7, folder.path()});
    ASSERT_TRUE(again.completed);
    EXPECT_EQ(block(*again.papers, QStringLiteral("ZA3-62")), first62);
    EXPECT_EQ(block(*again.papers, QStringLiteral("ZD7")), firstZd7);
    resetProgram();
}

// The papers' test of the audit year against the voucher span, through the handler: a voucher
// of the year before typed below the audit year's (a receipt found late) leaves the span ending
// in the audit year, so the test passes and every table lists the audit year's lines without the
// late one; a cut-off after every voucher (with its table) fails the cash papers' test, and the
// receivables' ledger of the audit year, asked for untested, clears it for the other receivables
// that follow. Past the question on the balance table's month the papers are of the table's.
TEST(AssetPapersSample, TheAuditYearTestTakesTheVoucherSpanWhateverTheOrderOfTheLines) {
    struct Case {
        const char* name;
        bool lastYearsVoucherTypedLast;
        const char* cutOff;
        int tableYear;   // 科目余额表 of January to March of this year
        int auditYear, firstVoucherYear;
        QStringList messages;   // before the completion message
        std::vector<std::pair<const char*, const char*>> filled;   // check table, account
        std::vector<const char*> unfilled;
    };
    const Case cases[] = {
        {"a voucher of the year before typed last", true, "2025年3月31日", 2025, 2025, 2024, {},
         {{"ZA3-6", "1001"}, {"ZA3-62", "1002"}, {"ZH5", "1221"}}, {}},
        {"a cut-off after every voucher", false, "2026年3月31日", 2026, 2026, 2025, {audit::noVouchersInAuditYearMessage()}, {}, {"ZA3-6", "ZA3-62"}},
        // the user goes on past the question on the balance table's month
        {"a cut-off after every voucher beside the table of the year before", false, "2026年3月31日", 2025, 2026, 2025,
         {audit::periodMismatchQuestion({2025, 3}, QStringLiteral("2026年3月31日"))}, {{"ZA3-6", "1001"}, {"ZA3-62", "1002"}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        resetProgram();
        ui::ScriptedAnswerer answers;
        const QString path = QDir(qEnvironmentVariable("ZT_BIN_DIR")).filePath(QStringLiteral("templates/示例账套.xlsx"));
        sheet::Workbook* book = openFirstQuarter(path);
        sheet::Worksheet& vouchers = *book->Sheets(layout::kVoucherSheet);
        const int after = vouchers.UsedRange().area().r2 + 1;
        if (c.lastYearsVoucherTypedLast)
            for (const auto& [r, code, side] : {std::tuple{after, 1001.0, layout::vcDebit}, {after + 1, 1002.0, layout::vcCredit}}) {
                vouchers.Cells(r, layout::vcDate).setDate(45657);   // 2024-12-31
                vouchers.Cells(r, layout::vcNumber).setValue(CellValue::text(QStringLiteral("记-900")));
                vouchers.Cells(r, layout::vcSummary).setValue(CellValue::text(QStringLiteral("补记上年存现")));
                vouchers.Cells(r, layout::vcCode).setValue(code);
                vouchers.Cells(r, side).setValue(10.0);
            }
        app::readVoucherSpan(*book);
        ASSERT_EQ(app::state().link.g_firstVoucherYear, c.firstVoucherYear);
        ASSERT_EQ(app::state().link.g_lastVoucherYear, 2025);
        ledgers::registerCounterAccountProcedure(app::spreadsheetApplication());
        app::AppState& st = app::state();
        st.flags.g_showAuxDetail = 1;
        st.period.g_reportYear = c.tableYear;
        ASSERT_TRUE(balances::runAccountBalanceTable(st));
        answers.clear();
        audit::AuditInfo record = completeRecord();
        record.fields[std::size_t(audit::afCutOffDate)] = vb::Variant(QString::fromUtf8(c.cutOff));
        audit::state().g_auditInfo = record;
        ASSERT_EQ(record.auditYear(), c.auditYear);
        zt::test::ScratchDir folder;
        const audit::RunOutcome o = auditui::runPaperFamily(st, *audit::familyById(QStringLiteral("01")), {{}, {}, 7, folder.path()});
        ASSERT_TRUE(o.completed) << o.message.toStdString();
        QStringList said = answers.messages();
        const QString completion = said.isEmpty() ? QString() : said.takeLast();
        EXPECT_EQ(said, c.messages) << answers.messages().join(QLatin1Char('\n')).toStdString();
        // the sample lacks some members' accounts: the completion names the papers not made
        EXPECT_TRUE(completion.startsWith(QStringLiteral("生成流动资产底稿完成\r\n\r\n未生成的底稿："))) << completion.toStdString();
        for (const auto& [table, code] : c.filled)
            expectLedgerLines(*o.papers->Sheets(QString::fromLatin1(table)), voucherLines(*book, QString::fromLatin1(code)));
        for (const char* table : c.unfilled) EXPECT_EQ(text(o.papers->Sheets(QString::fromLatin1(table))->Cells(12, 2).Value()), QString()) << table;
        // the other receivables follow the receivables and are made
        EXPECT_NE(o.papers->Sheets(QStringLiteral("ZH"))->Visible(), sheet::xlSheetHidden);
    }
    resetProgram();
}

// A family's run takes up 凭证表 for reading once, however many ledgers it builds and fills
// with their counter accounts: one reader, which the ledgers and the counter accounts each
// walk once.
TEST(AssetPapersSample, AFamilyRunReadsTheVoucherTableOnce) {
    zt::test::ScratchDir dir;
    QString out;
    const QString book = dir.file(QStringLiteral("book.xlsx"));
    ASSERT_EQ(zt::test::runTool(QStringLiteral("booktool"), {QStringLiteral("generate-audit"), QStringLiteral(ZT_AUDIT_DATA), book}, &out), 0)
        << out.toStdString();
    for (const char* id : {"01", "02", "03", "06"}) {
        SCOPED_TRACE(id);
        resetProgram();
        ui::ScriptedAnswerer answers;
        sheet::Application& xl = app::spreadsheetApplication();
        sheet::Workbook* wb = xl.Open(book);
        ledgers::registerCounterAccountProcedure(xl);
        app::attachWorkbook(wb);
        app::AttachSpreadsheet();
        app::LoadCodeStructure(*wb);
        audit::state().g_auditInfo = completeRecord();
        const long before = readers::voucherTableReads();
        const audit::RunOutcome o = auditui::runPaperFamily(app::state(), *audit::familyById(QString::fromLatin1(id)), {{}, {}, 7, dir.path()});
        ASSERT_TRUE(o.completed) << o.message.toStdString();
        EXPECT_EQ(readers::voucherTableReads() - before, 1);
    }
    resetProgram();
}

TEST(AssetPapersSample, BooktoolFillsBothAssetFamiliesOfTheFixtureBook) {
    zt::test::ScratchDir dir;
    QString out;
    const QString book = dir.file(QStringLiteral("book.xlsx"));
    ASSERT_EQ(zt::test::runTool(QStringLiteral("booktool"), {QStringLiteral("generate-audit"), QStringLiteral(ZT_AUDIT_DATA), book}, &out), 0)
        << out.toStdString();
    ASSERT_EQ(audit::saveRecord(dir.path(), completeRecord(), QString()), QString());
    const QString record = audit::recordPath(dir.path());
    sheet::Application app;
    const Balances bal(*app.Open(book));
    for (const char* family : {"01", "02"}) {
        const QString papers = dir.file(QStringLiteral("papers%1.xlsx").arg(QString::fromLatin1(family)));
        ASSERT_EQ(zt::test::runTool(QStringLiteral("booktool"), {QStringLiteral("audit-papers"), book, QString::fromLatin1(family), papers,
                                                                 QStringLiteral("--record"), record, QStringLiteral("--seed"), QStringLiteral("3")}, &out),
                  0)
            << out.toStdString();
    }
    sheet::Workbook& current = *app.Open(dir.file(QStringLiteral("papers01.xlsx")));
    current.Calculate();
    EXPECT_EQ(number(*current.Sheets(QStringLiteral("ZC1")), 17, 3), bal.closing(QStringLiteral("1121")));
    EXPECT_EQ(number(*current.Sheets(QStringLiteral("ZE1")), 12, 2), bal.closing(QStringLiteral("1123")));
    // 支付宝 and 微信 count as other monetary funds beside 其他货币资金
    EXPECT_NEAR(number(*current.Sheets(QStringLiteral("ZA1")), 13, 2),
                bal.closing(QStringLiteral("1012")) + bal.closing(QStringLiteral("1131")) + bal.closing(QStringLiteral("1132")), 0.005);
    // prepayments on two levels: both listed, counted once
    sheet::Worksheet& ze2 = *current.Sheets(QStringLiteral("ZE2"));
    EXPECT_EQ(ze2.Cells(19, 2).Text().trimmed(), QStringLiteral("纸张货款"));
    EXPECT_EQ(number(ze2, 36, 8), bal.closing(QStringLiteral("1123")));
    sheet::Workbook& nonCurrent = *app.Open(dir.file(QStringLiteral("papers02.xlsx")));
    nonCurrent.Calculate();
    EXPECT_EQ(number(*nonCurrent.Sheets(QStringLiteral("ZM2")), 23, 10), bal.closing(QStringLiteral("1511")));
    EXPECT_EQ(number(*nonCurrent.Sheets(QStringLiteral("ZY2")), 27, 3), bal.closing(QStringLiteral("1501")));
    EXPECT_EQ(number(*nonCurrent.Sheets(QStringLiteral("ZY")), 10, 2), bal.closing(QStringLiteral("1501")));
    EXPECT_GT(bal.closing(QStringLiteral("1511")), 0);
    EXPECT_GT(bal.closing(QStringLiteral("1501")), 0);
}

} // namespace
