/*
 * Times three steps of showing a balance table for one month and prints the milliseconds with the
 * group and row counts. The reference scan, the balance run and the grid fill come one after
 * another on a single timer, restarted for each step. The fill works on the report of the run, so
 * a failed run ends the command with 1 before any figures are printed.
 */
#include "tools/dbtool/balancetime.h"

#include "database/books/balancetable.h"
#include "database/books/engine.h"
#include "database/books/ui/balancepage.h"
#include "database/books/scan.h"
#include "database/store/schema.h"
#include "platform/db/db.h"
#include "platform/ui/core/dialogs.h"
#include "platform/ui/flexgrid.h"

#include <QElapsedTimer>
#include <QTextStream>
#include <memory>

namespace dbtool {

int balanceTimeCommand(const QStringList& args) {
    if (args.isEmpty() || args[0] != QLatin1String("balance-time")) return -1;
    QTextStream out(stdout), err(stderr);
    bool okY = false, okM = false;
    // The count is tested before indexing. With a wrong count okY and okM stay false, which leads
    // to the usage text below.
    const int year = args.size() == 4 ? args[2].toInt(&okY) : 0;
    const int month = args.size() == 4 ? args[3].toInt(&okM) : 0;
    if (!okY || !okM || month < 1 || month > 12) {
        err << "用法：dbtool balance-time 账套文件 年 月(1-12)\n";
        return 2;
    }
    const QString path = args[1];
    QElapsedTimer t;

    t.start();
    qint64 groups = 0;
    {
        // The connection lives in this block alone, so opening and closing it both count in
        // scanMs.
        db::Connection connection(path, store::accountSetRequirements());
        groups = dbbooks::referenceScan(connection);
    }
    const qint64 scanMs = t.elapsed();

    // the run as the balance page makes it: item rows on, the file's settings, no checks
    dbbooks::DbRunRequest request;
    request.mdbPath = path;
    request.year = year;
    request.month = month;
    request.items = true;
    request.checks = false;
    t.restart();
    const dbbooks::DbRun run = dbbooks::runDbBalances(request);
    // Showing the messages falls inside the measured time, as engineMs is read afterwards.
    dbbooks::showDbRunMessages(run.result.report, ui::facadeTalk());
    const qint64 engineMs = t.elapsed();
    const dbbooks::DbBalanceResult& r = run.result;
    if (!r.report.ok()) {
        err << r.report.failure->message << '\n';
        return 1;
    }

    // the page's fill of its grid from the report
    t.restart();
    {
        // The grid has no parent, so the unique_ptr owns it; its destruction is timed as well.
        std::unique_ptr<ui::FlexGrid> grid(dbbooksui::makeBalanceGrid(nullptr));
        dbbooksui::fillBalanceGrid(grid.get(), dbbooks::balanceGridRows(r.report));
    }
    const qint64 fillMs = t.elapsed();

    out << "参考扫描\t" << scanMs << " ms\t" << groups << " 组\n";
    out << "余额计算\t" << engineMs << " ms\t" << r.report.rows.size() << " 行\n";
    out << "页面填表\t" << fillMs << " ms\n";
    return 0;
}

} // namespace dbtool
