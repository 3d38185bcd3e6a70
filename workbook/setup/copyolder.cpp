#include "workbook/setup/copyolder.h"

#include "platform/sheet/model.h"
#include "sheetlayout/layout.h"
#include "workbook/setup/hooks.h"
#include "workbook/setup/sheetcopy.h"

#include <algorithm>
#include <stdexcept>

namespace setup {

using namespace sheet;

namespace {
// The sheet of the older workbook replaces the current one's, arriving visible before the
// current workbook's active sheet.
Worksheet* replaceSheet(Workbook& current, Worksheet& from) {
    if (Worksheet* was = current.findSheet(from.Name())) current.deleteSheet(was);
    Worksheet* copy = from.CopyTo(&current, current.ActiveSheet());
    copy->setVisible(xlSheetVisible);
    return copy;
}
} // namespace

Workbook* olderWorkbook(Workbook& current) {
    Application& app = *current.Parent();
    for (int i = 1; i <= app.WorkbooksCount(); ++i) {
        Workbook* wb = app.Workbooks(i);
        if (wb != &current && wb->findSheet(layout::kVoucherSheet)) return wb;
    }
    return nullptr;
}

CopyOlderResult copyFromOlderWorkbook(Workbook& current, Workbook& older, const ui::Talk& talk,
                                      const std::function<void(const QString&)>& beforeStep) {
    auto msg = [&talk](const QString& text) { talk.tell(text, ui::vbOKOnly | ui::vbSystemModal); };
    CopyOlderResult res;
    SwitchesOff switches(*current.Parent());
    Worksheet* from = older.findSheet(layout::kVoucherSheet);
    if (!from) {
        msg(QStringLiteral("提示：在源数据表中未找到凭证表，请检查文件是否正确。"));
        res.stopped = true;
        return res;
    }
    Worksheet* to = current.findSheet(layout::kVoucherSheet);
    if (!to) {
        msg(QStringLiteral("提示：当前文件中没有凭证表，请检查文件是否正确。"));
        res.stopped = true;
        return res;
    }
    if (!to->Cells(3, 1).Text().isEmpty()) {
        msg(QStringLiteral("提示：发现当前文件凭证表中有数据，请初始化后重新操作。"));
        res.stopped = true;
        return res;
    }

    StepLog log(beforeStep);
    CopyTotals read, arrived;
    int lines = 3;   // the row after the last line
    log.run(QStringLiteral("复制凭证表"), [&] {
        // every line, read as the upgrade reads them: rows 3 to the last one with a date
        const VoucherRows rows = readVoucherRows(*from, layout::kFirstDataRow, read);
        // a line with an amount below the last date would stay behind and leave its voucher
        // unbalanced in the copy: refused, naming it, before anything is written
        if (rows.undatedBelow)
            throw std::runtime_error(QStringLiteral("旧账套凭证表第 %1 行有金额但没有日期，在最后一个有日期的行（第 %2 行）之后，"
                                                    "不能确定它属于哪张凭证。请在旧账套中补填该行日期或删除该行后重新复制")
                                         .arg(rows.undatedBelow)
                                         .arg(rows.last)
                                         .toStdString());
        lines = rows.last + 1;
        int tableRows = -1;
        for (std::size_t t = 0; t < to->ListObjects().size(); ++t)
            if (to->ListObjects()[t].ref.r1 == 2 && to->ListObjects()[t].ref.c1 == 1) tableRows = to->tableRowCount(int(t));
        if (tableRows >= 0 && tableRows < lines) to->RowsRange(5, lines - tableRows + 5).Insert(xlShiftDown, xlFormatFromLeftOrAbove);
        if (lines == 3) return;
        // the lines only, A-R (block row i is sheet row i + 2): what stands below the last
        // date stays behind
        to->RangeOf(to->Cells(3, layout::vcDate), to->Cells(lines - 1, layout::vcPictures)).setValues(rows.block);
        fitVoucherTable(*to, lines - 1);
    });

    int chartEnd = 3;
    log.run(QStringLiteral("复制科目设置表"), [&] {
        Worksheet& cf = *older.Sheets(layout::kChartSheet);
        Worksheet& ct = *current.Sheets(layout::kChartSheet);
        // every account, down to the last code of either chart: the older chart's empty rows
        // overwrite the rest of a longer current one
        chartEnd = std::max(lastDataRow(cf), lastDataRow(ct)) + 1;
        if (chartEnd == 3) return;
        const Block block = displayedBlock(cf.RangeOf(cf.Cells(3, 1), cf.Cells(chartEnd - 1, 27)));
        addChartTotals(block, 3, chartEnd - 1, read);
        writeBlock(ct, 3, 1, block);
    });

    Block settingsRead;
    log.run(QStringLiteral("复制账套基础信息表"), [&] {
        Worksheet& sf = *older.Sheets(layout::kSettingsSheet);
        settingsRead = displayedBlock(sf.RangeA1(QStringLiteral("C3:C70")));
        writeBlock(*current.Sheets(layout::kSettingsSheet), 3, 3, settingsRead);
    });

    if (Worksheet* assets = older.findSheet(layout::kFixedAssetSheet))
        log.run(QStringLiteral("复制固定资产表"), [&] {
            Worksheet* copy = replaceSheet(current, *assets);
            const Protection kept = copy->protection();
            copy->Unprotect(layout::kFixedAssetPassword);
            copy->Cells(2, 1).setFormulaR1C1(kAssetUnitFormula);
            if (kept.on) copy->restoreProtection(kept);
            else copy->Protect(layout::kFixedAssetPassword);
        });
    if (Worksheet* items = older.findSheet(layout::kItemSheet))
        log.run(QStringLiteral("复制项目核算表"), [&] { replaceSheet(current, *items); });

    checkCopy(log, current, lines - 1, chartEnd - 1, {read, &settingsRead, 70, 0}, arrived);
    res.voucherLines = arrived.voucherLines;
    res.accounts = arrived.accounts;
    res.failures = log.failures();
    if (!res.failures.isEmpty()) {
        msg(QStringLiteral("提示：数据复制未完成，以下步骤失败或核对不一致：\r\n%1\r\n\r\n旧数据表未作任何修改，请检查后重新操作。")
                .arg(res.failures.join(QStringLiteral("\r\n"))));
        return res;
    }
    res.completed = true;
    msg(QStringLiteral("数据复制完成，现在可以关闭旧数据表，直接在新数据表中操作了。"));
    res.showFloatingWindow = true;
    return res;
}

} // namespace setup
