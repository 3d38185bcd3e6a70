/*
 * Builds a small account set in memory, sheet by sheet, for the balance tests to run the engines
 * on. The constructor lays out the sheets, settings and application state; the chained writers
 * then each append one row from row 3 down, below a title and a heading row, using a separate row
 * counter per sheet. The application object and its state are shared by the whole process, so
 * resetAll has to run between books. The readers at the end turn cells back into plain values for
 * comparison.
 */
#include "book.h"

#include "app/core/appstate.h"
#include "app/core/attach.h"
#include "app/core/codestructure.h"
#include "accounting/codestructure.h"
#include "platform/sheet/model.h"
#include "platform/vb/vb.h"
#include "templates/balance_templates.h"
#include "workbook/balances/hooks.h"
#include "sheetlayout/layout.h"
#include "sheetlayout/settingsrows.h"

namespace zt::test {

using sheet::CellValue;

CellValue num(double v) { return CellValue::number(v); }

QString blockText(const sheet::Block& rows, int row, int col, const QString& empty) {
    const CellValue& v = rows(row, col);
    if (v.isEmpty()) return empty;
    if (v.isNumber()) return vb::numberToString(v.asNumber());
    return v.asText();
}
CellValue txt(const QString& s) { return CellValue::text(s); }

namespace {
// A code that parses as a number is stored as one, so "1122" becomes 1122, while "0101" stays text
// because a number would lose its leading zero. Accounts, voucher lines and items all go through
// here, so the same code has the same cell type on every sheet.
CellValue codeCell(const QString& code) {
    double v = 0;
    if (vb::parseNumber(code, &v) && !code.startsWith(QLatin1Char('0'))) return num(v);
    return txt(code);
}
} // namespace

void resetAll() {
    // Closing a workbook shortens the collection, so the loop takes the first one until none is
    // left; false discards the changes.
    sheet::Application& app = app::spreadsheetApplication();
    while (app.WorkbooksCount() > 0) app.Workbooks(1)->Close(false);
    app.DisplayAlerts = app.EnableEvents = app.ScreenUpdating = true;
    app::resetState();
    balances::hooks() = balances::Hooks();
}

Book::Book(const QString& structure, int system, bool templates) {
    wb = app::spreadsheetApplication().Add();
    sheet::Worksheet* v = wb->Sheets(1);
    v->setName(layout::kVoucherSheet);
    v->Cells(1, 1).setValue(txt(QStringLiteral("凭证表")));
    v->Cells(2, 1).setValue(txt(QStringLiteral("年-月-日")));
    v->Columns(1).setNumberFormat(QStringLiteral("yyyy-mm-dd"));
    for (const QString& name : {layout::kChartSheet, layout::kSettingsSheet, layout::kItemSheet,
                                layout::kItemOpeningSheet}) {
        // Passing the current last sheet as the one to follow keeps the sheets in list order.
        sheet::Worksheet* ws = wb->addSheet(name, nullptr, wb->Sheets(wb->SheetCount()));
        ws->Cells(1, 1).setValue(txt(name));
        ws->Cells(2, 1).setValue(txt(QStringLiteral("代码")));
    }
    if (templates) {
        const std::pair<QString, void (*)(sheet::Worksheet&)> sheets[] = {
            {QStringLiteral("科目余额表模板"), tpl::kemuyuebiaomuban},
            {QStringLiteral("科目余额表模板02"), tpl::kemuyuebiaomuban02},
            {QStringLiteral("科目余额表模板03"), tpl::kemuyuebiaomuban03},
            {QStringLiteral("科目汇总表模板"), tpl::kemuhuizongbiaomuban}};
        for (const auto& [name, build] : sheets) {
            sheet::Worksheet* ws = wb->addSheet(name, nullptr, wb->Sheets(wb->SheetCount()));
            build(*ws);
            ws->setVisible(sheet::xlSheetHidden);
        }
    }
    namespace S = layout::settings;
    S::setSetting(*wb, S::UnitName, QStringLiteral("测试单位"));
    S::setSetting(*wb, S::CodeStructure, structure);
    // With 0 neither system setting is written, so a test can have a book that names no system.
    if (system) {
        S::setSetting(*wb, S::AccountingSystem, double(system));
        S::setSetting(*wb, S::ChartSystem, double(system));
    }
    v->Activate();
    // The settings are written before this point, so the structure is in the workbook when it is
    // attached and loaded.
    app::attachWorkbook(wb);
    app::LoadCodeStructure(*wb);
    const accounting::CodeStructureTables tables = accounting::codeStructureTables(structure);
    request.levelDigits = tables.levelDigits;
    request.levelNumber = tables.levelNumber;
    request.items = true;
    period(2024, 3);
    app::state().flags.g_showAuxDetail = 1;
}

sheet::Worksheet& Book::sheet(const QString& name) { return *wb->Sheets(name); }

// Zero amounts and empty texts leave their cells empty instead of writing 0 or "". Codes are not
// checked for repeats: a second call with the same code adds a second row.
Book& Book::account(const Account& a) {
    sheet::Worksheet& c = sheet(layout::kChartSheet);
    const int r = accountRow_++;
    c.Cells(r, 1).setValue(codeCell(a.code));
    c.Cells(r, 3).setValue(txt(a.name));
    if (!a.direction.isEmpty()) c.Cells(r, 5).setValue(txt(a.direction));
    if (!a.auxClass.isEmpty()) c.Cells(r, 7).setValue(txt(a.auxClass));
    if (!a.unit.isEmpty()) c.Cells(r, 12).setValue(txt(a.unit));
    if (a.openDr) c.Cells(r, 16).setValue(a.openDr);
    if (a.openCr) c.Cells(r, 17).setValue(a.openCr);
    if (a.qtyDr) c.Cells(r, 20).setValue(a.qtyDr);
    if (a.qtyCr) c.Cells(r, 21).setValue(a.qtyCr);
    if (a.line1) c.Cells(r, 22).setValue(a.line1);
    return *this;
}

Book& Book::accounts(std::initializer_list<Account> list) {
    for (const Account& a : list) account(a);
    return *this;
}

// The 30 is the report line in column V; both openings are 0 and there is no auxiliary class.
Book& Book::profitAccount() { return account({QStringLiteral("3103"), QStringLiteral("本年利润"), QStringLiteral("贷"), 0, 0, QString(), 30}); }

void Book::chartCell(int row, int col, const CellValue& v) { sheet(layout::kChartSheet).Cells(row, col).setValue(v); }

Book& Book::voucher(int y, int m, int d, const QString& code, double dr, double cr, const QString& item, double qDr,
                    double qCr) {
    sheet::Worksheet& v = sheet(layout::kVoucherSheet);
    const int r = voucherRow_++;
    v.Cells(r, 1).setDate(vb::DateSerial(y, m, d));
    // Every line gets the same voucher number, so lines of one date cannot be told apart by it.
    v.Cells(r, 2).setValue(txt(QStringLiteral("记-1")));
    v.Cells(r, 4).setValue(codeCell(code));
    if (dr) v.Cells(r, 6).setValue(dr);
    if (cr) v.Cells(r, 7).setValue(cr);
    if (qDr) v.Cells(r, 10).setValue(qDr);
    if (qCr) v.Cells(r, 11).setValue(qCr);
    if (!item.isEmpty()) v.Cells(r, 13).setValue(codeCell(item));
    return *this;
}

// Does not move the row counter: a row filled only here is written over when voucher() reaches it.
void Book::voucherCell(int row, int col, const CellValue& v) { sheet(layout::kVoucherSheet).Cells(row, col).setValue(v); }

Book& Book::item(const QString& code, int level, const QString& name, bool both) {
    sheet::Worksheet& s = sheet(layout::kItemSheet);
    const int r = itemRow_++;
    s.Cells(r, 1).setValue(codeCell(code));
    s.Cells(r, 2).setValue(double(level));
    s.Cells(r, 3).setValue(txt(name));
    if (both) s.Cells(r, 4).setValue(txt(QStringLiteral("是")));
    return *this;
}

Book& Book::itemOpening(const QString& account, const QString& item, double dr, double cr) {
    sheet::Worksheet& s = sheet(layout::kItemOpeningSheet);
    const int r = itemOpeningRow_++;
    s.Cells(r, 1).setValue(codeCell(account));
    // Goes through codeCell as in item(), because an opening matches its item only when both codes
    // are held as the same type.
    s.Cells(r, 6).setValue(codeCell(item));
    if (dr) s.Cells(r, 8).setValue(dr);
    if (cr) s.Cells(r, 9).setValue(cr);
    return *this;
}

void Book::period(int year, int month) {
    request.year = year;
    request.month = month;
    app::state().period.g_reportYear = year;
    // Start and end are the same month, so the report covers just that month, as the request does.
    app::state().period.g_reportStartMonth = month;
    app::state().period.g_reportEndMonth = month;
}

QString cellText(sheet::Worksheet& ws, int row, int col) {
    const CellValue v = ws.Cells(row, col).Value();
    if (v.isEmpty()) return QString();
    if (v.isNumber()) return vb::numberToString(v.asNumber());
    return v.asText();
}

// Text gives 0 even if it looks like a number, so 0 can also mean an empty or a text cell.
double cellNumber(sheet::Worksheet& ws, int row, int col) {
    const CellValue v = ws.Cells(row, col).Value();
    return v.isNumber() ? v.asNumber() : 0;
}

} // namespace zt::test
