/*
 * Carries out the panel's commands on the account-set workbook and turns a hot key into a ledger
 * request. The row commands check the selection first, then lift the sheet protection, change the
 * rows and rewrite the totals. Refusals leave as ui::CommandStop, as sheet::SheetError or as a
 * result value with a message through talk. The attached workbook, the recorded selection and the
 * ledger request are shared through state().
 */
#include "app/core/panelcommands.h"

#include "app/core/appstate.h"
#include "app/core/attach.h"
#include "app/core/hooks.h"
#include "platform/sheet/model.h"
#include "platform/sheet/sheeterror.h"
#include "platform/sys/process.h"
#include "platform/ui/core/errortrap.h"
#include "sheetlayout/assetregister.h"
#include "sheetlayout/cells.h"
#include "sheetlayout/layout.h"
#include "sheetlayout/settingsrows.h"

namespace app::panel {

namespace {

sheet::Application& application() {
    // The attached application comes first; only with none attached does spreadsheetApplication()
    // supply one.
    sheet::Application* a = state().link.g_spreadsheetApp;
    return a ? *a : spreadsheetApplication();
}

// Columns of 固定资产表 the commands keep consistent.
constexpr int kFirstFormulaColumn = 14;                // N-R carry formulas in every asset row
constexpr int kLastFormulaColumn = 18;
constexpr int kTotalColumns[] = {10, 14, 15, 16, 17, 18};   // J, N-R summed in the totals row

// Good for columns 1 to 26 only: 10 gives J and 18 gives R.
QString columnLetter(int c) { return QString(QChar(u'A' + c - 1)); }

sheet::Worksheet& assetSheet(sheet::Workbook& wb) {
    sheet::Worksheet* ws = wb.findSheet(layout::kFixedAssetSheet);
    if (!ws) throw ui::CommandStop(kAssetSheetMissing);
    return *ws;
}

// Lifts the register's protection for one change and puts it back as it was.
class Unprotected {
public:
    // The protection is recorded before it is lifted, as before_ is initialised ahead of the body.
    // If Unprotect throws, construction fails, the destructor does not run and the caller's change
    // is skipped.
    explicit Unprotected(sheet::Worksheet& ws) : ws_(ws), before_(ws.protection()) {
        if (before_.on) ws_.Unprotect(layout::kFixedAssetPassword);
    }
    // the protection comes back as it was: password and options
    ~Unprotected() {
        // The step is wrapped because an exception leaving a destructor while another one is
        // unwinding would end the program.
        if (before_.on) ui::tryStep([this] { ws_.restoreProtection(before_); });
    }
    // A copy would put the protection back a second time, possibly while the other guard's change
    // is still going on.
    Unprotected(const Unprotected&) = delete;
    Unprotected& operator=(const Unprotected&) = delete;
private:
    sheet::Worksheet& ws_;
    const sheet::Protection before_;
};

// Sheet rows counted from 1, both ends included; total is the row of 合计 before the command changes
// anything.
struct AssetSelection {
    int first, last, total;
};

// The rows selected on 固定资产表 (activated first: its own selection counts), recorded as
// the selection fields of the attachment, and checked for the command.
AssetSelection selectedAssetRows(sheet::Workbook& wb, bool insert, const ui::Talk& talk) {
    sheet::Worksheet& ws = assetSheet(wb);
    ui::tryStep([&] { ws.Activate(); });
    const sheet::Range sel = ws.Selection();
    AssetSelection s{sel.Row(), sel.area().r2, 0};
    SpreadsheetLink& link = state().link;
    // Recorded before the checks, so these fields change even when the command is then refused,
    // and g_selLastRow keeps the full selection when an insertion is cut to 200 rows.
    link.g_selFirstRow = s.first;
    link.g_selLastRow = s.last;
    link.g_selColumn = sel.Column();
    if (s.first < kFirstAssetRow)
        throw ui::CommandStop(insert ? QStringLiteral("插入行时请选择第5行以后的行") : QStringLiteral("删除行时请选择第5行及以下的行"));
    if (insert && s.last - s.first + 1 > kMaxInsertedAssetRows) {
        talk.tell(QStringLiteral("固定资产表一次插入空行不可超过200行，如有更多行需要插入，可分开多次操作。"), ui::vbOKOnly | ui::vbSystemModal);
        // Rows 10 to 259 are 250 rows, so after the message the end becomes 10 + 200 - 1 = 209.
        s.last = s.first + kMaxInsertedAssetRows - 1;
    }
    // Rows beyond the totals would stand outside its sums (and outside the depreciation).
    s.total = assetTotalRow(wb);
    if (s.total == 0)
        throw ui::CommandStop(QStringLiteral("提示：固定资产表 B 列中找不到“合计”行，请先检查固定资产表的格式。"));
    // The total row may belong to the selection of an insertion, because the new rows go in at the
    // first selected row and push the total down. The end tested here is the one after the cut to
    // 200 rows.
    if (insert && s.last > s.total)
        throw ui::CommandStop(QStringLiteral("提示：请先在固定资产表中选中要插入位置的整行（第 %1 行至“合计”所在的第 %2 行之间）。")
                                  .arg(kFirstAssetRow)
                                  .arg(s.total));
    // A deletion has to end above the total row, or the row that holds the sums would go with it.
    if (!insert && s.last >= s.total) throw ui::CommandStop(QStringLiteral("删除行时请选择合计行以上的行"));
    return s;
}

void writeTotals(sheet::Worksheet& ws, int total) {
    for (int c : kTotalColumns) {
        const QString col = columnLetter(c);
        // With the total in row 20, column J gets =SUM(J4:J19). Starting at row 4 rather than 5
        // keeps the range valid when no asset row is left: a total in row 5 sums J4:J4 and does
        // not include itself.
        ws.Cells(total, c).setFormula(QStringLiteral("=SUM(%1%2:%1%3)").arg(col).arg(kFirstAssetRow - 1).arg(total - 1));
    }
}

bool isNumericText(const QString& s, double* out) {
    bool ok = false;
    const double v = s.trimmed().toDouble(&ok);
    // The result is stored only on success, so on failure the caller's variable keeps its earlier
    // value.
    if (ok && out) *out = v;
    return ok;
}

} // namespace

SwitchesOff::SwitchesOff(bool alerts, bool screen, bool events) : off_(&application(), alerts, screen, events) {}

// ---- settings page ----

Signatories readSignatories(sheet::Workbook& wb) {
    using namespace layout::settings;
    return {settingText(wb, UnitName), settingText(wb, Head), settingText(wb, AccountingHead), settingText(wb, Preparer)};
}

void writeSignatories(sheet::Workbook& wb, const Signatories& s) {
    using namespace layout::settings;
    try {
        setSetting(wb, UnitName, s.unitName);
        setSetting(wb, Head, s.head);
        setSetting(wb, AccountingHead, s.accountingHead);
        setSetting(wb, Preparer, s.preparer);
    } catch (const sheet::SheetError& e) {
        // The first write that fails skips the ones after it; the error is thrown again with the
        // sheet and cells named, so that the user knows where to look.
        throw sheet::SheetError(QStringLiteral("单位名称等信息未能保存到“账套基础信息表”C3-C6：%1").arg(e.message()));
    }
}

const QList<UnitHeader>& unitHeaders() {
    // Built once on first use. The voucher entry has no prefix because its cell receives a
    // formula, and the leading spaces of the other prefixes are part of the text written.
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
        // Each sheet has its own step, so one that refuses the write does not stop the others. The
        // return for an absent sheet leaves only the lambda, and a name is added to the result
        // only after its cell was dealt with.
        ui::tryStep([&] {
            sheet::Worksheet* ws = wb.findSheet(h.sheet);
            if (!ws) return;
            const sheet::Range cell = ws->Cells(h.row, h.column);
            // 凭证表 keeps its title in A1; its unit line reads the settings sheet.
            if (h.sheet == layout::kVoucherSheet) {
                // The formula is written only when it differs, yet the sheet is reported as
                // written either way.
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

void showFixedAssetSheet(const ui::Talk& talk) {
    sheet::Workbook* wb = attachedWorkbook();
    // The guard lives until the function ends, so the early returns below turn the switches on
    // again too.
    const SwitchesOff off;
    if (!wb) return;
    ui::tryStep([&] { wb->Sheets(QStringLiteral("科目余额表"))->setVisible(sheet::xlSheetVisible); });
    ui::tryStep([&] { wb->Sheets(layout::kFixedAssetSheet)->setVisible(sheet::xlSheetVisible); });
    if (ui::tryStep([&] { wb->Sheets(layout::kFixedAssetSheet)->Activate(); })) bringSpreadsheetToFront();
    sheet::Worksheet* ws = wb->findSheet(layout::kFixedAssetSheet);
    if (!ws) return;
    const QString line = fixedAssetUnitLine(state().params.g_unitName);
    const sheet::CellValue v = ws->Cells(2, 1).Value();
    // When the line is already right, the protection is not touched and the user gets no message
    // about it.
    if (v.isText() && v.asText() == line) return;
    // the register's own protection is lifted for the write, as the row commands do; one the
    // program did not set is the user's to lift
    try {
        // The guard is built inside the try block because lifting the protection can itself fail,
        // for instance on a password the program did not set; that failure then reaches the
        // message below.
        const Unprotected open(*ws);
        ws->Cells(2, 1).setValue(sheet::CellValue::text(line));
    } catch (const sheet::SheetError& e) {
        talk.tell(QStringLiteral("提示：固定资产表的单位名称（A2 单元格）没有更新为“%1”：%2。请撤销固定资产表的工作表保护后重新点击固资标签。")
                      .arg(line.trimmed(), e.message()),
                  ui::vbOKOnly);
    }
}

int assetTotalRow(sheet::Workbook& wb) {
    const sheet::Worksheet* ws = wb.findSheet(layout::kFixedAssetSheet);
    // 0 can stand for "none" because sheet rows start at 1.
    return ws ? layout::assetTotalRow(*ws) : 0;
}

void insertAssetRows(sheet::Workbook& wb, const ui::Talk& talk) {
    const AssetSelection sel = selectedAssetRows(wb, true, talk);
    sheet::Worksheet& ws = assetSheet(wb);
    const int count = sel.last - sel.first + 1;
    // Taken only after the selection has passed its checks, and held until the totals are written,
    // since the new formulas also need the sheet open.
    const Unprotected open(ws);
    // The row above is an asset row or the formula row 4; a new row right under row 4 takes
    // its look from below, since row 4 is a thin note band.
    const int origin = sel.first - 1 == kFirstAssetRow - 1 ? sheet::xlFormatFromRightOrBelow : sheet::xlFormatFromLeftOrAbove;
    ws.insertRows(sel.first, count, origin);
    QStringList formulas;
    // The row above the insertion does not move, so it can be read after the rows went in. R1C1
    // text is relative: a formula in N that refers to J of its own row reads RC[-4] in every row,
    // so one text fits all new rows.
    for (int c = kFirstFormulaColumn; c <= kLastFormulaColumn; ++c) formulas << ws.Cells(sel.first - 1, c).FormulaR1C1();
    for (int c = kFirstFormulaColumn; c <= kLastFormulaColumn; ++c) {
        const QString& f = formulas[c - kFirstFormulaColumn];
        // Only formulas are carried over; a plain value in the row above is not repeated. Resize
        // covers all new rows of the column in one write.
        if (f.startsWith(QLatin1Char('='))) ws.Cells(sel.first, c).Resize(count, 1).setFormulaR1C1(f);
    }
    // sel.total was found before the insertion: a total in row 20 stands in row 23 after three new
    // rows.
    writeTotals(ws, sel.total + count);
    // With the selection on D1, pressing a row command again without selecting anew is refused, as
    // row 1 lies above the first asset row.
    ws.Cells(1, 4).Select();
}

bool deleteAssetRows(sheet::Workbook& wb, const ui::Talk& talk) {
    const AssetSelection sel = selectedAssetRows(wb, false, talk);
    sheet::Worksheet& ws = assetSheet(wb);
    const QString question = QStringLiteral("      删除数据提示：\r\n\r\n    即将删除当前excel数据文件中的固定资产表中： 第 %1-%2 行，\r\n"
                                            "    并且删除后不可撤销。如果确认要删除请点击是，否则选否退出执行。")
                                 .arg(sel.first)
                                 .arg(sel.last);
    // Asked before the protection is lifted, so a No leaves both the rows and the protection as
    // they were.
    if (!talk.ask(question, ui::vbYesNo | ui::vbDefaultButton2, QStringLiteral("      警告提示："))) return false;
    try {
        // Inside the try block, so that on a failure the guard is destroyed, and the protection
        // put back, before the catch below throws its own message.
        const Unprotected open(ws);
        ws.deleteRows(sel.first, sel.last - sel.first + 1);
        // Deleting rows 6 to 8 with the total in row 20 moves it to row 17, whose sums then end at
        // row 16.
        writeTotals(ws, sel.total - (sel.last - sel.first + 1));
        ws.Cells(1, 4).Select();
    } catch (const sheet::SheetError& e) {
        throw ui::CommandStop(kAssetSheetMissing + QStringLiteral("\r\n（%1）").arg(e.message()));
    }
    return true;
}

void unprotectAssetSheet() {
    ui::tryStep([] {
        // No guard is used here, so the protection stays off after the call.
        if (sheet::Workbook* wb = state().link.g_workbook) wb->Sheets(layout::kFixedAssetSheet)->Unprotect(layout::kFixedAssetPassword);
    });
}

// ---- report page ----

void showReportSheet(const QString& name) {
    // All steps share one tryStep: the first that fails skips the rest, and the spreadsheet is
    // then not brought to the front.
    ui::tryStep([&] {
        sheet::Workbook* wb = attachedWorkbook();
        if (!wb) return;
        sheet::Worksheet* ws = wb->findSheet(name);
        if (!ws) return;
        if (ws->Visible() == sheet::xlSheetHidden) ws->setVisible(sheet::xlSheetVisible);
        if (ws->Visible() != sheet::xlSheetVisible) return;   // very hidden stays out of sight
        ws->Activate();
        ws->Cells(1, 1).Select();
        bringSpreadsheetToFront();
    });
}

// ---- voucher page ----

bool runVoucherSheetOptions(const ui::Talk& talk) {
    sheet::Application& a = application();
    try {
        a.Run(QStringLiteral("gengduoxuanxiang"));
        return true;
    } catch (...) {
        // Workbook macro code never runs here: only a native procedure of that name could
        // answer, and without one the option is simply not there yet.
        runHook(talk, {}, QStringLiteral("凭证表选项"));
        return false;
    }
}

// ---- floating button hot keys ----

HotkeyResult prepareLedgerRequest(int keyCode, bool listEmpty, const ui::Talk& talk) {
    // Tested before the key, so while this process runs the message comes for other keys as well.
    if (sys::FindProcessId(QStringLiteral("360tray.exe")) != 0) {
        talk.tell(kBlockedBy360, ui::vbOKOnly | ui::vbSystemModal);
        return HotkeyResult::Blocked;
    }
    if (keyCode != 121 && keyCode != 118 && keyCode != 77) return HotkeyResult::OtherKey;
    sheet::Worksheet* active = application().ActiveSheet();
    // The name only has to contain the text, so a sheet named with something added to 科目余额表 is
    // accepted too.
    if (!active || !active->Name().contains(QStringLiteral("科目余额表"))) return HotkeyResult::NotBalanceSheet;

    auto& st = state();
    sheet::Workbook* wb = attachedWorkbook();
    if (!wb)
        throw sheet::SheetError(QStringLiteral("没有打开的账套文件，请先打开账套。"));
    sheet::Worksheet* sheet = wb->ActiveSheet();
    if (!sheet) throw sheet::SheetError(QStringLiteral("账套文件中没有活动的工作表。"));
    const QString account = layout::cellText(sheet->Cells(layout::kLedgerPickRow, layout::lpAccount).Value());
    const int blank = account.indexOf(QLatin1Char(' '));
    // K1 holds code, space, name: "1001 库存现金" has its space at index 4 and yields "1001". An empty
    // cell or one without a space gives -1, a leading space gives 0, and both count as no account.
    if (blank <= 0) {
        talk.tell(kNoAccountPicked, ui::vbOKOnly | ui::vbSystemModal);
        return HotkeyResult::NoAccount;
    }
    const QString code = account.left(blank);
    double codeNumber = 0;
    if (!isNumericText(code, &codeNumber))
        throw sheet::SheetError(QStringLiteral("%1 K1 的科目“%2”不是以科目代码开头，无法生成明细账。").arg(sheet->Name(), account));

    // Item of the picked row, when the row was an auxiliary item.
    const sheet::CellValue l1 = sheet->Cells(layout::kLedgerPickRow, layout::lpItemCode).Value();
    double itemCode = 0;
    if (!layout::isBlank(l1)) {
        // The item code may be stored as a number or as text, and either ends up as a number.
        // Other text stops the request.
        if (l1.isNumber()) itemCode = l1.asNumber();
        else if (!isNumericText(layout::cellText(l1), &itemCode))
            throw sheet::SheetError(QStringLiteral("%1 L1 的核算项目代码“%2”不是数字。").arg(sheet->Name(), layout::cellText(l1)));
    }

    auto& ledger = st.ledger;
    // K1 and the item code in L1 have been checked by now, so a refusal above leaves the fields of
    // an earlier request unchanged.
    ledger.g_auxMode = 1;
    ledger.g_ledgerRequestAccount = account;
    if (layout::isBlank(l1)) {
        // Without an item, the category, code and name are reset so that those of an earlier
        // request do not carry over into this one.
        ledger.g_auxCategory = 0;
        ledger.g_auxItemCode = 0;
        ledger.g_auxItemName.clear();
    } else {
        ledger.g_auxMode = 2;
        ledger.g_auxCategory = 20;
        ledger.g_auxItemCode = itemCode;
        ledger.g_auxItemName = layout::cellText(sheet->Cells(layout::kLedgerPickRow, layout::lpItemName).Value());
    }
    ledger.g_ledgerRequested = -1;

    // With a filled account list the years already in the request stand. Otherwise the years saved
    // in the settings are used when a start year is there, and the span of the vouchers when it is
    // not.
    if (listEmpty) {
        if (!layout::settings::settingEmpty(*wb, layout::settings::LedgerStartYear)) {
            ledger.g_ledgerStartYear = vb::CLng(layout::settings::settingVariant(*wb, layout::settings::LedgerStartYear));
            ledger.g_ledgerEndYear = vb::CLng(layout::settings::settingVariant(*wb, layout::settings::LedgerEndYear));
        } else {
            ledger.g_ledgerStartYear = st.link.g_firstVoucherYear;
            ledger.g_ledgerEndYear = st.link.g_lastVoucherYear;
        }
    }

    // The ledger format follows the account: quantity before foreign currency.
    if (sheet::Worksheet* chart = wb->findSheet(layout::kChartSheet)) {
        const sheet::Range used = chart->UsedRange();
        // The used range need not start in row 1: one that begins in row 3 with 50 rows ends in
        // row 52. Rows past 10000 are not searched.
        const int last = std::min(10000, used.Row() + used.RowsCount() - 1);
        if (last >= layout::kFirstDataRow) {
            // Read in one go starting at A1, so the block's indices are the sheet's own rows and
            // columns.
            const sheet::Block b = chart->Cells(1, 1).Resize(last, layout::ccQuantityFlag).Values();
            for (int r = layout::kFirstDataRow; r <= last; ++r) {
                const sheet::CellValue& a = b(r, layout::ccCode);
                double v = 0;
                // Codes are compared as numbers, so a cell holding the number 1001 and one holding
                // the text "1001" both match.
                const bool match = a.isNumber() ? a.asNumber() == codeNumber
                                                : (a.isText() && isNumericText(a.asText(), &v) && v == codeNumber);
                if (!match) continue;
                // An account with both a quantity flag and a currency gets format 2; currency
                // alone gives 3 and neither gives 1. The first matching row decides, and without a
                // match the format stays as it was.
                if (!layout::isBlank(b(r, layout::ccQuantityFlag))) ledger.g_ledgerFormat = 2;
                else if (!layout::isBlank(b(r, layout::ccCurrency))) ledger.g_ledgerFormat = 3;
                else ledger.g_ledgerFormat = 1;
                break;
            }
        }
    }
    return HotkeyResult::Requested;
}

} // namespace app::panel
