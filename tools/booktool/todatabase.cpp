/*
 * Converts an account-set workbook into a new database account set and prints the record count of
 * each table. The input file and the new set's name are checked before the workbook is opened.
 * Opening and conversion share one trapped command, while a refusal by the conversion itself comes
 * back in its outcome.
 */
#include "tools/booktool/todatabase.h"

#include "app/core/appstate.h"
#include "convert/copier.h"
#include "database/store/creation.h"
#include "platform/sheet/model.h"
#include "platform/ui/core/errortrap.h"
#include "tools/booktool/openbook.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <cstdio>

namespace booktool {

int toDatabaseCommand(const QStringList& args) {
    if (args.size() != 3) {
        std::fprintf(stderr, "用法：\n  booktool to-database 账套文件 新账套文件.mdb\n");
        return 2;
    }
    const QString file = args[1], out = args[2];
    if (!QFileInfo::exists(file)) {
        std::fprintf(stderr, "找不到账套文件“%s”。\n", qPrintable(file));
        return 1;
    }
    // the name as the window would take it: the file name without its one ".mdb"
    QString name = QFileInfo(out).fileName();
    // One ending is removed, in any letter case: "a.mdb.mdb" becomes "a.mdb", and plain ".mdb"
    // becomes empty and is refused next. The conversion still receives the full output path.
    if (name.endsWith(QLatin1String(".mdb"), Qt::CaseInsensitive)) name.chop(4);
    if (name.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(convert::emptyNameMessage()));
        return 1;
    }
    if (const QString problem = store::checkAccountSetName(name); !problem.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(problem));
        return 1;
    }
    convert::Outcome outcome;
    QElapsedTimer clock;
    clock.start();
    qint64 opening = 0;
    const bool opened = ui::runCommand([&] {
        sheet::Workbook* wb = openAccountSet(file);
        // restart() returns the opening time and begins timing the conversion in one step.
        opening = clock.restart();
        outcome = convert::convertWorkbook(*wb, app::state().params.g_accountingSystem, out);
    });
    if (!opened) return 1;
    // Comes before the outcome test, so timings are shown for a refused conversion too.
    if (qEnvironmentVariableIsSet("BOOKTOOL_TIMING"))
        std::fprintf(stderr, "打开：%lld ms\n转换：%lld ms（读 %lld，派生 %lld，检查 %lld，写 %lld）\n", opening, clock.elapsed(),
                     outcome.times.read, outcome.times.derive, outcome.times.check, outcome.times.write);
    if (!outcome.ok) {
        std::fprintf(stderr, "%s\n", qPrintable(outcome.message));
        return 1;
    }
    for (const auto& [table, count] : outcome.counts) std::printf("%s\t%d\n", qPrintable(table), count);
    std::printf("已保存：%s\n", qPrintable(out));
    // Printed as an addition to a successful conversion; it does not change the exit status.
    if (!outcome.leftBehind.isEmpty()) std::printf("%s\n", qPrintable(outcome.leftBehind));
    return 0;
}

} // namespace booktool
