/*
 * Runs the balance table export for one period of an account set and saves the resulting workbook.
 * The export gets its period and options through the shared AppState, so the settings are loaded
 * and the state fields filled before it is called. Wrong arguments end with 2; a file that fails
 * the check, or an export that yields no workbook, ends with 1.
 */
#include "tools/dbtool/balance.h"

#include "platform/db/db.h"
#include "app/core/appstate.h"
#include "database/books/ui/balanceexport.h"
#include "database/store/settings.h"
#include "platform/sheet/model.h"
#include "tools/booktool/answerer.h"
#include "tools/cli/outputs.h"

#include <QFileInfo>
#include <cstdio>

namespace dbtool {

namespace {

int usage() {
    std::fprintf(stderr, "用法：dbtool balance 账套文件 年 月 输出文件.xlsx [--no-items] [--cross-year] [--keep-empty]\n");
    return 2;
}

} // namespace

int balanceCommand(const QStringList& args) {
    if (args.size() < 5) return usage();
    bool okYear = false, okMonth = false;
    const int year = args[2].toInt(&okYear), month = args[3].toInt(&okMonth);
    const QString mdb = args[1], out = args[4];
    // The suffix is compared in lower case, so OUT.XLSX passes too. Text that is no number has
    // left its ok flag false.
    if (!okYear || !okMonth || year < 1 || month < 1 || month > 12 || QFileInfo(out).suffix().toLower() != QLatin1String("xlsx"))
        return usage();
    bool items = true, crossYear = false, keepEmpty = false;
    // With just the five required words, mid(5) is empty and the defaults stand. Options may come
    // in any order.
    for (const QString& a : args.mid(5)) {
        if (a == QLatin1String("--no-items")) items = false;
        else if (a == QLatin1String("--cross-year")) crossYear = true;
        else if (a == QLatin1String("--keep-empty")) keepEmpty = true;
        else return usage();
    }
    // the same words for a missing file, a folder or a foreign file as every command
    if (const QString why = db::checkDatabaseFile(mdb); !why.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(why));
        return 1;
    }
    // every message printed; the export asks nothing
    booktool::ConsoleAnswerer console(ui::vbNo);
    app::AppState& as = app::state();
    store::AccountSetSettings settings;
    store::LoadAccountSetSettings(mdb, settings);
    as.params.g_mdbPath = mdb;
    as.params.g_unitName = settings.unitName;
    as.link.g_lastVoucherYear = settings.lastVoucherYear;
    as.link.g_lastVoucherMonth = settings.lastVoucherMonth;
    as.period.g_reportYear = year;
    as.period.g_reportEndMonth = month;
    as.flags.g_showAuxDetail = items ? 1 : 0;
    // Set flags are -1, the numeric value of True in Visual Basic, while g_showAuxDetail above
    // takes 1.
    as.flags.g_crossYearTotals = crossYear ? -1 : 0;
    as.flags.g_keepEmptyRows = keepEmpty ? -1 : 0;
    as.flags.g_statementRun = -1;
    sheet::Workbook* book = dbbooks::exportBalanceTableOfState(as);
    if (!book) return 1;
    cli::saveAs(*book, out);
    return 0;
}

} // namespace dbtool
