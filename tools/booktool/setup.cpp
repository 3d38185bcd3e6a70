/*
 * Dispatches the account-set setup commands by their first word. Each branch checks its arguments,
 * opens the set, runs the operation and hands the result to a common ending, which either saves
 * and reports or releases the held messages and exits with 1. The answerer and the message holder
 * are created before the dispatch and outlive the whole operation. Several operations take the
 * application state instead of the workbook, so the opening has to come before them.
 */
#include "tools/booktool/setup.h"

#include "app/core/appstate.h"
#include "app/core/attach.h"
#include "platform/sheet/model.h"
#include "platform/sheet/sheeterror.h"
#include "platform/ui/core/dialogs.h"
#include "platform/ui/core/errortrap.h"
#include "tools/booktool/answerer.h"
#include "tools/booktool/openbook.h"
#include "sheetlayout/voucherprotection.h"
#include "workbook/setup/init.h"
#include "workbook/setup/namerefresh.h"
#include "workbook/setup/renumber.h"
#include "workbook/setup/reportlines.h"
#include "workbook/setup/ui/commands.h"
#include "workbook/setup/usedmarks.h"
#include "workbook/setup/voucherlock.h"
#include "tools/cli/outputs.h"

#include <QFileInfo>
#include <cstdio>

namespace booktool {

namespace {

int usage() {
    std::fprintf(stderr, "用法：\n"
                         "  booktool init 账套文件 会计制度(0|10|20|30) 输出文件\n"
                         "  booktool protect 账套文件 输出文件 (--period 年 月 | --row 行) [--password 四位数字]\n"
                         "  booktool unprotect 账套文件 输出文件 [--password 四位数字]\n"
                         "  booktool renumber 账套文件 起始行 结束行 增加数 输出文件 [--no-folders]\n"
                         "  booktool report-lines 账套文件 输出文件\n"
                         "  booktool mark-used 账套文件 输出文件\n"
                         "  booktool refresh-names 账套文件 输出文件 [--rows 开始行 结束行]\n");
    return 2;
}


// The set a command changes and saves as `out`: an `out` its save would refuse is refused first,
// before the command says it completed.
sheet::Workbook* open(const QString& file, const QString& out) {
    cli::refuseUnwritable(out);
    return openAccountSet(QFileInfo(file).absoluteFilePath());
}

// "…完成" of the work is said once OUT keeps it, never over a failed save.
int finish(HeldMessages& held, sheet::Workbook* wb, bool done, const QString& out) {
    // A failed operation leaves the output unwritten: the held messages go out, then the closing
    // line, and the changed workbook stays in memory.
    if (!done) {
        held.release();
        std::fprintf(stderr, "命令未完成，没有保存。\n");
        return 1;
    }
    held.save(*wb, out);
    std::printf("已保存：%s\n", qPrintable(out));
    return 0;
}

// On failure the target is set to 0 and the offending text is printed; callers then return 2
// without the usage text.
bool toInt(const QString& text, int* out) {
    bool ok = false;
    *out = text.toInt(&ok);
    if (!ok) std::fprintf(stderr, "“%s”不是整数。\n", qPrintable(text));
    return ok;
}

// --password NNNN at args[i]; false when the option is malformed.
bool password(const QStringList& args, int i, QString* out) {
    // Nothing left at this position means no password was given, which is valid; the target keeps
    // its initial value.
    if (i >= args.size()) return true;
    // The option must be the last pair. In "protect FILE OUT --row 12 --password 1234" there are 7
    // arguments and the option is at 5, so 5 + 2 = 7 passes; a missing value or an extra word
    // fails.
    if (args[i] != QLatin1String("--password") || i + 2 != args.size()) return false;
    *out = args[i + 1];
    return true;
}

// Parses the choice and password completely before opening the set, so malformed arguments return
// without touching a workbook.
int protect(const QStringList& a, HeldMessages& held) {
    // protect FILE OUT (--period YEAR MONTH | --row N) [--password NNNN]
    if (a.size() < 5) return usage();
    setup::ProtectRequest q;
    int next = 0;
    // A period needs two values, hence six arguments; with fewer, the word matches neither branch
    // and the usage is shown.
    if (a[3] == QLatin1String("--period") && a.size() >= 6) {
        q.choice = setup::ProtectChoice::Period;
        if (!toInt(a[4], &q.year) || !toInt(a[5], &q.month)) return 2;
        next = 6;
    } else if (a[3] == QLatin1String("--row")) {
        q.choice = setup::ProtectChoice::Row;
        // The row is handed on as text, unlike the year and month, which are converted here.
        q.rowText = a[4];
        next = 5;
    } else {
        return usage();
    }
    // next is the first position after the choice, 6 for a period and 5 for a row, where the
    // password option may begin.
    if (!password(a, next, &q.password)) return usage();
    sheet::Workbook* wb = open(a[1], a[2]);
    // the window's option guards
    if (layout::protection::readState(*wb).flagged) {
        ui::MsgBox(setup::kAlreadyProtected, ui::vbOKOnly | ui::vbSystemModal);
        return finish(held, wb, false, a[2]);
    }
    q.workbook = wb;
    q.talk = ui::facadeTalk();
    return finish(held, wb, setup::applyProtection(q).done, a[2]);
}

// Takes the same route as protect with the Remove choice, but the state test is reversed: here a
// set that is not flagged is the one turned away.
int unprotect(const QStringList& a, HeldMessages& held) {
    if (a.size() < 3) return usage();
    setup::ProtectRequest q;
    q.choice = setup::ProtectChoice::Remove;
    if (!password(a, 3, &q.password)) return usage();
    sheet::Workbook* wb = open(a[1], a[2]);
    if (!layout::protection::readState(*wb).flagged) {
        ui::MsgBox(setup::kNotProtected, ui::vbOKOnly | ui::vbSystemModal);
        return finish(held, wb, false, a[2]);
    }
    q.workbook = wb;
    q.talk = ui::facadeTalk();
    return finish(held, wb, setup::applyProtection(q).done, a[2]);
}

} // namespace

int setupCommand(const QStringList& a) {
    ConsoleAnswerer answers(ui::vbYes);
    HeldMessages held;
    // value(0) yields an empty string for an empty list, which matches no command and ends at the
    // usage.
    const QString cmd = a.value(0);
    if (cmd == QLatin1String("init")) {
        int system = 0;
        if (a.size() != 4) return usage();
        // Just the integer form is checked here; the number itself is passed on to the
        // initialisation.
        if (!toInt(a[2], &system)) return 2;
        sheet::Workbook* wb = open(a[1], a[3]);
        return finish(held, wb, setup::runInitialisation(app::state(), system), a[3]);
    }
    if (cmd == QLatin1String("protect")) return protect(a, held);
    if (cmd == QLatin1String("unprotect")) return unprotect(a, held);
    if (cmd == QLatin1String("renumber")) {
        // renumber FILE FIRST LAST N OUT [--no-folders]
        const bool noFolders = a.size() == 7 && a[6] == QLatin1String("--no-folders");
        if (a.size() != 6 && !noFolders) return usage();
        int first = 0, last = 0;
        if (!toInt(a[2], &first) || !toInt(a[3], &last)) return 2;
        sheet::Workbook* wb = open(a[1], a[5]);
        // The increase goes through shiftAmount instead of toInt, so no integer message is printed
        // here for it. The folder flag is inverted: folders are included unless the option is
        // present.
        return finish(held, wb, setup::renumberVouchers(wb, first, last, setup::shiftAmount(a[4]), !noFolders, {}, ui::facadeTalk()), a[5]);
    }
    // The argument count is part of the condition, so a wrong count falls through to the usage at
    // the end.
    if (cmd == QLatin1String("report-lines") && a.size() == 3) {
        sheet::Workbook* wb = open(a[1], a[2]);
        return finish(held, wb, setup::resetReportLines(app::state()), a[2]);
    }
    if (cmd == QLatin1String("mark-used") && a.size() == 3) {
        sheet::Workbook* wb = open(a[1], a[2]);
        return finish(held, wb, setup::markUsedAccounts(app::state()), a[2]);
    }
    if (cmd == QLatin1String("refresh-names") && (a.size() == 3 || (a.size() == 6 && a[3] == QLatin1String("--rows")))) {
        // Data rows start at 3. The last row is a placeholder until it is read from the options
        // or, after opening, from the state.
        int first = 3, last = 0;
        if (a.size() == 6 && (!toInt(a[4], &first) || !toInt(a[5], &last))) return 2;
        sheet::Workbook* wb = open(a[1], a[2]);
        // Must follow the opening, which is when the state describes this file. A last voucher row
        // of 120 gives 3 to 120; a value below 3 is raised, giving the single row 3 to 3.
        if (a.size() == 3) last = std::max(app::state().link.g_lastVoucherRow, 3);   // 选择全部
        return finish(held, wb, setup::refreshAccountNames(app::state(), first, last), a[2]);
    }
    return usage();
}

} // namespace booktool
