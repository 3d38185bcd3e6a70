/*
 * Fills the papers of the liability accounts, with one fill function per account family. Each
 * starts with begin, which shows the family's sheets and finds its snapshot row and sub-accounts,
 * then writes its schedules from the snapshot, and ends in ledgerAndSample, which builds the
 * account's ledger and copies a sample of it into the check sheet. The run holds one set of ledger
 * values that the next build replaces, so figures must be taken from a ledger before another is
 * requested. taxKindRow, loanLines and borrowingInterest hold the rules for reading account names
 * and ledger lines.
 */
#include "audit/papers_liabilities.h"

#include "audit/frame.h"
#include "audit/papersteps.h"
#include "audit/sampling.h"
#include "sheetlayout/cells.h"
#include "workbook/ledgers/output.h"

#include <algorithm>
#include <map>

namespace audit {

using layout::BalanceTableColumn;
using sheet::CellValue;

namespace {

// What every member's frame steps need: its caption (empty: the previous one stays), the
// sheets it shows in order, the sampling threshold and the check table.
struct MemberSteps {
    QString caption;
    QStringList sheets;
    int threshold = 0;
    QString checkSheet;
};

const MemberSteps kShortTermLoans{QStringLiteral("正在生成短期借款底稿"),
                                  {"FA", "FA1", "FA2", "FA3", "FA4"}, 200, QStringLiteral("FA4")};
const MemberSteps kNotesPayable{QStringLiteral("正在生成应付票据底稿"), {"FC", "FC1", "FC2", "FC3"}, 200, QStringLiteral("FC3")};
const MemberSteps kAccountsPayable{QStringLiteral("正在生成应付账款底稿"),
                                   {"FD", "FD1", "FD2", "FD3", "FD3-1", "FD3-2", "FD6"}, 150, QStringLiteral("FD6")};
const MemberSteps kAdvancesReceived{QStringLiteral("正在生成预收款项底稿"),
                                    {"FE", "FE1", "FE2", "FE3-1", "FE3-2", "FE4"}, 150, QStringLiteral("FE4")};
const MemberSteps kPayrollPayable{QString(), {"FF", "FF1", "FF2", "FF3", "FF4", "FF5"}, 150, QStringLiteral("FF5")};
const MemberSteps kTaxesPayable{QStringLiteral("正在生成应交税费底稿"),
                                {"FG", "FG1", "FG2", "FG3", "FG3-1", "FG3-2", "FG3-3", "FG3-4", "FG3-5", "FG4", "FG5-2"},
                                0, QStringLiteral("FG5-2")};
const MemberSteps kInterestPayable{QStringLiteral("正在生成应付利息底稿"), {"FH", "FH1", "FH2", "FH3", "FH4"}, 0, QStringLiteral("FH4")};
const MemberSteps kProfitPayable{QStringLiteral("正在生成应付利润底稿"), {"FI", "FI1", "FI2", "FI3"}, 0, QStringLiteral("FI3")};
const MemberSteps kOtherPayables{QStringLiteral("正在生成其他应付款底稿"),
                                 {"FJ", "FJ1", "FJ2", "FJ3-1", "FJ3-2", "FJ3-2.1", "FJ4"}, 450, QStringLiteral("FJ4")};

// A sheet of the papers; a template without it ends the run naming it.
const QString kMissingPaper = QStringLiteral("底稿模板中没有工作表“%1”。");
sheet::Worksheet& paper(PaperRun& run, const QString& name) { return steps::paper(run, name, kMissingPaper); }

// Steps 1-3: the caption, the sheets shown, the family's row and its sub-account rows (every
// level, each with its depth below the account).
struct Family {
    int row = 0;
    std::vector<ScheduleRow> subAccounts;
    int count() const { return int(subAccounts.size()); }
};

// Has to come first in each fill function: it shows the sheets before anything is written to them,
// and the row and sub-accounts it returns feed the later steps. An account without sub-accounts
// gives an empty list, which the callers handle as a case of its own.
Family begin(PaperRun& run, const MemberSteps& m, const QString& key) {
    if (!m.caption.isEmpty()) run.say(m.caption);
    steps::show(run, m.sheets, kMissingPaper);
    Family f;
    f.row = run.accountRow.value(key);
    f.subAccounts = scheduleRows(run.snapshot.values, f.row, run.snapshot.rowCount);
    return f;
}

// The ledger of a snapshot row for the audit year, its values as 明细账 would hold them.
const sheet::Block& buildLedger(PaperRun& run, int row) {
    // The result is a reference into the run, so it is good only until the next build. A build
    // that leaves no rows ends the run with a message naming the account.
    run.requestLedger(run.yearLedger(row, ledgers::ThreeColumn));
    if (run.ledgerValues.rows() == 0) throw PaperFailure(QStringLiteral("明细账没有生成：%1。").arg(run.account(row).text()));
    return run.ledgerValues;
}

// Steps 5-11: the family account's ledger, its counter accounts, the sample and its copy into
// the check table.
void ledgerAndSample(PaperRun& run, int row, const MemberSteps& m) {
    // The order matters: the counter accounts are filled into the ledger just built, and the
    // sample is then drawn from those values. A ledger without lines skips the sampling and leaves
    // the check sheet as it was. It always builds the ledger itself, whatever an earlier step left
    // in the run.
    buildLedger(run, row);
    sheet::Application& xl = *run.application;
    xl.EnableEvents = true;
    run.fillCounterAccounts();
    if (LedgerHasLines(run.ledgerValues)) {
        run.sampling.g_sampleThreshold = m.threshold;
        SampleRequest q;
        q.threshold = m.threshold;
        // The skip flags serve one sample: they are read into the request here and set back to 0
        // right after, so the next account starts without them.
        q.skipCredit = run.sampling.g_sampleSkipFlags[0] == 1;
        q.skipDebit = run.sampling.g_sampleSkipFlags[1] == 1;
        run.sampling.g_sampleSkipFlags = {0, 0};
        const SampleResult s = sampleLedgerValues(run.ledgerValues, q, run.random);
        // A stopped sampling ends the run with its own text. Only a result marked Sampled is kept
        // as lastSample and copied; with any other end nothing reaches the check sheet.
        if (s.end == SampleEnd::Stopped) throw PaperFailure(s.stop);
        if (s.end == SampleEnd::Sampled) {
            run.sampling.lastSample = s.table;
            CopySampledLines(s.table, paper(run, m.checkSheet), true);
        }
    }
    xl.DisplayAlerts = true;
    xl.ScreenUpdating = true;
    xl.EnableEvents = true;
}

// A row or column outside the snapshot, such as row 0, reads as an empty cell instead of indexing
// past the block. The static empty value lets the function return a reference in that case too.
const CellValue& cell(const PaperRun& run, int row, BalanceTableColumn c) {
    static const CellValue empty;
    const sheet::Block& v = run.snapshot.values;
    return row >= 1 && row <= v.rows() && int(c) <= v.cols() ? v(row, c) : empty;
}

void put(sheet::Worksheet& ws, int r, int c, const CellValue& v) { ws.Cells(r, c).setValue(v); }
void put(sheet::Worksheet& ws, int r, int c, const QString& t) { ws.Cells(r, c).setValue(CellValue::text(t)); }

// The listed rows: the sub-accounts, or the account itself as the only item.
std::vector<ScheduleRow> itemsOf(const Family& f) {
    return f.subAccounts.empty() ? std::vector<ScheduleRow>{{f.row, 1}} : f.subAccounts;
}

// A schedule sheet: its first item row, its columns from the snapshot, its growth and the
// hidden column its totals read the depth from.
struct Schedule {
    QString sheet;
    int firstRow = 0;
    std::vector<ScheduleColumn> columns;
    TableGrowth growth;
    int depthColumn = 0;
};

// Row 25 lies inside the 18 item rows of each growing table: 12 to 29 in the creditor detail, 17
// to 34 in the summary, 10 to 27 in the movement and 11 to 28 in the list. One growth row can
// therefore serve them all; a table that starts elsewhere has to be checked against it.
constexpr int kTemplateItems = 18, kGrowthRow = 25;
constexpr int cA = 1, cB = 2, cC = 3, cD = 4, cE = 5, cF = 6, cG = 7, cH = 8, cI = 9, cJ = 10, cM = 13, cN = 14, cO = 15;

// In the numbered tables offset is the first item row less one, and firstNumber is growth row 25
// less offset. The creditor detail starts at row 12, so offset is 11 and row 25 holds item 14; for
// the summary it is 16 and 9, for the movement 9 and 16. Change these together with the first row.
TableGrowth growth(bool numbered, int firstNumber, int offset, std::vector<int> formulas) {
    return TableGrowth{kTemplateItems, kGrowthRow, numbered, firstNumber, offset, std::move(formulas)};
}

// The table is grown before it is written, so the rows exist when the items go in. Growth counts
// real sub-accounts, which may be 0, while itemsOf gives at least one row: the account itself.
void fillSchedule(PaperRun& run, const Family& f, const Schedule& s) {
    sheet::Worksheet& ws = paper(run, s.sheet);
    GrowTable(ws, s.growth, f.count());
    WriteSchedule(ws, run.snapshot.values, itemsOf(f), s.firstRow, s.columns, s.depthColumn);
}

// The creditor tables of payables and advances (detail from row 12, summary from row 17) and
// those of the other payables.
Schedule creditorDetail(const QString& sheet, std::vector<int> formulas) {
    // The year's debit stands before the credit here, while the movement tables put the credit
    // first. The formula columns come from the caller because FE2 leaves out H.
    return {sheet, 12,
            {{cB, layout::btName}, {cE, layout::btOpeningCredit}, {cF, layout::btYearDebit}, {cG, layout::btYearCredit},
             {cH, layout::btClosingCredit}},
            growth(true, 14, 11, std::move(formulas)), 16};
}
Schedule creditorSummary(const QString& sheet) {
    return {sheet, 17, {{cB, layout::btName}, {cC, layout::btClosingCredit}}, growth(true, 9, 16, {cH}), 9};
}

// Interest and profit payable: the movement (from row 10) and the list (from row 11).
Schedule movement(const QString& sheet) {
    return {sheet, 10,
            {{cB, layout::btName}, {cC, layout::btOpeningCredit}, {cD, layout::btYearCredit}, {cE, layout::btYearDebit},
             {cF, layout::btClosingCredit}},
            growth(true, 16, 9, {cF}), 7};
}
Schedule list(const QString& sheet) {
    return {sheet, 11, {{cA, layout::btName}, {cB, layout::btClosingCredit}}, growth(false, 1, 0, {cG}), 8};
}

void writeLetter(PaperRun& run) {
    sheet::Worksheet& ws = paper(run, QStringLiteral("FD3"));
    const LetterRecord r = steps::letterRecord(run);
    const LetterLines l = composeLetter(r, steps::accountsLetterRequest(), run.auditYear());
    put(ws, 6, cA, l.opening);
    put(ws, 8, cA, l.address);
    put(ws, 9, cA, l.telephone);
    put(ws, 10, cA, l.contact);
    put(ws, 15, cA, r.cutOffDate);
}

// The tax kinds in the order they are tried: words the name holds, a word it must not hold.
struct TaxRule {
    QStringList words;
    QString unless;
    int row;
};
// The first rule that fits wins. 土地增值税 also holds 增值税, but 土地 rules it out there, so it goes on to
// row 16; 地方教育费附加 passes row 22 in the same way and ends in row 23. A new kind whose name contains
// an older one needs such an exclusion or an earlier place.
const std::vector<TaxRule>& taxRules() {
    static const std::vector<TaxRule> rules = {
        {{QStringLiteral("企业所得税")}, QString(), 12},
        {{QStringLiteral("增值税")}, QStringLiteral("土地"), 13},
        {{QStringLiteral("消费税")}, QString(), 14},
        {{QStringLiteral("资源税")}, QString(), 15},
        {{QStringLiteral("土地增值税")}, QString(), 16},
        {{QStringLiteral("土地使用税")}, QString(), 17},
        {{QStringLiteral("房产税")}, QString(), 18},
        {{QStringLiteral("车船使用税")}, QString(), 19},
        {{QStringLiteral("城市维护建设税"), QStringLiteral("城建税")}, QString(), 20},
        {{QStringLiteral("印花税")}, QString(), 21},
        {{QStringLiteral("教育费附加")}, QStringLiteral("地方"), 22},
        {{QStringLiteral("地方教育费附加")}, QString(), 23},
        {{QStringLiteral("待认证进项税")}, QString(), 24},
    };
    return rules;
}
constexpr int kOtherTaxesRow = 25;

// Text that does not parse as an amount counts as a default Amount, so one odd cell does not stop
// the sum.
common::Amount amountOf(const CellValue& v) {
    if (v.isNumber()) return common::Amount::of(v.asNumber());
    return common::Amount::parse(layout::cellText(v)).value_or(common::Amount());
}

} // namespace

int taxKindRow(const QString& name) {
    for (const TaxRule& r : taxRules()) {
        const bool holds = std::any_of(r.words.begin(), r.words.end(), [&](const QString& w) { return name.contains(w); });
        if (holds && (r.unless.isEmpty() || !name.contains(r.unless))) return r.row;
    }
    return kOtherTaxesRow;
}

std::vector<LoanLine> loanLines(const sheet::Worksheet& ledger) { return loanLines(ledger.UsedRange().Values()); }

// The end is the lowest row from 10 on with something in column A; if there is none, the whole
// block is read. A block of 8 rows never enters the search, so last becomes 8 and rows 6 to 8 are
// read. Month and year totals are left out, since they would repeat the lines above them.
std::vector<LoanLine> loanLines(const sheet::Block& used) {
    int last = 0;
    for (int r = used.rows(); r >= 10 && !last; --r)
        if (!layout::isBlank(used(r, 1))) last = r;
    if (!last) last = used.rows();
    std::vector<LoanLine> lines;
    auto at = [&](int r, int c) -> CellValue { return r <= used.rows() && c <= used.cols() ? used(r, c) : CellValue(); };
    for (int r = 6; r <= last; ++r) {
        const QString summary = layout::cellText(at(r, 4));
        if (summary.contains(QStringLiteral("本月合计")) || summary.contains(QStringLiteral("本年累计"))) continue;
        LoanLine l;
        l.summary = summary;
        // An opening line takes its amount from the balance in column H and gets no date; credit
        // keeps its default.
        if (summary.contains(QStringLiteral("期初余额"))) {
            l.opening = true;
            l.amount = at(r, 8);
        } else {
            l.date = layout::cellText(at(r, 1)) + QLatin1Char('-') + layout::cellText(at(r, 2));
            // A filled column F makes the line a credit, even when E is filled too; otherwise the
            // amount is taken from the debit column E.
            l.credit = !layout::isBlank(at(r, 6));
            l.amount = l.credit ? at(r, 6) : at(r, 5);
        }
        lines.push_back(l);
    }
    return lines;
}

common::Amount borrowingInterest(sheet::Worksheet& ledger) { return borrowingInterest(ledger.UsedRange().Values()); }

// Adds up the debits from row 6 to the first empty cell in column A, at most to row 4000. Lines
// with nothing in column C and those whose summary holds 结转 are left out, so the carry-forward
// does not enter the interest.
common::Amount borrowingInterest(const sheet::Block& ledger) {
    const int rows = std::max(6, std::min(4000, ledger.rows()));
    auto at = [&](int r, int c) -> CellValue { return r <= ledger.rows() && c <= ledger.cols() ? ledger(r, c) : CellValue(); };
    common::Amount sum;
    for (int r = 6; r <= rows && !layout::isBlank(at(r, 1)); ++r) {
        if (layout::isBlank(at(r, 3)) || layout::cellText(at(r, 4)).contains(QStringLiteral("结转"))) continue;
        const CellValue debit = at(r, 5);
        // Text, zero and negative debits add nothing. The sum is kept as an Amount and turned into
        // a double only when it is written.
        if (debit.isNumber() && debit.asNumber() > 0) sum += common::Amount::of(debit.asNumber());
    }
    return sum;
}

void fillPapersShortTermLoans(PaperRun& run) {
    const Family f = begin(run, kShortTermLoans, QStringLiteral("短期借款"));
    sheet::Worksheet& fa2 = paper(run, QStringLiteral("FA2"));
    constexpr int first = 11, depthColumn = 12;
    if (f.count() > 0) {
        std::vector<ScheduleRow> rows = f.subAccounts;
        // FA2 is not grown, so the list is cut to the 18 items that fit in rows 11 to 28.
        if (rows.size() > std::size_t(kTemplateItems)) rows.resize(kTemplateItems);
        WriteSchedule(fa2, run.snapshot.values, rows, first,
                      {{cA, layout::btName}, {cE, layout::btOpeningCredit}, {cH, layout::btYearCredit}, {cJ, layout::btYearDebit}},
                      depthColumn);
    } else {
        const std::vector<LoanLine> lines = loanLines(buildLedger(run, f.row));
        // Without sub-accounts the ledger's lines become the items, but only when all of them fit:
        // 18 lines fill rows 11 to 28, while 19 write none.
        if (lines.size() <= std::size_t(kTemplateItems))
            for (std::size_t i = 0; i < lines.size(); ++i) {
                const LoanLine& l = lines[i];
                const int r = first + int(i);
                if (l.opening) {
                    put(fa2, r, cA, QStringLiteral("期初余额"));
                    put(fa2, r, cE, l.amount);
                    continue;
                }
                put(fa2, r, cA, l.summary);
                put(fa2, r, cB, l.date);
                put(fa2, r, l.credit ? cF : cI, l.date);
                put(fa2, r, l.credit ? cH : cJ, l.amount);
            }
    }
    // the interest: the first 财务费用 after the loans, its first 利息 sub-account that is no income
    const BalanceSnapshot& s = run.snapshot;
    // The search runs downwards from the loans and ends at the first empty code, so a 财务费用 above
    // the loans is not found. Without one the interest step is left out and only the sample
    // follows.
    int expense = 0;
    for (int r = f.row + 1; r <= s.rowCount && !s.code(r).isEmpty() && !expense; ++r)
        if (s.levelOne(r) && s.name(r).contains(QStringLiteral("财务费用"))) expense = r;
    if (!expense) return ledgerAndSample(run, f.row, kShortTermLoans);
    run.accountRow.Item(QStringLiteral("财务费用")) = expense;
    int interest = 0;
    // Looks at no more than ten rows below 财务费用 and stops at the next level-1 account, so an
    // interest account of another family is not taken.
    for (int r = expense + 1; r <= std::min(expense + 10, s.rowCount) && !interest; ++r) {
        if (s.code(r).isEmpty() || s.levelOne(r)) break;
        const QString name = s.name(r);
        if (name.contains(QStringLiteral("利息")) && !name.contains(QStringLiteral("收入"))) interest = r;
    }
    if (interest) {
        run.accountRow.Item(QStringLiteral("利息支出")) = interest;
        const common::Amount sum = borrowingInterest(buildLedger(run, interest));
        put(fa2, first, cA, QStringLiteral("借款利息"));
        put(fa2, first, cC, CellValue::number(sum.toDouble()));
    }
    // The interest step may have replaced the run's ledger values, so the loan ledger is built
    // anew here; sampling what the run holds would put interest lines into FA4.
    ledgerAndSample(run, f.row, kShortTermLoans);
}

void fillPapersNotesPayable(PaperRun& run) {
    const Family f = begin(run, kNotesPayable, QStringLiteral("应付票据"));
    sheet::Worksheet& fc1 = paper(run, QStringLiteral("FC1"));
    constexpr int first = 11, listed = 10, depthColumn = 7;
    // One to ten sub-accounts are listed, in rows 11 to 20. An account without sub-accounts takes
    // the other branch too and is written as a single line.
    if (f.count() >= 1 && f.count() <= listed) {
        WriteSchedule(fc1, run.snapshot.values, f.subAccounts, first, {{cA, layout::btName}, {cB, layout::btClosingCredit}},
                      depthColumn);
    } else {
        // more than ten notes: the account as a whole
        put(fc1, first, cA, QStringLiteral("应付票据"));
        put(fc1, first, cB, cell(run, f.row, layout::btClosingCredit));
    }
    ledgerAndSample(run, f.row, kNotesPayable);
}

void fillPapersAccountsPayable(PaperRun& run) {
    const Family f = begin(run, kAccountsPayable, QStringLiteral("应付账款"));
    fillSchedule(run, f, creditorDetail(QStringLiteral("FD2"), {cH, cM, cN, cO}));
    fillSchedule(run, f, creditorSummary(QStringLiteral("FD1")));
    writeLetter(run);
    ledgerAndSample(run, f.row, kAccountsPayable);
}

void fillPapersAdvancesReceived(PaperRun& run) {
    const Family f = begin(run, kAdvancesReceived, QStringLiteral("预收款项"));
    fillSchedule(run, f, creditorDetail(QStringLiteral("FE2"), {cM, cN, cO}));
    fillSchedule(run, f, creditorSummary(QStringLiteral("FE1")));
    ledgerAndSample(run, f.row, kAdvancesReceived);
}

void fillPapersPayrollPayable(PaperRun& run) {
    const Family f = begin(run, kPayrollPayable, QStringLiteral("应付职工薪酬"));
    sheet::Worksheet& ff2 = paper(run, QStringLiteral("FF2"));
    put(ff2, 12, cB, cell(run, f.row, layout::btOpeningCredit));
    put(ff2, 12, cC, cell(run, f.row, layout::btYearCredit));
    put(ff2, 12, cD, cell(run, f.row, layout::btYearDebit));
    put(ff2, 12, cE, cell(run, f.row, layout::btClosingCredit));
    ledgerAndSample(run, f.row, kPayrollPayable);
}

void fillPapersTaxesPayable(PaperRun& run) {
    const Family f = begin(run, kTaxesPayable, QStringLiteral("应交税费"));
    sheet::Worksheet& fg2 = paper(run, QStringLiteral("FG2"));
    // These four go into B to E in this order, debit before credit. The single copy and the sums
    // both use the array, so the columns agree whichever way a row is filled.
    const BalanceTableColumn from[] = {layout::btOpeningCredit, layout::btYearDebit, layout::btYearCredit, layout::btClosingCredit};
    auto copyRow = [&](int snapshotRow, int sheetRow) {
        for (int i = 0; i < 4; ++i) put(fg2, sheetRow, cB + i, cell(run, snapshotRow, from[i]));
    };
    if (f.count() == 0) {
        copyRow(f.row, 11);
    } else {
        // each kind's level-2 accounts in balance-table order (their children are inside their
        // figures); two of one kind are summed, as the other taxes are, so that none drops out
        // of the total the lead shows
        std::map<int, std::vector<int>> kinds;
        // Codes of any other length are passed over: a level-3 account is already inside its
        // parent's figures and would be counted twice.
        for (const ScheduleRow& r : f.subAccounts)
            if (run.snapshot.code(r.snapshotRow).size() == run.levelTwoLength)
                kinds[taxKindRow(run.snapshot.name(r.snapshotRow))].push_back(r.snapshotRow);
        for (const auto& [row, accounts] : kinds) {
            if (row != kOtherTaxesRow && accounts.size() == 1) {
                copyRow(accounts.front(), row);
                continue;
            }
            std::array<common::Amount, 4> sums{};
            // The other-taxes row starts from what the sheet already holds in B to E, and the
            // accounts are added to it. Any other kind with two accounts starts from zero: credits
            // of 100 and 50 give 150.
            if (row == kOtherTaxesRow) {
                const sheet::Block held = fg2.RangeOf(fg2.Cells(kOtherTaxesRow, cB), fg2.Cells(kOtherTaxesRow, cE)).Values();
                for (int i = 0; i < 4; ++i) sums[std::size_t(i)] = amountOf(held(1, i + 1));
            }
            for (int account : accounts)
                for (int i = 0; i < 4; ++i) sums[std::size_t(i)] += amountOf(cell(run, account, from[i]));
            for (int i = 0; i < 4; ++i) put(fg2, row, cB + i, CellValue::number(sums[std::size_t(i)].toDouble()));
        }
    }
    ledgerAndSample(run, f.row, kTaxesPayable);
}

void fillPapersInterestPayable(PaperRun& run) {
    const Family f = begin(run, kInterestPayable, QStringLiteral("应付利息"));
    fillSchedule(run, f, movement(QStringLiteral("FH2")));
    fillSchedule(run, f, list(QStringLiteral("FH1")));
    // the year's accrual beside the first kind of borrowing the account set has
    const QString& accounts = run.snapshot.paperAccounts;
    // Only the first match counts: an account set with both 短期借款 and 长期借款 gets the accrual in row
    // 10 alone. With none of the three, row stays 0 and FH3 gets no figure.
    int row = 0;
    if (accounts.contains(QStringLiteral("短期借款"))) row = 10;
    else if (accounts.contains(QStringLiteral("长期借款"))) row = 11;
    else if (accounts.contains(QStringLiteral("应付债券"))) row = 12;
    if (row) put(paper(run, QStringLiteral("FH3")), row, cB, cell(run, f.row, layout::btYearCredit));
    ledgerAndSample(run, f.row, kInterestPayable);
}

void fillPapersProfitPayable(PaperRun& run) {
    const Family f = begin(run, kProfitPayable, QStringLiteral("应付利润"));
    fillSchedule(run, f, movement(QStringLiteral("FI2")));
    fillSchedule(run, f, list(QStringLiteral("FI1")));
    ledgerAndSample(run, f.row, kProfitPayable);
}

void fillPapersOtherPayables(PaperRun& run) {
    const Family f = begin(run, kOtherPayables, QStringLiteral("其他应付款"));
    // Same two tables as for the payables, with H among the formula columns, but there is no
    // letter to fill.
    fillSchedule(run, f, creditorDetail(QStringLiteral("FJ2"), {cH, cM, cN, cO}));
    fillSchedule(run, f, creditorSummary(QStringLiteral("FJ1")));
    ledgerAndSample(run, f.row, kOtherPayables);
}

} // namespace audit
