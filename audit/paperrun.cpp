/*
 * Answers questions about the balance table from an in-memory snapshot and computes the ledgers a
 * paper samples. A ledger takes a fixed path: yearLedger shapes the request, requestLedger records
 * it and hands it to computeLedger, which refills ledgerValues, and fillCounterAccounts then works
 * on those values. ledgerValues holds one ledger at a time, so a procedure has to finish with it
 * before asking for the next. Failures leave as PaperFailure, and failureCause turns exceptions
 * into the text to show.
 */
#include "audit/paperrun.h"

#include "platform/sheet/address.h"
#include "platform/sheet/sheeterror.h"
#include "platform/ui/core/errortrap.h"
#include "sheetlayout/cells.h"
#include "sheetlayout/macros.h"
#include "workbook/ledgers/counteraccounts.h"
#include "workbook/ledgers/finish.h"
#include "workbook/ledgers/output.h"

#include <algorithm>

namespace audit {

bool askUser(const ui::Talk& talk, const QString& text) {
    return talk.ask(text, ui::vbYesNo | ui::vbQuestion, QStringLiteral("提示"));
}

void tellUser(const ui::Talk& talk, const QString& text) { talk.tell(text, ui::vbOKOnly | ui::vbSystemModal); }

QString failureCause(const std::exception& e) {
    if (const auto* p = dynamic_cast<const PaperFailure*>(&e)) return p->message();
    if (const auto* s = dynamic_cast<const sheet::SheetError*>(&e)) return s->message();
    if (const auto* v = dynamic_cast<const vb::VbError*>(&e)) return v->description();
    return QString::fromStdString(e.what());
}

// A row outside the block, or a block too narrow for the column, gives an empty string instead of
// an out-of-range read, so callers may probe freely.
QString BalanceSnapshot::code(int row) const {
    if (row < 1 || row > values.rows() || values.cols() < layout::btKey) return QString();
    return layout::cellText(values(row, layout::btKey));
}

QString BalanceSnapshot::name(int row) const {
    if (row < 1 || row > values.rows() || values.cols() < layout::btName) return QString();
    return layout::cellText(values(row, layout::btName));
}

// The walk upwards ends at the first account row even when that row is not level 1, so callers get
// a usable row but no proof of its level.
int BalanceSnapshot::levelOneOf(int row) const {
    while (row > layout::kBalanceTableFirstRow && !levelOne(row)) --row;
    return row;
}

// The rows are cut out of the level-1 account's schedule, because scheduleRows starts from a
// level-1 row. A row missing from that schedule yields an empty list.
std::vector<ScheduleRow> BalanceSnapshot::rowsBelow(int row) const {
    const int top = levelOneOf(row);
    std::vector<ScheduleRow> all = scheduleRows(values, top, rowCount);
    if (top == row) return all;
    std::vector<ScheduleRow> out;
    auto at = std::find_if(all.begin(), all.end(), [row](const ScheduleRow& r) { return r.snapshotRow == row; });
    if (at == all.end()) return out;
    // The part ends at the first row no deeper than the start. With depths 1, 2, 3, 1 and the
    // start on the first, the next two rows are returned with depths 1 and 2.
    for (auto it = at + 1; it != all.end() && it->depth > at->depth; ++it) out.push_back({it->snapshotRow, it->depth - at->depth});
    return out;
}

double BalanceSnapshot::cellNumber(int row, layout::BalanceTableColumn c) const {
    if (row < 1 || row > values.rows() || values.cols() < c) return 0;
    const sheet::CellValue& v = values(row, c);
    return v.isNumber() ? v.asNumber() : vb::Val(layout::cellText(v));
}

common::Amount BalanceSnapshot::amount(int row, layout::BalanceTableColumn c) const {
    const double v = cellNumber(row, c);
    if (const std::optional<common::Amount> a = common::Amount::fromDouble(v)) return *a;
    throw PaperFailure(QStringLiteral("科目余额表的 %1 单元格“%2”不是可计算的金额。").arg(sheet::columnName(c) + QString::number(row), layout::cellText(values(row, c))));
}

void PaperRun::requestLedger(const ledgers::LedgerBuildRequest& request) {
    // Recorded before the computation, so ledgerEndYear() already answers with this request's year
    // even if the computation throws.
    lastLedger = request;
    computeLedger(request);
}

bool PaperRun::computeLedger(const ledgers::LedgerBuildRequest& request) {
    auto stopWith = [&](const std::optional<ui::Stop>& stop) {
        if (!stop) return;
        if (!stop->message.isEmpty()) message(stop->message);
        throw PaperFailure(QString());
    };
    // Emptied first, so a stopped ledger cannot leave the previous account's lines behind to be
    // sampled.
    ledgerValues = sheet::Block();
    if (buildLedger) {
        const ledgers::LedgerBuild built = buildLedger(*accountWorkbook, request);
        stopWith(built.stop);
        if (sheet::Worksheet* ws = accountWorkbook->findSheet(ledgers::kDetailSheet)) {
            const sheet::Area used = ws->UsedRange().area();
            // Read from A1 and not from the used range's own corner, so that block indices equal
            // sheet rows and columns.
            ledgerValues = ws->RangeOf(ws->Cells(1, 1), ws->Cells(used.r2, used.c2)).Values();
        }
        return built.written;
    }
    // the switches come back on however the ledger ends, as a build leaves them
    sheet::Application& xl = ledgers::applicationOf(request.application, *accountWorkbook);
    // A stop is brought out as a value here, so the application settings below are restored before
    // stopWith throws.
    const std::optional<ui::Stop> stop = ui::stopOf([&] {
        const ledgers::LedgerBlocks* blocks = ledgerBlocks ? ledgerBlocks->blocksFor(*accountWorkbook, request.code()) : nullptr;
        const ledgers::LedgerStart start = ledgers::startLedger(*accountWorkbook, request, blocks);
        const ledgers::ComputedLedger c = ledgers::computeLedger(*accountWorkbook, request, start);
        if (c.stop) throw ui::CommandStop(*c.stop);
        ledgerValues = ledgers::ledgerSheetValues(*accountWorkbook, request, c);
    });
    xl.DisplayAlerts = true;
    xl.ScreenUpdating = true;
    xl.EnableEvents = true;
    xl.CutCopyMode = 0;
    stopWith(stop);
    return true;
}

void PaperRun::fillCounterAccounts() {
    const sheet::Block& v = ledgerValues;
    // The caption in I4 is what identifies a ledger with a counter-account column; other layouts
    // are left as they are.
    if (v.rows() < 4 || v.cols() < 9 || !v(4, 9).isText() || v(4, 9).asText() != ledgers::counterCaption()) return;
    if (!accountWorkbook->Parent() || !ledgers::counterFillRegistered(*accountWorkbook->Parent())) return;
    if (layout::workbookKind(*accountWorkbook) != layout::WorkbookKind::AccountSet) return;
    // The fill dereferences the cache, whereas computeLedger also works without one.
    if (!ledgerBlocks) ledgerBlocks = std::make_shared<ledgers::LedgerBlockCache>();
    ledgers::fillCounterAccounts(*accountWorkbook, ledgerValues, *ledgerBlocks);
}

PaperAccount PaperRun::account(int row) const { return {snapshot.code(row), snapshot.name(row).trimmed()}; }

ledgers::LedgerBuildRequest PaperRun::yearLedger(int row, int format) const {
    ledgers::LedgerBuildRequest r = ledger;
    setRequestAccount(r, account(row));
    r.requested = true;
    r.format = format;
    r.generalLedger = false;   // the detail ledger, whatever the ledger tab shows
    // With `through` at September 2023, both years become 2023 and the end month 9.
    r.startYear = r.endYear = auditYear();
    r.endMonth = auditEndMonth();
    r.auxMode = 1;
    r.auxCategory = 0;
    r.item = {};
    r.itemName.clear();
    return r;
}

} // namespace audit
