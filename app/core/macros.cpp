/*
 * Keeps, for each spreadsheet application, the list of macro names registered here, beside the
 * procedures handed to the application itself. Registration has to come before runWorkbookOpen,
 * which looks for the open macro in that list and runs nothing when the name is absent or events
 * are off. The open macro moves the user from the home sheet to the voucher sheet.
 */
#include "app/core/macros.h"

#include "platform/sheet/model.h"
#include "platform/ui/core/dialogs.h"
#include "platform/ui/core/errortrap.h"
#include "workbook/layout/layout.h"

#include <QHash>

namespace app {

namespace {

QHash<const sheet::Application*, QStringList>& registry() {
    static QHash<const sheet::Application*, QStringList> r;
    return r;
}

void openMacro(sheet::Application& app) {
    sheet::Workbook* wb = app.ActiveWorkbook();
    if (!wb) return;
    sheet::Worksheet* active = wb->ActiveSheet();
    if (!active || active->Name() != layout::kHomeSheet) return;
    if (sheet::Worksheet* vouchers = wb->findSheet(layout::kVoucherSheet))
        ui::tryStep([&] { vouchers->Activate(); });
}

} // namespace

void registerWorkbookMacro(sheet::Application& app, const QString& name, std::function<void(sheet::Application&)> body) {
    app.registerProcedure(name, [body](sheet::Application& a, const std::vector<sheet::CellValue>&) {
        body(a);
        return sheet::CellValue();
    });
    QStringList& names = registry()[&app];
    // A name differing only in case is not listed again, so the line count does not grow on
    // repeated registration.
    if (!names.contains(name, Qt::CaseInsensitive)) names << name;
}

void registerStartupMacros(sheet::Application& app) {
    registerWorkbookMacro(app, kWorkbookOpenMacro, openMacro);
}

QStringList workbookMacroNames(const sheet::Application& app) { return registry().value(&app); }

int workbookMacroLineCount(const sheet::Application& app) { return int(workbookMacroNames(app).size()); }

void runWorkbookOpen(sheet::Application& app) {
    if (!app.EnableEvents) return;
    if (workbookMacroNames(app).contains(kWorkbookOpenMacro)) app.Run(kWorkbookOpenMacro);
}

} // namespace app
