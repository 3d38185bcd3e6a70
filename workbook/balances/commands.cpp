#include "workbook/balances/commands.h"

#include "app/core/appstate.h"
#include "app/core/attach.h"
#include "app/core/cells.h"
#include "app/core/codestructure.h"
#include "app/core/hooks.h"
#include "workbook/layout/layout.h"
#include "common/amount.h"
#include "platform/sheet/model.h"
#include "platform/ui/core/dialogs.h"
#include "platform/ui/core/errortrap.h"
#include "platform/vb/vb.h"
#include "workbook/balances/engine.h"
#include "workbook/balances/hooks.h"
#include "workbook/balances/keys.h"
#include "workbook/balances/sheetwriter.h"
#include "workbook/balances/tables.h"

#include <QElapsedTimer>
#include <cmath>
#include <functional>

namespace balances {

QString waitingText() { return QStringLiteral("   计算中，请等待，大约用时 1~20秒..."); }

QString periodText(int year, int month) {
    return QStringLiteral("期间： %1年1月 — %1年%2月").arg(year).arg(month);
}

QString crossYearHeading() { return QStringLiteral("累计发生（跨年度）"); }

QString unbalancedQuestion() {
    const QString br = vb::vbCrLf();
    return QStringLiteral("    当前生成的科目余额表：借贷合计不平。  是否需要运行数据检查功能以查找原因。在数据检查过程中如果有数据错误提示，请按提示处理。") +
           br + br + QStringLiteral("    如需运行数据检查,请选择是，如需结束，请选择否。") + br + br +
           QStringLiteral("    是否继续进行后续检查？");
}

namespace {

CommandTimes g_times;

using sheet::CellValue;
using sheet::Worksheet;
namespace L = ::layout;

// Screen updating, alerts and events back on however the command ends.
class Switches {
public:
    Switches() : app_(app::spreadsheetApplication()) {}
    ~Switches() {
        app_.CutCopyMode = 0;
        app_.ScreenUpdating = true;
        app_.DisplayAlerts = true;
        app_.EnableEvents = true;
    }
    void off() {
        app_.DisplayAlerts = false;
        app_.ScreenUpdating = false;
    }
    // Back on once the sheet is written, before the last steps; events stay as they are.
    void backOn() {
        app_.CutCopyMode = 0;
        app_.ScreenUpdating = true;
        app_.DisplayAlerts = true;
    }
    sheet::Application& app() { return app_; }
private:
    sheet::Application& app_;
};

void minimisePanel() {
    if (hooks().minimisePanel) ui::tryStep(hooks().minimisePanel);
}

void bringWorkbookToFront(sheet::Workbook* wb) {
    if (app::hooks().showWorkbookWindow && wb) ui::tryStep([&] { app::hooks().showWorkbookWindow(wb); });
}

// The attached workbook, attached first when none is.
sheet::Workbook* attachedWorkbook(app::AppState& as) {
    if (!as.link.g_workbook) app::AttachSpreadsheet();
    return as.link.g_workbook;
}

// The upgrade question of a workbook whose template is missing; true when the user agreed.
bool askUpgrade(const QString& first, const QString& last) {
    const QString br = vb::vbCrLf();
    const QString text = first + br + br + QStringLiteral("      如需升级excel数据文件，请点击下方是 ，在新窗口中选择升级方案一。") + br + br +
                         QStringLiteral("      升级过程将下载新的excel数据文件，并将当前文件数据自动迁移到新文件中。") + br + br + br + br +
                         last;
    return ui::MsgBox(text, ui::vbYesNo | ui::vbDefaultButton2, QStringLiteral("      Excel数据文件需要升级提示：")) == ui::vbYes;
}

QString notCopiedMessage(const QString& templateName, const QString& sheetName) {
    return QStringLiteral("    提示：模板工作表【%1】未能复制，%2没有生成。").arg(templateName, sheetName);
}

// A table is written into a staged copy of its template that replaces the old table only
// once every write went through: a refused write ends the command with its message, and the
// old table and the active sheet stay as they were.
Worksheet& writeStaged(sheet::Workbook& wb, const QString& templateName, const QString& sheetName,
                       const std::function<void(Worksheet&)>& write) {
    L::StagedOutput staged(wb, templateName, sheetName);
    Worksheet* ws = staged.sheet();
    if (!ws) throw ui::CommandStop(notCopiedMessage(templateName, sheetName));
    write(*ws);
    if (!staged.commit()) throw ui::CommandStop(notCopiedMessage(templateName, sheetName));
    return *ws;
}

bool upgradeWindowAvailable() { return bool(hooks().showUpgradeWindow) || bool(app::hooks().showUpgradeWindow); }

void showUpgradeWindow() {
    if (hooks().showUpgradeWindow)
        hooks().showUpgradeWindow();
    else
        app::runHook(app::hooks().showUpgradeWindow, QStringLiteral("数据文件升级"));
}

} // namespace

const CommandTimes& lastCommandTimes() { return g_times; }

bool runAccountBalanceTable(app::AppState& as) {
    return ui::runCommand([&as] {
        QElapsedTimer timer;
        timer.start();
        g_times = CommandTimes();
        minimisePanel();
        Switches sw;
        sw.off();
        // Everything is read and checked before the old table goes: a data error leaves it
        // as it was.
        sheet::Workbook& wb = attachWithCodeStructure(as, true);
        const BalanceReport report = computeAccountBalances(wb, balanceRequest(as));
        if (!showRunMessages(wb, report)) {
            as.flags.g_crossYearTotals = 0;
            as.flags.g_keepEmptyRows = 0;
            throw ui::CommandStop();   // shown already; the command did not complete
        }
        g_times.engine = timer.restart();
        const sheet::Block rows = balanceTableBlock(report);
        const TableHeading heading{as.params.g_unitName, as.period.g_reportYear, as.period.g_reportEndMonth};
        const bool crossYear = as.flags.g_crossYearTotals == -1;
        // the one-run options are used up however the writing ends
        as.flags.g_crossYearTotals = 0;
        as.flags.g_keepEmptyRows = 0;
        Worksheet& ws = writeStaged(wb, kBalanceTemplate, kBalanceSheet, [&](Worksheet& copy) {
            g_times.copy = timer.restart();
            writeBalanceTableSheet(copy, rows, heading, crossYear);
        });
        sw.backOn();
        ui::tryStep([&] { ws.Cells(4, 1).Select(); });
        const BalanceFigures& t = report.total;
        const bool unbalanced = t.openingDebit != t.openingCredit || t.periodDebit != t.periodCredit ||
                                t.yearDebit != t.yearCredit || t.closingDebit != t.closingCredit;
        g_times.write = timer.elapsed();
        if (unbalanced && ui::MsgBox(unbalancedQuestion(), ui::vbYesNo, QStringLiteral("错误提示")) == ui::vbYes) {
            // The data checks (format repairs, checks of 科目设置表 and 凭证表, balance check)
            // run one after another without their closing messages.
            as.flags.g_batchCheck = -1;
            if (hooks().runDataChecks) ui::tryStep(hooks().runDataChecks);
            as.flags.g_batchCheck = 0;
        }
        bringWorkbookToFront(as.link.g_workbook);
    });
}

bool runMonthlyBalanceTable(app::AppState& as) {
    return ui::runCommand([&as] {
        sheet::Workbook* before = attachedWorkbook(as);
        bool hasTemplate = false;
        if (before)
            for (int i = 1; i <= before->SheetCount(); ++i)
                if (before->Sheets(i)->Name() == kMonthlyTemplate) hasTemplate = true;
        if (!hasTemplate) {
            if (askUpgrade(QStringLiteral("      当前excel数据文件版本过低，需要升级后才能使用此功能。"),
                           QStringLiteral("      是否转到升级面进行excel数据文件升级？"))) {
                // The panel goes only for a window that takes its place.
                if (upgradeWindowAvailable() && hooks().hidePanel) ui::tryStep(hooks().hidePanel);
                showUpgradeWindow();
            }
            throw ui::CommandStop();
        }
        minimisePanel();
        Switches sw;
        sw.off();
        sheet::Workbook& wb = attachWithCodeStructure(as);
        const MonthlyReport report = computeMonthlyBalances(wb, balanceRequest(as));
        // stopped on a data error: the old table stays as it was
        if (!showRunMessages(wb, report)) throw ui::CommandStop();
        const sheet::Block rows = monthlyTableBlock(report);
        const int k = int(report.rows.size());
        const TableHeading heading{as.params.g_unitName, as.period.g_reportYear, as.period.g_reportEndMonth};
        Worksheet& ws = writeStaged(*before, kMonthlyTemplate, kMonthlySheet, [&](Worksheet& copy) {
            writeTableRows(copy, rows, heading, QStringLiteral("E3"), 5000);
            rowHeights(copy, k + 7);
        });
        sw.backOn();
        ui::tryStep([&] { ws.Cells(4, 1).Select(); });
        as.flags.g_crossYearTotals = 0;
        as.flags.g_keepEmptyRows = 0;
        bringWorkbookToFront(as.link.g_workbook);
    });
}

bool runQuantityBalanceTable(app::AppState& as) {
    return ui::runCommand([&as] {
        sheet::Workbook* before = attachedWorkbook(as);
        if (!before || !before->findSheet(kQuantityTemplate)) {
            if (askUpgrade(QStringLiteral("      当前excel数据文件版本过低，需要升级后才能使用此功能(注意是升级当前excel模板文件，不是升级office或wps程序，原有的账套数据也不会丢失，如有担心也可以提前备份后操作）。"),
                           QStringLiteral("      是否转到升级面进行excel数据文件升级？（升级点击是，不升级点击否结束。）"))) {
                if (upgradeWindowAvailable()) minimisePanel();
                showUpgradeWindow();
            }
            throw ui::CommandStop();
        }
        minimisePanel();
        Switches sw;
        sw.off();
        sheet::Workbook& wb = attachWithCodeStructure(as);
        const QuantityReport report = computeQuantityBalances(wb, balanceRequest(as));
        if (!showRunMessages(wb, report)) throw ui::CommandStop();
        const sheet::Block rows = quantityTableBlock(report);
        const int k = int(report.rows.size());
        const TableHeading heading{as.params.g_unitName, as.period.g_reportYear, as.period.g_reportEndMonth};
        const bool crossYear = as.flags.g_crossYearTotals == -1;
        Worksheet& ws = writeStaged(*before, kQuantityTemplate, kQuantitySheet, [&](Worksheet& copy) {
            if (crossYear) copy.RangeA1(QStringLiteral("P4")).setValue(CellValue::text(crossYearHeading()));
            writeTableRows(copy, rows, heading, QStringLiteral("L3"), 8000);
            copy.PageSetup().setPrintArea(QStringLiteral("$A$1:$AA$%1").arg(k + 7));
            rowHeights(copy, k + 7);
        });
        sw.backOn();
        ui::tryStep([&] { ws.Cells(4, 1).Select(); });
        as.flags.g_crossYearTotals = 0;
        bringWorkbookToFront(as.link.g_workbook);
    });
}

bool runAccountSummaryTable(app::AppState& as) {
    return ui::runCommand([&as] {
        minimisePanel();
        sheet::Workbook& wb = attachWithCodeStructure(as);
        const BalanceRequest rq = balanceRequest(as);
        const SummaryReport report = computeAccountSummary(wb, rq);
        showRunMessages(wb, report);
        const sheet::Block table = summaryTableBlock(report);
        const int n = int(report.rows.size()) + 1;
        const int k = n - 1;

        Switches sw;
        sw.off();
        // The old sheet is parked under another name while the new one is written, and goes
        // only when the new one is finished; a refused write gives it its name back.
        const QString parked = kSummarySheet + QStringLiteral("axys");
        Worksheet* old = wb.findSheet(kSummarySheet);
        if (old && !ui::tryStep([&] { old->setName(parked); })) old = nullptr;
        struct Unpark {
            Worksheet* sheet;
            ~Unpark() {
                if (sheet) ui::tryStep([&] { sheet->setName(kSummarySheet); });
            }
        } unpark{old};
        const QString unitText = QStringLiteral("核算单位： ") + as.params.g_unitName;
        const QString periodText = QStringLiteral("期间： %1 年%2 月 -%1 年%2 月").arg(rq.year).arg(rq.month);
        Worksheet& ws = writeStaged(wb, kSummaryTemplate, kSummarySheet, [&](Worksheet& copy) {
            copy.Cells(L::kBalanceTableFirstRow, L::stKey).Resize(n + 2, L::stColumnCount).setValues(table);
            rowHeights(copy, n + 7);
            copy.RangeA1(QStringLiteral("A3")).setValue(CellValue::text(unitText));
            copy.RangeA1(QStringLiteral("C3")).setValue(CellValue::text(periodText));
            if (n > 8) pasteRowFormats(copy, L::stColumnCount, 15, n + 6, 8);
            sw.app().CutCopyMode = 0;
            fillRows(copy, table, k, n + 7, {L::stColumnCount, 5000, false});
            outlineRows(copy, table, k, 5000);
            copy.PageSetup().setPrintArea(QStringLiteral("$A$1:$D$%1").arg(n + 6));
        });
        unpark.sheet = nullptr;
        ui::tryStep([&] {
            if (Worksheet* gone = wb.findSheet(parked)) gone->Delete();
        });
        sw.backOn();
        sw.app().EnableEvents = true;
        ui::tryStep([&] { ws.Activate(); ws.RangeA1(QStringLiteral("G1")).Select(); });
        bringWorkbookToFront(&wb);
    });
}

} // namespace balances
