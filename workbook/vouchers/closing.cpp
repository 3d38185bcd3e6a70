/*
 * Closes a month's profit-and-loss accounts with one voucher in 凭证表. closeMonth checks the period,
 * computes the balances and passes the report to writeClosing, which gets the lines from
 * buildLineList, looks for the row to insert after, refuses when a later month is closed already,
 * and then numbers and inserts. buildLineList hands a refusal back as text and touches no sheet;
 * writeClosing throws it as ui::CommandStop, and closeMonth catches that into the outcome's stop.
 * The checks made here all come before insertVoucher, so a refusal leaves the sheet unchanged.
 * jumpToMonth serves the window separately and just moves the selection.
 */
#include "workbook/vouchers/closing.h"

#include "common/amount.h"
#include "platform/sheet/model.h"
#include "platform/ui/core/errortrap.h"
#include "platform/ui/core/talk.h"
#include "platform/vb/vb.h"
#include "workbook/balances/engine.h"
#include "sheetlayout/cells.h"
#include "sheetlayout/layout.h"
#include "sheetlayout/readers/cells.h"
#include "sheetlayout/readers/vouchers.h"
#include "workbook/vouchers/numbering.h"

namespace vouchers::closing {

using balances::BalanceRow;
using common::AccountingSystem;
using common::Amount;

namespace {

// Both names are compared whole with the trimmed category, so the full-width brackets are part of
// the match.
const QString kProfitLoss = QStringLiteral("损益类");
const QString kRestricted = QStringLiteral("损益类（限定性）");

// Signed net of a line, debit positive; a side that is not set counts as zero, so a credit of 30
// alone gives -30.
Amount amountOf(const NewLine& l) { return l.debit.value_or(Amount()) - l.credit.value_or(Amount()); }

// The write order of step 14.
std::vector<NewLine> inWriteOrder(const std::vector<NewLine>& lines) {
    // writeOrder sees nets alone and answers with indexes into them, so nets[i] must belong to
    // lines[i].
    std::vector<Amount> nets;
    nets.reserve(lines.size());
    for (const NewLine& l : lines) nets.push_back(amountOf(l));
    std::vector<NewLine> out;
    out.reserve(lines.size());
    for (std::size_t i : writeOrder(nets)) out.push_back(lines[i]);
    return out;
}

} // namespace

QString completionMessage(const QString& yearText, const QString& monthText, const QString& number) {
    // The three texts go through one arg call, so a "%2" inside one of them is not replaced in
    // turn.
    return QStringLiteral("自动结转损益完成，凭证号为：%1 年 %2 月份 %3 号。").arg(yearText.trimmed(), monthText.trimmed(), number);
}

// The checks run in a fixed order and the first refusal wins. A refusal leaves `lines` empty, but
// `warnings` and `restrictedLines` may already be set by then.
LineList buildLineList(const LineListInput& in) {
    LineList out;
    const std::optional<AccountingSystem> system = common::systemOfWorkbookCode(in.systemCode);
    if (!system) {
        out.refusal = QStringLiteral("提示：账套基础信息表 C53 中的会计制度代码为“%1”，不是空、10、20、30 中的一个，"
                                     "无法确定损益结转的科目，没有生成结转凭证。请改正后重新执行。")
                          .arg(in.systemCode);
        return out;
    }
    // Both passes write into this one list, so the checks and the ordering below cover the lines
    // of either.
    std::vector<GroupedLine> drafts;
    // Pass 1: income, expense and profit-and-loss accounts into their result accounts.
    const PassRules first = firstPassRules(in.month, in.items, in.report->result);
    runPass(in.report->rows, first, drafts);

    // The result account the system cannot close without.
    const ResultKind required = *system == AccountingSystem::Government ? ResultKind::Surplus : ResultKind::Profit;
    // Checked even if pass 1 made no lines: a chart without the required account is refused for
    // that, not with the message that there is nothing to close.
    const balances::ResultAccount& result = in.report->result;
    if ((required == ResultKind::Surplus ? result.surplusCode : result.profitCode).isEmpty()) {
        out.refusal = missingResultMessage(required, *system);
        return out;
    }
    // Pass 2 (non-profit): the restricted accounts into 限定性净资产. Only the accounts it
    // reads open groups.
    if (*system == AccountingSystem::NonProfit) {
        const PassRules second = restrictedPassRules(in.month, in.items, result, [](const BalanceRow& r) {
            const QString c = r.category.trimmed();
            return c == kProfitLoss || c == kRestricted;
        });
        // Kept as a flag because writeClosing needs it after the insertion, to decide on the note
        // about sub-accounts of 限定性净资产.
        out.restrictedLines = runPass(in.report->rows, second, drafts);
        if (result.restrictedCode.isEmpty()) {
            // Without the account, restricted lines would close into a group line without a code.
            if (out.restrictedLines) {
                out.refusal = missingResultMessage(ResultKind::Restricted, *system);
                return out;
            }
            // No restricted line was made, so the missing account does no harm this month: the run
            // goes on with a warning and pass 1's lines are still written.
            out.warnings << missingResultMessage(ResultKind::Restricted, *system);
        }
    }
    // A group of a category whose result account the chart lacks would carry no code.
    for (const GroupedLine& d : drafts)
        if (d.group && d.line.code.isEmpty()) {
            // Looks at group lines alone, since they carry the result account's code; d.result
            // tells which account the message has to name.
            out.refusal = missingResultMessage(d.result, *system);
            return out;
        }
    if (drafts.empty()) {
        out.refusal = nothingToCloseMessage();
        return out;
    }
    std::vector<NewLine> lines;
    lines.reserve(drafts.size());
    // The last field, the account name, stays empty here because this function has no workbook to
    // look it up in; writeClosing fills it.
    for (const GroupedLine& d : drafts) lines.push_back({d.line.summary, d.line.code, d.line.debit, d.line.credit, d.line.item, {}});
    out.lines = inWriteOrder(lines);
    return out;
}

// Both outputs are written even when the answer is false (a text that is no whole number gives 0),
// so callers must test the result before using them. " 3 " reads as 3, "3月" fails.
bool readPeriod(const QString& yearText, const QString& monthText, int* year, int* month) {
    bool okYear = false, okMonth = false;
    *year = yearText.trimmed().toInt(&okYear);
    *month = monthText.trimmed().toInt(&okMonth);
    return okYear && okMonth && *year >= 1900 && *year <= 9999 && *month >= 1 && *month <= 12;
}

QString invalidPeriodMessage(const QString& yearText, const QString& monthText) {
    return QStringLiteral("提示：结转期间“%1 年 %2 月”无效，请在“年”中选择四位数字的年度，在“月”中选择 1 到 12 的月份。")
        .arg(yearText.trimmed(), monthText.trimmed());
}

void jumpToMonth(sheet::Workbook* wb, const QString& yearText, const QString& monthText) {
    int year = 0, month = 0;
    if (!readPeriod(yearText, monthText, &year, &month)) return;
    ui::tryStep([&] {
        sheet::Worksheet* ws = wb ? wb->findSheet(layout::kVoucherSheet) : nullptr;
        if (!ws) return;
        const int n = ws->UsedRange().RowsCount();
        // The header row doubles as the mark for "not found": the search stops once t differs from
        // it, and if no row matches, the selection goes to the header row.
        int t = layout::kHeaderRow;
        if (n >= layout::kFirstDataRow) {
            const sheet::Block a = ws->Cells(1, 1).Resize(n, 1).Values();
            // Runs from the bottom up, so the first match is the month's last row.
            for (int r = n; r >= layout::kFirstDataRow && t == layout::kHeaderRow; --r) {
                if (layout::isBlank(a(r, 1))) continue;
                // The try stands inside the loop so that one unreadable cell skips its row instead
                // of ending the search.
                try {
                    const vb::DateValue d = layout::cellDate(a(r, 1), a.isDate(r, 1), QString());
                    if (vb::Year(d) == year && vb::Month(d) == month) t = r;
                } catch (const std::exception&) {
                    // a cell that is no date is passed over
                }
            }
        }
        sheet::Application& xl = *ws->application();
        // Events are off while the sheet is activated and cells are selected, so these steps do
        // not set off its event procedures.
        xl.EnableEvents = false;
        ws->Activate();
        // Selecting below, then above, then the row itself scrolls the window so that the row
        // shows with others around it: for t = 40 the rows are 70, 35 and 40. The last selection
        // is the one that stays. The guard keeps t - 5 from reaching row 0, as it would for t = 5.
        ws->Cells(t + 30, layout::vcSummary).Select();
        if (t > 6) ws->Cells(t - 5, layout::vcSummary).Select();
        ws->Cells(t, layout::vcSummary).Select();
        xl.ScreenUpdating = true;
        xl.EnableEvents = true;
    });
}

// First maps each chart code to whether its category is profit and loss, then gathers the later
// voucher lines by voucher and marks which kinds of account each one touches. If either sheet is
// missing the list is empty, which reads the same as no later closing.
std::vector<StoredClosing> laterClosings(sheet::Workbook& wb, const balances::ResultAccount& result, int year, int month) {
    std::vector<StoredClosing> out;
    sheet::Worksheet* ws = wb.findSheet(layout::kVoucherSheet);
    sheet::Worksheet* chart = wb.findSheet(layout::kChartSheet);
    if (!ws || !chart) return out;
    QHash<QString, bool> profitAndLoss;   // by code key: of a profit-and-loss category
    {
        const readers::SheetColumns cols(*chart, {layout::ccCode, layout::ccCategory});
        // The chart ends at its first blank code; rows below a gap are not read.
        for (int r = layout::kFirstDataRow; r <= cols.rows() && !layout::isBlank(cols.at(r, layout::ccCode)); ++r) {
            const QString key = readers::codeKey(cols.at(r, layout::ccCode));
            // For a code listed twice the first row decides; a plain insert would let the last one
            // win.
            if (!profitAndLoss.contains(key)) profitAndLoss.insert(key, isProfitAndLossCategory(layout::cellText(cols.at(r, layout::ccCategory))));
        }
    }
    QStringList results;
    // Blank codes must be left out: every key starts with an empty text, so one of them would turn
    // every line into a result line.
    for (const QString& c : {result.profitCode, result.surplusCode, result.restrictedCode})
        if (!c.trimmed().isEmpty()) results << readers::codeKey(c);
    auto onResult = [&](const QString& key) {
        // A prefix match takes in sub-accounts: a result key 4103 also matches 410301.
        for (const QString& r : results)
            if (key.startsWith(r)) return true;
        return false;
    };
    struct Seen {
        StoredClosing key;
        bool result = false, loss = false;
    };
    QHash<QString, Seen> vouchers;   // by year, month and 凭证号: the voucher rule of column U
    // QHash keeps no order, so this list preserves the order in which the vouchers first appear.
    QStringList order;
    const readers::SheetColumns cols = readers::voucherColumns(*ws, {layout::vcDate, layout::vcNumber, layout::vcCode});
    const int last = readers::lastDatedRow(cols);
    for (int r = layout::kFirstDataRow; r <= last; ++r) {
        int y = 0, m = 0;
        if (readers::voucherDate(cols, r, &y, &m) != readers::LineDate::Read) continue;
        // Strictly after the closed month: for 2024/3, lines of 2024/3 are passed over while
        // 2024/4 and 2025/1 are kept.
        if (y < year || (y == year && m <= month)) continue;
        const accounting::LineCode code = accounting::lineCode(readers::codeText(cols.at(r, layout::vcCode)));
        if (code.kind != accounting::LineCode::Kind::Code) continue;
        const QString number = layout::cellText(cols.at(r, layout::vcNumber)).trimmed();
        // Year and month belong to the id because the same number in another month is another
        // voucher.
        const QString id = QStringLiteral("%1-%2-%3").arg(y).arg(m).arg(number);
        auto it = vouchers.find(id);
        if (it == vouchers.end()) {
            it = vouchers.insert(id, Seen{{y, m, number}, false, false});
            order << id;
        }
        const QString key = readers::codeKey(code.code);
        // The result account is tested first, so one line sets one mark at most and a voucher
        // needs at least two lines to count as a closing. A code the chart lacks gives false and
        // sets no mark.
        if (onResult(key)) it->result = true;
        else if (profitAndLoss.value(key)) it->loss = true;
    }
    for (const QString& id : order)
        if (const Seen& v = vouchers[id]; v.result && v.loss) out.push_back(v.key);
    return out;
}

namespace {

// The second half, once the balances of the month are computed: the lines out of the report,
// the voucher placed, numbered and inserted. A refusal is thrown (ui::CommandStop) before
// 凭证表 changes; `out` keeps the warnings gathered before it.
void writeClosing(sheet::Workbook& wb, const balances::BalanceReport& report, const MonthRequest& rq, int year, int month,
                  const Progress& progress, Outcome& out) {
    // Calling an empty std::function throws, hence the test before each progress step.
    auto line = [&](double x2) { if (progress.line) progress.line(x2); };
    const AccountNames names = AccountNames::read(wb);
    LineListInput input;
    input.report = &report;
    // the passes follow C53 as attached, the result accounts the engine found by C54;
    // the initialisation and the import write both, and the copies carry both over
    input.systemCode = rq.systemCode;
    input.month = month;
    input.items = rq.items;
    LineList list = buildLineList(input);
    line(5250);
    out.warnings = list.warnings;
    if (!list.refusal.isEmpty()) throw ui::CommandStop(list.refusal);

    sheet::Worksheet* ws = wb.findSheet(layout::kVoucherSheet);
    if (!ws) throw ui::CommandStop(QStringLiteral("提示：账套文件中没有工作表“凭证表”，不能结转损益。"));
    const VoucherRows rows = VoucherRows::read(*ws, rq.lastVoucherRow);
    // With false an earlier month's voucher will do as the anchor when this month has none; 0
    // means there is no such row either.
    const int anchor = rows.anchor(year, month, false);
    if (!anchor)
        throw ui::CommandStop(QStringLiteral("提示：凭证表中没有 %1 年 %2 月及以前月份的凭证，结转凭证没有可写入的位置，没有生成凭证。")
                                  .arg(year)
                                  .arg(month));
    // Must come before the insertion: it looks for months after this one that are closed already.
    if (const QString later = laterClosingRefusal(year, month, laterClosings(wb, report.result, year, month)); !later.isEmpty())
        throw ui::CommandStop(later);
    const QString word = numbering::chosenWord(rq.transfer, rq.word);
    NewVoucher v;
    v.anchor = anchor;
    // Dated the month's last day whatever the anchor's date, for example 29 February for 2024/2.
    v.date = vb::LastDayOfMonth(year, month);
    v.number = numbering::compose(word, rows.nextNumber(word, anchor, year, month));
    v.items = rq.items;
    v.lines = std::move(list.lines);
    // Names are filled in here, unlike the depreciation voucher, which goes in with namesGiven
    // false.
    for (NewLine& l : v.lines) l.name = names.of(l.code);
    line(5450);
    const Inserted inserted = insertVoucher(wb, v);
    line(6480);
    // Set once insertVoucher has returned; if it throws, `written` stays false and no number is
    // reported.
    out.written = true;
    out.number = v.number;
    out.firstRow = anchor + 1;
    out.raiseSpreadsheet = inserted.raiseSpreadsheet;
    out.messages << completionMessage(rq.yearText, rq.monthText, v.number);
    if (list.restrictedLines && report.result.restrictedHasChildren)
        out.messages << QStringLiteral("  提示：   用户在 限定性净资产 一级科目下增设了下级明细科目，但本软件与限定性收支有关的损益结转到了 "
                                       "限定性净资产 一级科目，需要用户根据需要手动修改到 限定性净资产 的 明细科目。");
}

} // namespace

// `out` lives outside the guarded block, so balances and warnings gathered before a stop still
// reach the caller.
Outcome closeMonth(sheet::Workbook& wb, const MonthRequest& rq, const Progress& progress) {
    Outcome out;
    auto line = [&](double x2) { if (progress.line) progress.line(x2); };
    out.stop = ui::stopOf([&] {
        int year = 0, month = 0;
        if (!readPeriod(rq.yearText, rq.monthText, &year, &month))
            throw ui::CommandStop(invalidPeriodMessage(rq.yearText, rq.monthText));
        // A copy, because the closing's own year, month and item choice must replace whatever the
        // report tab's options held.
        balances::BalanceRequest request = rq.balances;
        request.year = year;
        request.month = month;
        request.items = rq.items;
        // The balances may come from another workbook, but the voucher is always written to `wb`.
        const balances::BalanceReport report = balances::computeAccountBalances(rq.balanceBook ? *rq.balanceBook : wb, request);
        // Stored before the ok test so that the caller can show the engine's messages. On a
        // failure the block just returns: `stop` stays empty and `written` false, so the caller
        // has to look at `balances` as well.
        out.balances = report;
        // partial rows are not closed: the handler shows the failure, the cell pointed at
        if (!report.ok()) return;
        line(2650);
        writeClosing(wb, report, rq, year, month, progress, out);
    });
    return out;
}

} // namespace vouchers::closing
