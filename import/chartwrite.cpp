/*
 * Writes a finished chart into the account set and brings the sheet's dependent parts in line with
 * it. writeImportedChart stores the settings first, then the rows, then the formatting, the repair
 * and the account list, each step relying on the ones before. Failed format steps are only
 * collected in `skipped`, whereas a fault of the repair or the list goes into `stop`. Cells
 * already written are not put back when a later step stops.
 */
#include "import/chartwrite.h"

#include "platform/sheet/model.h"
#include "platform/sheet/sheeterror.h"
#include "workbook/check/frame.h"
#include "sheetlayout/codestructure.h"
#include "sheetlayout/layout.h"
#include "sheetlayout/settingsrows.h"
#include "workbook/setup/chartformat.h"
#include "workbook/setup/pickerlist.h"
#include "workbook/setup/sheetcopy.h"

#include <algorithm>

namespace import {

using sheet::CellValue;
using namespace layout;

namespace {

constexpr int kVillageSystem = 30;

// One row per entry, in the order given; the block counts rows from 1 and the vector from 0. A
// level of 0, an empty category or side and a missing opening balance leave their cell empty, so a
// missing balance stays distinct from a zero.
sheet::Block chartBlock(const std::vector<ChartEntry>& entries) {
    sheet::Block b(int(entries.size()), ccColumnCount);
    for (int i = 0; i < int(entries.size()); ++i) {
        const ChartEntry& e = entries[std::size_t(i)];
        b(i + 1, ccCode) = e.codeCell();
        if (e.level > 0) b(i + 1, ccLevel) = CellValue::number(e.level);
        b(i + 1, ccName) = CellValue::text(e.name);
        if (!e.category.isEmpty()) b(i + 1, ccCategory) = CellValue::text(e.category);
        if (!e.direction.isEmpty()) b(i + 1, ccDirection) = CellValue::text(e.direction);
        if (e.openDebit) b(i + 1, ccOpenDebit) = CellValue::number(*e.openDebit);
        if (e.openCredit) b(i + 1, ccOpenCredit) = CellValue::number(*e.openCredit);
    }
    return b;
}

} // namespace

QString runChartRepair(sheet::Workbook& wb, int accountingSystem, const accounting::CodeStructure& structure,
                       const ui::Talk& talk) {
    check::StepRequest rq;
    // the repair asks nothing: its notices go to the import's talk, a question would be
    // answered No unseen
    rq.talk.show = [&talk](const QString& text, int flags, const QString& title) {
        // The low three bits of the flags are the button set, and the icon and modality bits above
        // them are masked off. Flags 4096 (system-modal, OK) give 0 and are shown; 36 (Yes/No with
        // a question icon) gives 4 and gets No.
        return (flags & 7) == ui::vbOKOnly ? talk.message(text, flags, title) : int(ui::vbNo);
    };
    rq.workbook = &wb;
    rq.accountingSystem = accountingSystem;
    rq.levelNumber = structure.levelNumber;
    rq.importing = true;
    const check::StepResult r = check::runStep(rq, check::StepId::ChartRepair);
    const QString name = check::stepInfo(check::StepId::ChartRepair).caption;
    // Only the first thing reported is returned: not run, then a failure, then a problem found.
    if (!r.ran) return QStringLiteral("“%1”没有运行。").arg(name);
    if (!r.failure.isEmpty()) return QStringLiteral("“%1”失败：%2").arg(name, r.failure);
    if (!r.stop.isEmpty()) return QStringLiteral("“%1”发现问题：%2").arg(name, r.stop);
    return QString();
}

// Needs at least one entry, because the last row is reckoned as kFirstDataRow + n - 1.
ChartWriteResult writeImportedChart(const ChartWriteRequest& rq) {
    ChartWriteResult out;
    out.accountingSystem = rq.accountingSystem;
    sheet::Workbook& wb = *rq.workbook;
    const std::vector<ChartEntry>& entries = *rq.entries;
    const int n = int(entries.size());
    auto say = [&](const QString& s) { rq.talk.step(s); };
    sheet::Worksheet& chart = *wb.Sheets(kChartSheet);

    // the structure first: the levels of the repair and the header A2 follow it
    settings::setSetting(wb, settings::CodeStructure, rq.structure);
    // Read back from the workbook, so the repair and the caller work with the structure as stored
    // rather than the requested text.
    layout::readCodeStructure(wb, out.codeStructure);
    if (rq.village) {
        settings::setSetting(wb, settings::AccountingSystem, double(kVillageSystem));
        settings::setSetting(wb, settings::ChartSystem, double(kVillageSystem));
        // From here the formatting and the repair go by the new system, not the one in the
        // request.
        out.accountingSystem = kVillageSystem;
    }

    say(QStringLiteral("正在写入科目设置表"));
    chart.RangeOf(chart.Cells(kFirstDataRow, ccCode), chart.Cells(kFirstDataRow + n - 1, ccColumnCount)).setValues(chartBlock(entries));
    out.accounts = n;
    const int last = kFirstDataRow + n - 1;
    // Takes in rows of an older chart that reach beyond kChartClearedTo. With 100 accounts from
    // row 3 the last is row 102, and rows 103 to 54000, 53898 in all, are deleted.
    const int below = std::max(kChartClearedTo, chart.UsedRange().area().r2);
    if (below > last) chart.deleteRows(last + 1, below - last);

    setup::StepLog log;
    setup::ChartFormatSteps steps;
    steps.look = false;
    setup::formatChartSheet(chart, last, out.accountingSystem, log, say, steps);
    log.run(QStringLiteral("科目设置表标题"), [&] {
        const QStringList late = chartLateHeaders();
        for (int i = 0; i < late.size() && i < 3; ++i) chart.Cells(kHeaderRow, ccUsedNote + i).setValue(CellValue::text(late[i]));
    });
    out.skipped = log.failures();

    say(QStringLiteral("正在进行科目设置表格式修复"));
    out.stop = runChartRepair(wb, out.accountingSystem, out.codeStructure, rq.talk);
    // The account list is left as it was when the repair reports a fault.
    if (!out.ok()) return out;

    say(QStringLiteral("正在更新科目列表"));
    try {
        out.listRows = setup::rebuildPickerList(wb);
    } catch (const std::exception& e) {
        // The chart is already written at this point, so the message speaks of the list alone.
        out.stop = QStringLiteral("科目列表（%1）没有更新：%2").arg(kLookupSheet, QString::fromUtf8(e.what()));
    }
    return out;
}

} // namespace import
