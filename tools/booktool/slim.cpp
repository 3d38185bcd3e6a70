/*
 * Opens an account set, deletes the template sheets its accounting system does not need, and saves
 * the result elsewhere. The accounting system comes from the application state, read after the
 * opening. All the work runs inside one trapped command, whose result decides the exit status.
 */
#include "tools/booktool/slim.h"

#include "app/core/appstate.h"
#include "platform/sheet/model.h"
#include "platform/ui/core/errortrap.h"
#include "tools/booktool/openbook.h"
#include "workbook/check/voucher.h"
#include "tools/cli/outputs.h"

#include <QFileInfo>
#include <cstdio>

namespace booktool {

int slimCommand(const QStringList& args) {
    if (args.size() != 3) {
        std::fprintf(stderr, "用法：\n  booktool slim 账套文件 输出文件\n");
        return 2;
    }
    const QString file = args[1], out = args[2];
    if (!QFileInfo::exists(file)) {
        std::fprintf(stderr, "找不到账套文件“%s”。\n", qPrintable(file));
        return 1;
    }
    const bool done = ui::runCommand([&] {
        sheet::Workbook* wb = openAccountSet(file);
        sheet::Application& xl = *wb->Parent();
        // Switched off around the deletion so that removing sheets asks for no confirmation, and
        // on again before the save.
        xl.DisplayAlerts = false;
        const QStringList deleted = check::slimWorkbook(*wb, app::state().params.g_accountingSystem);
        xl.DisplayAlerts = true;
        cli::saveAs(*wb, out);
        // what was deleted is said once it is in the saved file: a refused save deleted nothing
        for (const QString& name : deleted) std::printf("已删除：%s\n", qPrintable(name));
        std::printf("已保存：%s\n", qPrintable(out));
    });
    return done ? 0 : 1;
}

} // namespace booktool
