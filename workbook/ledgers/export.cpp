#include "workbook/ledgers/export.h"

#include "platform/net/net.h"
#include "platform/sheet/leftovers.h"
#include "platform/sheet/model.h"
#include "platform/sheet/sheeterror.h"
#include "platform/sys/paths.h"
#include "platform/ui/core/errortrap.h"
#include "platform/vb/vb.h"
#include "sheetlayout/cells.h"
#include "sheetlayout/layout.h"
#include "sheetlayout/macros.h"
#include "sheetlayout/settingsrows.h"
#include "workbook/ledgers/builder.h"
#include "workbook/ledgers/output.h"
#include "workbook/ledgers/sheetlayout.h"
#include "sheetlayout/readers/cells.h"
#include "sheetlayout/readers/sheets.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <utility>

namespace ledgers {

using sheet::CellValue;
namespace L = ::layout;
namespace S = layout::settings;

ExportTimes& lastExportTimes() {
    static ExportTimes t;
    return t;
}

std::function<void(const QString&, int)>& exportFault() {
    static std::function<void(const QString&, int)> f;
    return f;
}

namespace {

[[noreturn]] void stop(const QString& message) { throw ui::CommandStop(message); }

// A year cell of the settings: empty is fine (the tab's range stands), anything but a whole
// number stops, naming the cell.
void checkYearCell(sheet::Workbook& wb, int setting, const QString& cell) {
    const CellValue v = S::setting(wb, setting);
    if (layout::isBlank(v)) return;
    double d = 0;
    if (!readers::cellNumber(v, &d) || d != std::floor(d))
        stop(QStringLiteral("    提示：账套基础信息表 %1 单元格的明细账年度“%2”不是有效的年份（四位数字），请在账簿标签的“年度”处重新选择后再导出。")
                 .arg(cell, readers::codeText(v)));
}

// The export's format per account: 明细账 gives quantity accounts 数量金额式 and currency
// accounts 外币金额式; 总账 builds every account three-column. The first row of a code stands.
QHash<double, int> formatMap(sheet::Workbook& wb, bool detail) {
    QHash<double, int> map;
    const readers::SheetColumns chart(*wb.Sheets(L::kChartSheet), {L::ccCode, L::ccCurrency, L::ccQuantityFlag});
    for (int r = L::kFirstDataRow; r <= chart.rows(); ++r) {
        const CellValue& a = chart.at(r, L::ccCode);
        if (layout::isBlank(a)) break;
        const double key = vb::Val(readers::codeText(a));
        if (map.contains(key)) continue;
        int format = ThreeColumn;
        if (detail) {
            if (readers::codeText(chart.at(r, L::ccQuantityFlag)) == QStringLiteral("是"))
                format = QuantityAmount;
            else if (!readers::codeText(chart.at(r, L::ccCurrency)).isEmpty())
                format = ForeignCurrency;
        }
        map.insert(key, format);
    }
    return map;
}

bool isExportSheetName(const QString& name) {
    static const QRegularExpression re(QStringLiteral("^明细账\\d+$"));
    return re.match(name).hasMatch();
}

} // namespace

QString exportDoneMessage(const QString& exportPath, const QString& accountSetPath) {
    const QString done = QStringLiteral("导出全部明细账到新文件完成，");
    if (QFileInfo(exportPath).absolutePath() == QFileInfo(accountSetPath).absolutePath())
        return done + QStringLiteral("新导出明细账文件和账套文件保存在同一文件夹。");
    return done + QStringLiteral("新导出明细账文件保存为“%1”。").arg(QDir::toNativeSeparators(QFileInfo(exportPath).absoluteFilePath()));
}

void undoExport(sheet::Workbook& wb, const QStringList& built, sheet::Workbook* exportBook, const QString& path) {
    sheet::Application& a = applicationOf(nullptr, wb);
    const bool alerts = a.DisplayAlerts;
    a.DisplayAlerts = false;
    for (const QString& name : built) ui::tryStep([&] { wb.deleteSheetIfExists(name); });
    a.DisplayAlerts = alerts;
    // the export file exists only when the last step saved it
    if (exportBook && QFileInfo::exists(path) && !exportBook->changedOnDisk()) QFile::remove(path);
    if (exportBook) ui::tryStep([&] { exportBook->Close(false); });
    ui::tryStep([&] { a.setActiveWorkbook(&wb); });
}

namespace {

// The copy of `ws` after the last sheet of `target`, under its own name; on a failure `target`
// is as it was.
sheet::Worksheet* copyAfterLast(sheet::Worksheet& ws, sheet::Workbook& target) {
    sheet::Worksheet* copy = ws.CopyTo(&target);
    if (!copy || copy->Name() != ws.Name()) {
        if (copy) target.deleteSheet(copy);
        throw sheet::SheetError(QStringLiteral("工作表“%1”未能移到导出文件中").arg(ws.Name()));
    }
    return copy;
}

} // namespace

void moveSheetsAfterLast(sheet::Workbook& from, const QStringList& names, sheet::Workbook& target) {
    // Each sheet leaves `from` once its copy is in, so the two books never hold the ledgers
    // twice; a failure copies the moved ones back into their places.
    struct Moved {
        sheet::Worksheet* copy;
        int index;   // 1-based place in `from`
    };
    std::vector<Moved> moved;
    try {
        for (int i = 0; i < names.size(); ++i) {
            if (exportFault()) exportFault()(QStringLiteral("move"), i);
            sheet::Worksheet* ws = from.Sheets(names[i]);
            const int index = ws->Index();
            moved.push_back({copyAfterLast(*ws, target), index});
            from.deleteSheet(ws);
        }
    } catch (...) {
        sheet::Application& a = applicationOf(nullptr, from);
        const bool alerts = a.DisplayAlerts;
        a.DisplayAlerts = false;
        for (auto m = moved.rbegin(); m != moved.rend(); ++m)
            ui::tryStep([&] {
                if (m->index <= from.SheetCount()) m->copy->CopyTo(&from, from.Sheets(m->index));
                else m->copy->CopyTo(&from);
                target.deleteSheet(m->copy);
            });
        a.DisplayAlerts = alerts;
        throw;
    }
}

QStringList exportedItemLines(const QStringList& lines) {
    QSet<QString> categoriesWithItems;
    for (const QString& line : lines) {
        const QString code = accountCodeOf(line);
        if (code.size() > 1) categoriesWithItems.insert(code.left(1));
    }
    QStringList out;
    for (const QString& line : lines) {
        const QString code = accountCodeOf(line);
        if (code.size() == 1 && categoriesWithItems.contains(code)) continue;
        out << line;
    }
    return out;
}

std::optional<ui::Stop> checkExport(sheet::Workbook& wb) {
    return ui::stopOf([&] {
        if (!wb.findSheet(QStringLiteral("账套基础信息表")))
            stop(QStringLiteral("    提示：当前账套文件中找不到工作表【账套基础信息表】，无法读取明细账的起止年度（C33、C34），导出没有进行。"));
        checkYearCell(wb, S::LedgerStartYear, QStringLiteral("C33"));
        checkYearCell(wb, S::LedgerEndYear, QStringLiteral("C34"));
        for (const QString& name : {L::kChartSheet, L::kVoucherSheet})
            if (!wb.findSheet(name)) stop(QStringLiteral("    提示：当前账套文件中找不到工作表【%1】，无法导出明细账。").arg(name));
    });
}

ExportPlan planExport(sheet::Workbook& wb, const LedgerExportRequest& spec) {
    ExportPlan plan;
    plan.application = spec.ledger.application;
    plan.stop = ui::stopOf([&] {
        if (spec.lines.isEmpty())
            stop(spec.items ? QStringLiteral("    提示：列表中没有辅助核算项目，没有可导出的明细账。")
                            : QStringLiteral("    提示：科目列表中没有科目，没有可导出的明细账。"));
        for (int i = 1; i <= wb.SheetCount(); ++i)
            if (isExportSheetName(wb.Sheets(i)->Name()))
                stop(QStringLiteral("    提示：账套中已有工作表【%1】，导出会用到这个名称。请先删除或改名该工作表后再导出。").arg(wb.Sheets(i)->Name()));
        const QString folder = spec.folder.isEmpty() ? sys::programFolder() : spec.folder;
        const QString path = QDir(folder).filePath(QStringLiteral("03打印用明细账") + vb::Format(spec.now, QStringLiteral("yyyymmddhhmmss")) +
                                                   QStringLiteral(".xlsm"));
        if (QFileInfo::exists(path))
            stop(QStringLiteral("    提示：导出文件“%1”已经存在，请稍候再导出。").arg(QDir::toNativeSeparators(path)));
        // The template waits in a work folder until the ledgers are built and is opened as the
        // export file, which takes its name only when saved: a run killed on its way leaves no
        // template-only export file, and the work folder goes with the plan or at the next start.
        // a folder the export cannot be written into, or no template to be had here, is named
        // before anything is made, never taken for the network
        if (const QString problem = net::localProblem(kExportTemplatePath, folder); !problem.isEmpty())
            stop(QStringLiteral("    提示：%1，导出没有进行。").arg(problem));
        QDir().mkpath(folder);   // a folder named for the export is made, as the fetch made it
        // what a killed export left here goes before this one makes its own: no other run
        // looks into a folder named for exports
        sheet::removeLeftovers(folder);
        auto work = std::make_shared<const sheet::WorkFolder>(folder);
        const net::FetchResult fetched = work->isValid() ? net::fetch(kExportTemplatePath.mid(1), work->path(), QFileInfo(path).fileName())
                                                         : net::FetchResult{false, {}, {}, QStringLiteral("无法在“%1”中建立工作文件夹。").arg(folder)};
        if (!fetched.ok) stop(net::failureText(fetched, QStringLiteral("网络存在问题，下载最新版数据文件未成功。"), QStringLiteral("导出没有进行。")));
        plan.path = path;
        plan.fetched = fetched.path;
        plan.work = std::move(work);
        plan.formats = formatMap(wb, spec.detail);
    });
    return plan;
}

ExportFile openExport(sheet::Workbook& wb, const ExportPlan& plan) {
    ExportFile result;
    result.stop = ui::stopOf([&] {
        sheet::Application& xl = applicationOf(plan.application, wb);
        const QString& path = plan.path;
        sheet::Workbook* exportBook = xl.OpenAs(plan.fetched, path);
        result.exportBook = exportBook;
        xl.setActiveWorkbook(&wb);
        if (!exportBook) stop(QStringLiteral("    提示：导出文件“%1”未能打开。").arg(QDir::toNativeSeparators(path)));
        if (!exportBook->findSheet(kContentsSheet))
            stop(QStringLiteral("    提示：导出模板中没有工作表【总目录】，无法生成目录。"));
    });
    return result;
}

ExportBuild buildExportSheets(sheet::Workbook& wb, const LedgerExportRequest& spec, const ExportPlan& plan,
                              sheet::Workbook& exportBook, const std::function<void(int i, const QString& line)>& progress,
                              const std::function<void(int category, LedgerBuildRequest& ledger)>& pickItem) {
    ExportBuild result;
    QElapsedTimer clock;
    clock.start();
    qint64 moving = 0;
    result.stop = ui::stopOf([&] {
        sheet::Application& xl = applicationOf(spec.ledger.application, wb);
        // 科目设置表 and 凭证表 are read once, each ledger is built from its own voucher lines
        const QStringList& lines = spec.lines;
        const int n = int(lines.size());
        const QStringList kept = spec.items ? exportedItemLines(lines) : QStringList();
        const QSet<QString> exported(kept.cbegin(), kept.cend());
        // The ledger last copied into the export file stays in the set, active, until the next
        // is built beside it: every sheet the set holds costs each later ledger, and the next
        // one goes where it would go with all of them kept.
        sheet::Worksheet* previous = nullptr;
        const auto letGo = [&] {
            if (!previous) return;
            QElapsedTimer t;
            t.start();
            wb.deleteSheet(std::exchange(previous, nullptr));
            moving += t.elapsed();
        };
        {
            // let go of the tables' copy before the save
            const LedgerBlocks blocks = readLedgerBlocks(wb, lines);
            for (int i = 0; i < n; ++i) {
                const QString& line = lines[i];
                if (spec.items && !exported.contains(line)) continue;
                if (progress) progress(i, line);
                const int format = spec.items ? ThreeColumn : plan.formats.value(vb::Val(accountCodeOf(line)), 0);
                std::optional<ui::Stop> failed;
                if (spec.items) {
                    ItemLedgerRequest item = spec.itemLedger;
                    item.itemLine = line;
                    failed = buildItemLedger(wb, item).stop;
                } else {
                    LedgerBuildRequest ledger = spec.ledger;
                    ledger.account = line;
                    ledger.format = format;
                    const LedgerStart start = startLedger(wb, ledger, &blocks);
                    if (start.askItem && pickItem) pickItem(start.auxCategory, ledger);
                    failed = finishLedger(wb, ledger, start).stop;
                }
                // the ledger's own stop is told and the export goes on with the next
                if (failed) {
                    result.skipped.push_back(*failed);
                    continue;
                }
                const bool threeColumn = format != QuantityAmount && format != ForeignCurrency;
                sheet::Worksheet* ws = wb.findSheet(threeColumn ? kDetailSheet : kQuantitySheet);
                if (!ws) continue;
                // an item without openings or lines has no ledger to print
                if (spec.items && layout::isBlank(ws->Cells(kFirstEntryRow, 1).Value2())) {
                    wb.deleteSheet(ws);
                    continue;
                }
                ui::tryStep([&] { ws->deleteShapes(); });
                if (!threeColumn) ws->deleteColumns(16, 6);   // P:U, right of the ledger's columns
                const QString name = QStringLiteral("明细账%1").arg(result.built.size() + 1);
                ws->setName(name);
                if (ws->Name() != name) stop(QStringLiteral("    提示：工作表未能改名为【%1】，导出没有完成。").arg(name));
                result.built << name;
                ui::tryStep([&] { wb.deleteName(QStringLiteral("hh")); });
                ui::tryStep([&] { wb.deleteName(QStringLiteral("aa")); });
                letGo();
                QElapsedTimer t;
                t.start();
                if (exportFault()) exportFault()(QStringLiteral("move"), int(result.built.size()) - 1);
                copyAfterLast(*ws, exportBook);
                xl.setActiveWorkbook(&wb);   // the copy made the export file active
                previous = ws;
                moving += t.elapsed();
            }
        }
        letGo();
        ExportTimes& times = lastExportTimes();
        times = ExportTimes();
        times.ledgers = int(result.built.size());
        times.moving = moving;
        times.building = clock.elapsed() - moving;
        xl.DisplayAlerts = true;
        if (result.built.isEmpty())
            stop(spec.items ? QStringLiteral("    提示：列表中的辅助核算项目都没有期初余额和凭证，没有可导出的明细账，导出没有进行。")
                            : QStringLiteral("    提示：没有一个科目的明细账生成成功，导出没有进行。"));
    });
    return result;
}

std::optional<ui::Stop> finishExport(const ExportPlan& plan, sheet::Workbook& exportBook) {
    return ui::stopOf([&] {
        sheet::Application& xl = applicationOf(plan.application, exportBook);
        ExportTimes& times = lastExportTimes();
        QElapsedTimer clock;
        clock.start();
        xl.EnableEvents = true;
        xl.DisplayAlerts = true;
        xl.ScreenUpdating = true;
        xl.setActiveWorkbook(&exportBook);
        xl.Run(QStringLiteral("shanchudaima10"));
        exportBook.Sheets(kContentsSheet)->Activate();
        times.contents = clock.restart();
        if (exportFault()) exportFault()(QStringLiteral("save"), 0);
        exportBook.Save();
        times.saving = clock.elapsed();
    });
}

namespace {
// The columns of 总目录: 序号, the ledger's sheet (a link to it), its account, title and period.
enum ContentsColumn : int { tocNumber = 1, tocSheet, tocAccount, tocTitle, tocPeriod };
} // namespace

void fillContents(sheet::Workbook& wb) {
    sheet::Worksheet* toc = wb.Sheets(kContentsSheet);
    const int first = wb.indexOf(toc) + 2;   // 1-based index of the first sheet after it
    int row = 4;
    for (int i = first; i <= wb.SheetCount(); ++i) {
        sheet::Worksheet* ws = wb.Sheets(i);
        if (i == first) toc->RangeA1(QStringLiteral("A2")).setValue(ws->RangeA1(kUnitCell).Value());
        const QString account = ws->RangeA1(kAccountCell).Text();
        const int colon = account.indexOf(QStringLiteral("科目名称："));
        QString period;
        for (const QString& cell : {kPeriodCell, kQuantityPeriodCell}) {
            const QString t = ws->RangeA1(cell).Text();
            if (period.isEmpty() && t.startsWith(QStringLiteral("期间："))) period = t;
        }
        toc->Cells(row, tocNumber).setValue(CellValue::number(row - 3));
        toc->Cells(row, tocSheet).setValue(CellValue::text(ws->Name()));
        toc->addHyperlink(toc->Cells(row, tocSheet), QString(), QStringLiteral("'%1'!A1").arg(ws->Name()), ws->Name());
        toc->Cells(row, tocAccount).setValue(CellValue::text(colon >= 0 ? account.mid(colon + 5).trimmed() : account.trimmed()));
        toc->Cells(row, tocTitle).setValue(CellValue::text(ws->RangeA1(kTitleCell).Text().trimmed()));
        toc->Cells(row, tocPeriod).setValue(CellValue::text(period));
        ++row;
    }
    const int last = std::max(3, row - 1);
    const sheet::Range body = toc->RangeOf(toc->Cells(3, tocNumber), toc->Cells(last, tocPeriod));
    for (int edge : {sheet::xlEdgeLeft, sheet::xlEdgeTop, sheet::xlEdgeBottom, sheet::xlEdgeRight, sheet::xlInsideVertical,
                     sheet::xlInsideHorizontal}) {
        body.Borders(edge).setLineStyle(sheet::xlContinuous);
        body.Borders(edge).setWeight(sheet::xlThin);
    }
    toc->PageSetup().setPrintArea(QStringLiteral("$A$1:$E$%1").arg(last));
}

void registerExportMacros(sheet::Application& a) {
    layout::registerWorkbookMacro(a, QStringLiteral("shanchudaima10"), [](sheet::Application& x) {
        if (!x.ActiveWorkbook()) throw sheet::SheetError(QStringLiteral("没有活动的工作簿"));
        fillContents(*x.ActiveWorkbook());
    });
    // Saving the export file makes no backup, so there is nothing to switch off.
    layout::registerWorkbookMacro(a, QStringLiteral("guanbibeifen"), [](sheet::Application&) {});
}

} // namespace ledgers
