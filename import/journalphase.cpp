#include "import/journalphase.h"

#include "import/messages.h"
#include "import/recognise.h"
#include "platform/sheet/address.h"
#include "platform/sheet/model.h"
#include "platform/vb/vb.h"
#include "sheetlayout/cells.h"
#include "sheetlayout/layout.h"
#include "sheetlayout/readers/cells.h"

#include <QSet>

namespace import {

namespace {

// The accounts of 科目设置表, code and name, in its order.
std::vector<AddedAccount> chartAccounts(sheet::Workbook& wb) {
    std::vector<AddedAccount> out;
    sheet::Worksheet* chart = wb.findSheet(layout::kChartSheet);
    if (!chart) return out;
    const sheet::Area used = chart->UsedRange().area();
    for (int r = layout::kFirstDataRow; r <= used.r2; ++r) {
        const QString code = readers::codeText(chart->valueAt(r, layout::ccCode)).trimmed();
        if (!code.isEmpty()) out.push_back({code, layout::cellText(chart->valueAt(r, layout::ccName)).trimmed()});
    }
    return out;
}

// The codes of the balance table's rows deleted for holding no amounts, as 科目设置表 writes
// them: as the renumbering of dotted codes gave them, else digits without points and leading
// zeros, widened with the chart.
QSet<QString> heldAccountCodes(const ImportRun& run) {
    QSet<QString> out;
    QHash<QString, QString> renumbered;
    for (const auto& [from, to] : run.normalisedHeld) renumbered.insert(from, to);
    for (const sheet::CellValue& v : run.stagedMoves.droppedCodes()) {
        const QString code = splitCodeCell(readers::codeText(v)).code;
        if (const auto it = renumbered.constFind(code); it != renumbered.constEnd()) {
            out.insert(*it);
            continue;
        }
        // a code the renumbering left alone (no dot) is its digits
        const QString digits = codeDigits(code);
        if (digits.isEmpty()) continue;
        out.insert(run.chart.widened ? widenedCode(digits) : digits);
    }
    return out;
}

// Lines counted against the room, the source row of the first that does not fit kept.
struct RoomCount {
    std::size_t room = 0, lines = 0;
    int firstRowLeft = 0;
    void add(int row) {
        if (lines++ == room) firstRowLeft = row;
    }
    QString refusal() const { return lines > room ? text::journalTooLong(lines, room, firstRowLeft) : QString(); }
};

// The stop over numbers a month's lines carry on more than one day, naming each (the first
// few) with its days and rows.
QString numbersOnSeveralDaysText(const std::vector<JournalLines::RepeatedNumber>& repeated) {
    constexpr std::size_t kShown = 10;
    QStringList named;
    for (std::size_t i = 0; i < repeated.size() && i < kShown; ++i) {
        const JournalLines::RepeatedNumber& n = repeated[i];
        QStringList days;
        for (const auto& [date, row] : n.days)
            days << QStringLiteral("%1 第 %2 行起").arg(vb::Format(date, QStringLiteral("yyyy-mm-dd"))).arg(row);
        named << QStringLiteral("%1 年 %2 月的 %3（%4）").arg(vb::Year(n.days.front().first)).arg(vb::Month(n.days.front().first)).arg(n.number, days.join(QStringLiteral("；")));
    }
    return QStringLiteral("%1中有 %2 个凭证号在同一个月里用在了不同日期的凭证上：%3%4。"
                          "凭证表按月份和凭证号区分凭证，这样导入会把不同日期的凭证并成一张（这常是重新编号或把两份导出合在一起留下的）。"
                          "请在【%1】中给其中一张凭证另编一个本月未用的凭证号（或改正其日期）后再导入。导入已停止，账套未作任何改动。")
        .arg(text::kStagedJournalSheet)
        .arg(repeated.size())
        .arg(named.join(QStringLiteral("、")), repeated.size() > kShown ? QStringLiteral(" 等") : QString());
}

} // namespace

bool journalFits(ImportRun& run) {
    sheet::Workbook& wb = *run.importWorkbook;
    sheet::Worksheet* journal = wb.findSheet(text::kStagedJournalSheet);
    if (!journal) return true;
    // a row gives two lines at most (a debit and a credit): most journals need no count
    if (2 * std::size_t(std::max(0, journal->UsedRange().area().r2)) <= run.voucherRoom) return true;
    ImportColumnMap columns = run.columns;
    if (RecogniseJournalColumns(wb, columns).failed) return true;
    // a row with a code gives a line, two when it holds both sides: a bound read from three
    // cells a row, so that only a journal that may not fit is converted before the question
    const bool twoSides = amountColumns(columns) == AmountColumns::DebitAndCredit;
    std::size_t bound = 0;
    const int last = columns.jnlAccountCodeCol > 0 ? journal->UsedRange().area().r2 : 0;
    for (int r = std::max(1, columns.stagedFirstDataRow); r <= last && bound <= run.voucherRoom; ++r)
        if (!layout::isBlank(journal->valueAt(r, columns.jnlAccountCodeCol)))
            bound += twoSides && !layout::isBlank(journal->valueAt(r, columns.jnlDebitCol))
                             && !layout::isBlank(journal->valueAt(r, columns.jnlCreditCol)) ? 2 : 1;
    if (bound <= run.voucherRoom) return true;
    RoomCount count{run.voucherRoom};
    scanJournal({journal, columns, false, {}}, [&](const JournalLine& l) { count.add(l.row); });
    const QString refusal = count.refusal();
    if (refusal.isEmpty()) return true;
    tell(run, refusal);
    return false;
}

bool readStagedJournal(ImportRun& run, bool widen, const QString& structure) {
    run.talk.step(text::kCaptionJournal);
    run.columns.balTwoRowHeader = 0;
    sheet::Workbook& wb = *run.importWorkbook;
    const StagingRecognition found = RecogniseJournalColumns(wb, run.columns);
    for (const QString& m : found.messages) tell(run, m);
    if (found.failed) return false;
    // the lines are kept compact for the write after the chart; the notes are gathered on the way
    JournalLines& lines = run.journal;
    lines.clear();
    RoomCount count{run.voucherRoom};
    const JournalScan scan = scanJournal({wb.findSheet(text::kStagedJournalSheet), run.columns, widen, structure}, [&](const JournalLine& l) {
        count.add(l.row);
        lines.add(l);
    });
    auto refuse = [&](const QString& message) {
        lines.clear();
        tell(run, message);
        return false;
    };
    if (!scan.ok()) return refuse(scan.stop);
    const sheet::Worksheet* vouchers = wb.findSheet(layout::kVoucherSheet);
    if (!vouchers || !layout::isBlank(vouchers->valueAt(layout::kFirstDataRow, layout::vcDate))) return refuse(text::vouchersInTheWay());
    if (const QString refusal = count.refusal(); !refusal.isEmpty()) return refuse(refusal);
    // a voucher is its date, word and number: two of one month sharing a number would become one
    if (const auto repeated = lines.numbersOnSeveralDays(); !repeated.empty()) return refuse(numbersOnSeveralDaysText(repeated));
    // each voucher's lines together, in the order 凭证表 takes, before its sides are weighed
    lines.arrange();
    run.notes.splitRows = scan.splitRows;
    run.notes.unbalanced = unbalancedVouchers(lines);
    run.notes.journalTotalRows = scan.totalRows;
    run.notes.postingDate = postingDateColumn(*wb.findSheet(text::kStagedJournalSheet), run.columns);
    return true;
}

void writeStagedJournal(ImportRun& run, const std::vector<TidyCommand>& tidyUp) {
    sheet::Workbook& wb = *run.importWorkbook;
    sheet::Application* app = wb.Parent();
    app->EnableEvents = false;
    run.journalLinesWritten = int(run.journal.size());
    run.journal.write(*wb.Sheets(layout::kVoucherSheet));
    run.talk.step(text::kCaptionTidyingSet);
    const int lastRow = layout::kFirstDataRow + run.journalLinesWritten - 1;
    // the category refresh adds the accounts the vouchers use and the chart lacks
    QSet<QString> before;
    for (const AddedAccount& a : chartAccounts(wb)) before.insert(a.code);
    TidyRequest request;
    request.workbook = &wb;
    request.lastVoucherRow = lastRow;
    request.accountingSystem = run.chart.accountingSystem;
    request.codeStructure = run.chart.codeStructure;
    request.talk = run.talk;
    for (const TidyCommand& command : tidyUp) {
        if (!command.run(request)) {
            run.failed = true;
            return;
        }
    }
    if (sheet::Worksheet* items = wb.findSheet(layout::kItemSheet); items && items->Visible() == sheet::xlSheetVisible)
        items->setVisible(false);
    // item detail the export shows and the import leaves out, said at the end
    for (const auto& [name, balanceTable] : {std::pair{text::kStagedBalanceSheet, true}, std::pair{text::kStagedJournalSheet, false}})
        if (const sheet::Worksheet* ws = wb.findSheet(name)) run.notes.itemColumns << itemColumns(*ws, balanceTable, balanceTable ? &run.stagedMoves : nullptr);
    // an account of a row the tidying deleted for holding no amounts is the table's, not missing from it
    const QSet<QString> held = heldAccountCodes(run);
    for (AddedAccount& a : chartAccounts(wb))
        if (!before.contains(a.code)) (held.contains(a.code) ? run.notes.addedWithoutFigures : run.notes.added).push_back(std::move(a));
    if (needsNotesSheet(run.notes)) {
        writeNotesSheet(wb, run.notes);
        run.notesSheetWritten = true;
    }
}

} // namespace import
