#include "tools/dbtool/toworkbook.h"

#include "platform/db/db.h"
#include "convert/toworkbook.h"
#include "platform/sheet/model.h"
#include "platform/ui/core/dialogs.h"
#include "tools/booktool/answerer.h"
#include "tools/cli/outputs.h"

#include <QFileInfo>
#include <cstdio>

namespace dbtool {

int toWorkbookCommand(const QStringList& args) {
    if (args.isEmpty() || args[0] != QLatin1String("to-workbook")) return -1;
    if (args.size() != 3) {
        std::fprintf(stderr, "用法：\n  dbtool to-workbook 账套文件.mdb 输出文件.xlsm\n");
        return 2;
    }
    // the same words for a missing file, a folder or a foreign file as every command
    if (const QString why = db::checkDatabaseFile(args[1]); !why.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(why));
        return 1;
    }
    booktool::ConsoleAnswerer console(ui::vbNo);
    convert::ToWorkbookOptions o;
    o.mdbPath = QFileInfo(args[1]).absoluteFilePath();
    o.saveAs = QFileInfo(args[2]).absoluteFilePath();
    cli::refuseUnwritable(o.saveAs);
    // the template's work folder lies beside OUT, the only file written
    o.programFolder = QFileInfo(o.saveAs).absolutePath();
    o.talk = ui::facadeTalk();
    sheet::Application app;
    const convert::ToWorkbookResult r = convert::convertDatabase(app, o);
    if (r.outcome != convert::ToWorkbookResult::Completed) return 1;
    for (const auto& [sheetName, rows] : r.counts) std::printf("%s\t%d\n", qPrintable(sheetName), rows);
    std::printf("已保存：%s\n", qPrintable(args[2]));
    return 0;
}

} // namespace dbtool
