/*
 * Builds a workbook inside the program's shared spreadsheet application, either a bare voucher
 * sheet with title and headers or a generated account set, and closes it again on destruction.
 * Writers and readers reach their sheet through sheet(), and values to be written pass through
 * cell().
 */
#include "book.h"

#include "app/core/attach.h"
#include "platform/vb/vb.h"
#include "templates/generator.h"
#include "sheetlayout/layout.h"
#include "sheetlayout/settingsrows.h"

namespace setuptest {

using sheet::CellValue;

CellValue cell(const QVariant& v) {
    if (v.isNull()) return CellValue();
    if (v.typeId() == QMetaType::QString) return CellValue::text(v.toString());
    return CellValue::number(v.toDouble());
}

Book::Book() : app(&app::spreadsheetApplication()) {
    wb = app->Add();
    sheet::Worksheet* vouchers = wb->Sheets(1);
    vouchers->setName(layout::kVoucherSheet);
    vouchers->Cells(1, 1).setValue(CellValue::text(layout::kVoucherTitle));
    const QStringList headers = layout::voucherHeaders();
    for (int c = 1; c <= headers.size(); ++c) vouchers->Cells(2, c).setValue(CellValue::text(headers[c - 1]));
    vouchers->Columns(1).setNumberFormat(QStringLiteral("yyyy-mm-dd"));
}

Book::Book(int system) : app(&app::spreadsheetApplication()) { wb = tpl::buildAccountSet(*app, system); }

Book::~Book() {
    // A test may already have closed the workbook, so wb is used only while the application still
    // lists it. The switches below belong to the application, which outlives this Book.
    if (app::isOpen(*app, wb)) wb->Close(false);
    app->DisplayAlerts = app->ScreenUpdating = app->EnableEvents = true;
}

sheet::Worksheet* Book::sheet(const QString& name) {
    if (sheet::Worksheet* ws = wb->findSheet(name)) return ws;
    return wb->addSheet(name, nullptr, wb->Sheets(wb->SheetCount()));
}

void Book::rows(const QString& sheetName, int first, const std::vector<std::vector<QVariant>>& rows) {
    sheet::Worksheet* ws = sheet(sheetName);
    const bool events = app->EnableEvents;
    app->EnableEvents = false;
    for (std::size_t i = 0; i < rows.size(); ++i)
        for (std::size_t c = 0; c < rows[i].size(); ++c)
            if (!rows[i][c].isNull()) ws->Cells(first + int(i), int(c) + 1).setValue(cell(rows[i][c]));
    app->EnableEvents = events;
}

void Book::chart(const std::vector<std::vector<QVariant>>& r, const QString& sheetName) { rows(sheetName, 3, r); }

void Book::setting(int n, const QVariant& value) {
    // Called for its side effect: it adds the settings sheet if missing before the setting is
    // written.
    sheet(layout::kSettingsSheet);
    layout::settings::setSetting(*wb, n, cell(value));
}

// Reading goes through sheet() too, so asking for a missing sheet adds it to the workbook.
CellValue Book::at(const QString& sheetName, int row, int col) { return sheet(sheetName)->Cells(row, col).Value2(); }

QString Book::str(const QString& sheetName, int row, int col) {
    const CellValue v = at(sheetName, row, col);
    if (v.isNumber()) return vb::numberToString(v.asNumber());
    return v.asText();
}

} // namespace setuptest
