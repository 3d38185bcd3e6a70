/*
 * Turns an expense account into a month-by-month analysis, a summary, a voucher check and cut-off
 * texts, in that order because each stage builds on the one before. Sub-account names are written
 * first and then serve, joined with a month, as keys into totals gathered from the multi-column
 * ledger. The summary is copied from the finished analysis, not from the snapshot. Several early
 * returns end the work midway, leaving the earlier sheets filled and the later ones as they were.
 */
#include "audit/papers_expenses.h"

#include "audit/frame.h"
#include "audit/papersteps.h"
#include "audit/sampling.h"
#include "common/amount.h"
#include "platform/sheet/model.h"
#include "sheetlayout/cells.h"
#include "sheetlayout/layout.h"
#include "workbook/ledgers/output.h"

#include <algorithm>

namespace audit {

namespace {

struct ExpensePapers {
    const char* key;
    const char* caption;
    QStringList sheets;   // X, X1, X2, X3, X4
    const char* cutOffCell;
    const char* samplingCell;
};

const ExpensePapers kSelling = {"销售费用", "正在生成 销售费用 底稿",
                                {QStringLiteral("SD"), QStringLiteral("SD1"), QStringLiteral("SD2"), QStringLiteral("SD3"), QStringLiteral("SD4")},
                                "A16", "A29"};
const ExpensePapers kAdmin = {"管理费用", "正在生成 管理费用 底稿",
                              {QStringLiteral("SE"), QStringLiteral("SE1"), QStringLiteral("SE2"), QStringLiteral("SE3"), QStringLiteral("SE4")},
                              "A20", "A33"};

constexpr int kSampleThreshold = 150;
// X2: the month numbers in row 9, the sub-accounts from row 10, N-Q carried down.
constexpr int kMonthRow = 9, kAnalysisFirstRow = 10, kAnalysisLastRead = 200, kYearTotalColumn = 14;
const TableGrowth kAnalysisGrowth{18, 25, false, 1, 0, {14, 16, 17}};
// X1: one row per X2 row, a row lower; E carried down.
const TableGrowth kSummaryGrowth{22, 25, false, 1, 0, {5}};
// 明细账 of the multi-column ledger: lines from row 6, headings in row 5 from I.
constexpr int kLedgerFirstLine = 6, kLedgerLastLine = 5000, kHeadingRow = 5, kFirstAnalysisColumn = 9, kLastAnalysisColumn = 100;

bool blank(const sheet::CellValue& v) { return v.isEmpty() || (v.isText() && v.asText().isEmpty()); }
QString textOf(const sheet::CellValue& v) { return layout::cellText(v); }

// The month part of an X2 cell's key: the month number of row 9, two digits for 1 to 9.
QString monthKey(const sheet::CellValue& month, int column) {
    const QString m = textOf(month);
    // The column decides the padding: columns 2 to 10 are taken as months 1 to 9, so 3 in column 4
    // gives 03, while 10 in column 11 stays 10. Reordering the months in row 9 would break the
    // match with the ledger's keys.
    return column <= 10 ? QStringLiteral("0") + m : m;
}

void fillExpenses(PaperRun& run, const ExpensePapers& p) {
    steps::SwitchesOnAtEnd switches(run);
    run.say(QString::fromUtf8(p.caption));
    const std::vector<sheet::Worksheet*> sheets = steps::show(run, p.sheets);
    sheet::Worksheet& summary = *sheets[1];
    sheet::Worksheet& analysis = *sheets[2];
    const BalanceSnapshot& s = run.snapshot;
    const int r0 = run.accountRow.value(QString::fromUtf8(p.key));
    // Looked up by the length of the account's own code; a length without an entry counts as two
    // digits.
    const int nextDigits = run.ledger.nextLevelDigits.value(int(s.code(r0).size()), 2);
    const std::vector<int> listed = directSubAccountRows(s, r0, nextDigits);
    const int n = int(listed.size());
    // Has to precede the names: 20 sub-accounts fill rows 10 to 29, past the insertion row 25.
    GrowTable(analysis, kAnalysisGrowth, n);
    if (n > 0) {
        // bare names, so that they meet the ledger's headings
        sheet::Block names(n, 1);
        for (int i = 0; i < n; ++i) names(i + 1, 1) = sheet::CellValue::text(s.name(listed[std::size_t(i)]).trimmed());
        analysis.RangeOf(analysis.Cells(kAnalysisFirstRow, 1), analysis.Cells(kAnalysisFirstRow + n - 1, 1)).setValues(names);
    }
    // Without the audit year the names stay in the analysis with no amounts, and the summary,
    // check table and cut-off texts are not touched.
    if (!steps::auditYearPasses(run)) return;
    // A copy, so that only this request changes format; the voucher test below still passes the
    // unchanged settings. The month totals are taken into their own hash before that test runs.
    steps::YearLedger multiColumn = steps::kVoucherTestLedger;
    multiColumn.format = ledgers::MultiColumn;
    steps::requestYearLedger(run, r0, multiColumn);
    if (!LedgerHasLines(run.ledgerValues)) return;
    const QHash<QString, common::Amount> amounts = monthlyAmounts(run.ledgerValues);
    if (n > 0) {
        const sheet::Block months = analysis.RangeOf(analysis.Cells(kMonthRow, 2), analysis.Cells(kMonthRow, 13)).Values();
        const sheet::Block rowNames =
            analysis.RangeOf(analysis.Cells(kAnalysisFirstRow, 1), analysis.Cells(kAnalysisFirstRow + n - 1, 1)).Values();
        for (int i = 1; i <= n; ++i)
            for (int c = 2; c <= 13; ++c) {
                // A name such as 差旅费 in the March column looks up 差旅费03. A missing key leaves the
                // cell as it was instead of writing 0.
                const auto it = amounts.constFind(textOf(rowNames(i, 1)) + monthKey(months(1, c - 1), c));
                if (it != amounts.constEnd()) analysis.Cells(kAnalysisFirstRow + i - 1, c).setValue(sheet::CellValue::number(it->toDouble()));
            }
    }
    GrowTable(summary, kSummaryGrowth, n);
    // Read back only after the month amounts are in, because column 14 is the year total that the
    // summary takes.
    const sheet::Block rows =
        analysis.RangeOf(analysis.Cells(kAnalysisFirstRow, 1), analysis.Cells(kAnalysisLastRead, kYearTotalColumn)).Values();
    // Counts the rows above 合计, unused ones included: with 合计 in row 28 it reaches 18, and summary
    // rows 11 to 28 are written. If no 合计 is found, all 191 rows read are copied.
    int copied = 0;
    while (copied < rows.rows() && textOf(rows(copied + 1, 1)) != QStringLiteral("合计")) ++copied;
    if (copied > 0) {
        sheet::Block out(copied, 2);
        for (int i = 1; i <= copied; ++i) {
            out(i, 1) = rows(i, 1);
            out(i, 2) = rows(i, kYearTotalColumn);
        }
        summary.RangeOf(summary.Cells(kAnalysisFirstRow + 1, 1), summary.Cells(kAnalysisFirstRow + copied, 2)).setValues(out);
    }
    if (!steps::voucherTest(run, r0, kSampleThreshold, *sheets[3], steps::kVoucherTestLedger)) return;
    sheet::Worksheet& cutOff = *sheets[4];
    const QString date = run.info.text(afCutOffDate);
    cutOff.RangeA1(QString::fromLatin1(p.cutOffCell)).setValue(sheet::CellValue::text(QStringLiteral("截止日期：") + date));
    cutOff.RangeA1(QString::fromLatin1(p.samplingCell))
        .setValue(sheet::CellValue::text(QStringLiteral("§1、样本选取方法：抽取资产负债表日") + date +
                                         QStringLiteral("前后____天、金额在____万元以上的____张凭证，实施截止测试。")));
}

} // namespace

std::vector<int> directSubAccountRows(const BalanceSnapshot& s, int row, int nextLevelDigits) {
    std::vector<int> rows;
    const QString parent = s.code(row);
    // For account 6601 with two more digits the length is 6: 660101 is listed, 66010101 is passed
    // over and 6602 ends the search.
    const int length = int(parent.size()) + nextLevelDigits;
    for (int r = row + 1; r <= s.rowCount; ++r) {
        const QString code = s.code(r).trimmed();
        // Relies on level-1 codes having four characters. Under a deeper parent, a sibling does
        // not stop the loop and is refused by the prefix test alone.
        if (code.isEmpty() || code.size() == 4) break;
        if (code.size() == length && code.startsWith(parent) && !code.contains(QLatin1Char(' '))) rows.push_back(r);
    }
    return rows;
}

QHash<QString, common::Amount> monthlyAmounts(sheet::Worksheet& ledger) {
    const sheet::Area used = ledger.UsedRange().area();
    // Read from A1 even if the used range starts further in, so that block indexes equal sheet
    // rows and columns.
    return monthlyAmounts(ledger.RangeOf(ledger.Cells(1, 1), ledger.Cells(used.r2, used.c2)).Values());
}

QHash<QString, common::Amount> monthlyAmounts(const sheet::Block& ledger) {
    QHash<QString, common::Amount> sums;
    const int lastRow = std::min(ledger.rows(), kLedgerLastLine), lastColumn = std::min(ledger.cols(), kLastAnalysisColumn);
    // Also guards the heading loop, which reads row 5 without checking the row count.
    if (lastRow < kLedgerFirstLine || lastColumn < kFirstAnalysisColumn) return {};
    auto at = [&](int r, int c) -> const sheet::CellValue& { return ledger(r, c); };
    // The first blank heading ends the analysis columns, so anything to its right is not summed.
    int headings = 0;
    while (kFirstAnalysisColumn + headings <= lastColumn && !blank(at(kHeadingRow, kFirstAnalysisColumn + headings))) ++headings;
    for (int r = kLedgerFirstLine; r <= lastRow; ++r) {
        const sheet::CellValue& summary = at(r, 4);
        if (blank(summary)) break;
        if (!textOf(summary).endsWith(QStringLiteral("本月合计"))) continue;
        // The text in column 1 must end in a two-digit month to meet the keys that monthKey
        // builds.
        const QString month = textOf(at(r, 1)).right(2);
        for (int c = kFirstAnalysisColumn; c < kFirstAnalysisColumn + headings; ++c) {
            const sheet::CellValue& v = at(r, c);
            if (blank(v)) continue;
            const double amount = v.isNumber() ? v.asNumber() : vb::Val(textOf(v));
            // Skipped before the hash is touched, so a zero creates no entry and the analysis cell
            // is left alone.
            if (amount == 0) continue;
            // Two columns with the same heading holding 120.50 and 30 for month 03 share one key
            // and give 150.50.
            sums[textOf(at(kHeadingRow, c)) + month] += common::Amount::of(amount);
        }
    }
    return sums;
}

void FillPapersSellingExpenses(PaperRun& run) { fillExpenses(run, kSelling); }
void FillPapersAdminExpenses(PaperRun& run) { fillExpenses(run, kAdmin); }

} // namespace audit
