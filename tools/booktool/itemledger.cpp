/*
 * Builds the ledger of one auxiliary item across accounts and saves the workbook under a new name.
 * itemLedgerCommand checks the arguments, attaches the account set, writes the mode, type and
 * years into the shared ledger options and then asks buildItemLedger for the sheet, passing the
 * list line that itemLine composes. The options must be set after attaching, because the default
 * years are read from the attached set.
 */
#include "tools/booktool/itemledger.h"
#include "tools/booktool/ledgers.h"

#include "app/core/appstate.h"
#include "app/core/attach.h"
#include "platform/sheet/model.h"
#include "platform/sheet/sheeterror.h"
#include "platform/sheetwindow/pagination.h"
#include "platform/sheetwindow/textwidth.h"
#include "sheetlayout/layout.h"
#include "workbook/ledgers/ui/handlers.h"
#include "workbook/ledgers/auxledger.h"
#include "sheetlayout/readers/cells.h"
#include "tools/cli/outputs.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <cstdio>

namespace booktool {

namespace {

int usage() {
    std::fprintf(stderr, "用法：\n"
                         "  booktool item-ledger 账套文件 项目代码 类型(明细账|总账) 年度(all|2024|2024-2025) 输出文件\n");
    return 2;
}

// The item's line as the list holds it in the item mode: code, ten blanks, name; the code
// alone when 项目核算表 does not list it (a category such as 3).
QString itemLine(sheet::Workbook& wb, const QString& code) {
    sheet::Worksheet* ws = wb.findSheet(layout::kItemSheet);
    if (!ws) return code;
    const sheet::Block b = ws->UsedRange().Values();
    // The sheet needs three columns: the code is read from the first, the name from the third. The
    // list ends at the first blank code, so rows below a gap are not searched.
    for (int r = layout::kFirstDataRow; r <= b.rows() && b.cols() >= 3; ++r) {
        const QString c = readers::codeText(b(r, 1));
        if (c.isEmpty()) break;
        if (c == code) return c + QString(10, QLatin1Char(' ')) + readers::codeText(b(r, 3));
    }
    return code;
}

} // namespace

int itemLedgerCommand(const QStringList& args) {
    if (args.size() != 6) return usage();
    const QString type = args[3];
    if (type != QStringLiteral("明细账") && type != QStringLiteral("总账")) return usage();
    int start = 0, end = 0;
    if (!readYears(args[4], &start, &end)) return usage();
    sheetwindow::installPageBreakProvider(&app::spreadsheetApplication());
    sheetwindow::installTextWidthProvider(&app::spreadsheetApplication());
    if (!QFileInfo::exists(args[1])) throw sheet::SheetError(QStringLiteral("找不到账套文件“%1”。").arg(args[1]));
    QElapsedTimer clock;
    clock.start();
    sheet::Workbook* wb = app::spreadsheetApplication().Open(args[1]);
    app::attachWorkbook(wb);
    app::AttachSpreadsheet();
    // restart() returns the time so far and begins again, so opening, building and saving are
    // timed separately.
    const qint64 opening = clock.restart();
    app::AppState& as = app::state();
    app::LedgerRequest& o = as.ledger;
    o.g_auxMode = o.g_shownAuxMode = 3;
    o.g_shownLedgerType = type == QStringLiteral("总账") ? 2 : 1;
    // readYears leaves 0 for all, which here becomes the first and last voucher year of the
    // account set; 2024-2025 is used as given.
    o.g_ledgerStartYear = start ? start : as.link.g_firstVoucherYear;
    o.g_ledgerEndYear = end ? end : as.link.g_lastVoucherYear;
    if (!ledgersui::buildItemLedger(app::state(), itemLine(*wb, args[2]), nullptr)) {
        std::fprintf(stderr, "综合辅助核算明细账没有生成，未写出 %s。\n", qPrintable(args[5]));
        return 1;
    }
    const qint64 building = clock.restart();
    cli::saveAs(*wb, args[5]);
    std::fprintf(stderr, "打开 %lld ms，生成 %lld ms，保存 %lld ms\n", opening, building, clock.elapsed());
    std::printf("已保存：%s\n", qPrintable(args[5]));
    return 0;
}

} // namespace booktool
