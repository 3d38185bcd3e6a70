/*
 * Keeps, per application, the named macros and the event procedures that stand in for code inside
 * a workbook. A macro body goes to the application under its name, and the name is noted here so
 * that it can be listed, counted and checked before the opening macro runs. Event procedures are
 * stored by workbook kind and, save for before-save, sheet name; registering one also hooks the
 * application's events, whose handlers look up the matching procedure when an event arrives.
 * Start-up macros must be registered before a workbook's opening is run, or nothing happens.
 */
#include "sheetlayout/macros.h"

#include "platform/sheet/model.h"
#include "platform/ui/core/errortrap.h"
#include "sheetlayout/layout.h"

#include <QHash>
#include <map>

namespace layout {

namespace {

QHash<const sheet::Application*, QStringList>& registry() {
    static QHash<const sheet::Application*, QStringList> r;
    return r;
}

void openMacro(sheet::Application& app) {
    sheet::Workbook* wb = app.ActiveWorkbook();
    if (!wb) return;
    sheet::Worksheet* active = wb->ActiveSheet();
    // A workbook that opens on another sheet stays where it is.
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
    // Registering a name again, even in other letter case, adds no second entry, so the list and
    // its count stay the same.
    if (!names.contains(name, Qt::CaseInsensitive)) names << name;
}

void registerStartupMacros(sheet::Application& app) {
    registerWorkbookMacro(app, kWorkbookOpenMacro, openMacro);
}

QStringList workbookMacroNames(const sheet::Application& app) {
    // the registry outlives applications: a new one at a freed one's address inherits nothing
    QStringList names;
    for (const QString& n : registry().value(&app))
        if (app.hasProcedure(n)) names << n;
    return names;
}

int workbookMacroLineCount(const sheet::Application& app) { return int(workbookMacroNames(app).size()); }

void runWorkbookOpen(sheet::Application& app) {
    if (!app.EnableEvents) return;
    // Checked first, so an application without start-up macros is left alone.
    if (workbookMacroNames(app).contains(kWorkbookOpenMacro)) app.Run(kWorkbookOpenMacro);
}

namespace {

// Each key holds one procedure: registering again for the same key replaces the earlier one.
struct EventProcedures {
    std::map<std::pair<WorkbookKind, QString>, ChangeProcedure> change;
    std::map<WorkbookKind, BeforeSaveProcedure> beforeSave;
    std::map<std::pair<WorkbookKind, QString>, SelectionProcedure> selection;
};

QHash<const sheet::Application*, EventProcedures>& eventRegistry() {
    static QHash<const sheet::Application*, EventProcedures> r;
    return r;
}

// Fills only empty event slots, so repeated registrations do not stack handlers. The handlers read
// the registry at each event, so procedures registered later are found without hooking again.
void installDispatch(sheet::Application& app) {
    if (!app.onSheetChange)
        app.onSheetChange = [&app](sheet::Worksheet& ws, const sheet::Area& a) {
            const EventProcedures& procs = eventRegistry()[&app];
            // Kind and name are taken at the moment of the event: a change on 凭证表 in a workbook
            // without 账套基础信息表 looks under Other and misses a procedure registered for AccountSet.
            auto it = procs.change.find({workbookKind(*ws.Parent()), ws.Name()});
            if (it != procs.change.end()) it->second(ws, a);
        };
    if (!app.onSelectionChange)
        app.onSelectionChange = [&app](sheet::Worksheet& ws, const sheet::Area& a) {
            const EventProcedures& procs = eventRegistry()[&app];
            auto it = procs.selection.find({workbookKind(*ws.Parent()), ws.Name()});
            if (it != procs.selection.end()) it->second(ws, a);
        };
    if (!app.onBeforeSave)
        app.onBeforeSave = [&app](sheet::Workbook& wb, const QString& path) {
            const EventProcedures& procs = eventRegistry()[&app];
            auto it = procs.beforeSave.find(workbookKind(wb));
            if (it != procs.beforeSave.end()) it->second(wb, path);
        };
}

} // namespace

WorkbookKind workbookKind(const sheet::Workbook& wb) {
    return wb.findSheet(layout::kVoucherSheet) && wb.findSheet(layout::kSettingsSheet) ? WorkbookKind::AccountSet
                                                                                      : WorkbookKind::Other;
}

void registerChangeProcedure(sheet::Application& app, WorkbookKind kind, const QString& sheetName, ChangeProcedure p) {
    eventRegistry()[&app].change[{kind, sheetName}] = std::move(p);
    installDispatch(app);
}

void registerBeforeSaveProcedure(sheet::Application& app, WorkbookKind kind, BeforeSaveProcedure p) {
    eventRegistry()[&app].beforeSave[kind] = std::move(p);
    installDispatch(app);
}

void registerSelectionProcedure(sheet::Application& app, WorkbookKind kind, const QString& sheetName, SelectionProcedure p) {
    eventRegistry()[&app].selection[{kind, sheetName}] = std::move(p);
    installDispatch(app);
}

bool hasSelectionProcedure(const sheet::Application& app, WorkbookKind kind, const QString& sheetName) {
    // A plain lookup, so asking about an unknown application creates no entry for it.
    const auto it = eventRegistry().constFind(&app);
    return it != eventRegistry().constEnd() && it->selection.count({kind, sheetName}) > 0;
}

} // namespace layout
