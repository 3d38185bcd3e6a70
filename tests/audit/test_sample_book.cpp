// End to end on the sample account set: the audit ledger of 1002 for 2025 with its
// counter-account column, then the sample at threshold 350 with seed 7.

#include "audit/frame.h"
#include "audit/sampling.h"
#include "accounting/codestructure.h"
#include "platform/sheet/model.h"
#include "sheetlayout/layout.h"
#include "sheetlayout/settingsrows.h"
#include "workbook/ledgers/counteraccounts.h"
#include "workbook/ledgers/output.h"
#include "sheetlayout/readers/cells.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <cmath>
#include <gtest/gtest.h>

namespace audittest {
namespace {

using sheet::CellValue;

// Numbers are printed with up to 15 significant digits and no padding, so 350.0 reads "350". A
// cell that is neither text nor number gives an empty string, which result() takes as its end
// mark.
QString text(const CellValue& v) {
    if (v.isText()) return v.asText();
    if (v.isNumber()) return QString::number(v.asNumber(), 'g', 15);
    return QString();
}

// The test works on the workbook that SetUp opens in the fixture's own Application. The helpers
// build the ledger request and read back the sampled sheet.
class SampleBook : public ::testing::Test {
protected:
    // A missing sample file is a fatal failure here, and gtest then skips the test body, so wb is
    // not used while still null.
    void SetUp() override {
        path = QDir(qEnvironmentVariable("ZT_BIN_DIR")).filePath(QStringLiteral("templates/示例账套.xlsx"));
        ASSERT_TRUE(QFileInfo::exists(path)) << path.toStdString();
        wb = app.Open(path);
        // Must come before a ledger is requested on this Application: the counter-account column
        // is filled through this procedure, and the second Application further down needs its own
        // registration.
        ledgers::registerCounterAccountProcedure(app);
    }
    // The request carries a pointer to the fixture's Application. A caller working on a workbook
    // of another Application has to replace it, as the repeat run below does.
    audit::AuditLedgerRequest ledgerRequest() {
        audit::AuditLedgerRequest r;
        r.code = QStringLiteral("1002");
        r.name = QStringLiteral("银行存款");
        r.auditYear = 2025;
        r.nextLevelDigits = accounting::codeStructureTables(QStringLiteral("422222")).nextLevelDigits;
        r.unitName = layout::settings::settingText(*wb, layout::settings::UnitName);
        r.firstVoucherYear = r.lastVoucherYear = 2025;
        r.lastVoucherMonth = 3;
        r.application = &app;
        return r;
    }
    // The sheet's result lines as "month|voucher|side|amount".
    QStringList result() {
        // Valid only once the detail ledger has been built, because the found sheet is
        // dereferenced at once.
        sheet::Worksheet& ws = *wb->findSheet(ledgers::kDetailSheet);
        QStringList out;
        // Row 1 holds the captions, and the first empty cell in column A ends the list, so
        // anything standing below the sampled lines is not read.
        for (int r = 2; !text(ws.Cells(r, 1).Value()).isEmpty(); ++r)
            out << QStringLiteral("%1|%2|%3|%4").arg(text(ws.Cells(r, 1).Value()), text(ws.Cells(r, 2).Value()),
                                                     text(ws.Cells(r, 4).Value()), text(ws.Cells(r, 6).Value()));
        return out;
    }
    QString path;
    sheet::Application app;
    sheet::Workbook* wb = nullptr;
};

// The ledger is built first, then the expected lines are gathered straight from the voucher sheet,
// independently of the ledger, and the sample is checked against them. The whole run is then
// repeated in a second Application to show that the seed alone fixes the result.
TEST_F(SampleBook, TheBankLedgerIsSampledFromItsVoucherLines) {
    app.EnableEvents = false;   // the request turns them on for the counter accounts
    const audit::AuditLedgerResult built = audit::RequestAuditLedger(*wb, ledgerRequest());
    // The message is streamed only if the assertion fails, which is just when stop is set and may
    // be dereferenced.
    ASSERT_FALSE(built.stop) << built.stop->message.toStdString();
    ASSERT_TRUE(built.written);
    EXPECT_TRUE(app.EnableEvents && app.DisplayAlerts && app.ScreenUpdating);
    sheet::Worksheet& ledger = *wb->findSheet(ledgers::kDetailSheet);
    // the detail ledger, never the general ledger
    EXPECT_EQ(text(ledger.Cells(1, 1).Value()), QStringLiteral("银行存款  明细账"));
    // the counter-account column filled on the selection of I4
    bool firstVoucher = false;
    // Data starts at row 6, below the titles and captions. The flag set inside keeps the check
    // from passing when no row matches.
    for (int r = 6; r <= ledger.UsedRange().area().r2; ++r)
        if (text(ledger.Cells(r, 1).Value()) == QStringLiteral("2025-01") && text(ledger.Cells(r, 3).Value()) == QStringLiteral("记-1")) {
            EXPECT_EQ(text(ledger.Cells(r, 9).Value()), QStringLiteral("库存现金"));
            firstVoucher = true;
        }
    EXPECT_TRUE(firstVoucher);

    // the bank lines of 凭证表, per side, as "month|voucher|side|amount"
    QSet<QString> lines;
    // Pairs of absolute amount and line key, one list per side, ranked by size further down.
    std::vector<std::pair<double, QString>> debit, credit;
    sheet::Worksheet& vouchers = *wb->findSheet(layout::kVoucherSheet);
    const sheet::Block v = vouchers.UsedRange().Values();
    for (int r = layout::kFirstDataRow; r <= v.rows(); ++r) {
        // A prefix test, so lines booked on accounts below 1002 belong to the bank ledger as well.
        if (!readers::codeText(v(r, layout::vcCode)).startsWith(QStringLiteral("1002"))) continue;
        const double serial = v(r, layout::vcDate).asNumber();
        // Spreadsheet dates count days from 30 December 1899: serial 45658 becomes 2025-01-01. The
        // cast drops a time of day.
        const QDate d = QDate(1899, 12, 30).addDays(qint64(serial));
        const QString month = QStringLiteral("%1-%2").arg(d.year()).arg(d.month(), 2, 10, QLatin1Char('0'));
        const QString number = text(v(r, layout::vcNumber));
        for (const bool isDebit : {true, false}) {
            const CellValue& a = v(r, isDebit ? layout::vcDebit : layout::vcCredit);
            // Empty and zero amounts are no sampling candidates. Counting them would break the
            // comparison with the sampler's own side counts below.
            if (!a.isNumber() || a.asNumber() == 0) continue;
            // The key keeps the amount's sign, as the sheet shows it, while the number stored
            // beside it is absolute for ranking.
            const QString key = QStringLiteral("%1|%2|%3|%4").arg(month, number, isDebit ? QStringLiteral("借") : QStringLiteral("贷"), text(a));
            lines << key;
            (isDebit ? debit : credit).push_back({std::fabs(a.asNumber()), key});
        }
    }

    audit::SampleRequest request;
    request.threshold = 350;
    audit::RandomSource random(7);
    const audit::SampleResult sampled = audit::SampleVouchers(*wb, request, random);
    ASSERT_EQ(sampled.end, audit::SampleEnd::Sampled);
    EXPECT_EQ(sampled.debitLines, 11);
    EXPECT_EQ(sampled.creditLines, 26);
    // Counted here without the threshold: the sampler reports the size of a side before the
    // threshold removes lines, so the two must agree.
    EXPECT_EQ(int(debit.size()), 11);
    EXPECT_EQ(int(credit.size()), 26);
    const QStringList got = result();
    EXPECT_EQ(got.size(), sampled.lines);
    for (const QString& l : got) EXPECT_TRUE(lines.contains(l)) << l.toStdString();
    for (auto* side : {&debit, &credit}) {
        // With 11 and 26 lines both sides fall in the band of seven compulsory items, so the seven
        // largest by absolute amount must be in the sample.
        std::stable_sort(side->begin(), side->end(), [](const auto& a, const auto& b) { return a.first > b.first; });
        for (int i = 0; i < 7; ++i) EXPECT_TRUE(got.contains((*side)[std::size_t(i)].second)) << (*side)[std::size_t(i)].second.toStdString();
    }

    // the same seed, the same sheet
    sheet::Application again;
    sheet::Workbook* other = again.Open(path);
    ledgers::registerCounterAccountProcedure(again);
    audit::AuditLedgerRequest r2 = ledgerRequest();
    r2.application = &again;
    ASSERT_TRUE(audit::RequestAuditLedger(*other, r2).written);
    // A new source is needed, since the first one has already moved on in its sequence.
    audit::RandomSource random2(7);
    audit::SampleVouchers(*other, request, random2);
    // The sampler replaced the ledger's content in place, so this reference now shows the sample.
    const sheet::Block mine = ledger.UsedRange().Values();
    sheet::Worksheet& theirs = *other->findSheet(ledgers::kDetailSheet);
    const sheet::Block their = theirs.UsedRange().Values();
    // Sizes are asserted first because the loops index both blocks by the bounds of the first.
    ASSERT_EQ(mine.rows(), their.rows());
    ASSERT_EQ(mine.cols(), their.cols());
    for (int r = 1; r <= mine.rows(); ++r)
        for (int c = 1; c <= mine.cols(); ++c) EXPECT_EQ(text(mine(r, c)), text(their(r, c))) << r << "," << c;
}

} // namespace
} // namespace audittest
