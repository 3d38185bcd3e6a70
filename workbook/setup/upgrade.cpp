#include "workbook/setup/upgrade.h"

#include "app/core/codestructure.h"
#include "app/core/attach.h"
#include "app/core/cells.h"
#include "app/core/hooks.h"
#include "app/core/macros.h"
#include "app/core/settingsrows.h"
#include "platform/sheet/model.h"
#include "platform/ui/core/dialogs.h"
#include "platform/ui/core/errortrap.h"
#include "platform/vb/vb.h"
#include "workbook/layout/layout.h"
#include "workbook/setup/init.h"
#include "workbook/setup/pickerlist.h"
#include "workbook/setup/sheetcopy.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

namespace setup {

using namespace sheet;

namespace {

constexpr int kChartLastRow = 8000;      // 科目设置表 rows below the copied chart are deleted up to here
constexpr int kSchemeTwoChartRows = 170; // scheme 2 grows or shrinks the chart to this row
constexpr int kOutlineRows = 7000;

int msg(const QString& text) { return ui::MsgBox(text, ui::vbOKOnly | ui::vbSystemModal); }

Worksheet& sheetOf(Workbook& wb, const QString& name) { return *wb.Sheets(name); }


// Level and code of a chart row for the outline and colour passes.
int levelOf(const CellValue& v) {
    if (v.isNumber()) return int(v.asNumber());
    bool ok = false;
    const int l = v.asText().trimmed().toInt(&ok);
    return ok ? l : 0;
}
QString codeOf(const CellValue& v) {
    if (v.isNumber()) return QString::number(qint64(v.asNumber()));
    return v.asText().trimmed();
}

// Step 16: the chart's outline, nested by code length.
void groupChart(Worksheet& ws, int last) {
    ws.ClearOutline();
    for (int i = 0; i < 5; ++i) ws.RowsRange(1, kOutlineRows).Ungroup();
    const Block a = ws.RangeOf(ws.Cells(1, 1), ws.Cells(std::max(last, 3) + 1, 1)).Values();
    auto code = [&](int r) { return r <= a.rows() ? codeOf(a(r, 1)) : QString(); };
    // the subtree of row r runs while the codes below it are longer than its own
    const int bound = std::max(2000, last);
    for (int r = 3; r <= kOutlineRows; ++r) {
        if (code(r + 1).isEmpty()) break;
        const int len = int(code(r).size());
        if (code(r + 1).size() <= len) continue;
        int j = r + 1;
        while (j <= bound && code(j + 1).size() > len) ++j;
        ws.RowsRange(r + 1, j).Group();
    }
}

// Step 17: level colours.
void colourChart(Worksheet& ws, int last) {
    ws.deleteFormatConditions();
    Interior all = ws.RangeOf(ws.Cells(3, 1), ws.Cells(last + 20, 29)).Interior();
    all.setThemeColor(1);
    all.setTintAndShade(0);
    all.setPatternTintAndShade(0);
    const Block b = ws.RangeOf(ws.Cells(1, 1), ws.Cells(last + 21, 2)).Values();
    for (int r = 3; r <= last + 20; ++r) {
        if (codeOf(b(r, 1)).isEmpty()) break;
        const int level = levelOf(b(r, 2));
        Interior row = ws.RangeOf(ws.Cells(r, 1), ws.Cells(r, 29)).Interior();
        if (level == 1) {
            row.setPatternColorIndex(xlColorIndexAutomatic);
            row.setThemeColor(9);
            row.setTintAndShade(0.599993896298105);
        } else if (level < levelOf(b(r + 1, 2))) {
            row.setPatternColorIndex(xlColorIndexAutomatic);
            row.setThemeColor(10);
            row.setTintAndShade(0.799981688894314);
        }
    }
}

// Steps 18-22 of scheme 1: headers, hidden columns, borders, alignment, number format.
void formatChart(Worksheet& ws, int last, bool nonProfit) {
    const QStringList late = layout::chartLateHeaders();
    for (int i = 0; i < late.size() && i < 3; ++i) ws.Cells(2, 27 + i).setValue(CellValue::text(late[i]));
    if (nonProfit) {
        ws.ColumnsRange(23, 25).setColumnWidth(0);
        ws.ColumnsRange(27, 28).setColumnWidth(0);
    } else {
        ws.Columns(27).setColumnWidth(0);
    }
    Range box = ws.RangeOf(ws.Cells(2, 1), ws.Cells(last + 5, 29));
    for (int i = xlDiagonalDown; i <= xlInsideHorizontal; ++i) box.Borders(i).setLineStyle(xlLineStyleNone);
    for (int i = xlEdgeLeft; i <= xlInsideHorizontal; ++i) {
        Border b = box.Borders(i);
        b.setLineStyle(xlContinuous);
        b.setColor(0xFF9933);   // red 51, green 153, blue 255
        b.setWeight(xlThin);
    }
    ws.RangeOf(ws.Cells(3, 1), ws.Cells(last + 5, 1)).setHorizontalAlignment(xlHAlignLeft);
    ws.RangeOf(ws.Cells(3, 2), ws.Cells(last + 5, 2)).setHorizontalAlignment(xlHAlignCenter);
    ws.RangeOf(ws.Cells(3, 16), ws.Cells(last + 5, 17)).setNumberFormatLocal(QStringLiteral("#,##0.00_ "));
    ws.Cells(last + 1, 1).Select();
}

// Step 22: names indented by level.
void indentChart(Worksheet& ws, int last) {
    if (last < 3) return;
    const Block b = ws.RangeOf(ws.Cells(3, 2), ws.Cells(last, 2)).Values();
    for (int r = 3; r <= last; ++r) ws.Cells(r, 3).setIndentLevel(std::clamp(levelOf(b(r - 2, 1)) - 1, 0, 15));
}

// Step 23: a non-profit set's 归属报表项目2 takes the line of 归属报表项目1 where it has none.
void copyReportLine(Worksheet& ws, int last) {
    if (last < 3) return;
    Range x = ws.RangeOf(ws.Cells(3, 24), ws.Cells(last, 24));
    const Block v = ws.RangeOf(ws.Cells(3, 22), ws.Cells(last, 22)).Values();
    Block out = x.Values();
    bool changed = false;
    for (int i = 1; i <= v.rows(); ++i) {
        if (!app::isBlank(v(i, 1)) && app::isBlank(out(i, 1))) { out(i, 1) = v(i, 1); changed = true; }
    }
    if (changed) x.setValues(out);
}

// Step 27 as decided for our template: the asset rows of the new register are made as many
// as the old one's, right above the template's own 合计 row, and the totals rewritten.
void copyFixedAssets(Worksheet& from, Worksheet& to) {
    int oldTotal = 0;
    const int used = std::max(from.UsedRange().RowsCount(), 5);
    const Block ob = from.RangeOf(from.Cells(1, 2), from.Cells(std::min(used, 10000) + 21, 2)).Values();
    for (int r = 5; r <= std::min(used, 10000); ++r) {
        if (ob(r, 1).asText() != QStringLiteral("合计")) continue;
        bool more = false;
        for (int k = 1; k <= 20; ++k)
            if (!app::isBlank(ob(r + k, 1))) more = true;
        if (!more) { oldTotal = r; break; }
    }
    if (!oldTotal) throw SheetError(QStringLiteral("原文件固定资产表中没有找到“合计”行"));
    int newTotal = 0;
    for (int r = 5; r <= 10000 && !newTotal; ++r)
        if (to.Cells(r, 2).Text() == QStringLiteral("合计")) newTotal = r;
    if (!newTotal) throw SheetError(QStringLiteral("新文件固定资产表中没有找到“合计”行"));

    const Protection kept = to.protection();
    to.Unprotect(layout::kFixedAssetPassword);
    struct Reprotect {
        Worksheet& ws; const Protection& p;
        ~Reprotect() { ws.restoreProtection(p); }
    } reprotect{to, kept};
    if (oldTotal < newTotal) {
        to.RowsRange(oldTotal, newTotal - 1).Delete();
    } else if (oldTotal > newTotal) {
        const int count = oldTotal - newTotal;
        to.RowsRange(newTotal, newTotal + count - 1).Insert(xlShiftDown, xlFormatFromLeftOrAbove);
        // N-R of the new rows follow the row above
        to.RangeOf(to.Cells(newTotal - 1, 14), to.Cells(newTotal + count - 1, 18)).FillDown();
    }
    const int total = oldTotal;
    for (int c : {10, 14, 15, 16, 17, 18}) {
        const QString col = columnName(c);
        to.Cells(total, c).setFormula(QStringLiteral("=SUM(") + col + QStringLiteral("4:") + col + QString::number(total - 1) + QLatin1Char(')'));
    }
    if (oldTotal > 4) {
        writeBlock(to, 4, 1, displayedBlock(from.RangeOf(from.Cells(4, 1), from.Cells(oldTotal - 1, 13))));
        writeBlock(to, 4, 19, displayedBlock(from.RangeOf(from.Cells(4, 19), from.Cells(oldTotal - 1, 24))));
    }
    const CellValue date = from.Cells(2, 12).Value2();
    if (date.isNumber()) to.Cells(2, 12).setValue(vb::Round(date.asNumber()));
}

// The completion message; line 1 says what became of the files.
QString completionMessage(UpgradeScheme scheme, const QString& newName) {
    const QString first = scheme == UpgradeScheme::One
        ? QStringLiteral("1、Excel文件更新（升级）完成，升级后的新文件已保存，源文件已关闭且未作任何修改；")
        : QStringLiteral("1、Excel文件更新（升级）完成并已自动关闭；");
    return QStringList{QStringLiteral("升级完成提示："), first,
                       QStringLiteral("2、升级后的新版本excel数据文件与原excel文件在同一个文件夹内；"),
                       QStringLiteral("3、新的Excel文件的名称为： ") + newName,
                       QStringLiteral("4、以后使用此新文件即可，小白雀关联程序不变；"),
                       QStringLiteral("5、当前小白雀关联程序也将自动关闭，请重新打开新的Excel文件和软件程序使用。")}
        .join(QStringLiteral("\r\n"));
}

} // namespace

QString upgradeFileName(const QDateTime& now) {
    return kUpgradeStem + now.toString(QStringLiteral("yyyyMMddHHmmss")) + QStringLiteral(".xlsm");
}

UpgradeResult upgradeWorkbook(Workbook& old, const UpgradeOptions& o) {
    UpgradeResult res;
    const bool one = o.scheme == UpgradeScheme::One;
    auto status = [&](const QString& s) { if (one && o.status) o.status(s); };
    auto bar = [&](int x) { if (o.bar) o.bar(x); };
    Application& app = *old.Parent();

    // 1-3: the template under the new name
    status(QStringLiteral("开始下载最新版本excel数据文件模板"));
    const QDateTime now = o.now.isValid() ? o.now : QDateTime::currentDateTime();
    res.newName = freeFileName(o.programFolder, upgradeFileName(now));
    res.newPath = QDir(o.programFolder).filePath(res.newName);
    const bool fetched = app::fetchFile(kUpgradeTemplate, res.newPath);
    bar(2000);
    if (!fetched) {
        msg(QStringLiteral("网络存在问题，下载最新版数据文件未成功。"));
        status(QString());
        return res;
    }

    // 4: the switches stay off for the copy and come back however it ends
    SwitchesOff switches(app);
    Workbook* nb = nullptr;
    try {
        nb = app.Open(res.newPath);
    } catch (const std::exception& e) {
        msg(QStringLiteral("提示：最新版本的excel数据文件模板无法打开，升级已停止。\n原因：%1").arg(QString::fromUtf8(e.what())));
        return res;
    }
    res.newWorkbook = nb;
    bar(2800);

    // 6-8: the stops
    if (!old.findSheet(layout::kVoucherSheet)) {
        msg(QStringLiteral("提示：在源数据表中未找到凭证表，请检查文件是否正确。"));
        return res;
    }
    status(QStringLiteral("开始复制凭证表数据到新文件"));
    bool nonProfit = false;
    ui::tryStep([&] {
        const CellValue c53 = app::settings::setting(old, app::settings::AccountingSystem);
        nonProfit = (c53.isNumber() && c53.asNumber() == 10) || (c53.isText() && c53.asText().trimmed() == QStringLiteral("10"));
    });
    Worksheet* newVouchers = nb->findSheet(layout::kVoucherSheet);
    if (newVouchers && !newVouchers->Cells(3, 1).Text().isEmpty()) {
        msg(QStringLiteral("提示：发现当前文件凭证表中有数据，请初始化后重新操作。升级前请关闭其他无关的excel文件。"));
        ui::MsgBox(newVouchers->Cells(3, 1).Text());
        return res;
    }

    StepLog log(o.beforeStep);
    CopyTotals read, arrived;
    int voucherLast = 2, chartLast = 2;

    // 9-13: the vouchers, under the template's title row and header
    log.run(QStringLiteral("复制凭证表"), [&] {
        Worksheet& to = sheetOf(*nb, layout::kVoucherSheet);
        Worksheet& from = sheetOf(old, layout::kVoucherSheet);
        const Block header = to.RangeA1(QStringLiteral("A2:U2")).Values();
        const int n = std::max(from.UsedRange().RowsCount(), 2);
        // rows 2..n, A-R (block row i is sheet row i + 1); S-U keep the template's content and
        // the title row stays the template's (its unit line reads C3)
        const Block block = displayedBlock(from.RangeOf(from.Cells(2, 1), from.Cells(n, 18)));
        bar(3200);
        voucherLast = 2;
        for (int r = n; r >= 3; --r)
            if (!app::isBlank(block(r - 1, 1))) { voucherLast = r; break; }
        addVoucherTotals(block, 2, voucherLast, read);
        if (voucherLast > 26) to.RowsRange(5, voucherLast - 21).Insert(xlShiftDown, xlFormatFromLeftOrAbove);
        writeBlock(to, 2, 1, block);
        if (to.Cells(2, 21).Text().left(4) == QStringLiteral("格式标识")) {
            Block first(1, 21);
            for (int c = 1; c <= 21; ++c) first(1, c) = header(1, c);
            writeBlock(to, 2, 1, first);
        }
        fitVoucherTable(to, voucherLast);
    });
    bar(4000);

    // 15-23: the chart
    status(QStringLiteral("开始复制科目设置表数据到新文件"));
    Worksheet* newChart = nb->findSheet(layout::kChartSheet);
    Worksheet* oldChart = old.findSheet(layout::kChartSheet);
    const bool chartCopied = log.run(QStringLiteral("复制科目设置表"), [&] {
        if (!newChart || !oldChart) throw SheetError(QStringLiteral("缺少工作表“科目设置表”"));
        chartLast = lastDataRow(*oldChart);
        if (one) {
            const Block block = displayedBlock(oldChart->RangeOf(oldChart->Cells(3, 1), oldChart->Cells(std::max(chartLast, 3), 29)));
            addChartTotals(block, 3, chartLast, read);
            if (chartLast >= 3) writeBlock(*newChart, 3, 1, block);
            if (chartLast + 1 <= kChartLastRow) newChart->RowsRange(chartLast + 1, kChartLastRow).Delete();
        } else {
            // rows 1..chartLast (title and header included), A-AA
            const Block block = displayedBlock(oldChart->RangeOf(oldChart->Cells(1, 1), oldChart->Cells(chartLast, 27)));
            addChartTotals(block, 1, chartLast, read);
            if (chartLast > kSchemeTwoChartRows) newChart->RowsRange(5, chartLast - 167).Insert(xlShiftDown, xlFormatFromLeftOrAbove);
            writeBlock(*newChart, 1, 1, block);
            if (chartLast < kSchemeTwoChartRows) newChart->RowsRange(chartLast + 1, kSchemeTwoChartRows).Delete();
            // a template chart longer than the design's 170 rows leaves accounts below the copy
            if (const int left = lastDataRow(*newChart); left > chartLast) newChart->RowsRange(chartLast + 1, left).Delete();
        }
    });
    if (chartCopied && one) {
        log.run(QStringLiteral("科目设置表分级显示"), [&] {
            status(QStringLiteral("正在设置 科目设置表分级显示"));
            groupChart(*newChart, chartLast);
        });
        log.run(QStringLiteral("科目设置表级次颜色"), [&] {
            status(QStringLiteral("正在设置科目设置表 不同级次颜色"));
            colourChart(*newChart, chartLast);
        });
        log.run(QStringLiteral("科目设置表格式"), [&] {
            status(QStringLiteral("正在设置科目设置表边框格式"));
            formatChart(*newChart, chartLast, nonProfit);
        });
    }
    if (chartCopied) {
        log.run(QStringLiteral("科目名称缩进"), [&] {
            status(QStringLiteral("正在设置科目设置表 非一级科目的自动缩进"));
            indentChart(*newChart, chartLast);
        });
        if (nonProfit) log.run(QStringLiteral("归属报表项目2"), [&] { copyReportLine(*newChart, chartLast); });
    }

    // 24: the picker list
    bar(4800);
    status(QStringLiteral("正在设置科目选择框使用格式的全部科目"));
    log.run(QStringLiteral("科目选择列表"), [&] {
        PickerListOptions list;
        list.lastChartRow = one ? 8000 : 6000;
        list.maxLevel = one ? 6 : 4;
        rebuildPickerList(*nb, list);
    });

    // 25-26: the settings
    status(QStringLiteral("开始复制基础数据表数据到新文件"));
    const int settingsLast = one ? 152 : 70;
    Block settingsRead;
    log.run(QStringLiteral("复制账套基础信息表"), [&] {
        Worksheet& from = sheetOf(old, layout::kSettingsSheet);
        Worksheet& to = sheetOf(*nb, layout::kSettingsSheet);
        settingsRead = displayedBlock(from.RangeOf(from.Cells(3, 3), from.Cells(settingsLast, 3)));
        writeBlock(to, 3, 3, settingsRead);
        if (one) {
            to.Cells(app::settings::sheetRow(app::settings::FunctionDisabled), 3).ClearContents();
            to.ColumnsRange(1, 2).ClearContents();
            to.Columns(4).ClearContents();
        }
    });
    if (one) log.run(QStringLiteral("科目编码结构"), [&] {
        const QString structure = app::settings::settingText(*nb, app::settings::CodeStructure).trimmed();
        if (structure.isEmpty() || structure == QStringLiteral("422222")) return;
        sheetOf(*nb, layout::kChartSheet).Cells(2, 1).setValue(
            CellValue::text(QStringLiteral("科目编码") + QChar(10) + app::codeStructureDisplay(structure)));
    });

    // 27-31: the other sheets, each when the old workbook has it
    bar(5600);
    if (Worksheet* from = old.findSheet(layout::kFixedAssetSheet)) {
        status(QStringLiteral("开始复制固定资产表数据到新文件"));
        log.run(QStringLiteral("复制固定资产表"), [&] { copyFixedAssets(*from, sheetOf(*nb, layout::kFixedAssetSheet)); });
    }
    bar(6400);
    if (Worksheet* from = old.findSheet(layout::kItemSheet)) {
        status(QStringLiteral("开始复制项目核算表数据到新文件"));
        log.run(QStringLiteral("复制项目核算表"), [&] {
            Worksheet& to = sheetOf(*nb, layout::kItemSheet);
            to.RangeA1(QStringLiteral("A3:D50")).ClearContents();
            const int j = firstShownEmptyRow(*from, 1, 3, 10000);
            if (j > 3) writeBlock(to, 3, 1, displayedBlock(from->RangeOf(from->Cells(3, 1), from->Cells(j - 1, 4))));
        });
    }
    if (Worksheet* from = old.findSheet(layout::kItemOpeningSheet)) {
        status(QStringLiteral("开始复制项目核算科目期初余额表数据到新文件"));
        log.run(QStringLiteral("复制项目核算科目期初余额表"), [&] {
            if (from->Cells(3, 1).Text().isEmpty() && from->Cells(3, 7).Text().isEmpty()) return;
            Worksheet& to = sheetOf(*nb, layout::kItemOpeningSheet);
            const int last = lastDataRow(*from);
            if (last > 26) to.RowsRange(18, last - 8).Insert(xlShiftDown, xlFormatFromLeftOrAbove);
            writeBlock(to, 1, 1, displayedBlock(from->RangeOf(from->Cells(1, 1), from->Cells(last, 9))));
        });
    }
    bar(6900);
    if (one) {
        if (Worksheet* from = old.findSheet(layout::kMemoSheet)) {
            status(QStringLiteral("开始复制备忘录数据到新文件"));
            log.run(QStringLiteral("复制备忘录"), [&] {
                Worksheet* last = nb->Sheets(nb->SheetCount());
                Worksheet* copy = from->CopyTo(nb, nullptr, last);
                if (Worksheet* was = nb->findSheet(layout::kMemoSheet); was && was != copy) {
                    nb->deleteSheet(was);
                    copy->setName(layout::kMemoSheet);
                }
            });
        }
        if (Worksheet* from = old.findSheet(layout::kAllocationSheet)) {
            status(QStringLiteral("开始复制费用分摊表数据到新文件"));
            log.run(QStringLiteral("复制费用分摊表"), [&] {
                Worksheet& to = sheetOf(*nb, layout::kAllocationSheet);
                // our sheets end their rows with a 合计 row: the old rows down to it replace the
                // template's, so that the totals come along; without one, the rows down to the
                // first empty 借方科目
                int last = 0;
                for (int r = 4; r <= 5000 && !last; ++r)
                    if (from->Cells(r, 2).Text().trimmed() == QStringLiteral("合计")) last = r;
                if (!last) {
                    const int j = firstShownEmptyRow(*from, 3, 3, 5000);
                    if (j == 3) return;
                    last = j;
                }
                to.RangeOf(to.Cells(4, 1), to.Cells(std::max(last, 20), 18)).ClearContents();
                from->RangeOf(from->Cells(4, 1), from->Cells(last, 18)).Copy();
                to.Activate();
                to.Cells(4, 1).Select();
                to.Cells(4, 1).PasteSpecial(xlPasteAll);
                app.CutCopyMode = 0;
            });
        }
    }

    // 32: the check of what arrived against what was read, before anything is saved or closed
    bar(7200);
    int chartArrived = 2;
    if (Worksheet* c = nb->findSheet(layout::kChartSheet); c && chartCopied) chartArrived = lastDataRow(*c);
    checkCopy(log, *nb, voucherLast, chartArrived,
              {read, &settingsRead, settingsLast, one ? app::settings::sheetRow(app::settings::FunctionDisabled) : 0}, arrived);
    res.voucherLines = arrived.voucherLines;
    res.accounts = arrived.accounts;
    res.failures = log.failures();
    if (!res.failures.isEmpty()) {
        res.outcome = UpgradeResult::Failed;
        msg(QStringLiteral("提示：升级未完成，以下步骤失败或核对不一致：\r\n%1\r\n\r\n新文件未保存，原文件未作任何修改，均保持打开状态。")
                .arg(res.failures.join(QStringLiteral("\r\n"))));
        return res;
    }

    // finish: the new workbook saved (atomically by the layer), the old one closed unsaved
    try {
        Worksheet& v = sheetOf(*nb, layout::kVoucherSheet);
        v.Activate();
        v.Cells(1, 3).Select();
        app.CutCopyMode = 0;
        if (!o.saveAs.isEmpty()) nb->SaveAs(o.saveAs);
        else nb->Save();
    } catch (const std::exception& e) {
        res.outcome = UpgradeResult::Failed;
        res.failures << QStringLiteral("保存新文件：%1").arg(QString::fromUtf8(e.what()));
        msg(QStringLiteral("提示：升级后的新文件保存失败，原文件未作任何修改。\n原因：%1").arg(QString::fromUtf8(e.what())));
        return res;
    }
    if (!o.saveAs.isEmpty()) res.newPath = o.saveAs;
    bar(8040);
    if (o.saveAs.isEmpty()) {
        if (!one) {
            nb->Close(false);
            res.newWorkbook = nullptr;
        }
        old.Close(false);
    }
    res.outcome = UpgradeResult::Completed;
    msg(completionMessage(o.scheme, QFileInfo(res.newPath).fileName()));
    return res;
}

QString upgradeMacroMessage() {
    QString version = app::defaultMainCaption().section(QLatin1Char('/'), 1);
    if (version.isEmpty()) version = app::defaultMainCaption();
    return QStringLiteral("当前软件版本：%1\r\n\r\n"
                          "软件程序的升级：请下载并安装软件的新版本，安装后即为最新版本，账套文件不受影响。\r\n"
                          "Excel数据文件的升级：请使用“软件设置”中的“Excel文件升级向导”。").arg(version);
}

void registerUpgradeMacro(Application& application) {
    app::registerWorkbookMacro(application, kUpgradeMacro, [](Application&) {
        ui::MsgBox(upgradeMacroMessage(), ui::vbOKOnly | ui::vbInformation | ui::vbSystemModal);
    });
}

} // namespace setup
