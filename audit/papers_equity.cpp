#include "audit/papers_equity.h"

#include "audit/frame.h"
#include "audit/papersteps.h"
#include "sheetlayout/layout.h"

namespace audit {

namespace {

using namespace layout;

// The hidden column of X1 and X2 that holds each listed row's depth for the 合计.
constexpr int kDepthColumn = 8;
constexpr int kDetailFirstRow = 11;

struct EquityPapers {
    const char* key;
    const char* caption;
    QStringList sheets;        // X, X1, X2, X3
    int movementFirstRow;      // X2's first item row
    TableGrowth movement;      // X2
    TableGrowth detail;        // X1
};

const EquityPapers& papersOf(int which) {
    static const EquityPapers table[] = {
        {"实收资本", "正在生成实收资本底稿", {QStringLiteral("QA"), QStringLiteral("QA1"), QStringLiteral("QA2"), QStringLiteral("QA3")}, 10,
         {18, 25, true, 16, 9, {}}, {18, 25, false, 1, 0, {7}}},
        {"资本公积", "正在生成资本公积底稿", {QStringLiteral("QB"), QStringLiteral("QB1"), QStringLiteral("QB2"), QStringLiteral("QB3")}, 17,
         {4, 18, false, 1, 0, {}}, {10, 15, false, 1, 0, {7}}},
        {"盈余公积", "正在生成盈余公积底稿", {QStringLiteral("QC"), QStringLiteral("QC1"), QStringLiteral("QC2"), QStringLiteral("QC3")}, 10,
         {11, 18, true, 9, 9, {}}, {10, 15, false, 1, 0, {7}}},
    };
    return table[which];
}

bool blank(const sheet::CellValue& v) { return v.isEmpty() || (v.isText() && v.asText().isEmpty()); }

// Whether the account row has debit or credit amounts in the year.
bool movedInYear(const BalanceSnapshot& s, int row) {
    return !blank(s.at(row, btYearDebit)) || !blank(s.at(row, btYearCredit));
}

// The listed rows: every level below the account, or the account itself when it has none.
std::vector<ScheduleRow> listedRows(const BalanceSnapshot& s, int row, std::size_t* count) {
    std::vector<ScheduleRow> rows = s.rowsBelow(row);
    *count = rows.size();
    if (rows.empty()) rows.push_back({row, 1});
    return rows;
}

void fillEquity(PaperRun& run, const EquityPapers& p) {
    steps::SwitchesOnAtEnd switches(run);
    run.say(QString::fromUtf8(p.caption));
    const std::vector<sheet::Worksheet*> sheets = steps::show(run, p.sheets);
    sheet::Worksheet& detail = *sheets[1];
    sheet::Worksheet& movement = *sheets[2];
    const BalanceSnapshot& s = run.snapshot;
    const int r0 = run.accountRow.value(QString::fromUtf8(p.key));
    std::size_t n = 0;
    const std::vector<ScheduleRow> rows = listedRows(s, r0, &n);
    // numbers go only to the rows an insertion made
    TableGrowth growth = p.movement;
    growth.numbered = growth.numbered && int(n) > growth.templateRows;
    GrowTable(movement, growth, int(n));
    WriteSchedule(movement, s.values, rows, p.movementFirstRow,
                  {{2, btName}, {3, btOpeningCredit}, {4, btYearCredit}, {5, btYearDebit}, {6, btClosingCredit}}, kDepthColumn);
    GrowTable(detail, p.detail, int(n));
    WriteSchedule(detail, s.values, rows, kDetailFirstRow, {{1, btName}, {2, btClosingCredit}}, kDepthColumn);
    if (movedInYear(s, r0)) steps::voucherTest(run, r0, 0, *sheets[3], steps::kVoucherTestLedger);
}

} // namespace

void FillPapersPaidInCapital(PaperRun& run) { fillEquity(run, papersOf(0)); }
void FillPapersCapitalReserve(PaperRun& run) { fillEquity(run, papersOf(1)); }
void FillPapersSurplusReserve(PaperRun& run) { fillEquity(run, papersOf(2)); }

namespace {

const QString kRetained = QStringLiteral("未分配利润"), kYearProfit = QStringLiteral("本年利润");

// Balances credit − debit, as the balance sheet nets them.
common::Amount closingBalance(const BalanceSnapshot& s, int row) { return s.amount(row, btClosingCredit) - s.amount(row, btClosingDebit); }
common::Amount openingBalance(const BalanceSnapshot& s, int row) { return s.amount(row, btOpeningCredit) - s.amount(row, btOpeningDebit); }

// The level-1 本年利润, 0 when the chart has none.
int yearProfitRow(const BalanceSnapshot& s) {
    for (int r = kBalanceTableFirstRow; r <= s.rowCount; ++r)
        if (s.levelOne(r) && s.name(r).contains(kYearProfit)) return r;
    return 0;
}

// What the balance sheet's 未分配利润 line holds beside the rows of the account the run
// entered: under 利润分配 its other sub-accounts (a distribution not yet carried over), and
// the year's profit still in 本年利润; each with a balance.
std::vector<int> besideRetained(const BalanceSnapshot& s, int r0) {
    std::vector<int> out;
    if (!s.levelOne(r0))
        for (const ScheduleRow& r : s.rowsBelow(s.levelOneOf(r0))) {
            const int at = r.snapshotRow;
            if (r.depth == 1 && at != r0 && !s.code(at).contains(QLatin1Char(' ')) && !closingBalance(s, at).isZero()) out.push_back(at);
        }
    if (const int profit = yearProfitRow(s); profit && profit != r0 && !closingBalance(s, profit).isZero()) out.push_back(profit);
    return out;
}

// The balance sheet's opening of 未分配利润: the level-1 account holding the entered row
// (利润分配 whole), with 本年利润 when it is another.
common::Amount retainedOpening(const BalanceSnapshot& s, int r0) {
    const int top = s.levelOneOf(r0), profit = yearProfitRow(s);
    return openingBalance(s, top) + (profit && profit != top ? openingBalance(s, profit) : common::Amount());
}

} // namespace

void FillPapersRetainedProfit(PaperRun& run) {
    steps::SwitchesOnAtEnd switches(run);
    run.say(QStringLiteral("正在生成未分配利润底稿"));
    const std::vector<sheet::Worksheet*> sheets =
        steps::show(run, {QStringLiteral("QD"), QStringLiteral("QD1"), QStringLiteral("QD2"), QStringLiteral("QD3")});
    const BalanceSnapshot& s = run.snapshot;
    const int r0 = run.accountRow.value(kRetained);
    // 未分配利润 is a level-1 account, 利润分配—未分配利润, or 本年利润 standing in for it; a
    // non-profit set's 限定性净资产 and the like are listed alike, so that the lead is the
    // account's balance and not an empty list's 0
    sheet::Worksheet& qd1 = *sheets[1];
    std::size_t n = 0;
    std::vector<ScheduleRow> rows = listedRows(s, r0, &n);
    for (int r : besideRetained(s, r0)) rows.push_back({r, 1});
    // the list has ten rows and never grows: a longer one is left to the auditor. Balances
    // are credit − debit, so that a deficit ties to the balance sheet too.
    constexpr int kListRows = 10, kListFirstRow = 12, kListDepthColumn = 6;
    if (rows.size() <= std::size_t(kListRows)) {
        int at = kListFirstRow;
        for (const ScheduleRow& r : rows) {
            qd1.Cells(at, 1).setValue(s.at(r.snapshotRow, btName));
            qd1.Cells(at, 2).setValue(sheet::CellValue::number(closingBalance(s, r.snapshotRow).toDouble()));
            qd1.Cells(at, kListDepthColumn).setValue(sheet::CellValue::number(r.depth));
            ++at;
        }
    }
    qd1.RangeA1(QStringLiteral("B10")).setValue(sheet::CellValue::number(retainedOpening(s, r0).toDouble()));
    if (movedInYear(s, r0)) steps::voucherTest(run, r0, 0, *sheets[3], steps::kVoucherTestLedger);
}

} // namespace audit
