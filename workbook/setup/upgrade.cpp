#include "workbook/setup/upgrade.h"

#include "accounting/codestructure.h"
#include "platform/net/net.h"
#include "platform/sheet/leftovers.h"
#include "platform/sheet/model.h"
#include "platform/sys/files.h"
#include "platform/ui/core/errortrap.h"
#include "platform/vb/vb.h"
#include "sheetlayout/cells.h"
#include "sheetlayout/layout.h"
#include "sheetlayout/macros.h"
#include "sheetlayout/settingsrows.h"
#include "workbook/setup/chartformat.h"
#include "workbook/setup/init.h"
#include "workbook/setup/pickerlist.h"
#include "workbook/setup/sheetcopy.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <optional>

namespace setup {

using namespace sheet;
using namespace layout;

namespace {

constexpr int kChartLastRow = 8000;      // 科目设置表 rows below the copied chart are deleted up to here
constexpr int kSchemeTwoChartRows = 170; // scheme 2 grows or shrinks the chart to this row
// The template's voucher and item-opening tables hold 26 rows; longer copies grow them by
// whole rows inserted inside the table.
constexpr int kTemplateTableRows = 26;

Worksheet& sheetOf(Workbook& wb, const QString& name) { return *wb.Sheets(name); }

// Rows first..last of columns c1..c2 of a sheet.
Range area(Worksheet& ws, int first, int c1, int last, int c2) { return ws.RangeOf(ws.Cells(first, c1), ws.Cells(last, c2)); }


// Step 27 as decided for our template: the asset rows of the new register are made as many
// as the old one's, right above the template's own 合计 row, and the totals rewritten.
void copyFixedAssets(Worksheet& from, Worksheet& to) {
    const int firstAsset = kAssetCarrierRow + 1;
    int oldTotal = 0;
    const int used = std::max(from.UsedRange().RowsCount(), firstAsset);
    const Block ob = area(from, kTitleRow, faName, std::min(used, 10000) + 21, faName).Values();
    for (int r = firstAsset; r <= std::min(used, 10000); ++r) {
        if (ob(r, 1).asText() != QStringLiteral("合计")) continue;
        bool more = false;
        for (int k = 1; k <= 20; ++k)
            if (!layout::isBlank(ob(r + k, 1))) more = true;
        if (!more) { oldTotal = r; break; }
    }
    if (!oldTotal) throw SheetError(QStringLiteral("原文件固定资产表中没有找到“合计”行"));
    int newTotal = 0;
    for (int r = firstAsset; r <= 10000 && !newTotal; ++r)
        if (to.Cells(r, faName).Text() == QStringLiteral("合计")) newTotal = r;
    if (!newTotal) throw SheetError(QStringLiteral("新文件固定资产表中没有找到“合计”行"));

    const Protection kept = to.protection();
    to.Unprotect(kFixedAssetPassword);
    struct Reprotect {
        Worksheet& ws; const Protection& p;
        ~Reprotect() { ws.restoreProtection(p); }
    } reprotect{to, kept};
    if (oldTotal < newTotal) {
        to.RowsRange(oldTotal, newTotal - 1).Delete();
    } else if (oldTotal > newTotal) {
        const int count = oldTotal - newTotal;
        to.RowsRange(newTotal, newTotal + count - 1).Insert(xlShiftDown, xlFormatFromLeftOrAbove);
        // the formula columns of the new rows follow the row above
        area(to, newTotal - 1, faMonthly, newTotal + count - 1, faNet).FillDown();
    }
    const int total = oldTotal;
    for (int c : {faCost, faMonthly, faPeriod, faYearToDate, faAccumulated, faNet}) {
        const QString col = columnName(c);
        to.Cells(total, c).setFormula(QStringLiteral("=SUM(") + col + QString::number(kAssetCarrierRow) + QLatin1Char(':') + col +
                                      QString::number(total - 1) + QLatin1Char(')'));
    }
    if (oldTotal > kAssetCarrierRow) {
        writeBlock(to, kAssetCarrierRow, faNumber, displayedBlock(area(from, kAssetCarrierRow, faNumber, oldTotal - 1, faLocation)));
        writeBlock(to, kAssetCarrierRow, faDebitName, displayedBlock(area(from, kAssetCarrierRow, faDebitName, oldTotal - 1, faUserLast)));
    }
    const CellValue date = from.Cells(kAssetDateRow, kAssetDateColumn).Value2();
    if (date.isNumber()) to.Cells(kAssetDateRow, kAssetDateColumn).setValue(vb::Round(date.asNumber()));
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

// One run of a scheme: the workbooks, the options and what each step hands to the next. The
// steps run in their numbered order; a stop returns false, a failing copy step is recorded in
// the log and the next one runs.
class UpgradeRun {
public:
    UpgradeRun(Workbook& old, const UpgradeOptions& o)
        : old_(old), o_(o), app_(*old.Parent()), one_(o.scheme == UpgradeScheme::One), log_(o.beforeStep) {}

    bool fetchTemplate();
    bool checkWorkbooks();
    void copyVouchers();
    void copyChart();
    void rebuildPicker();
    void copySettings();
    void copyFixedAssetSheet();
    void copyItems();
    void copyItemOpenings();
    void copyMemo();
    void copyAllocation();
    bool checkArrived();
    void finish();

    const UpgradeResult& result() const { return res_; }

private:
    void status(const QString& s) const { if (one_ && o_.status) o_.status(s); }
    void bar(int x) const { if (o_.bar) o_.bar(x); }
    void msg(const QString& text) const { o_.talk.tell(text, ui::vbOKOnly | ui::vbSystemModal); }

    Workbook& old_;
    const UpgradeOptions& o_;
    Application& app_;
    const bool one_;
    UpgradeResult res_;
    std::optional<SwitchesOff> switches_;   // from step 4 to the end of the run
    Workbook* nb_ = nullptr;
    bool nonProfit_ = false;
    StepLog log_;
    CopyTotals read_, arrived_;
    int voucherLast_ = 2, chartLast_ = 2;
    bool chartCopied_ = false;
    int settingsLast_ = 0;
    Block settingsRead_;
};

// 1-5: the template under the new name, opened; the switches stay off for the copy and come
// back however it ends.
bool UpgradeRun::fetchTemplate() {
    status(QStringLiteral("开始下载最新版本excel数据文件模板"));
    switches_.emplace(app_);
    const FetchedTemplate t = fetchAndOpenTemplate(
        app_, {kUpgradeTemplate, o_.programFolder, o_.now, QStringLiteral("升级"), [this](int x) { bar(x); },
               [this](const QString& s) { status(s); }, o_.fetch, o_.talk});
    res_.newName = t.name;
    res_.newPath = t.path;
    nb_ = t.book;
    res_.newWorkbook = nb_;
    return nb_ != nullptr;
}

// 6-8: the stops.
bool UpgradeRun::checkWorkbooks() {
    if (!old_.findSheet(kVoucherSheet)) {
        msg(QStringLiteral("提示：在源数据表中未找到凭证表，请检查文件是否正确。"));
        return false;
    }
    status(QStringLiteral("开始复制凭证表数据到新文件"));
    ui::tryStep([&] {
        const CellValue c53 = layout::settings::setting(old_, layout::settings::AccountingSystem);
        nonProfit_ = (c53.isNumber() && c53.asNumber() == 10) || (c53.isText() && c53.asText().trimmed() == QStringLiteral("10"));
    });
    Worksheet* newVouchers = nb_->findSheet(kVoucherSheet);
    if (newVouchers && !newVouchers->Cells(kFirstDataRow, vcDate).Text().isEmpty()) {
        msg(kTemplateHoldsDataMessage);
        o_.talk.tell(newVouchers->Cells(kFirstDataRow, vcDate).Text(), ui::vbOKOnly);
        return false;
    }
    return true;
}

// 9-13: the vouchers, under the template's title row and header.
void UpgradeRun::copyVouchers() {
    log_.run(QStringLiteral("复制凭证表"), [&] {
        Worksheet& to = sheetOf(*nb_, kVoucherSheet);
        Worksheet& from = sheetOf(old_, kVoucherSheet);
        const Block header = area(to, kHeaderRow, vcDate, kHeaderRow, vcColumnCount).Values();
        // rows 2 to the end, A-R (block row i is sheet row i + 1); S-U keep the template's
        // content and the title row stays the template's (its unit line reads C3)
        const VoucherRows rows = readVoucherRows(from, kHeaderRow, read_);
        const Block& block = rows.block;
        bar(3200);
        voucherLast_ = rows.last;
        if (voucherLast_ > kTemplateTableRows) to.RowsRange(5, voucherLast_ - 21).Insert(xlShiftDown, xlFormatFromLeftOrAbove);
        writeBlock(to, kHeaderRow, vcDate, block);
        if (to.Cells(kHeaderRow, vcFormatFlag).Text().left(4) == QStringLiteral("格式标识")) {
            Block first(1, vcColumnCount);
            for (int c = vcDate; c <= vcColumnCount; ++c) first(1, c) = header(1, c);
            writeBlock(to, kHeaderRow, vcDate, first);
        }
        fitVoucherTable(to, voucherLast_);
        fillVoucherBands(to, voucherLast_);
    });
    bar(4000);
}

// 14-23: the chart, then (scheme 1) its outline, colours and format, and its indent and the
// non-profit report lines.
void UpgradeRun::copyChart() {
    status(QStringLiteral("开始复制科目设置表数据到新文件"));
    Worksheet* newChart = nb_->findSheet(kChartSheet);
    Worksheet* oldChart = old_.findSheet(kChartSheet);
    chartCopied_ = log_.run(QStringLiteral("复制科目设置表"), [&] {
        if (!newChart || !oldChart) throw SheetError(QStringLiteral("缺少工作表“科目设置表”"));
        chartLast_ = lastDataRow(*oldChart);
        if (one_) {
            const Block block = displayedBlock(area(*oldChart, kFirstDataRow, ccCode, std::max(chartLast_, kFirstDataRow), ccColumnCount));
            addChartTotals(block, kFirstDataRow, chartLast_, read_);
            if (chartLast_ >= kFirstDataRow) writeBlock(*newChart, kFirstDataRow, ccCode, block);
            if (chartLast_ + 1 <= kChartLastRow) newChart->RowsRange(chartLast_ + 1, kChartLastRow).Delete();
        } else {
            // rows 1..chartLast (title and header included), A-AA
            const Block block = displayedBlock(area(*oldChart, kTitleRow, ccCode, chartLast_, ccUsedNote));
            addChartTotals(block, kTitleRow, chartLast_, read_);
            if (chartLast_ > kSchemeTwoChartRows) newChart->RowsRange(5, chartLast_ - 167).Insert(xlShiftDown, xlFormatFromLeftOrAbove);
            writeBlock(*newChart, kTitleRow, ccCode, block);
            if (chartLast_ < kSchemeTwoChartRows) newChart->RowsRange(chartLast_ + 1, kSchemeTwoChartRows).Delete();
            // a template chart longer than the design's 170 rows leaves accounts below the copy
            if (const int left = lastDataRow(*newChart); left > chartLast_) newChart->RowsRange(chartLast_ + 1, left).Delete();
        }
    });
    if (chartCopied_) {
        ChartFormatSteps steps;
        steps.outline = steps.look = one_;
        formatChartSheet(*newChart, chartLast_, nonProfit_ ? 10 : 0, log_, [this](const QString& t) { status(t); }, steps);
    }
}

// 24: the picker list.
void UpgradeRun::rebuildPicker() {
    bar(4800);
    status(QStringLiteral("正在设置科目选择框使用格式的全部科目"));
    log_.run(QStringLiteral("科目选择列表"), [&] {
        PickerListOptions list;
        list.lastChartRow = one_ ? 8000 : 6000;
        list.maxLevel = one_ ? 6 : 4;
        rebuildPickerList(*nb_, list);
    });
}

// 25-26: the settings (序号 1-150, scheme 2 1-68), and the code structure in the chart's header.
void UpgradeRun::copySettings() {
    namespace s = layout::settings;
    status(QStringLiteral("开始复制基础数据表数据到新文件"));
    settingsLast_ = s::sheetRow(one_ ? 150 : 68);
    log_.run(QStringLiteral("复制账套基础信息表"), [&] {
        Worksheet& from = sheetOf(old_, kSettingsSheet);
        Worksheet& to = sheetOf(*nb_, kSettingsSheet);
        settingsRead_ = displayedBlock(area(from, s::sheetRow(1), scValue, settingsLast_, scValue));
        writeBlock(to, s::sheetRow(1), scValue, settingsRead_);
        if (one_) {
            to.Cells(s::sheetRow(s::FunctionDisabled), scValue).ClearContents();
            to.ColumnsRange(scNumber, scItem).ClearContents();
            to.Columns(scNote).ClearContents();
        }
    });
    if (one_) log_.run(QStringLiteral("科目编码结构"), [&] {
        const QString structure = s::settingText(*nb_, s::CodeStructure).trimmed();
        if (structure.isEmpty() || structure == accounting::kDefaultCodeStructure) return;
        sheetOf(*nb_, kChartSheet).Cells(kHeaderRow, ccCode).setValue(
            CellValue::text(QStringLiteral("科目编码") + QChar(10) + accounting::codeStructureDisplay(structure)));
    });
}

// 27-31: the other sheets, each when the old workbook has it. 27: the fixed assets.
void UpgradeRun::copyFixedAssetSheet() {
    bar(5600);
    if (Worksheet* from = old_.findSheet(kFixedAssetSheet)) {
        status(QStringLiteral("开始复制固定资产表数据到新文件"));
        log_.run(QStringLiteral("复制固定资产表"), [&] { copyFixedAssets(*from, sheetOf(*nb_, kFixedAssetSheet)); });
    }
}

// 28: the items down to the first empty code.
void UpgradeRun::copyItems() {
    bar(6400);
    if (Worksheet* from = old_.findSheet(kItemSheet)) {
        status(QStringLiteral("开始复制项目核算表数据到新文件"));
        log_.run(QStringLiteral("复制项目核算表"), [&] {
            Worksheet& to = sheetOf(*nb_, kItemSheet);
            area(to, kFirstDataRow, icCode, 50, icBothSides).ClearContents();
            const int j = firstShownEmptyRow(*from, icCode, kFirstDataRow, 10000);
            if (j > kFirstDataRow) writeBlock(to, kFirstDataRow, icCode, displayedBlock(area(*from, kFirstDataRow, icCode, j - 1, icBothSides)));
        });
    }
}

// 29: the items' openings, the table grown as the old one was.
void UpgradeRun::copyItemOpenings() {
    if (Worksheet* from = old_.findSheet(kItemOpeningSheet)) {
        status(QStringLiteral("开始复制项目核算科目期初余额表数据到新文件"));
        log_.run(QStringLiteral("复制项目核算科目期初余额表"), [&] {
            if (from->Cells(kFirstDataRow, ioCode).Text().isEmpty() && from->Cells(kFirstDataRow, ioItemName).Text().isEmpty()) return;
            Worksheet& to = sheetOf(*nb_, kItemOpeningSheet);
            const int last = lastDataRow(*from);
            if (last > kTemplateTableRows) to.RowsRange(18, last - 8).Insert(xlShiftDown, xlFormatFromLeftOrAbove);
            writeBlock(to, kTitleRow, ioCode, displayedBlock(area(*from, kTitleRow, ioCode, last, ioColumnCount)));
        });
    }
    bar(6900);
}

// 30 (scheme 1): the memo sheet replaced by a copy of the old one.
void UpgradeRun::copyMemo() {
    if (!one_) return;
    if (Worksheet* from = old_.findSheet(kMemoSheet)) {
        status(QStringLiteral("开始复制备忘录数据到新文件"));
        log_.run(QStringLiteral("复制备忘录"), [&] {
            Worksheet* last = nb_->Sheets(nb_->SheetCount());
            Worksheet* copy = from->CopyTo(nb_, nullptr, last);
            if (Worksheet* was = nb_->findSheet(kMemoSheet); was && was != copy) {
                nb_->deleteSheet(was);
                copy->setName(kMemoSheet);
            }
        });
    }
}

// 31 (scheme 1): the allocation rows pasted whole.
void UpgradeRun::copyAllocation() {
    if (!one_) return;
    if (Worksheet* from = old_.findSheet(kAllocationSheet)) {
        status(QStringLiteral("开始复制费用分摊表数据到新文件"));
        log_.run(QStringLiteral("复制费用分摊表"), [&] {
            Worksheet& to = sheetOf(*nb_, kAllocationSheet);
            // our sheets end their rows with a 合计 row: the old rows down to it replace the
            // template's, so that the totals come along; without one, the rows down to the
            // first empty 借方科目
            int last = 0;
            for (int r = kAllocationFirstRow; r <= 5000 && !last; ++r)
                if (from->Cells(r, acItem).Text().trimmed() == QStringLiteral("合计")) last = r;
            if (!last) {
                const int j = firstShownEmptyRow(*from, acDebitAccount, kFirstDataRow, 5000);
                if (j == kFirstDataRow) return;
                last = j;
            }
            area(to, kAllocationFirstRow, acNumber, std::max(last, 20), acColumnCount).ClearContents();
            area(*from, kAllocationFirstRow, acNumber, last, acColumnCount).Copy();
            to.Activate();
            to.Cells(kAllocationFirstRow, acNumber).Select();
            to.Cells(kAllocationFirstRow, acNumber).PasteSpecial(xlPasteAll);
            app_.CutCopyMode = 0;
        });
    }
}

// 32, first half: what arrived checked against what was read, before anything is saved or
// closed; a difference or a failed step stops the run with the list.
bool UpgradeRun::checkArrived() {
    bar(7200);
    int chartArrived = 2;
    if (Worksheet* c = nb_->findSheet(kChartSheet); c && chartCopied_) chartArrived = lastDataRow(*c);
    checkCopy(log_, *nb_, voucherLast_, chartArrived,
              {read_, &settingsRead_, settingsLast_, one_ ? layout::settings::sheetRow(layout::settings::FunctionDisabled) : 0}, arrived_);
    res_.voucherLines = arrived_.voucherLines;
    res_.accounts = arrived_.accounts;
    res_.failures = log_.failures();
    if (res_.failures.isEmpty()) return true;
    res_.outcome = UpgradeResult::Failed;
    msg(QStringLiteral("提示：升级未完成，以下步骤失败或核对不一致：\r\n%1\r\n\r\n新文件未保存，原文件未作任何修改，均保持打开状态。")
            .arg(res_.failures.join(QStringLiteral("\r\n"))));
    return false;
}

// 32, second half: the new workbook saved (atomically by the layer), the old one closed unsaved.
void UpgradeRun::finish() {
    try {
        Worksheet& v = sheetOf(*nb_, kVoucherSheet);
        v.Activate();
        v.Cells(kTitleRow, vcSummary).Select();
        app_.CutCopyMode = 0;
        if (!o_.saveAs.isEmpty()) nb_->SaveAs(o_.saveAs);
        else nb_->Save();
    } catch (const std::exception& e) {
        res_.outcome = UpgradeResult::Failed;
        res_.failures << QStringLiteral("保存新文件：%1").arg(QString::fromUtf8(e.what()));
        msg(QStringLiteral("提示：升级后的新文件保存失败，原文件未作任何修改。\n原因：%1").arg(QString::fromUtf8(e.what())));
        return;
    }
    if (!o_.saveAs.isEmpty()) res_.newPath = o_.saveAs;
    bar(8040);
    if (o_.saveAs.isEmpty()) {
        if (!one_) {
            nb_->Close(false);
            res_.newWorkbook = nullptr;
        }
        old_.Close(false);
    }
    res_.outcome = UpgradeResult::Completed;
    msg(completionMessage(o_.scheme, QFileInfo(res_.newPath).fileName()));
}

} // namespace

QString upgradeFileName(const QDateTime& now) {
    return kUpgradeStem + now.toString(QStringLiteral("yyyyMMddHHmmss")) + QStringLiteral(".xlsm");
}

FetchedTemplate fetchAndOpenTemplate(Application& app, const FreshTemplate& f) {
    FetchedTemplate t;
    // a cause of this computer is named as it is, never taken for the network's
    auto stop = [&](const QString& problem) {
        t.path.clear();
        t.message = QStringLiteral("提示：%1，无法生成新的excel数据文件，%2已停止。原账套文件未作任何修改。").arg(problem, f.command);
        f.talk.tell(t.message, ui::vbOKOnly | ui::vbSystemModal);
        if (f.status) f.status(QString());
        return t;
    };
    if (const QString problem = sys::folderWriteProblem(f.folder); !problem.isEmpty()) return stop(problem);
    const QDateTime now = f.now.isValid() ? f.now : QDateTime::currentDateTime();
    // a name no file holds, nor an open workbook of the application (a copy left unsaved)
    t.name = freeFileName(f.folder, upgradeFileName(now));
    for (QDateTime at = now; app.Workbooks(t.name);) {
        at = at.addSecs(1);
        t.name = freeFileName(f.folder, upgradeFileName(at));
    }
    t.path = QDir(f.folder).filePath(t.name);
    // The template arrives in a work folder and is opened as the new file, which is written
    // only by the final save: a run killed on its way leaves nothing the start window lists,
    // and the work folder goes with this call (or at the next start after a kill).
    const sheet::WorkFolder work(f.folder);
    const QString fetchedPath = work.filePath(t.name);
    const net::FetchResult fetched = work.isValid() ? (f.fetch ? f.fetch(f.serverPath, fetchedPath) : net::fetchPath(f.serverPath, fetchedPath))
                                                    : net::FetchResult();
    if (f.bar) f.bar(2000);
    if (!fetched.ok) {
        if (const QString problem = net::localProblem(f.serverPath, f.folder); !problem.isEmpty()) return stop(problem);
        if (!work.isValid())
            return stop(QStringLiteral("无法在文件夹“%1”中建立临时的工作文件夹").arg(QDir::toNativeSeparators(QFileInfo(f.folder).absoluteFilePath())));
        t.path.clear();
        t.message = net::failureText(fetched, kDownloadFailedMessage,
                                     QStringLiteral("无法生成新的excel数据文件，%1已停止。原账套文件未作任何修改。").arg(f.command));
        f.talk.tell(t.message, ui::vbOKOnly | ui::vbSystemModal);
        if (f.status) f.status(QString());
        return t;
    }
    try {
        t.book = app.OpenAs(fetchedPath, t.path);
    } catch (const std::exception& e) {
        t.message = QStringLiteral("提示：最新版本的excel数据文件模板无法打开，%1已停止。\n原因：%2").arg(f.command, QString::fromUtf8(e.what()));
        f.talk.tell(t.message, ui::vbOKOnly | ui::vbSystemModal);
        return t;
    }
    if (f.bar) f.bar(2800);
    return t;
}

UpgradeResult upgradeWorkbook(Workbook& old, const UpgradeOptions& o) {
    UpgradeRun run(old, o);
    if (!run.fetchTemplate() || !run.checkWorkbooks()) return run.result();
    run.copyVouchers();
    run.copyChart();
    run.rebuildPicker();
    run.copySettings();
    run.copyFixedAssetSheet();
    run.copyItems();
    run.copyItemOpenings();
    run.copyMemo();
    run.copyAllocation();
    if (run.checkArrived()) run.finish();
    return run.result();
}

QString upgradeMacroMessage(const QString& caption) {
    QString version = caption.section(QLatin1Char('/'), 1);
    if (version.isEmpty()) version = caption;
    return QStringLiteral("当前软件版本：%1\r\n\r\n"
                          "软件程序的升级：请下载并安装软件的新版本，安装后即为最新版本，账套文件不受影响。\r\n"
                          "Excel数据文件的升级：请使用“软件设置”中的“Excel文件升级向导”。").arg(version);
}

void registerUpgradeMacro(Application& application, const QString& caption, ui::Talk talk) {
    layout::registerWorkbookMacro(application, kUpgradeMacro, [caption, talk](Application&) {
        talk.tell(upgradeMacroMessage(caption), ui::vbOKOnly | ui::vbInformation | ui::vbSystemModal);
    });
}

} // namespace setup
