/*
 * Runs the account-code replacement on an account set and saves the result to the output argument.
 * Arguments, input file and output are checked before the set is opened; the replacement then
 * takes the application state rather than the workbook pointer, so the opening must come first.
 * Messages are held from before the replacement until the save or the stop.
 */
#include "tools/booktool/replacecode.h"

#include "app/core/appstate.h"
#include "import/ui/codereplacement.h"
#include "platform/sheet/model.h"
#include "platform/ui/core/errortrap.h"
#include "tools/booktool/answerer.h"
#include "tools/booktool/openbook.h"
#include "tools/cli/outputs.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <cstdio>

namespace booktool {

int replaceCodeCommand(const QStringList& args) {
    if (args.size() != 5) {
        std::fprintf(stderr, "用法：\n  booktool replace-code 账套文件 替换前的科目代码 替换后的科目代码 输出文件\n");
        return 2;
    }
    if (!QFileInfo::exists(args[1])) {
        std::fprintf(stderr, "找不到账套文件“%s”。\n", qPrintable(args[1]));
        return 1;
    }
    // before the replacement says it is done
    cli::refuseUnwritable(args[4]);
    sheet::Workbook* wb = nullptr;
    if (!ui::runCommand([&] { wb = openAccountSet(QFileInfo(args[1]).absoluteFilePath()); })) return 1;
    ConsoleAnswerer answers(ui::vbYes);
    // "替换完成…" is said once OUT keeps the replacement
    HeldMessages held;
    // Times the replacement alone; opening and saving stay outside the printed figure.
    QElapsedTimer t;
    t.start();
    const import::CodeReplaceResult res = importui::replaceAccountCode(app::state(), args[2], args[3]);
    const qint64 ms = t.elapsed();
    // A non-empty stop text ends the command before the save; the held messages are released
    // first, ahead of the closing line.
    if (!res.stop.isEmpty()) {
        held.release();
        std::fprintf(stderr, "命令未完成，没有保存。\n");
        return 1;
    }
    if (!ui::runCommand([&] { held.save(*wb, args[4]); })) return 1;
    std::printf("凭证行：3-%d\n替换：%d\n写入单元格：%d\n用时：%lld 毫秒\n", res.lastVoucherRow, res.replaced, res.cellsWritten, static_cast<long long>(ms));
    std::printf("已保存：%s\n", qPrintable(args[4]));
    return 0;
}

} // namespace booktool
