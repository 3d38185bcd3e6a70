#include "workbook/balances/commands.h"

#include "platform/sheet/model.h"
#include "platform/ui/core/errortrap.h"
#include "platform/vb/vb.h"
#include "workbook/balances/tables.h"
#include "sheetlayout/fitnumbers.h"
#include "sheetlayout/layout.h"

namespace balances {

QString unbalancedQuestion() {
    const QString br = vb::vbCrLf();
    return QStringLiteral("    当前生成的科目余额表：借贷合计不平。  是否需要运行数据检查功能以查找原因。在数据检查过程中如果有数据错误提示，请按提示处理。") +
           br + br + QStringLiteral("    如需运行数据检查,请选择是，如需结束，请选择否。") + br + br +
           QStringLiteral("    是否继续进行后续检查？");
}

ScreenSwitches::ScreenSwitches(sheet::Application& app) : app_(app) {}

ScreenSwitches::~ScreenSwitches() {
    app_.CutCopyMode = 0;
    app_.ScreenUpdating = true;
    app_.DisplayAlerts = true;
    app_.EnableEvents = true;
}

void ScreenSwitches::off() {
    app_.DisplayAlerts = false;
    app_.ScreenUpdating = false;
}

void ScreenSwitches::backOn() {
    app_.CutCopyMode = 0;
    app_.ScreenUpdating = true;
    app_.DisplayAlerts = true;
}

namespace {

using sheet::CellValue;
using sheet::Worksheet;
namespace L = ::layout;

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
    // an amount wider than its column prints whole, smaller
    L::fitNumbers(*ws);
    if (!staged.commit()) throw ui::CommandStop(notCopiedMessage(templateName, sheetName));
    return *ws;
}

} // namespace

Worksheet& writeAccountBalanceTable(sheet::Workbook& wb, const BalanceReport& report, const L::TableHeading& heading,
                                    bool crossYear, const std::function<void()>& copied) {
    const sheet::Block rows = balanceTableBlock(report);
    return writeStaged(wb, kBalanceTemplate, kBalanceSheet, [&](Worksheet& copy) {
        if (copied) copied();
        L::writeBalanceTableSheet(copy, rows, heading, crossYear);
    });
}

Worksheet& writeMonthlyTable(sheet::Workbook& wb, const MonthlyReport& report, const L::TableHeading& heading) {
    const sheet::Block rows = monthlyTableBlock(report);
    const int k = int(report.rows.size());
    return writeStaged(wb, kMonthlyTemplate, kMonthlySheet, [&](Worksheet& copy) {
        L::writeTableRows(copy, rows, heading, QStringLiteral("E3"), 5000);
        L::rowHeights(copy, k + 7, rows.cols());
        // a quarter of the year a page, each with the codes and names
        L::printAcross(copy, 4, 2);
    });
}

Worksheet& writeQuantityTable(sheet::Workbook& wb, const QuantityReport& report, const L::TableHeading& heading,
                              bool crossYear) {
    const sheet::Block rows = quantityTableBlock(report);
    const int k = int(report.rows.size());
    return writeStaged(wb, kQuantityTemplate, kQuantitySheet, [&](Worksheet& copy) {
        if (crossYear) copy.RangeA1(QStringLiteral("P4")).setValue(CellValue::text(crossYearHeading()));
        L::writeTableRows(copy, rows, heading, QStringLiteral("L3"), 8000);
        copy.PageSetup().setPrintArea(QStringLiteral("$A$1:$AA$%1").arg(k + 7));
        L::rowHeights(copy, k + 7, rows.cols());
        // 27 columns at a size one can read: four pages across, each with the codes, names
        // and units of measure
        L::printAcross(copy, 4, 3);
    });
}

Worksheet& writeSummaryTable(sheet::Workbook& wb, const SummaryReport& report, const L::TableHeading& heading,
                             ScreenSwitches& switches) {
    const sheet::Block table = summaryTableBlock(report);
    const int n = int(report.rows.size()) + 1;
    const int k = n - 1;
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
    const QString unitText = QStringLiteral("核算单位： ") + heading.unitName;
    const QString periodText = QStringLiteral("期间： %1 年%2 月 -%1 年%2 月").arg(heading.year).arg(heading.month);
    Worksheet& ws = writeStaged(wb, kSummaryTemplate, kSummarySheet, [&](Worksheet& copy) {
        copy.Cells(L::kBalanceTableFirstRow, L::stKey).Resize(n + 2, L::stColumnCount).setValues(table);
        copy.RangeA1(QStringLiteral("A3")).setValue(CellValue::text(unitText));
        copy.RangeA1(QStringLiteral("C3")).setValue(CellValue::text(periodText));
        L::fitCaption(copy, 3, 1, 2);
        if (n > 8) L::pasteRowFormats(copy, L::stColumnCount, 15, n + 6, 8);
        switches.app().CutCopyMode = 0;
        L::fillRows(copy, table, k, n + 7, {L::stColumnCount, 5000, false});
        L::outlineRows(copy, table, k, 5000);
        L::rowHeights(copy, n + 7, L::stColumnCount);
        copy.PageSetup().setPrintArea(QStringLiteral("$A$1:$D$%1").arg(n + 6));
    });
    unpark.sheet = nullptr;
    ui::tryStep([&] {
        if (Worksheet* gone = wb.findSheet(parked)) gone->Delete();
    });
    return ws;
}

} // namespace balances
