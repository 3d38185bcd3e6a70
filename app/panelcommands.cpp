/*
 * Carries out the commands of the panel's settings, fixed-asset, report and voucher pages, and
 * turns a row picked in the balance sheet into a ledger request. They work on the account-set
 * workbook, either passed in or taken from AppState. The asset commands run in a fixed order:
 * check the selection, lift the protection, change the rows, rewrite the totals. A selection that
 * does not fit stops them with CommandStop before anything changes, while the steps that only show
 * a sheet swallow their errors. The ledger request is left in AppState's ledger fields, and the
 * returned HotkeyResult tells the caller how far it got.
 */
#include "app/panelcommands.h"

#include "app/appstate.h"
#include "app/attach.h"
#include "app/cells.h"
#include "app/hooks.h"
#include "app/layout.h"
#include "app/settingsrows.h"
#include "platform/sheet/model.h"
#include "platform/sheet/sheeterror.h"
#include "platform/sys/process.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/errortrap.h"

namespace app::panel {

namespace {

// Prefers the application recorded in the link and falls back to spreadsheetApplication() when
// none is recorded, so callers get a reference and need no null test.
sheet::Application& application() {
    sheet::Application* a = state().link.g_spreadsheetApp;
    return a ? *a : spreadsheetApplication();
}

// Columns of 固定资产表 the commands keep consistent.
constexpr int kAssetNameColumn = 2;                    // B: 资产名称, "合计" in the totals row
constexpr int kFirstFormulaColumn = 14;                // N-R carry formulas in every asset row
constexpr int kLastFormulaColumn = 18;
constexpr int kTotalColumns[] = {10, 14, 15, 16, 17, 18};   // J, N-R summed in the totals row

// Works for columns 1 to 26 only: 10 gives J and 18 gives R, but 27 would run past Z.
QString columnLetter(int c) { return QString(QChar(u'A' + c - 1)); }

// Throws when the sheet is missing, so callers can use the reference without a test.
sheet::Worksheet& assetSheet(sheet::Workbook& wb) {
    sheet::Worksheet* ws = wb.findSheet(layout::kFixedAssetSheet);
    if (!ws) throw ui::CommandStop(QStringLiteral("提示：当前账套文件中没有工作表“固定资产表”。"));
    return *ws;
}

// Lifts the register's protection for one change and puts it back as it was.
class Unprotected {
public:
    // Protection state and options are read in the initialisers, before the body unprotects the
    // sheet; read afterwards, they might no longer describe what has to be restored.
    explicit Unprotected(sheet::Worksheet& ws) : ws_(ws), was_(ws.ProtectContents()), options_(ws.protection().options) {
        if (was_) ws_.Unprotect(layout::kFixedAssetPassword);
    }
    // Runs on every way out of the scope, also when a row change throws. The restore is wrapped
    // because an exception leaving a destructor would end the program.
    ~Unprotected() {
        if (was_) ui::tryStep([this] { ws_.Protect(layout::kFixedAssetPassword, options_); });
    }
    Unprotected(const Unprotected&) = delete;
    Unprotected& operator=(const Unprotected&) = delete;
private:
    sheet::Worksheet& ws_;
    bool was_;
    std::map<QString, bool> options_;
};

// Sheet rows, first and last inclusive; total is the row of 合计 before the command inserts or
// deletes anything.
struct AssetSelection {
    int first, last, total;
};

// Checks the selection on the asset sheet before a command touches it, and throws CommandStop if
// it does not fit. With 合计 in row 20, inserting may reach row 20, since new rows then push the
// totals down, while deleting must stop at row 19.
AssetSelection selectedAssetRows(sheet::Workbook& wb, bool mayReachTotals) {
    sheet::Worksheet& ws = assetSheet(wb);
    const int total = assetTotalRow(wb);
    if (total == 0)
        throw ui::CommandStop(QStringLiteral("提示：固定资产表 B 列中找不到“合计”行，请先检查固定资产表的格式。"));
    const sheet::Range sel = ws.Selection();
    const int first = sel.Row(), last = sel.area().r2;
    const int lastAllowed = mayReachTotals ? total : total - 1;
    if (first < kFirstAssetRow || last > lastAllowed) {
        throw ui::CommandStop(
            mayReachTotals
                ? QStringLiteral("提示：请先在固定资产表中选中要插入位置的整行（第 %1 行至“合计”所在的第 %2 行之间）。")
                      .arg(kFirstAssetRow).arg(total)
                : QStringLiteral("提示：请先在固定资产表中选中要删除的资产所在行（第 %1 行至第 %2 行之间，不含“合计”行）。")
                      .arg(kFirstAssetRow).arg(total - 1));
    }
    return {first, last, total};
}

// The sum starts one row above the first asset row. With the totals in row 20, J20 becomes
// =SUM(J4:J19). With no asset left the totals are in row 5 and the range is J4:J4; starting at row
// 5 would give J5:J4, which takes in the totals cell itself.
void writeTotals(sheet::Worksheet& ws, int total) {
    for (int c : kTotalColumns) {
        const QString col = columnLetter(c);
        ws.Cells(total, c).setFormula(QStringLiteral("=SUM(%1%2:%1%3)").arg(col).arg(kFirstAssetRow - 1).arg(total - 1));
    }
}

// Surrounding blanks are ignored, and empty text is not a number. out may be null and is left
// untouched when the text does not convert.
bool isNumericText(const QString& s, double* out) {
    bool ok = false;
    const double v = s.trimmed().toDouble(&ok);
    if (ok && out) *out = v;
    return ok;
}

} // namespace

// Turns off just the switches asked for. If the application refuses, the command still goes on.
SwitchesOff::SwitchesOff(bool alerts, bool screen, bool events) {
    ui::tryStep([&] {
        sheet::Application& a = application();
        if (alerts) a.DisplayAlerts = false;
        if (screen) a.ScreenUpdating = false;
        if (events) a.EnableEvents = false;
    });
}

// Turns all three switches on, whichever of them the constructor had turned off.
SwitchesOff::~SwitchesOff() {
    ui::tryStep([] {
        sheet::Application& a = application();
        a.EnableEvents = true;
        a.DisplayAlerts = true;
        a.ScreenUpdating = true;
    });
}

// ---- settings page ----

Signatories readSignatories(sheet::Workbook& wb) {
    using namespace settings;
    // The values go in by position, so their order must follow the fields of Signatories.
    return {settingText(wb, UnitName), settingText(wb, Head), settingText(wb, AccountingHead), settingText(wb, Preparer)};
}

void writeSignatories(sheet::Workbook& wb, const Signatories& s) {
    using namespace settings;
    // The cells are written one by one with no rollback: if the third write fails, the first two
    // keep their new values. The rethrown error adds which cells were meant.
    try {
        setSetting(wb, UnitName, s.unitName);
        setSetting(wb, Head, s.head);
        setSetting(wb, AccountingHead, s.accountingHead);
        setSetting(wb, Preparer, s.preparer);
    } catch (const sheet::SheetError& e) {
        throw sheet::SheetError(QStringLiteral("单位名称等信息未能保存到“账套基础信息表”C3-C6：%1").arg(e.message()));
    }
}

// Built on the first call and kept until the program ends, so the returned reference stays valid.
// The voucher sheet has no prefix because its cell gets a formula instead of text.
const QList<UnitHeader>& unitHeaders() {
    static const QList<UnitHeader> headers = {
        {layout::kVoucherSheet, layout::kTitleRow, layout::kVoucherUnitColumn, QString()},
        {QStringLiteral("科目余额表"), 3, 1, QStringLiteral("核算单位： ")},
        {QStringLiteral("资产负债表"), 3, 1, QStringLiteral("编制单位： ")},
        {QStringLiteral("利润表"), 3, 1, QStringLiteral(" 编制单位： ")},
        {QStringLiteral("现金流量表"), 3, 1, QStringLiteral(" 编制单位： ")},
        {QStringLiteral("明细账"), 2, 1, QStringLiteral("核算单位： ")},
    };
    return headers;
}

QStringList writeUnitHeaders(sheet::Workbook& wb, const QString& unitName) {
    QStringList written;
    for (const UnitHeader& h : unitHeaders()) {
        // Each sheet has a step of its own, so a missing or failing one does not stop the rest.
        // The return inside leaves only this lambda, and the sheet is then absent from the result.
        ui::tryStep([&] {
            sheet::Worksheet* ws = wb.findSheet(h.sheet);
            if (!ws) return;
            const sheet::Range cell = ws->Cells(h.row, h.column);
            // 凭证表 keeps its title in A1; its unit line reads the settings sheet.
            if (h.sheet == layout::kVoucherSheet) {
                // Written only when it differs, to avoid a needless change to the workbook; the
                // sheet is reported as written in both cases.
                if (cell.Formula() != layout::voucherUnitFormula()) cell.setFormula(layout::voucherUnitFormula());
            } else {
                cell.setValue(sheet::CellValue::text(h.prefix + unitName));
            }
            written << h.sheet;
        });
    }
    return written;
}

// ---- fixed-asset page ----

QString fixedAssetUnitLine(const QString& unitName) { return QStringLiteral(" 核算单位： ") + unitName; }

void showFixedAssetSheet() {
    sheet::Workbook* wb = state().link.g_workbook;
    const SwitchesOff off;
    if (!wb || !isOpen(spreadsheetApplication(), wb)) return;
    ui::tryStep([&] { wb->Sheets(QStringLiteral("科目余额表"))->setVisible(sheet::xlSheetVisible); });
    // Has to come before Activate, since a hidden sheet cannot be activated.
    ui::tryStep([&] { wb->Sheets(layout::kFixedAssetSheet)->setVisible(sheet::xlSheetVisible); });
    if (ui::tryStep([&] { wb->Sheets(layout::kFixedAssetSheet)->Activate(); })) bringSpreadsheetToFront();
    ui::tryStep([&] {
        const sheet::Range a2 = wb->Sheets(layout::kFixedAssetSheet)->Cells(2, 1);
        const QString line = fixedAssetUnitLine(state().params.g_unitName);
        const sheet::CellValue v = a2.Value();
        // An unchanged line is not written again, so merely opening the page does not modify the
        // workbook.
        if (!(v.isText() && v.asText() == line)) a2.setValue(sheet::CellValue::text(line));
    });
}

// Returns the first row from the asset rows down whose column B reads 合计, blanks trimmed. 0 means
// that the sheet, the asset rows or the totals row is missing, and callers must test for it.
int assetTotalRow(sheet::Workbook& wb) {
    sheet::Worksheet* ws = wb.findSheet(layout::kFixedAssetSheet);
    if (!ws) return 0;
    const sheet::Range used = ws->UsedRange();
    // The used range need not start at row 1: starting at row 3 with 18 rows, it ends at 3 + 18 -
    // 1 = 20.
    const int last = used.Row() + used.RowsCount() - 1;
    if (last < kFirstAssetRow) return 0;
    // Column B is read in one go from row 1, so the block's row index equals the sheet row.
    const sheet::Block b = ws->Cells(1, kAssetNameColumn).Resize(last, 1).Values();
    for (int r = kFirstAssetRow; r <= last; ++r)
        if (b(r, 1).isText() && b(r, 1).asText().trimmed() == QStringLiteral("合计")) return r;
    return 0;
}

// Inserts as many rows as are selected, above the selection. With rows 8-9 selected and the totals
// in row 20, two rows go in at 8, take their formulas from row 7, and the totals move to row 22,
// summing rows 4 to 21.
void insertAssetRows(sheet::Workbook& wb) {
    const AssetSelection sel = selectedAssetRows(wb, true);
    sheet::Worksheet& ws = assetSheet(wb);
    const int count = sel.last - sel.first + 1;
    const Unprotected open(ws);
    // The row above is an asset row or the formula row 4; a new row right under row 4 takes
    // its look from below, since row 4 is a thin note band.
    const int origin = sel.first - 1 == kFirstAssetRow - 1 ? sheet::xlFormatFromRightOrBelow : sheet::xlFormatFromLeftOrAbove;
    ws.insertRows(sel.first, count, origin);
    QStringList formulas;
    // The row above the insertion has not moved, so it can be read afterwards. In R1C1 form
    // relative references are offsets, so the same text fits every new row.
    for (int c = kFirstFormulaColumn; c <= kLastFormulaColumn; ++c) formulas << ws.Cells(sel.first - 1, c).FormulaR1C1();
    for (int r = sel.first; r < sel.first + count; ++r)
        for (int c = kFirstFormulaColumn; c <= kLastFormulaColumn; ++c) {
            const QString& f = formulas[c - kFirstFormulaColumn];
            // A constant in the row above is not copied; the new cell stays without it.
            if (f.startsWith(QLatin1Char('='))) ws.Cells(r, c).setFormulaR1C1(f);
        }
    // Rewritten because rows inserted directly above the totals lie outside the old sum range.
    writeTotals(ws, sel.total + count);
    ws.RowsRange(sel.first, sel.first + count - 1).Select();
}

bool deleteAssetRows(sheet::Workbook& wb) {
    const AssetSelection sel = selectedAssetRows(wb, false);
    sheet::Worksheet& ws = assetSheet(wb);
    const int count = sel.last - sel.first + 1;
    const QString question = count == 1
        ? QStringLiteral("确定要删除固定资产表的第 %1 行吗？").arg(sel.first)
        : QStringLiteral("确定要删除固定资产表的第 %1 行至第 %2 行（共 %3 行）吗？").arg(sel.first).arg(sel.last).arg(count);
    // Asked while the sheet is still protected and unchanged, so a refusal needs no undoing.
    if (ui::MsgBox(question, ui::vbYesNo | ui::vbQuestion | ui::vbSystemModal) != ui::vbYes) return false;
    const Unprotected open(ws);
    ws.deleteRows(sel.first, count);
    // The totals row has moved up by the deleted rows: deleting 8-9 with the totals in row 20
    // leaves them in row 18.
    writeTotals(ws, sel.total - count);
    return true;
}

// ---- report page ----

void showReportSheet(const QString& name) {
    ui::tryStep([&] {
        sheet::Workbook* wb = state().link.g_workbook;
        if (!wb || !isOpen(spreadsheetApplication(), wb)) return;
        sheet::Worksheet* ws = wb->findSheet(name);
        if (!ws) return;
        // Only a plainly hidden sheet is brought back; the test after it ends the step for one
        // that is still not visible.
        if (ws->Visible() == sheet::xlSheetHidden) ws->setVisible(sheet::xlSheetVisible);
        if (ws->Visible() != sheet::xlSheetVisible) return;   // very hidden stays out of sight
        ws->Activate();
        ws->Cells(1, 1).Select();
        bringSpreadsheetToFront();
    });
}

// ---- voucher page ----

bool runVoucherSheetOptions() {
    sheet::Application& a = application();
    // Whatever Run throws, of any type, ends in the message and false, not in an error for the
    // caller.
    try {
        a.Run(QStringLiteral("gengduoxuanxiang"));
        return true;
    } catch (...) {
        // Workbook macro code never runs here: only a native procedure of that name could
        // answer, and without one the option is simply not there yet.
        runHook({}, QStringLiteral("凭证表选项"));
        return false;
    }
}

// ---- floating button hot keys ----

HotkeyResult prepareLedgerRequest(int keyCode, bool listEmpty) {
    // Tested before the key, so while this process runs every key gets the message.
    if (sys::FindProcessId(QStringLiteral("360tray.exe")) != 0) {
        ui::MsgBox(kBlockedBy360, ui::vbOKOnly | ui::vbSystemModal);
        return HotkeyResult::Blocked;
    }
    // Other keys leave here, before any ledger field is changed.
    if (keyCode != 121 && keyCode != 118 && keyCode != 77) return HotkeyResult::OtherKey;
    sheet::Worksheet* active = application().ActiveSheet();
    if (!active || !active->Name().contains(QStringLiteral("科目余额表"))) return HotkeyResult::NotBalanceSheet;

    auto& st = state();
    sheet::Workbook* wb = st.link.g_workbook;
    if (!wb || !isOpen(spreadsheetApplication(), wb))
        throw sheet::SheetError(QStringLiteral("没有打开的账套文件，请先打开账套。"));
    sheet::Worksheet* sheet = wb->ActiveSheet();
    if (!sheet) throw sheet::SheetError(QStringLiteral("账套文件中没有活动的工作表。"));
    const QString account = cellText(sheet->Cells(1, 11).Value());
    const int blank = account.indexOf(QLatin1Char(' '));
    // Covers both no blank (-1) and a leading blank (0), as neither leaves a code in front. For K1
    // = "1001 库存现金" the blank is at 4 and the code is "1001".
    if (blank <= 0) {
        ui::MsgBox(kNoAccountPicked, ui::vbOKOnly | ui::vbSystemModal);
        return HotkeyResult::NoAccount;
    }
    const QString code = account.left(blank);
    double codeNumber = 0;
    if (!isNumericText(code, &codeNumber))
        throw sheet::SheetError(QStringLiteral("%1 K1 的科目“%2”不是以科目代码开头，无法生成明细账。").arg(sheet->Name(), account));

    // Item of the picked row, when the row was an auxiliary item.
    const sheet::CellValue l1 = sheet->Cells(1, 12).Value();
    // L1 is checked before the ledger fields are written, so a bad item code throws and leaves the
    // previous request as it was.
    double itemCode = 0;
    if (!isBlank(l1)) {
        if (l1.isNumber()) itemCode = l1.asNumber();
        else if (!isNumericText(cellText(l1), &itemCode))
            throw sheet::SheetError(QStringLiteral("%1 L1 的核算项目代码“%2”不是数字。").arg(sheet->Name(), cellText(l1)));
    }

    auto& ledger = st.ledger;
    ledger.g_auxMode = 1;
    ledger.g_ledgerRequestAccount = account;
    if (isBlank(l1)) {
        // Cleared so that the item of an earlier request does not carry over to this one.
        ledger.g_auxCategory = 0;
        ledger.g_auxItemCode = 0;
        ledger.g_auxItemName.clear();
    } else {
        ledger.g_auxMode = 2;
        ledger.g_auxCategory = 20;
        ledger.g_auxItemCode = itemCode;
        ledger.g_auxItemName = cellText(sheet->Cells(1, 13).Value());
    }
    ledger.g_ledgerRequested = -1;

    if (listEmpty) {
        // The years are set only when the list is empty; otherwise those already in the ledger
        // fields stand. A filled start-year setting makes both years come from the settings, an
        // empty one takes the span of the vouchers.
        if (!settings::settingEmpty(*wb, settings::LedgerStartYear)) {
            ledger.g_ledgerStartYear = vb::CLng(settings::settingVariant(*wb, settings::LedgerStartYear));
            ledger.g_ledgerEndYear = vb::CLng(settings::settingVariant(*wb, settings::LedgerEndYear));
        } else {
            ledger.g_ledgerStartYear = st.link.g_firstVoucherYear;
            ledger.g_ledgerEndYear = st.link.g_lastVoucherYear;
        }
    }

    // The ledger format follows the account: quantity before foreign currency.
    if (sheet::Worksheet* chart = wb->findSheet(layout::kChartSheet)) {
        const sheet::Range used = chart->UsedRange();
        const int last = std::min(10000, used.Row() + used.RowsCount() - 1);
        if (last >= layout::kFirstDataRow) {
            // The block starts at A1, so sheet rows and column constants index it directly. It
            // ends at the quantity flag column, so the code and currency columns must not lie to
            // the right of that.
            const sheet::Block b = chart->Cells(1, 1).Resize(last, layout::ccQuantityFlag).Values();
            for (int r = layout::kFirstDataRow; r <= last; ++r) {
                const sheet::CellValue& a = b(r, layout::ccCode);
                double v = 0;
                // Codes are compared as numbers, so 1001 stored as a number and "1001" stored as
                // text both match.
                const bool match = a.isNumber() ? a.asNumber() == codeNumber
                                                : (a.isText() && isNumericText(a.asText(), &v) && v == codeNumber);
                if (!match) continue;
                // An account with both a quantity flag and a currency gets format 2. If no row
                // matches, the format keeps its earlier value.
                if (!isBlank(b(r, layout::ccQuantityFlag))) ledger.g_ledgerFormat = 2;
                else if (!isBlank(b(r, layout::ccCurrency))) ledger.g_ledgerFormat = 3;
                else ledger.g_ledgerFormat = 1;
                break;
            }
        }
    }
    // No ledger is produced here; the caller acts on this result and the fields set above.
    return HotkeyResult::Requested;
}

} // namespace app::panel
