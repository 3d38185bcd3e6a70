#include "app/core/attach.h"

#include "app/core/appstate.h"
#include "common/accountingsystem.h"
#include "platform/sheet/model.h"
#include "platform/ui/core/errortrap.h"
#include "sheetlayout/cells.h"
#include "sheetlayout/layout.h"
#include "sheetlayout/settingsrows.h"

#include <QDate>

namespace app {

namespace {

// A setting read as a whole number (rounded as VB's CLng); false when it does not convert.
bool settingLong(sheet::Workbook& wb, int n, std::int32_t* out) {
    try {
        *out = vb::CLng(layout::settings::settingVariant(wb, n));
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool isOne(const sheet::CellValue& v) {
    if (v.isNumber()) return v.asNumber() == 1;
    if (v.isText()) {
        double d = 0;
        return vb::parseNumber(v.asText(), &d) && d == 1;
    }
    return false;
}

sheet::Worksheet& voucherSheet(sheet::Workbook& wb) {
    sheet::Worksheet* ws = wb.findSheet(layout::kVoucherSheet);
    if (!ws)
        throw sheet::SheetError(QStringLiteral("工作簿“%1”中找不到工作表“%2”，请检查账套文件是否完整。")
                                    .arg(wb.Name(), layout::kVoucherSheet));
    return *ws;
}

} // namespace

sheet::Application& spreadsheetApplication() {
    static sheet::Application application;
    return application;
}

bool isAccountSetWorkbook(const sheet::Workbook* wb) {
    if (!wb) return false;
    for (int i = 1; i <= wb->SheetCount(); ++i)
        if (wb->Sheets(i)->Name() == layout::kVoucherSheet) return true;
    return false;
}

sheet::Workbook* findAccountSetWorkbook(sheet::Application& app) {
    if (isAccountSetWorkbook(app.ActiveWorkbook())) return app.ActiveWorkbook();
    for (int i = 1; i <= app.WorkbooksCount(); ++i) {
        sheet::Workbook* wb = app.Workbooks(i);
        if (isAccountSetWorkbook(wb)) {
            wb->Activate();
            return wb;
        }
    }
    return nullptr;
}

bool isOpen(const sheet::Application& app, const sheet::Workbook* wb) {
    if (!wb) return false;
    for (int i = 1; i <= app.WorkbooksCount(); ++i)
        if (app.Workbooks(i) == wb) return true;
    return false;
}

sheet::Workbook* attachedWorkbook() {
    sheet::Workbook* wb = state().link.g_workbook;
    return isOpen(spreadsheetApplication(), wb) ? wb : nullptr;
}

StartupResult startupAttach() {
    auto& link = state().link;
    sheet::Application& app = spreadsheetApplication();
    link.g_spreadsheetApp = &app;

    sheet::Workbook* found = nullptr;
    if (!ui::tryStep([&] { found = app.WorkbooksCount() > 0 ? findAccountSetWorkbook(app) : nullptr; }) || !found)
        return StartupResult::NoWorkbook;

    ui::tryStep([&] { link.g_workbook = app.ActiveWorkbook(); });
    sheet::Workbook* wb = link.g_workbook;
    if (!wb) return StartupResult::Attached;
    const QuietChanges quiet(wb);
    // Only a change marks the workbook modified, so set it when it differs.
    ui::tryStep([&] { if (wb->PrecisionAsDisplayed()) wb->setPrecisionAsDisplayed(false); });
    ui::tryStep([&] { link.g_activeSheet = app.ActiveSheet(); });
    ui::tryStep([&] { link.g_voucherUsedRows = voucherSheet(*wb).UsedRange().RowsCount(); });

    // Ledger years: C33/C34 when set; otherwise the voucher span, which is not read yet.
    auto& ledger = state().ledger;
    ui::tryStep([&] {
        if (!layout::settings::settingEmpty(*wb, layout::settings::LedgerStartYear)) {
            settingLong(*wb, layout::settings::LedgerStartYear, &ledger.g_ledgerStartYear);
            settingLong(*wb, layout::settings::LedgerEndYear, &ledger.g_ledgerEndYear);
        } else {
            ledger.g_ledgerStartYear = link.g_firstVoucherYear;
            ledger.g_ledgerEndYear = link.g_lastVoucherYear;
        }
    });

    // Once 凭证表 holds data, the account set counts as in use.
    ui::tryStep([&] {
        const bool hasData = !layout::isBlank(voucherSheet(*wb).Cells(4, 3).Value());
        if (hasData && !isOne(layout::settings::setting(*wb, layout::settings::VoucherTableUsed)))
            layout::settings::setSetting(*wb, layout::settings::VoucherTableUsed, 1.0);
    });
    return StartupResult::Attached;
}

void attachWorkbook(sheet::Workbook* wb) {
    auto& link = state().link;
    link.g_spreadsheetApp = &spreadsheetApplication();
    link.g_workbook = wb;
    if (!wb) return;
    ui::tryStep([&] { if (wb->PrecisionAsDisplayed()) wb->setPrecisionAsDisplayed(false); });
    link.g_activeSheet = wb->ActiveSheet();
}

namespace {

// The span as last read, by the sheet and its state: every command attaches, and a million
// dates need not be read again while 凭证表 has not changed.
struct SpanRead {
    const sheet::Worksheet* sheet = nullptr;
    std::uint64_t state = 0;
    bool date1904 = false;   // how the sheet's date numbers read
    int usedRows = 0, lastYear = 0, lastMonth = 0, lastRow = 0, firstYear = 0;
};

} // namespace

void readVoucherSpan(sheet::Workbook& wb) {
    auto& link = state().link;
    sheet::Worksheet& ws = voucherSheet(wb);
    thread_local SpanRead known;
    if (known.sheet == &ws && known.state == ws.changeCount && known.date1904 == wb.Date1904()) {
        link.g_voucherUsedRows = known.usedRows;
        link.g_lastVoucherYear = known.lastYear;
        link.g_lastVoucherMonth = known.lastMonth;
        link.g_lastVoucherRow = known.lastRow;
        link.g_firstVoucherYear = known.firstYear;
        return;
    }
    known.sheet = nullptr;
    const std::optional<int> last = layout::lastFilledRow(ws);
    if (!last) throw sheet::SheetError(QStringLiteral("工作表“凭证表”是空的，缺少标题行和表头，请检查账套文件。"));
    const int r = *last;
    link.g_voucherUsedRows = r;

    // the dates are read where they stand: every command attaches, and a copy of a long
    // table's first columns cost more than the command's own reading
    int i = r;
    while (i >= layout::kFirstDataRow && layout::isBlank(ws.valueAt(i, 1))) --i;
    const bool hasVouchers = r >= layout::kFirstDataRow && !layout::isBlank(ws.valueAt(layout::kFirstDataRow, 1));
    if (hasVouchers) {
        // the first and the last row are read as they always were: a date there that does not
        // read stops every command with its cell named
        bool isDate = false;
        const sheet::CellValue lastCell = ws.valueAt(i, 1, &isDate);
        layout::cellDate(lastCell, isDate, QStringLiteral("凭证表第 %1 行 A 列（日期）").arg(i));
        const sheet::CellValue firstCell = ws.valueAt(layout::kFirstDataRow, 1, &isDate);
        layout::cellDate(firstCell, isDate, QStringLiteral("凭证表第 %1 行 A 列（日期）").arg(layout::kFirstDataRow));
        // The span runs from the earliest date to the latest, wherever they stand: a voucher
        // typed after later ones (last year's receipt below this year's lines) must not cut the
        // years and months the commands default to. A bad date between is passed over here, so
        // that one cell does not stop every command (the check and the entry that mend it
        // among them); the data check and the ledgers name it.
        layout::DateSpan span;
        span.see(firstCell);
        span.see(lastCell);
        ws.cells.forEachCellIn(layout::kFirstDataRow + 1, 1, i - 1, 1, [&](int, const sheet::Cell& c) {
            span.see(ws.valueOfStored(&c));
            return true;
        });
        link.g_lastVoucherYear = span.last().year;
        link.g_lastVoucherMonth = span.last().month;
        link.g_lastVoucherRow = i;
        link.g_firstVoucherYear = span.first().year;
        known = {&ws, ws.changeCount, wb.Date1904(), r, link.g_lastVoucherYear, link.g_lastVoucherMonth, i, link.g_firstVoucherYear};
    } else {
        const QDate today = QDate::currentDate();
        link.g_lastVoucherYear = today.year();
        link.g_lastVoucherMonth = today.month();
        link.g_lastVoucherRow = 0;
        link.g_firstVoucherYear = today.year();
    }
}

void AttachSpreadsheet() {
    auto& link = state().link;
    sheet::Application& app = spreadsheetApplication();
    link.g_spreadsheetApp = &app;
    ui::tryStep([&] { link.g_appCaption = app.Caption(); });

    // A personal macro workbook first in the list is closed without saving.
    ui::tryStep([&] {
        if (app.WorkbooksCount() == 0) return;
        sheet::Workbook* first = app.Workbooks(1);
        const QString name = first->Name();
        if ((name == QLatin1String("PERSONAL.XLSB") || name == QLatin1String("PERSONAL.XLS")) && first != link.g_workbook)
            first->Close(false);
    });

    ui::tryStep([&] {
        sheet::Workbook* active = app.ActiveWorkbook();
        sheet::Workbook* target = nullptr;
        if (isAccountSetWorkbook(active)) {
            target = active;                       // the account set in use, or one the user switched to
        } else if (isOpen(app, link.g_workbook)) {
            target = link.g_workbook;              // a workbook the system opened is in front
        } else {
            for (int i = 1; i <= app.WorkbooksCount() && !target; ++i)
                if (isAccountSetWorkbook(app.Workbooks(i))) target = app.Workbooks(i);
            if (!target) target = active;
        }
        link.g_workbook = target;
        if (!target) return;
        if (target->PrecisionAsDisplayed()) target->setPrecisionAsDisplayed(false);
        link.g_activeSheet = target->ActiveSheet();
    });

    ui::tryStep([&] {
        if (!link.g_activeSheet) return;
        const sheet::Range sel = link.g_activeSheet->Selection();
        link.g_selFirstRow = sel.Row();
        link.g_selLastRow = sel.area().r2;
        link.g_selColumn = sel.Column();
    });

    if (!link.g_workbook) throw sheet::SheetError(QStringLiteral("没有打开的账套文件，请先打开账套。"));
    sheet::Workbook& wb = *link.g_workbook;
    readVoucherSpan(wb);
    state().params.g_unitName = layout::settings::settingText(wb, layout::settings::UnitName);
    const vb::Variant system = layout::settings::settingVariant(wb, layout::settings::AccountingSystem);
    if (system.isEmpty() || (system.isString() && system.string().isEmpty())) {
        state().params.g_accountingSystem = common::workbookCode(common::AccountingSystem::SmallEnterprise);
    } else {
        try {
            state().params.g_accountingSystem = vb::CInt(system);
        } catch (const vb::VbError&) {
            throw sheet::SheetError(QStringLiteral("账套基础信息表 C53（会计制度代码）的内容“%1”不是有效的数字，请检查修改。")
                                        .arg(vb::CStr(system)));
        }
    }
}

QString defaultMainCaption() { return QStringLiteral("墨枢小灵雀财务软件/2024.01"); }

QString mainCaption(sheet::Workbook* wb) {
    QString caption = defaultMainCaption();
    if (wb) ui::tryStep([&] {
        if (!layout::settings::settingEmpty(*wb, layout::settings::CustomCaption)) caption = layout::settings::settingText(*wb, layout::settings::CustomCaption);
    });
    // as the sheet window marks it: nothing done here goes back into the file
    if (wb && wb->ReadOnly()) caption += QStringLiteral(" [只读]");
    return caption;
}

void hideSettingsSheets(sheet::Workbook& wb) {
    for (const QString& name : {layout::kSettingsSheet, layout::kChartTemplate01, layout::kChartTemplate10}) {
        ui::tryStep([&] {
            sheet::Worksheet* ws = wb.findSheet(name);
            if (ws && ws->Visible() == sheet::xlSheetVisible) ws->setVisible(sheet::xlSheetHidden);
        });
    }
}

QuietChanges::QuietChanges(sheet::Workbook* wb) : wb_(wb), wasSaved_(wb && wb->Saved()) {}

QuietChanges::~QuietChanges() {
    if (wb_ && wasSaved_ && isOpen(spreadsheetApplication(), wb_)) wb_->setSaved(true);
}

void saveFloatingPosition(sheet::Workbook& wb, double top, double left) {
    layout::settings::setSetting(wb, layout::settings::FloatingTop, top);
    layout::settings::setSetting(wb, layout::settings::FloatingLeft, left);
}

} // namespace app
