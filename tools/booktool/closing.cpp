/*
 * Runs three period-end jobs on an account-set file: the closing voucher, the depreciation
 * voucher, and inserting or deleting fixed-asset rows. The arguments are checked first and end
 * with 2 when they do not read. Then the output path is tested, the set opened, the job run on the
 * workbook in memory, and the result saved to OUT. A job that reports nothing done returns 1 ahead
 * of the save, and so does an exception caught at the end of the command.
 */
#include "tools/booktool/closing.h"

#include "app/core/appstate.h"
#include "app/core/attach.h"
#include "app/core/panelcommands.h"
#include "platform/sheet/model.h"
#include "platform/sheet/sheeterror.h"
#include "platform/ui/core/dialogs.h"
#include "platform/ui/core/errortrap.h"
#include "platform/vb/vb.h"
#include "tools/booktool/answerer.h"
#include "tools/booktool/openbook.h"
#include "sheetlayout/layout.h"
#include "workbook/vouchers/closing.h"
#include "workbook/vouchers/ui/closingrun.h"
#include "workbook/vouchers/depreciation.h"
#include "workbook/vouchers/entry.h"
#include "workbook/vouchers/numbering.h"
#include "workbook/vouchers/ui/entryshow.h"
#include "tools/cli/outputs.h"

#include <cstdio>

namespace booktool {

namespace {

int usage() {
    std::fprintf(stderr, "用法：\n"
                         "  booktool close 账套文件 年 月 输出文件 [--items] [--word 转]\n"
                         "  booktool depreciate 账套文件 年 月 输出文件 [--word 转]\n"
                         "  booktool assets 账套文件 insert|delete 起始行 结束行 输出文件\n");
    return 2;
}

// FILE YEAR MONTH OUT and the options after them: --items (when allowed) and --word 转.
struct PeriodArgs {
    int year = 0, month = 0;
    bool items = false, transfer = false;
};
// 0 when the arguments read, else the exit code (2).
int readArgs(const QStringList& args, bool itemsAllowed, PeriodArgs* out) {
    if (args.size() < 5) return usage();
    const QStringList rest = args.mid(5);
    for (int i = 0; i < rest.size(); ++i) {
        // The options may come in either order. --word takes the next argument as its value and
        // steps over it; --items on depreciate ends in the usage text, because itemsAllowed is
        // false there.
        if (itemsAllowed && rest[i] == QLatin1String("--items")) out->items = true;
        else if (rest[i] == QLatin1String("--word") && i + 1 < rest.size() && rest[i + 1] == QStringLiteral("转")) out->transfer = true, ++i;
        else return usage();
    }
    bool okY = false, okM = false;
    out->year = args[2].toInt(&okY);
    out->month = args[3].toInt(&okM);
    // 2024 and 12 pass; 2024 and 13 get the message below and exit 2. A text that is no number
    // leaves okY or okM false and ends the same way.
    if (okY && okM && out->year >= 1900 && out->year <= 9999 && out->month >= 1 && out->month <= 12) return 0;
    std::fprintf(stderr, "期间“%s 年 %s 月”无效：年为四位数字，月为 1 到 12。\n", qPrintable(args[2]), qPrintable(args[3]));
    return 2;
}

// Returns 0 so that a command can end with it; call it after the save, since it tells the user the
// file is there.
int saved(const QString& out, const QString& what) {
    std::printf("%s\n已保存：%s\n", qPrintable(what), qPrintable(out));
    return 0;
}


} // namespace

int closeCommand(const QStringList& args) {
    PeriodArgs a;
    if (const int code = readArgs(args, true, &a)) return code;
    try {
        cli::refuseUnwritable(args[4]);
        sheet::Workbook* wb = openAccountSet(args[1]);
        vouchers::closing::Request rq;
        // The request takes the period as text, so the arguments go in as typed; the numbers in
        // `a` have served for the range check.
        rq.yearText = args[2];
        rq.monthText = args[3];
        rq.items = a.items;
        rq.transfer = a.transfer;
        rq.word = vouchers::numbering::configuredWord(*wb);
        // "自动结转损益完成…" is said once OUT keeps the voucher, never over a failed save
        HeldMessages held;
        const vouchers::closing::Outcome o = vouchers::closing::runClosing(app::state(), rq);
        if (!o.written) {
            held.release();
            std::fprintf(stderr, "没有生成结转凭证，未写出 %s。\n", qPrintable(args[4]));
            return 1;
        }
        held.save(*wb, args[4]);
        return saved(args[4], QStringLiteral("结转凭证 %1 写在凭证表第 %2 行起。").arg(o.number).arg(o.firstRow));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "失败：%s\n", e.what());
        return 1;
    }
}

int depreciateCommand(const QStringList& args) {
    PeriodArgs a;
    if (const int code = readArgs(args, false, &a)) return code;
    try {
        cli::refuseUnwritable(args[4]);
        sheet::Workbook* wb = openAccountSet(args[1]);
        // the typing aids name the accounts of the new lines, as in the program
        vouchers::registerProcedures(app::spreadsheetApplication(), {}, vouchers::ui::entryShow());
        sheet::Worksheet* assets = wb->findSheet(layout::kFixedAssetSheet);
        if (!assets) throw sheet::SheetError(QStringLiteral("账套文件中没有工作表“固定资产表”。"));
        const sheet::Range l2 = assets->Cells(2, 12);
        // The protection settings are noted before they are lifted, so that the same ones can be
        // put back once L2 is written. An unprotected sheet skips both steps.
        const sheet::Protection protection = assets->protection();
        if (protection.on) assets->Unprotect(layout::kFixedAssetPassword);
        // For 2024 and 2 this is 29 February 2024.
        l2.setDate(vb::LastDayOfMonth(a.year, a.month));
        if (protection.on) assets->restoreProtection(protection);
        const QString word = a.transfer ? vouchers::numbering::kTransferWord : vouchers::depreciation::loadWord(*wb);
        vouchers::depreciation::Outcome o;
        // bookDepreciation reports a refusal in o.stop. Throwing it as a CommandStop inside
        // runCommand makes runCommand return false, which leads past the save. `o` lives outside
        // the lambda because its message is printed afterwards.
        if (!ui::runCommand([&] {
                o = vouchers::depreciation::bookDepreciation(*wb, word);
                if (o.stop) throw ui::CommandStop(*o.stop);
            })) {
            std::fprintf(stderr, "没有生成折旧凭证，未写出 %s。\n", qPrintable(args[4]));
            return 1;
        }
        cli::saveAs(*wb, args[4]);
        return saved(args[4], o.message);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "失败：%s\n", e.what());
        return 1;
    }
}

int assetsCommand(const QStringList& args) {
    if (args.size() != 6) return usage();
    const bool insert = args[2] == QLatin1String("insert");
    if (!insert && args[2] != QLatin1String("delete")) return usage();
    bool okF = false, okL = false;
    const int first = args[3].toInt(&okF), last = args[4].toInt(&okL);
    // A single row is given as the same number twice, 5 5; 7 5 is refused.
    if (!okF || !okL || first < 1 || last < first) {
        std::fprintf(stderr, "行号“%s-%s”无效。\n", qPrintable(args[3]), qPrintable(args[4]));
        return 2;
    }
    try {
        cli::refuseUnwritable(args[5]);
        sheet::Workbook* wb = openAccountSet(args[1]);
        sheet::Worksheet* assets = wb->findSheet(layout::kFixedAssetSheet);
        if (!assets) throw sheet::SheetError(QStringLiteral("账套文件中没有工作表“固定资产表”。"));
        // The row commands are passed no row numbers and go by the selection, so the rows are
        // selected here across all 16384 columns, with the first cell active.
        assets->setSelection({first, 1, last, 16384}, {first, 1});
        bool done = false;
        {
            // Yes to the question; every message printed as the console answerer prints it
            ui::ScriptedAnswerer answers;
            answers.pushMessage(ui::vbYes);
            ui::runCommand([&] {
                if (insert) app::panel::insertAssetRows(*wb, ui::facadeTalk());
                // Insertion counts as done once its call returns, while deletion tells by its
                // result. The || keeps deletion from running after an insertion, and a command
                // stopped part-way leaves `done` false.
                done = insert || app::panel::deleteAssetRows(*wb, ui::facadeTalk());
            });
            for (const ui::ShownDialog& d : answers.shown())
                std::fprintf(stderr, "[%s] %s\n", qPrintable(d.title), qPrintable(d.text));
        }
        if (!done) {
            std::fprintf(stderr, "固定资产表没有改动，未写出 %s。\n", qPrintable(args[5]));
            return 1;
        }
        cli::saveAs(*wb, args[5]);
        // Looked up after the change, so the number printed is the total row's new place.
        return saved(args[5], QStringLiteral("固定资产表“合计”行现在在第 %1 行。").arg(app::panel::assetTotalRow(*wb)));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "失败：%s\n", e.what());
        return 1;
    }
}

} // namespace booktool
