/*
 * Turns actions on the ledger page into requests for the computing code and carries the results
 * back to the page and the shared state. A single ledger is built in two halves, startLedger and
 * finishLedger, with the item picker between them, which answers through the ledger fields of
 * AppState. The bulk export takes the page's list as its work list, reports progress through
 * callbacks and undoes its output on failure. The g_shown fields hold what the captions display,
 * while their partners may be switched during a build; guard objects put switched values back when
 * their scope ends.
 */
#include "workbook/ledgers/ui/handlers.h"

#include "app/core/appstate.h"
#include "app/core/attach.h"
#include "app/core/codestructure.h"
#include "app/core/hooks.h"
#include "app/core/ledgerpage.h"
#include "platform/net/net.h"
#include "platform/sheet/model.h"
#include "platform/ui/core/dialogs.h"
#include "platform/ui/core/errortrap.h"
#include "platform/vb/vb.h"
#include "sheetlayout/cells.h"
#include "sheetlayout/layout.h"
#include "sheetlayout/settingsrows.h"
#include "workbook/ledgers/accounts.h"
#include "workbook/ledgers/auxledger.h"
#include "workbook/ledgers/builder.h"
#include "workbook/ledgers/export.h"
#include "workbook/ledgers/output.h"
#include "sheetlayout/readers/sheets.h"

namespace ledgersui {

using namespace ledgers;
namespace L = ::layout;

// The ledger of a list line as the state asks for it; the item comes from the state too
// (the requesting window's, or the picker's).
LedgerBuildRequest ledgerRequest(const app::AppState& as, const QString& line) {
    const app::LedgerRequest& o = as.ledger;
    LedgerBuildRequest spec;
    // Here -1 marks a pending request from another window; its account then replaces the line,
    // which is ignored.
    spec.requested = o.g_ledgerRequested == -1;
    spec.account = spec.requested ? o.g_ledgerRequestAccount : line;
    spec.format = o.g_ledgerFormat;
    // Type 2 is the general ledger and 1 the detail ledger, as the captions and the export also
    // read it.
    spec.generalLedger = o.g_shownLedgerType == 2;
    spec.startYear = o.g_ledgerStartYear;
    spec.endYear = o.g_ledgerEndYear;
    spec.auxMode = o.g_auxMode;
    spec.auxCategory = o.g_auxCategory;
    spec.item = ItemCode::ofNumber(o.g_auxItemCode);
    spec.itemName = o.g_auxItemName;
    spec.multiColumnMode = o.g_multiColumnMode;
    spec.exporting = as.flags.g_exportingLedgers != 0;
    // Without a loaded code structure the first level counts as 4 digits. Callers that need the
    // real length must load the structure before asking for the request.
    spec.firstLevelLength = as.params.g_dicLevelDigits.isEmpty() ? 4 : as.params.g_dicLevelDigits.firstKey();
    spec.nextLevelDigits = as.params.g_dicNextLevelDigits;
    spec.unitName = as.params.g_unitName;
    spec.firstVoucherYear = as.link.g_firstVoucherYear;
    spec.lastVoucherYear = as.link.g_lastVoucherYear;
    spec.lastVoucherMonth = as.link.g_lastVoucherMonth;
    spec.application = &app::spreadsheetApplication();
    return spec;
}

std::function<void()>& itemPicker() {
    // The reference lets the program install its window by assignment. Until then the function is
    // empty, and calling an empty std::function throws, so callers test it first.
    static std::function<void()> f;
    return f;
}

ExportNotice& exportNotice() {
    // Each of the three functions may be unset on its own, so each is tested before its call.
    static ExportNotice n;
    return n;
}

namespace {

// The exception leaves the command's lambda, so the statements after it are skipped while the
// guards in scope still run their destructors.
[[noreturn]] void stop(const QString& message) { throw ui::CommandStop(message); }
// A computing step's stop ends the command as its own stop would.
void endOn(const std::optional<ui::Stop>& s) {
    if (s) throw ui::CommandStop(*s);
}

ItemLedgerRequest itemLedgerRequest(const app::AppState& as, const QString& itemLine) {
    ItemLedgerRequest spec;
    spec.itemLine = itemLine;
    spec.startYear = as.ledger.g_ledgerStartYear;
    spec.endYear = as.ledger.g_ledgerEndYear;
    spec.unitName = as.params.g_unitName;
    spec.firstVoucherYear = as.link.g_firstVoucherYear;
    spec.lastVoucherYear = as.link.g_lastVoucherYear;
    spec.lastVoucherMonth = as.link.g_lastVoucherMonth;
    spec.application = &app::spreadsheetApplication();
    return spec;
}

// Alerts, screen updating and events come back, the request is consumed, and a leaf built
// three-column leaves the multi-column format on, however the build ends.
class BuildGuard {
public:
    explicit BuildGuard(app::LedgerRequest& request) : o(request) {}
    ~BuildGuard() {
        sheet::Application& a = app::spreadsheetApplication();
        a.DisplayAlerts = true;
        a.ScreenUpdating = true;
        a.EnableEvents = true;
        a.CutCopyMode = 0;
        // Left standing, the request would make the next list click build the requested account
        // instead of the clicked line.
        o.g_ledgerRequested = 0;
        // The shown format is the user's choice and is not touched by a build. With MultiColumn
        // shown and a leaf built as ThreeColumn, this sets g_ledgerFormat back to MultiColumn for
        // the next click.
        if (o.g_shownLedgerFormat == MultiColumn) o.g_ledgerFormat = MultiColumn;
    }
    // A copy would run the destructor a second time and reset the application state too early.
    BuildGuard(const BuildGuard&) = delete;
    BuildGuard& operator=(const BuildGuard&) = delete;
private:
    app::LedgerRequest& o;
};

} // namespace

bool buildLedger(app::AppState& as, const QString& accountLine, app::LedgerPage* page, const LedgerPolicy& policy) {
    // In mode 3 the line names an item, not an account, so the account builder must not see it.
    if (as.ledger.g_auxMode == 3) return buildItemLedger(as, accountLine, page);
    bool written = false;
    ui::runCommand([&] {
        BuildGuard guard(as.ledger);
        if (page) ui::tryStep([&] { page->minimisePanel(); });
        app::spreadsheetApplication().EnableEvents = false;
        app::AttachSpreadsheet();
        sheet::Workbook& wb = *as.link.g_workbook;
        // Must come before ledgerRequest, which copies the level lengths into the request.
        if (as.params.g_dicLevelDigits.isEmpty()) app::LoadCodeStructure(wb);
        app::LedgerRequest& o = as.ledger;
        LedgerBuildRequest spec = ledgerRequest(as, accountLine);
        spec.policy = policy;
        // The first half finds out whether an item is needed and in which category; nothing is
        // asked of the user before its stop has been checked.
        const LedgerStart start = startLedger(wb, spec);
        endOn(start.stop);
        // a ledger not asked for by another window starts without an item
        if (!spec.requested) {
            o.g_auxItemCode = 0;
            o.g_auxItemName.clear();
        }
        // the guard brings the multi-column format back
        if (start.leafAsThreeColumn) o.g_ledgerFormat = ThreeColumn;
        // The picker filters its list by this field, so it has to be written before the picker
        // opens.
        o.g_auxCategory = start.auxCategory;
        if (start.askItem && itemPicker()) itemPicker()();
        // The request was filled before the item was cleared or picked, so its copy is stale and
        // both item fields are taken again. Code 0 means that no item was chosen.
        spec.item = ItemCode::ofNumber(o.g_auxItemCode);
        spec.itemName = o.g_auxItemName;
        const LedgerBuild built = finishLedger(wb, spec, start);
        endOn(built.stop);
        // Reached only without a stop, so a stopped build returns false.
        written = built.written;
        if (page) ui::tryStep([&] { page->raiseSheetWindow(); });
    });
    return written;
}

void listClick(app::AppState& as, app::LedgerPage& page) { buildLedger(as, page.selectedLine(), &page); }

bool buildLegacyLedger(app::AppState& as, app::LedgerPage& page, const QString& builder) {
    const std::optional<LedgerPolicy> policy = policyNamed(builder);
    // An unknown builder name ends here, before any state or window is touched.
    if (!policy) return false;
    return buildLedger(as, page.selectedLine(), &page, *policy);
}

bool buildItemLedger(app::AppState& as, const QString& itemText, app::LedgerPage* page) {
    bool written = false;
    ui::runCommand([&] {
        if (page) ui::tryStep([&] { page->minimisePanel(); });
        app::AttachSpreadsheet();
        const ItemLedgerBuild built = ledgers::buildItemLedger(*as.link.g_workbook, itemLedgerRequest(as, itemText));
        // Done ahead of the stop check: once the line was checked, the single-item choice is
        // dropped even if the build then stops.
        if (built.checked) {
            as.ledger.g_auxCategory = 0;
            as.ledger.g_auxItemName.clear();
        }
        endOn(built.stop);
        written = built.written;
        if (page) ui::tryStep([&] { page->raiseSheetWindow(); });
    });
    return written;
}

// ---- The bulk export ---------------------------------------------------------------------------

namespace {

QString noticeText() {
    const QStringList lines = {
        QStringLiteral("1、本功能会自动生成一个带目录的独立excel明细账（或总账）打印文件。"),
        QStringLiteral("2、生成的打印文件保存在数据文件所在的文件夹中,完成后会自动打开。"),
        QStringLiteral("3、具体打印操作请在生成的新文件中执行。"),
        QStringLiteral("4、需要选择导出电子账本的年度，请点击【取消】按钮关闭本提示框后，在墨枢小灵雀软件账簿标签下右侧第一行【年度】位置选择设置。"),
        QStringLiteral("5、需要选择导出电子账本的明细账或总账格式，请点击【取消】按钮关闭本提示框后，在墨枢小灵雀软件账簿标签下右侧第三行【类型】位置点击设置。"),
        QStringLiteral("6、导出明细账时，三栏账格式时，有数量金额核算的科目默认导出格式为数量金额式，不需要单独设置。"),
        QStringLiteral("7、使用本功能需要注意："),
        // where the template comes from, as this computer is set up
        (net::serverAddress().isEmpty()
             ? QStringLiteral("   （1）导出用的模板取自本机的模板文件夹，不需要联网；")
             : QStringLiteral("   （1）导出用的模板取自本机的模板文件夹，那里没有时从设置的下载服务器获取（需要联网）；")) +
            QStringLiteral("导出前需要先在账簿标签下选择对应的年度和账簿格式（三栏式，明细账（或总账）等选项。"),
        QStringLiteral("   （2）执行下一步操作前请确保只打开了当前一个excel数据文件；"),
        QStringLiteral("   （3）如果已经打开了多个excel文件，请点击取消，关闭其他文件后重新执行；"),
        QStringLiteral("   （4）生成打印文件过程会有短时屏幕静止，操作完成后会自动恢复；"),
    };
    QString text;
    for (const QString& l : lines) text += l + vb::vbCrLf();
    // Each entry ends with a line break, and one more leaves an empty line before the buttons.
    return text + vb::vbCrLf();
}

// Everything the export switches, put back on every way out.
class Restore {
public:
    // Takes the user's options before the export changes them and raises the exporting flag, which
    // ledgerRequest passes to the builder. It is created before the confirmation box, so
    // cancelling also runs the destructor and lowers the flag.
    Restore(app::LedgerPage& page, app::AppState& as) : page_(page), as_(as) {
        const app::LedgerRequest& o = as.ledger;
        format_ = o.g_ledgerFormat;
        shownFormat_ = o.g_shownLedgerFormat;
        multiColumn_ = o.g_multiColumnMode;
        auxMode_ = o.g_auxMode;
        as.flags.g_exportingLedgers = -1;
    }
    ~Restore() {
        app::LedgerRequest& o = as_.ledger;
        o.g_ledgerFormat = format_;
        o.g_shownLedgerFormat = shownFormat_;
        o.g_multiColumnMode = multiColumn_;
        o.g_auxMode = auxMode_;
        as_.flags.g_exportingLedgers = 0;
        sheet::Application& a = app::spreadsheetApplication();
        a.EnableEvents = true;
        a.DisplayAlerts = true;
        a.ScreenUpdating = true;
        if (sheetsHidden) showSheets();
        // After a success the panel stays hidden, leaving the new file in front; it returns only
        // when the export ended early.
        if (panelHidden && !succeeded) ui::tryStep([this] { page_.showPanel(); });
    }
    static void showSheets() {
        // Two separate steps, so that trouble in showing the sheets does not leave the notice on
        // the screen.
        ui::tryStep([] { if (app::hooks().setSpreadsheetVisible) app::hooks().setSpreadsheetVisible(true); });
        ui::tryStep([] { if (exportNotice().hide) exportNotice().hide(); });
    }
    bool sheetsHidden = false;   // the sheet windows hidden and the notice up
    bool panelHidden = false;
    bool succeeded = false;

private:
    app::LedgerPage& page_;
    app::AppState& as_;
    int format_ = 1, shownFormat_ = 1, multiColumn_ = 0, auxMode_ = 1;
};

} // namespace

QString exportLedgers(app::AppState& as, app::LedgerPage& page, const QString& folder) {
    sheet::Workbook* wbp = as.link.g_workbook;
    if (!wbp) ui::tryStep([] { app::AttachSpreadsheet(); });
    wbp = as.link.g_workbook;
    if (!wbp) {
        ui::MsgBox(QStringLiteral("    提示：没有打开账套文件，无法导出明细账。"), ui::vbOKOnly | ui::vbSystemModal);
        return QString();
    }
    sheet::Workbook& wb = *wbp;
    Restore restore(page, as);
    if (ui::MsgBox(noticeText(), ui::vbOKCancel, QStringLiteral("一键生成全部打印用明细账操作说明：")) != ui::vbOK) return QString();

    ExportPlan plan;
    ExportBuild built;
    ExportFile file;
    bool undoNeeded = false;
    const bool ok = ui::runCommand([&] {
        endOn(checkExport(wb));
        // In the comprehensive auxiliary mode the list holds items: their ledgers are exported.
        // A mode picked but not applied leaves accounts in the list: theirs are.
        app::LedgerRequest& o = as.ledger;
        const bool items = o.g_auxMode == 3 && o.g_shownAuxMode == 3;
        // The request built further down must carry the mode that fits the list: with 3 picked but
        // 1 shown, the list holds accounts and the export runs in mode 1. Restore puts the picked
        // 3 back.
        if (o.g_auxMode == 3 && !items) o.g_auxMode = o.g_shownAuxMode;
        // Has to happen before the lines are read, because it refills the list. Restore does not
        // save this switch, so the page keeps showing the used accounts afterwards.
        if (!items && o.g_usedAccountsOnly == 0) switchUsedAccounts(as, page);
        LedgerExportRequest spec;
        spec.lines = page.listLines();
        spec.items = items;
        spec.detail = o.g_shownLedgerType == 1;
        spec.folder = folder;
        spec.now = vb::Now();
        plan = planExport(wb, spec);
        endOn(plan.stop);

        // Earlier stops have produced nothing, so only from here on does a failure call for
        // undoExport.
        undoNeeded = true;
        sheet::Application& xl = app::spreadsheetApplication();
        // Set before anything is hidden, so that an exception halfway through the hiding still
        // brings everything back.
        restore.panelHidden = restore.sheetsHidden = true;
        ui::tryStep([&] { page.hidePanel(); });
        xl.EnableEvents = false;
        xl.DisplayAlerts = false;
        xl.ScreenUpdating = false;
        if (app::hooks().setSpreadsheetVisible) app::hooks().setSpreadsheetVisible(false);
        if (exportNotice().show) exportNotice().show();

        app::AttachSpreadsheet();
        // every ledger is built as the list click builds it, but for its format and the request
        spec.ledger = ledgerRequest(as, QString());
        // A pending request would otherwise replace the account of every exported line. Category
        // and item are emptied for the same reason: each ledger must start without the choice of
        // an earlier one.
        spec.ledger.requested = false;
        spec.ledger.auxCategory = 0;
        spec.ledger.item = ItemCode();
        spec.ledger.itemName.clear();
        spec.ledger.exporting = true;
        // The item line stays empty in this template, since the lines to export travel in
        // spec.lines.
        spec.itemLedger = itemLedgerRequest(as, QString());
        const int n = int(spec.lines.size());
        // The workbook is taken from the state again because the attach above may have set it
        // anew.
        file = openExport(*as.link.g_workbook, plan);
        endOn(file.stop);
        built = buildExportSheets(
            *as.link.g_workbook, spec, plan, *file.exportBook,
            [&](int i, const QString& line) {
                if (exportNotice().update)
                    exportNotice().update(QStringLiteral("当前正在导出明细账： ") + line, QStringLiteral("导出进度： %1 / %2").arg(i + 1).arg(n));
                ui::tryStep([&] { page.selectLine(i); });
            },
            [&](int category, LedgerBuildRequest& ledger) {
                // Without a picker the request keeps its empty item. Otherwise the hand-over
                // matches buildLedger: category first, old choice cleared, picker run, then the
                // answer copied into this ledger's request.
                if (!itemPicker()) return;
                o.g_auxCategory = category;
                o.g_auxItemCode = 0;
                o.g_auxItemName.clear();
                itemPicker()();
                ledger.item = ItemCode::ofNumber(o.g_auxItemCode);
                ledger.itemName = o.g_auxItemName;
            });
        // Skipped ledgers are reported one by one, and do not end the export.
        for (const ui::Stop& s : built.skipped)
            if (!s.message.isEmpty()) ui::MsgBox(s.message, ui::vbOKOnly | s.flags);
        if (app::hooks().setSpreadsheetVisible) app::hooks().setSpreadsheetVisible(true);
        if (exportNotice().hide) exportNotice().hide();
        // Cleared only after both calls, so if one of them throws, the destructor tries again;
        // otherwise it has nothing left to show.
        restore.sheetsHidden = false;
        endOn(built.stop);
        endOn(finishExport(plan, *file.exportBook));
    });
    if (!ok) {
        // Works from the record of the sheets built and the planned path; exportBook may still be
        // null when opening the file was what failed.
        if (undoNeeded) undoExport(wb, built.built, file.exportBook, plan.path);
        return QString();
    }
    restore.succeeded = true;
    sheet::Workbook* exportBook = file.exportBook;
    ui::tryStep([&] { if (app::hooks().showWorkbookWindow) app::hooks().showWorkbookWindow(exportBook); });
    ui::MsgBox(exportDoneMessage(plan.path, wb.FullName()), ui::vbOKOnly | ui::vbSystemModal);
    // The export file ends in front, on 总目录.
    ui::tryStep([&] { if (app::hooks().raiseWorkbookWindow) app::hooks().raiseWorkbookWindow(exportBook); });
    return plan.path;
}

// ---- The account list and the options ----------------------------------------------------------

void showOptionCaptions(app::LedgerPage& page, const app::LedgerRequest& o) {
    using C = app::LedgerPage::OptionLabel;
    // Captions follow the shown fields, so a format switched for one build never reaches the
    // label.
    page.setOptionCaption(C::Format, QStringLiteral("格式： ") + formatName(o.g_shownLedgerFormat));
    page.setOptionCaption(C::Type, o.g_shownLedgerType == 2 ? QStringLiteral("类型： 总账") : QStringLiteral("类型： 明细账"));
    page.setOptionCaption(C::AuxMode, o.g_shownAuxMode == 3   ? QStringLiteral("辅助核算： 全部科目")
                                : o.g_shownAuxMode == 2 ? QStringLiteral("辅助核算： 单科目")
                                                        : QStringLiteral("辅助核算： 无"));
}

namespace {

sheet::Workbook* attached(app::AppState& as) {
    // May still return null after the attempt, so callers test the result.
    if (!as.link.g_workbook) ui::tryStep([] { app::AttachSpreadsheet(); });
    return as.link.g_workbook;
}

} // namespace

void switchUsedAccounts(app::AppState& as, app::LedgerPage& page) {
    sheet::Workbook* wb = attached(as);
    const bool toUsed = as.ledger.g_usedAccountsOnly == 0;
    namespace S = layout::settings;
    // The setting goes first: when it cannot be kept, nothing has changed.
    const bool kept = ui::runCommand([&] {
        if (!wb) stop(QStringLiteral("    提示：没有打开账套文件，无法切换科目列表。"));
        if (!wb->findSheet(QStringLiteral("账套基础信息表")))
            stop(QStringLiteral("    提示：当前账套文件中找不到工作表【账套基础信息表】，无法保存“显示已用/全部”的选择，科目列表没有切换。"));
        if (toUsed)
            S::setSetting(*wb, S::UsedAccountsOnly, 1.0);
        else
            S::setSetting(*wb, S::UsedAccountsOnly, QString());
    });
    // Mode, marks and list are still as they were at this point.
    if (!kept) return;
    as.ledger.g_usedAccountsOnly = toUsed ? 1 : 0;
    page.setOptionCaption(app::LedgerPage::OptionLabel::UsedMarks, usedMarks(toUsed));
    page.clearList();
    if (as.link.g_lastVoucherRow < 3) as.link.g_lastVoucherRow = 3;
    ui::tryStep([&] {
        sheet::Worksheet& chartSheet = *wb->Sheets(L::kChartSheet);
        sheet::Worksheet& voucherSheet = *wb->Sheets(L::kVoucherSheet);
        const QStringList lines = accountLines(readers::SheetColumns(chartSheet, listChartColumns()),
                                               readers::SheetColumns(voucherSheet, {L::vcCode}), as.link.g_lastVoucherRow,
                                               toUsed, BadVoucherCode::EndScan);
        // The list was already emptied above, so a failed read leaves it empty rather than showing
        // accounts of the other mode. EndScan is passed explicitly here, while openLedgerPage
        // relies on the default handling of bad voucher codes.
        page.clearList();
        page.fillList(lines);
    });
}

void searchAccounts(app::AppState& as, app::LedgerPage& page, const QString& text) {
    // Cleared before the workbook is looked for, so without one the list ends empty.
    page.clearList();
    sheet::Workbook* wb = attached(as);
    if (!wb) return;
    const bool items = as.ledger.g_auxMode == 3;
    ui::tryStep([&] {
        sheet::Worksheet& ws = *wb->Sheets(items ? L::kItemSheet : L::kChartSheet);
        const std::vector<int> columns = items ? std::vector<int>{L::ccCode, L::ccName} : listChartColumns();
        page.fillList(searchLines(readers::SheetColumns(ws, columns), text, items));
    });
}

void auxModeOff(app::LedgerPage& page, app::AppState& as) {
    app::LedgerRequest& o = as.ledger;
    o.g_auxMode = 1;
    // Only the shown mode 3 has items in the list; in the other modes it already holds accounts
    // and is left alone. The field is reset last because this test needs its old value.
    if (o.g_shownAuxMode == 3)
        ui::tryStep([&] {
            sheet::Workbook* wb = attached(as);
            if (!wb) return;
            // Read before clearing, so that a failed read does not empty the list.
            const QStringList lines = allAccountLines(readers::SheetColumns(*wb->Sheets(L::kChartSheet), listChartColumns()));
            page.clearList();
            page.fillList(lines);
        });
    o.g_shownAuxMode = 1;
}

void switchLedgerType(app::AppState& as, app::LedgerPage& page) {
    app::LedgerRequest& o = as.ledger;
    // Any value other than 1 goes to the detail ledger, so 2 becomes 1 and the next click makes it
    // 2 again.
    if (o.g_shownLedgerType != 1) {
        o.g_shownLedgerType = 1;
        showOptionCaptions(page, o);
        return;
    }
    o.g_shownLedgerType = 2;
    o.g_ledgerFormat = ThreeColumn;
    o.g_shownLedgerFormat = ThreeColumn;
    sheet::Workbook* wb = attached(as);
    if (wb) {
        namespace S = layout::settings;
        // Saving the format and bringing up the sheet are separate steps, so one can fail without
        // blocking the other.
        ui::tryStep([&] { S::setSetting(*wb, S::LedgerFormat, 1.0); });
        ui::tryStep([&] {
            sheet::Worksheet& ws = *wb->Sheets(kDetailSheet);
            ws.setVisible(sheet::xlSheetVisible);
            ws.Activate();
        });
    }
    auxModeOff(page, as);
    // Follows auxModeOff, which changes the mode that one of the captions shows.
    showOptionCaptions(page, o);
}

void openLedgerPage(app::AppState& as, app::LedgerPage& page) {
    ui::runCommand([&] {
        app::AttachSpreadsheet();
        sheet::Workbook& wb = *as.link.g_workbook;
        // Loaded at every opening, so the levels belong to the attached workbook; buildLedger
        // loads them only when they are empty.
        app::LoadCodeStructure(wb);
        namespace S = layout::settings;
        const bool usedOnly = usedAccountsOnly(S::setting(wb, S::UsedAccountsOnly));
        as.ledger.g_usedAccountsOnly = usedOnly ? 1 : 0;
        page.setOptionCaption(app::LedgerPage::OptionLabel::UsedMarks, usedMarks(usedOnly));
        if (as.link.g_lastVoucherRow < 3) as.link.g_lastVoucherRow = 3;
        // Both sheets are checked, and lines and years computed, before the list is cleared, so a
        // missing sheet stops the command with the old list still in place.
        sheet::Worksheet* chartSheet = wb.findSheet(L::kChartSheet);
        sheet::Worksheet* voucherSheet = wb.findSheet(L::kVoucherSheet);
        for (auto [ws, name] : {std::pair{chartSheet, L::kChartSheet}, std::pair{voucherSheet, L::kVoucherSheet}})
            if (!ws) stop(QStringLiteral("    提示：当前账套文件中找不到工作表【%1】，无法列出科目，请检查账套文件。").arg(name));
        const QStringList lines = accountLines(readers::SheetColumns(*chartSheet, listChartColumns()),
                                               readers::SheetColumns(*voucherSheet, {L::vcCode}, readers::SheetColumns::Reading::InPlace),
                                               as.link.g_lastVoucherRow, usedOnly);
        const YearRange years = ledgerYears(S::setting(wb, S::LedgerStartYear), S::setting(wb, S::LedgerEndYear),
                                            as.link.g_firstVoucherYear, as.link.g_lastVoucherYear);
        page.clearList();
        page.fillList(lines);
        app::LedgerRequest& o = as.ledger;
        o.g_ledgerStartYear = years.start;
        o.g_ledgerEndYear = years.end;
        page.setOptionCaption(app::LedgerPage::OptionLabel::Years, yearsCaption(years.start, years.end));
        o.g_ledgerFormat = ledgerFormatOf(S::setting(wb, S::LedgerFormat));
        // Both format fields start from the stored setting, otherwise the label and the next build
        // could disagree.
        o.g_shownLedgerFormat = o.g_ledgerFormat;
        if (o.g_ledgerFormat == MultiColumn) o.g_multiColumnMode = 1;
        // Foreign currency gives an empty name, so no sheet is brought forward for it; formats
        // other than it and quantity-amount lead to the detail sheet.
        const QString shown = o.g_ledgerFormat == QuantityAmount ? kQuantitySheet
                              : o.g_ledgerFormat == ForeignCurrency ? QString()
                                                                    : kDetailSheet;
        if (!shown.isEmpty())
            if (sheet::Worksheet* ws = wb.findSheet(shown)) ui::tryStep([ws] {
                    ws->setVisible(sheet::xlSheetVisible);
                    ws->Activate();
                });
        // The auxiliary mode is not read from the settings: each opening starts with none, which
        // fits the account list just filled.
        o.g_auxMode = 1;
        o.g_shownAuxMode = 1;
        showOptionCaptions(page, as.ledger);
        page.showPageControls();
        // The hint is for short voucher sheets: a last row of 299 shows it, 300 does not.
        if (as.link.g_lastVoucherRow < 300) page.showHint();
    });
}

} // namespace ledgersui
