#include "import/stagingcopy.h"

#include "import/exportcheck.h"
#include "import/headerfinder.h"
#include "import/recognise.h"
#include "import/tablesteps.h"
#include "import/tidybalance.h"
#include "platform/sheet/celltext.h"
#include "sheetlayout/layout.h"

#include <QFileInfo>
#include <vector>

namespace import {

namespace {

bool holdsValues(const sheet::Worksheet& ws) {
    const sheet::Area used = ws.UsedRange().area();
    for (int r = used.r1; r <= used.r2; ++r)
        for (int c = used.c1; c <= used.c2; ++c)
            if (!ws.valueAt(r, c).isEmpty()) return true;
    return false;
}

// The first of rows 1-15 with something in columns E-H; 0 when none.
int tableStart(const sheet::Worksheet& ws) {
    for (int r = 1; r <= 15; ++r)
        for (int c = 5; c <= 8; ++c)
            if (!ws.valueAt(r, c).isEmpty()) return r;
    return 0;
}

// Whether the import's recogniser finds the table's header on the sheet: its account-code column.
bool recognised(const sheet::Worksheet& ws, StagingKind kind) {
    if (kind == StagingKind::Balance) return RecogniseBalanceTableColumns(ws).fields.balCodeCol > 0;
    ImportColumnMap map;
    recogniseJournal(ws, map);
    return map.jnlAccountCodeCol > 0;
}

// Whether a cell of the rows and columns the header search looks at names the code column.
bool codeCaption(const sheet::Worksheet& ws) {
    for (int r = 1; r <= kHeaderSearchRows; ++r)
        for (int c = 1; c <= kHeaderSearchCols; ++c)
            if (accountCodeHeading(headerText(ws, r, c))) return true;
    return false;
}

// The sheet to copy: the first on which the recogniser finds the table's header (a cover page
// may come first), else the first with a code column's caption where the search looks, which
// the user may yet set right; an export of one sheet is copied as it is. Null with `refusal`
// when none of several holds a table.
sheet::Worksheet* tableSheet(sheet::Workbook& source, StagingKind kind, QString* refusal) {
    const int count = source.SheetCount();
    if (count == 1) return source.Sheets(1);
    for (int i = 1; i <= count; ++i)
        if (recognised(*source.Sheets(i), kind)) return source.Sheets(i);
    QStringList looked;
    for (int i = 1; i <= count; ++i) {
        if (codeCaption(*source.Sheets(i))) return source.Sheets(i);
        looked << QStringLiteral("“%1”").arg(source.Sheets(i)->Name());
    }
    const QString what = kind == StagingKind::Journal ? QStringLiteral("序时账") : QStringLiteral("科目余额表");
    *refusal = QStringLiteral("导出文件的 %1 张工作表 %2 中都没有找到%3的标题行（含“科目编码”或“科目代码”的一行，在前 %4 行、前 %5 列中查找），没有复制。"
                              "请确认打开的是从其他财务软件导出的【%3】，且表格保留了它的标题行。")
                   .arg(count)
                   .arg(looked.join(QStringLiteral("、")), what)
                   .arg(kHeaderSearchRows)
                   .arg(kHeaderSearchCols);
    return nullptr;
}

// The copy's formula cells given the values the export's cells show (those the file held, or
// those worked out as it was opened): a formula would go on working in the user's books, where
// it reads other cells than the export's, and one that fetches an address (WEBSERVICE) would
// fetch it from there in any program that opens them.
void keepShownValues(sheet::Worksheet& source, sheet::Worksheet& copy) {
    sheet::Range formulas;
    try {
        formulas = source.UsedRange().SpecialCells(sheet::xlCellTypeFormulas);
    } catch (const sheet::SheetError&) {
        return;   // the export holds none
    }
    for (int i = 1; i <= formulas.AreasCount(); ++i) {
        const sheet::Area a = formulas.Areas(i).area();
        sheet::Range(&copy, a).setValues(sheet::Range(&source, a).Values());
    }
}

// The heading rows of a journal's sheet as texts, row by row (blanks gone, trailing empty cells
// dropped), as the import finds them.
QStringList headingTexts(const sheet::Worksheet& ws, const HeaderPlace& place) {
    QStringList rows;
    const int last = std::min(ws.UsedRange().area().c2, 80);
    for (int r = std::max(1, place.topRow()); r <= place.bottomRow(); ++r) {
        QStringList cells;
        for (int c = 1; c <= last; ++c) cells << headerText(ws, r, c);
        while (!cells.isEmpty() && cells.last().isEmpty()) cells.removeLast();
        rows << cells.join(QChar(0x1f));
    }
    return rows;
}

// A journal kept one sheet a month: the sheets after the one copied that share its heading
// rows, which the copy takes on under it, and the others holding values, named as left.
struct LaterSheets {
    struct Taken {
        sheet::Worksheet* sheet;
        int firstDataRow;   // below its heading, as found when it was matched
    };
    std::vector<Taken> taken;
    QStringList left;
};

LaterSheets laterJournalSheets(sheet::Workbook& source, sheet::Worksheet& table) {
    const QStringList heading = headingTexts(table, findHeader(table, MergedRule::AnyMerged));
    LaterSheets out;
    bool after = false;
    for (int i = 1; i <= source.SheetCount(); ++i) {
        sheet::Worksheet& ws = *source.Sheets(i);
        if (&ws == &table) {
            after = true;
            continue;
        }
        if (!after || !holdsValues(ws)) continue;
        const HeaderPlace place = findHeader(ws, MergedRule::AnyMerged);
        if (headingTexts(ws, place) == heading) out.taken.push_back({&ws, place.firstDataRow});
        else out.left << QStringLiteral("“%1”").arg(ws.Name());
    }
    return out;
}

// The taken sheets' rows below their heading added under the copy (as values, with their number
// formats), in the export's order. What to say of them and of the sheets left, or empty.
QString takeLaterJournalSheets(sheet::Workbook& source, const sheet::Worksheet& table, const LaterSheets& later,
                               sheet::Worksheet& copy) {
    QStringList taken;
    int rows = 0;
    for (const auto& [ws, first] : later.taken) {
        taken << QStringLiteral("“%1”").arg(ws->Name());
        const sheet::Area used = ws->UsedRange().area();
        if (used.r2 < first) continue;
        const int at = copy.UsedRange().area().r2 + 1;
        ws->RangeOf(ws->Cells(first, 1), ws->Cells(used.r2, used.c2)).Copy();
        copy.Cells(at, 1).PasteSpecial(sheet::xlPasteValuesAndNumberFormats);
        rows += used.r2 - first + 1;
    }
    source.Parent()->CutCopyMode = 0;
    QString out;
    if (!taken.isEmpty())
        out += QStringLiteral("\n\n导出文件中标题行与“%1”相同的另 %2 张工作表 %3 的 %4 行已一并接在其后复制。")
                   .arg(table.Name())
                   .arg(taken.size())
                   .arg(taken.join(QStringLiteral("、")))
                   .arg(rows);
    if (!later.left.isEmpty())
        out += QStringLiteral("\n\n导出文件中另有 %1 张工作表 %2 的标题行与“%3”不同，没有复制。它们若也是序时账，请把其中的凭证行复制到【%4】的末尾，"
                              "并使各列与【%4】的标题对齐，再开始导入。")
                   .arg(later.left.size())
                   .arg(later.left.join(QStringLiteral("、")), table.Name(), kStagedJournalSheet);
    return out;
}

} // namespace

QString stagingSheetName(StagingKind kind) { return kind == StagingKind::Journal ? kStagedJournalSheet : kStagedBalanceSheet; }

QString stagingMessage(StagingKind kind, StagingMessage which) {
    const bool journal = kind == StagingKind::Journal;
    switch (which) {
    case StagingMessage::NoExport:
        return journal ? QStringLiteral("操作提示：请先打开要导入数据的 【序时账】 文件，并在打开此文件前要保证原来的空白 excel账套基础数据表 "
                                        "也保持打开状态，即在原来已经打开账套数据表的前提下，再打开从其他财务软件导出的 【序时账】，并使新打开文件处于最前面，再重新使用本软件的导入功能。")
                       : QStringLiteral("操作提示：请先打开要导入数据的 【科目余额表】 文件，并在打开此文件前要保证原来的空白 excel账套基础数据表 "
                                        "也保持打开状态，即在原来已经打开账套数据表的前提下，再打开从其他财务软件导出的 【科目余额表】，并使新打开文件处于最前面，再重新使用本软件的导入功能。");
    case StagingMessage::AccountSetInFront:
        return journal ? QStringLiteral("操作提示：请确保新打开的 序时账，放在原有的已经打开的账套基础数据表之上，保持在屏幕最前面，再重新操作 复制工作表的按钮。")
                       : QStringLiteral("操作提示：请确保新打开的科目余额表，放在原有的已经打开的账套基础数据表之上，保持在屏幕最前面，再重新操作 复制工作表的按钮。");
    case StagingMessage::StagingExists:
        return journal ? QStringLiteral("操作提示：原账套数据表中已有名称为【序时账导入用】的工作表，重新导入 序时账 时，请先手动删除原导入的 序时账。")
                       : QStringLiteral("操作提示：原账套数据表中已有名称为【余额表导入用】的工作表，重新导入余额表时，请先手动删除原导入的余额表。");
    case StagingMessage::Copied:
        return journal ? QStringLiteral("【序时账】数据 导入到 【墨枢账套基础数据excel表】 完成，导入后的 序时账 工作表名称已自动修改为【序时账导入用】，原导入用到的最近打开的 序时账 文件已自动关闭。  "
                                        "请按本软件页面下方的 其他导入步骤（第5、6项）操作以最终完成数据导入。")
                       : QStringLiteral("【科目余额表】数据 导入到 【墨枢账套基础数据excel表】 完成，导入后的科目余额表工作表名称已自动修改为【余额表导入用】，原导入用到的最近打开的"
                                        "余额表文件已自动关闭。  请按相同步骤完成窗体 下方的 序时账导入步骤。");
    }
    return QString();
}

ExportChoice chooseExport(sheet::Application& app, sheet::Workbook* accountSet, const std::function<QString()>& askPath) {
    ExportChoice out;
    if (app.ActiveWorkbook() && app.ActiveWorkbook() != accountSet) {
        out.book = app.ActiveWorkbook();
        return out;
    }
    const QString path = askPath ? askPath() : QString();
    if (path.isEmpty()) {
        out.cancelled = true;
        return out;
    }
    try {
        const int wasOpen = app.WorkbooksCount();
        out.book = app.Open(path);
        out.opened = app.WorkbooksCount() > wasOpen;   // not a workbook the user had open
    } catch (const sheet::SheetError& e) {
        out.refusal = e.message();
        if (QFileInfo(path).suffix().compare(QLatin1String("xls"), Qt::CaseInsensitive) == 0)
            out.refusal += QStringLiteral("可用 LibreOffice 打开后另存为 .xlsx，或运行 soffice --headless --convert-to xlsx 文件名");
    }
    return out;
}

namespace {

// The copy itself; `sourceClosed` tells whether it closed the export.
StagingCopyOutcome copyOpenedExport(const StagingCopyRequest& request, bool& sourceClosed) {
    StagingCopyOutcome out;
    const StagingKind kind = request.kind;
    const QString name = stagingSheetName(kind);
    sheet::Workbook* source = request.source;
    sheet::Workbook* target = request.accountSet;
    if (!source || !target) {
        out.message = stagingMessage(kind, StagingMessage::NoExport);
        return out;
    }
    if (source == target || source->findSheet(layout::kVoucherSheet)) {
        out.message = stagingMessage(kind, StagingMessage::AccountSetInFront);
        return out;
    }
    // New account sets bring the staging sheets empty: an empty one gives way to the copy,
    // one holding data is never replaced.
    sheet::Worksheet* old = target->findSheet(name);
    if (old && holdsValues(*old)) {
        out.message = stagingMessage(kind, StagingMessage::StagingExists);
        return out;
    }
    QString later;   // the journal's later sheets: taken, or named as left
    try {
        QString refusal;
        sheet::Worksheet* table = tableSheet(*source, kind, &refusal);
        if (!table) {
            out.message = refusal;
            return out;
        }
        if (table != source->Sheets(1))
            out.notes << QStringLiteral("复制的是导出文件的工作表“%1”：前面的工作表中没有表格的标题行。").arg(table->Name());
        LaterSheets laterSheets;
        if (kind == StagingKind::Journal) laterSheets = laterJournalSheets(*source, *table);
        // a text longer than a cell holds (a formula's result can be one) would go on into the
        // account set and its file, which no spreadsheet program then opens: none of the sheets
        // copied may hold one
        std::vector<sheet::Worksheet*> copied{table};
        for (const LaterSheets::Taken& t : laterSheets.taken) copied.push_back(t.sheet);
        for (const sheet::Worksheet* ws : copied)
            if (const sheet::OverlongText t = sheet::findOverlongText(*source, ws)) {
                out.message = QStringLiteral("导出文件的工作表“%1”单元格 %2%3 有 %4 个字符，超过了一个单元格最多容纳的 %5 个字符，没有复制。"
                                             "请在导出文件中缩短这个单元格的文字后再复制。")
                                  .arg(t.sheet->Name(), sheet::columnName(t.cell.col))
                                  .arg(t.cell.row)
                                  .arg(t.length)
                                  .arg(sheet::kMaxCellText);
                return out;
            }
        sheet::Worksheet* copy = table->CopyTo(target, target->findSheet(layout::kVoucherSheet));
        keepShownValues(*table, *copy);
        if (kind == StagingKind::Journal) later = takeLaterJournalSheets(*source, *table, laterSheets, *copy);
        target->setActiveSheet(copy);
        source->Close(false);
        sourceClosed = true;
        if (old) {
            target->deleteSheet(old);
            out.notes << QStringLiteral("账套中空白的工作表【%1】已由复制的工作表代替。").arg(name);
        }
        copy->setName(name);
        target->setActiveSheet(copy);
        const int start = tableStart(*copy);
        if (start > 1) {
            // the period a balance table's title rows state (期间：2024年1期至2024年12期), and the
            // title rows of a journal, whose year may stand there only (2025年序时账), are kept with
            // the sheet: the import reads them there
            const bool balance = kind == StagingKind::Balance;
            const QString kept = balance ? statedPeriodText(*copy, start) : journalTitleText(*copy, start).left(200);
            copy->deleteRows(1, start - 1);
            out.rowsDeleted = start - 1;
            if (!kept.trimmed().isEmpty())
                target->addName(balance ? kStatedPeriodName : kJournalTitleName,
                                QStringLiteral("=\"%1\"").arg(QString(kept).replace(QStringLiteral("\""), QStringLiteral("\"\""))), copy);
        } else if (!start) {
            out.notes << QStringLiteral("【%1】第 1-15 行的 E-H 列都没有内容，没有删除标题行。").arg(name);
        }
    } catch (const sheet::SheetError& e) {
        out.message = e.message();
        return out;
    }
    out.copied = true;
    out.message = stagingMessage(kind, StagingMessage::Copied) + later;
    return out;
}

} // namespace

StagingCopyOutcome copyExportToStaging(const StagingCopyRequest& request) {
    bool sourceClosed = false;
    const StagingCopyOutcome out = copyOpenedExport(request, sourceClosed);
    // a refused export opened for the copy goes again; the account set itself never
    if (!sourceClosed && request.sourceOpened && request.source && request.source != request.accountSet)
        request.source->Close(false);
    return out;
}

} // namespace import
