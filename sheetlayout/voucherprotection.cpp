/*
 * Reads the protection settings of the voucher sheet, converts its password between typed and
 * stored form, and lifts the sheet's protection for the lifetime of an object. The first lift on a
 * workbook enters itself and the workbook in two parallel lists, reads the settings, saves the
 * current protection and unprotects; later lifts on that workbook find it listed and stay passive.
 * The protection comes back through restore(), reached from the destructor, a direct call or
 * restoreLifts(), which the first lift also hangs on the application's close hook when that is
 * empty.
 */
#include "sheetlayout/voucherprotection.h"

#include "platform/sheet/model.h"
#include "platform/ui/core/errortrap.h"
#include "platform/vb/vb.h"
#include "sheetlayout/cells.h"
#include "sheetlayout/layout.h"
#include "sheetlayout/settingsrows.h"

#include <QList>
#include <QRegularExpression>
#include <cmath>

namespace layout::protection {

namespace {

// The lifts held now: the outermost one of each workbook, which alone restores.
QList<VoucherSheetLift*>& held() {
    static QList<VoucherSheetLift*> list;
    return list;
}
// Runs parallel to held(): index i in both lists belongs to one lift, so entries are added and
// removed in pairs. A workbook is listed at most once.
QList<const sheet::Workbook*>& heldBooks() {
    static QList<const sheet::Workbook*> list;
    return list;
}

// The workbook is still open in its application (a lift outliving its workbook touches
// nothing).
bool stillOpen(const sheet::Workbook* wb) {
    sheet::Application* app = wb ? wb->Parent() : nullptr;
    if (!app) return false;
    for (int i = 1; i <= app->WorkbooksCount(); ++i)
        if (app->Workbooks(i) == wb) return true;
    return false;
}

} // namespace

// 1234 is stored as 1234 * 37 + 52913 = 98571; decodePassword gets it back as (98571 - 52913) /
// 37.
double encodePassword(int password) {
    return double(password) * double(kPasswordMultiplier) + double(kPasswordAddend);
}

std::optional<QString> decodePassword(const sheet::CellValue& stored) {
    if (isBlank(stored)) return QString();
    double v = 0;
    if (stored.isNumber()) v = stored.asNumber();
    else if (!stored.isText() || !vb::parseNumber(stored.asText(), &v)) return std::nullopt;
    // NaN would pass the range test below, since both comparisons are false for it, and reach the
    // integer cast.
    if (!std::isfinite(v)) return std::nullopt;
    const double p = vb::Round((v - double(kPasswordAddend)) / double(kPasswordMultiplier));
    if (p < 1000 || p > 9999) return std::nullopt;
    return QString::number(qint64(p));
}

bool validPassword(const QString& typed) {
    static const QRegularExpression re(QStringLiteral("^[1-9][0-9]{3}$"));
    return typed.isEmpty() || re.match(typed).hasMatch();
}

State readState(sheet::Workbook& wb) {
    State s;
    sheet::Worksheet* ws = wb.findSheet(layout::kSettingsSheet);
    if (!ws) return s;
    auto at = [&](int n) { return ws->Cells(settings::sheetRow(n), settings::kSettingsColumn).Value(); };
    const sheet::CellValue c24 = at(settings::VoucherProtected);
    // A 0 in C24 counts as set but not as flagged, so the lift still acts on it.
    s.set = !isBlank(c24);
    s.flagged = (c24.isNumber() && c24.asNumber() == 1) || (c24.isText() && c24.asText().trimmed() == QLatin1String("1"));
    const sheet::CellValue c25 = at(settings::VoucherPassword);
    s.storedEmpty = isBlank(c25);
    const std::optional<QString> pw = decodePassword(c25);
    s.storedBad = !pw.has_value();
    // An undecodable cell also gives an empty password here; storedBad tells it from an empty
    // cell.
    s.password = pw.value_or(QString());
    const sheet::CellValue c26 = at(settings::VoucherProtectedRow);
    double row = 0;
    if (c26.isNumber()) row = c26.asNumber();
    else if (c26.isText()) vb::parseNumber(c26.asText(), &row);
    // The range test comes before the cast, so the value fits an int; 1048576 is Excel's last row.
    if (std::isfinite(row) && row >= 1 && row <= 1048576) s.endRow = int(vb::Round(row));
    return s;
}

void protectSheet(sheet::Worksheet& ws, const QString& password) {
    ws.Protect(password, {{QStringLiteral("DrawingObjects"), true},
                          {QStringLiteral("Contents"), true},
                          {QStringLiteral("Scenarios"), true},
                          {QStringLiteral("AllowFormattingCells"), true},
                          {QStringLiteral("AllowFormattingColumns"), true},
                          {QStringLiteral("AllowFormattingRows"), true},
                          {QStringLiteral("AllowFiltering"), true}});
}

VoucherSheetLift::VoucherSheetLift(sheet::Workbook* wb) : wb_(wb) {
    if (!wb_ || heldBooks().contains(wb_)) return;
    // Registered before the settings are read: a lift that finds nothing to unprotect still keeps
    // later ones on this workbook passive.
    outermost_ = true;
    held().append(this);
    heldBooks().append(wb_);
    // closing the workbook protects it again first, whoever holds the lift
    if (sheet::Application* app = wb_->Parent(); app && !app->onBeforeClose)
        app->onBeforeClose = [](sheet::Workbook& closing) { restoreLifts(&closing); };
    const State s = readState(*wb_);
    if (!s.set) return;
    setWithoutPassword_ = s.storedEmpty;
    sheet::Worksheet* ws = wb_->findSheet(layout::kVoucherSheet);
    if (!ws || !ws->ProtectContents()) return;
    // Must be copied before Unprotect, because restore() puts back this copy.
    before_ = ws->protection();
    try {
        ws->Unprotect(s.password);
        lifted_ = true;
    } catch (const sheet::SheetError& e) {
        // a stored password that does not open the sheet: the writes that follow report
        // the protected sheet themselves
        qWarning("voucher sheet lift: %s", qPrintable(e.message()));
    }
}

VoucherSheetLift::~VoucherSheetLift() {
    ui::tryStep([this] { restore(); });
}

void VoucherSheetLift::restore() {
    if (!outermost_) return;
    // Cleared before the sheet is touched, so a second call, or the destructor after
    // restoreLifts(), returns at once.
    outermost_ = false;
    held().removeAll(this);
    heldBooks().removeAll(wb_);
    if (!lifted_) return;
    lifted_ = false;
    if (!stillOpen(wb_)) return;
    sheet::Worksheet* ws = wb_->findSheet(layout::kVoucherSheet);
    // A sheet that was protected again in the meantime keeps that newer protection.
    if (ws && !ws->ProtectContents()) ws->restoreProtection(before_);
}

bool liftHeld(const sheet::Workbook* wb) { return heldBooks().contains(wb); }

void restoreLifts(const sheet::Workbook* wb) {
    // Walks a copy, because restore() removes entries from held(); the index is looked up anew
    // each time as both lists shrink.
    const QList<VoucherSheetLift*> now = held();
    for (VoucherSheetLift* l : now) {
        const int i = held().indexOf(l);
        if (i < 0) continue;
        if (!wb || heldBooks().at(i) == wb) ui::tryStep([l] { l->restore(); });
    }
}

} // namespace layout::protection
