/*
 * Finds the account sets of a folder, opens the chosen one and copies its settings into the shared
 * program state. A workbook passes through openWorkbookFile and then recordOpenedWorkbook, which
 * attaches it before reading its settings. A database is checked by path, and takeDatabaseSettings
 * stores the settings a load has read. Reads of an opened workbook run as separate steps, so one
 * that fails does not hold up the next.
 */
#include "app/core/accountsets.h"

#include "app/core/codestructure.h"

#include "app/core/appstate.h"
#include "app/core/attach.h"
#include "common/accountingsystem.h"
#include "database/store/settings.h"
#include "platform/db/leftovers.h"
#include "platform/sheet/leftovers.h"
#include "platform/sheet/model.h"
#include "platform/sheet/xlsx.h"
#include "platform/sys/paths.h"
#include "platform/ui/core/errortrap.h"
#include "sheetlayout/layout.h"
#include "sheetlayout/macros.h"
#include "sheetlayout/settingsrows.h"

#include <QDir>
#include <algorithm>
#include <QFileInfo>

namespace app {

void removeLeftovers(const QString& folder) {
    sheet::removeLeftovers(folder);
    // The folder test covers the database sweep alone; the sheet layer gets the path as it is,
    // even an empty one.
    if (!folder.isEmpty() && QFileInfo(folder).isDir()) db::removeStaleBuildTemporaries(folder);
}

void removeLeftoversBeside(const QStringList& files) {
    for (const QString& folder : sheet::foldersOfFiles(files)) removeLeftovers(folder);
}

QStringList listAccountSetFiles(const QString& folder) {
    const QDir dir(folder);
    const QDir::Filters filters = QDir::Files | QDir::Readable;
    QStringList out = dir.entryList({QStringLiteral("*.x*")}, filters, QDir::Name);
    // Only workbooks that hold 凭证表 are account sets (not the exported print ledgers, nor the
    // temporary file of an interrupted save); each is judged by its sheet names alone. Hidden
    // names (locks, work folders, the temporaries of saves) are never listed.
    out.erase(std::remove_if(out.begin(), out.end(),
                             [&dir](const QString& n) {
                                 // A name such as book.xlsx.part also matches *.x*. The suffix is
                                 // tested first, so such a file is dropped without reading its
                                 // sheet names.
                                 return n.endsWith(QLatin1String(".part")) ||
                                        !sheet::xlsx::sheetNames(dir.filePath(n)).contains(layout::kVoucherSheet);
                             }),
              out.end());
    out += dir.entryList({QStringLiteral("*.mdb")}, filters, QDir::Name);
    return out;
}

bool isDatabaseChoice(const QString& fileName) { return fileName.contains(QStringLiteral(".mdb")); }

QString checkedDatabasePath(const QString& fileName, QString* problem) {
    return store::OpenAccountSetDatabase(sys::programFolder(), fileName, problem);
}

void takeDatabaseSettings(const store::AccountSetSettings& s) {
    AppState& app = state();
    app.params.g_unitName = s.unitName;
    app.params.g_accountingSystem = s.accountingSystem;
    app.params.g_codeStructure = s.codeStructure;
    app.params.g_voucherWord = s.voucherWord;
    app.link.g_lastVoucherRow = s.lastVoucherRow;
    app.link.g_firstVoucherYear = s.firstVoucherYear;
    app.link.g_lastVoucherYear = s.lastVoucherYear;
    app.link.g_firstVoucherMonth = s.firstVoucherMonth;
    app.link.g_lastVoucherMonth = s.lastVoucherMonth;
    if (s.reportYearSet) app.period.g_reportYear = s.reportYear;
}

sheet::Workbook* openWorkbookFile(const QString& path, QString* problem, const WorkbookOpener& open) {
    sheet::Application& app = spreadsheetApplication();
    state().link.g_spreadsheetApp = &app;
    // Tested before the opener runs, so a missing file is reported without the opener's questions.
    if (!QFileInfo(path).isFile()) {
        if (problem) *problem = QStringLiteral("找不到文件“%1”。").arg(QDir::toNativeSeparators(path));
        return nullptr;
    }
    sheet::Workbook* wb = nullptr;
    try {
        wb = open ? open(app) : app.Open(path);
    } catch (const sheet::SheetError& e) {
        if (problem) *problem = e.message();
        return nullptr;
    } catch (const std::exception& e) {
        if (problem) *problem = QString::fromUtf8(e.what());
        return nullptr;
    }
    if (!wb) {
        if (problem) problem->clear();
        return nullptr;
    }
    {
        // The opening macro may change the workbook. When this block ends, quiet restores the
        // saved mark if it was set before, so opening alone does not count as an edit. A macro
        // that fails still leaves the workbook open and returned.
        const QuietChanges quiet(wb);
        ui::tryStep([&] { layout::runWorkbookOpen(app); });
    }
    return wb;
}

void recordOpenedWorkbook(sheet::Workbook* wb) {
    auto& st = state();
    const QuietChanges quiet(wb);
    // A null workbook is passed on too, so that g_workbook becomes null before the function
    // returns.
    attachWorkbook(wb);
    if (!wb) return;
    ui::tryStep([&] {
        st.link.g_voucherUsedRows = wb->Sheets(layout::kVoucherSheet)->UsedRange().RowsCount();
    });
    // the panel may have loaded before any account set was open: the codes of this one are
    // cut by its own structure from now on
    ui::tryStep([&] { LoadCodeStructure(*wb); });
    ui::tryStep([&] { st.params.g_unitName = layout::settings::settingText(*wb, layout::settings::UnitName); });
    // Set before the read, so an empty cell or a text CInt rejects leaves this default and not the
    // code of the account set opened earlier. AttachSpreadsheet stops with an error on such a text
    // instead.
    st.params.g_accountingSystem = common::workbookCode(common::AccountingSystem::SmallEnterprise);
    ui::tryStep([&] {
        const vb::Variant v = layout::settings::settingVariant(*wb, layout::settings::AccountingSystem);
        if (v.isEmpty() || (v.isString() && v.string().isEmpty())) return;
        st.params.g_accountingSystem = vb::CInt(v);
    });
}

// The order matters: a workbook without macro code gives CodeMissing even when it stands on the
// home sheet. With code present, a null activeSheet gives Healthy.
MacroCheck checkWorkbookMacros(const sheet::Application& app, const sheet::Worksheet* activeSheet) {
    if (layout::workbookMacroLineCount(app) < 1) return MacroCheck::CodeMissing;
    if (activeSheet && activeSheet->Name() == layout::kHomeSheet) return MacroCheck::NotRun;
    return MacroCheck::Healthy;
}

bool isWpsSpreadsheet(const sheet::Application& app) { return app.Caption().contains(QStringLiteral("WPS")); }


} // namespace app
