#include "audit/papers_fixed_assets.h"

#include "audit/frame.h"
#include "audit/papersteps.h"
#include "platform/sheet/model.h"
#include "sheetlayout/cells.h"
#include "workbook/ledgers/output.h"

#include <algorithm>

namespace audit {

using sheet::CellValue;
using namespace layout;

namespace {

constexpr int kThreshold = 150;
// the ledger rows a kept block is read from and appended within
constexpr int kLedgerFirstRow = 6, kLedgerLastRow = 4000;

bool blank(const CellValue& v) { return v.isEmpty() || (v.isText() && v.asText().isEmpty()); }

const CellValue& valueAt(const sheet::Block& b, int r, int c) {
    static const CellValue empty;
    return r >= 1 && r <= b.rows() && c <= b.cols() ? b(r, c) : empty;
}

// The sampled lines (the sample's rows from row 2 up to the first empty A) as the check tables
// take them.
sheet::Block sampledLines(const sheet::Block& sample, int most) {
    int n = 0;
    while (n < most && !blank(valueAt(sample, n + 1, 1))) ++n;
    sheet::Block out(n, 6);
    for (int r = 1; r <= n; ++r)
        for (int c = 1; c <= 6; ++c) out(r, c) = valueAt(sample, r, c);
    return out;
}

// Additions: summary, month, 自购, an empty text, 1, amount, voucher number.
void writeAdditions(sheet::Worksheet& ws, const sheet::Block& lines) {
    for (int k = 1; k <= lines.rows(); ++k) {
        const int r = 10 + k;
        ws.Cells(r, 1).setValue(lines(k, 3));
        ws.Cells(r, 2).setValue(lines(k, 1));
        ws.Cells(r, 3).setValue(CellValue::text(QStringLiteral("自购")));
        ws.Cells(r, 4).setValue(CellValue::text(QString()));
        ws.Cells(r, 5).setValue(CellValue::number(1));
        ws.Cells(r, 6).setValue(lines(k, 6));
        ws.Cells(r, 7).setValue(lines(k, 2));
    }
}

// Disposals: summary, "month/voucher number", amount.
void writeDisposals(sheet::Worksheet& ws, const sheet::Block& lines) {
    for (int k = 1; k <= lines.rows(); ++k) {
        const int r = 10 + k;
        ws.Cells(r, 1).setValue(lines(k, 3));
        ws.Cells(r, 4).setValue(CellValue::text(cellText(lines(k, 1)) + QLatin1Char('/') + cellText(lines(k, 2))));
        ws.Cells(r, 5).setValue(lines(k, 6));
    }
}

// One side of the cost ledger sampled into ZO4 or ZO5; false when the ledger has no lines.
bool sampleSide(PaperRun& run, int costRow, bool additions) {
    steps::requestYearLedger(run, costRow);
    if (!steps::ledgerHasLines(run)) return false;
    const SampleResult r = steps::sample(run, kThreshold, steps::Skip{additions, !additions});
    if (r.end != SampleEnd::Sampled) return true;
    sheet::Worksheet& table = steps::paper(run, additions ? QStringLiteral("ZO4") : QStringLiteral("ZO5"));
    if (additions) writeAdditions(table, sampledLines(r.table, 11));
    else writeDisposals(table, sampledLines(r.table, 12));
    return true;
}

// The lines of the ledger from row 6 to the row before the first empty A, columns A to I.
sheet::Block ledgerLines(const sheet::Block& ledger) {
    int n = 0;
    while (kLedgerFirstRow + n <= kLedgerLastRow && !blank(valueAt(ledger, kLedgerFirstRow + n, 1))) ++n;
    sheet::Block out(n, 9);
    for (int r = 1; r <= n; ++r)
        for (int c = 1; c <= 9; ++c) out(r, c) = valueAt(ledger, kLedgerFirstRow + r - 1, c);
    return out;
}

// Appends the kept lines below the ledger's own, at the first empty A from row 6.
void appendLines(sheet::Block& ledger, const sheet::Block& lines) {
    int at = kLedgerLastRow + 1;
    for (int r = kLedgerFirstRow; r <= kLedgerLastRow; ++r)
        if (blank(valueAt(ledger, r, 1))) {
            at = r;
            break;
        }
    const int rows = std::max(ledger.rows(), at + lines.rows() - 1), cols = std::max(ledger.cols(), 9);
    if (rows > ledger.rows() || cols > ledger.cols()) {
        sheet::Block grown(rows, cols);
        for (int r = 1; r <= ledger.rows(); ++r)
            for (int c = 1; c <= ledger.cols(); ++c) grown(r, c) = ledger(r, c);
        ledger = std::move(grown);
    }
    for (int r = 1; r <= lines.rows(); ++r)
        for (int c = 1; c <= 9; ++c) ledger(at + r - 1, c) = lines(r, c);
}

} // namespace

int depreciationRow(const BalanceSnapshot& s, int costRow) {
    for (int r = costRow + 1; r <= s.rowCount; ++r) {
        const QString code = s.code(r);
        if (!code.isEmpty() && code[0].isDigit() && code[0] > QLatin1Char('1')) break;
        if (s.levelOne(r) && code.startsWith(QLatin1Char('1')) && s.name(r).contains(QStringLiteral("折旧"))) return r;
    }
    return 0;
}

void fillPapersFixedAssets(PaperRun& run) {
    const int rc = run.accountRow.value(QStringLiteral("固定资产"));
    run.say(QStringLiteral("正在生成 固定资产 底稿"));
    const BalanceSnapshot& s = run.snapshot;
    const int rd = depreciationRow(s, rc);
    if (rd > 0) run.accountRow.Add(QStringLiteral("累计折旧"), rd);
    steps::show(run, {QStringLiteral("ZO"), QStringLiteral("ZO1"), QStringLiteral("ZO2"), QStringLiteral("ZO3"), QStringLiteral("ZO7"),
                      QStringLiteral("ZO8"), QStringLiteral("ZO9")});
    sheet::Worksheet& zo2 = steps::paper(run, QStringLiteral("ZO2"));
    steps::copyRow(run, zo2, 10, rc, {{2, btOpeningDebit}, {3, btYearDebit}, {4, btYearCredit}, {5, btClosingDebit}});
    // without a depreciation account row 16 keeps the template
    if (rd > 0) steps::copyRow(run, zo2, 16, rd, {{2, btOpeningCredit}, {3, btYearCredit}, {4, btYearDebit}, {5, btClosingCredit}});

    bool depreciationStep = true;
    if (steps::moved(run, rc, btYearDebit)) {
        steps::paper(run, QStringLiteral("ZO4")).setVisible(true);
        // a ledger without lines passes over the disposals as well
        if (!sampleSide(run, rc, true)) depreciationStep = false;
    }
    if (depreciationStep && steps::moved(run, rc, btYearCredit)) {
        steps::paper(run, QStringLiteral("ZO5")).setVisible(true);
        sampleSide(run, rc, false);
    }

    const bool costChanged = s.amount(rc, btClosingDebit) != s.amount(rc, btOpeningDebit);
    const bool depreciationChanged = rd > 0 && s.amount(rd, btClosingCredit) != s.amount(rd, btOpeningCredit);
    if (costChanged || depreciationChanged) {
        sheet::Block costLines;
        if (costChanged) {
            steps::requestYearLedger(run, rc);
            costLines = ledgerLines(run.ledgerValues);
        }
        if (depreciationChanged) {
            steps::requestYearLedger(run, rd);
            // an empty block appends nothing
            if (costLines.rows() > 0) appendLines(run.ledgerValues, costLines);
        }
        if (steps::ledgerHasLines(run)) steps::sampleInto(run, kThreshold, steps::paper(run, QStringLiteral("ZO9")), true, steps::Skip{});
    }
    steps::finish(run);
}

} // namespace audit
