#include "audit/paperrun.h"

#include "platform/sheet/sheeterror.h"
#include "workbook/layout/cells.h"

namespace audit {

QString failureCause(const std::exception& e) {
    if (const auto* p = dynamic_cast<const PaperFailure*>(&e)) return p->message();
    if (const auto* s = dynamic_cast<const sheet::SheetError*>(&e)) return s->message();
    if (const auto* v = dynamic_cast<const vb::VbError*>(&e)) return v->description();
    return QString::fromStdString(e.what());
}

QString BalanceSnapshot::code(int row) const {
    if (row < 1 || row > values.rows() || values.cols() < layout::btKey) return QString();
    return layout::cellText(values(row, layout::btKey));
}

QString BalanceSnapshot::name(int row) const {
    if (row < 1 || row > values.rows() || values.cols() < layout::btName) return QString();
    return layout::cellText(values(row, layout::btName));
}

double BalanceSnapshot::amount(int row, layout::BalanceTableColumn c) const {
    if (row < 1 || row > values.rows() || values.cols() < c) return 0;
    const sheet::CellValue& v = values(row, c);
    return v.isNumber() ? v.asNumber() : vb::Val(layout::cellText(v));
}

void PaperRun::requestLedger(const ledgers::LedgerBuildRequest& request) {
    lastLedger = request;
    const ledgers::LedgerBuild built =
        buildLedger ? buildLedger(*accountWorkbook, request)
                    : ledgers::buildLedger(*accountWorkbook, request,
                                           ledgerBlocks ? ledgerBlocks->blocksFor(*accountWorkbook, request.account) : nullptr);
    if (built.stop) {
        if (!built.stop->message.isEmpty()) message(built.stop->message);
        throw PaperFailure(QString());
    }
}

QString PaperRun::ledgerAccount(int row) const {
    return snapshot.code(row) + QString(10, QLatin1Char(' ')) + snapshot.name(row).trimmed();
}

} // namespace audit
