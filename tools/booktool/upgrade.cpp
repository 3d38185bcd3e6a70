/*
 * Provides three commands on account-set files: upgrading an old set, copying an older set's data
 * into a current one, and listing or writing settings. Each checks its arguments, opens the
 * workbooks, works on them in memory and turns exceptions into a message and exit status 1. One
 * table of settings feeds the usage text, the summary and the listing, while writing goes through
 * the setup functions. The upgrade saves through its options; the other two save as a last step.
 */
#include "tools/booktool/upgrade.h"

#include "app/core/attach.h"
#include "app/core/panelcommands.h"
#include "platform/sheet/model.h"
#include "platform/ui/core/dialogs.h"
#include "tools/booktool/answerer.h"
#include "tools/booktool/openbook.h"
#include "sheetlayout/settingsrows.h"
#include "workbook/setup/copyolder.h"
#include "workbook/setup/settingsedit.h"
#include "workbook/setup/upgrade.h"
#include "tools/cli/outputs.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <cstdio>

namespace booktool {

namespace {

namespace s = layout::settings;

// The settings `settings` shows and writes, in the order of their rows: the name it takes,
// the row, what it is and the values it takes. The usage and the listing both read this.
struct Setting {
    const char* name;
    // Not the sheet's row number: the listing converts it with sheetRow before printing.
    int row;
    const char* label;
    // A hint shown straight after the label; empty where the setting has no fixed values to name.
    const char* values;
};
// A new entry here appears in the help and the listing by itself, but is writable only if
// settingNames() knows its name too; unit is handled separately.
const Setting kSettings[] = {
    {"unit", s::UnitName, "单位名称", ""},
    {"taxpayer", s::TaxpayerNumber, "纳税人识别号", ""},
    {"supervisor", s::SignSupervisor, "财务主管", ""},
    {"bookkeeper", s::SignBookkeeper, "记账", ""},
    {"reviewer", s::SignReviewer, "复核", ""},
    {"cashier", s::SignCashier, "出纳", ""},
    {"maker", s::SignMaker, "制单", ""},
    {"hide-brand", s::HideBrandMark, "取消墨枢软件字样", "（0|1）"},
    {"word", s::VoucherWord, "凭证字", ""},
    {"paper", s::PaperStyle, "打印凭证纸选项", "（1-7）"},
    {"caption", s::CustomCaption, "软件标题", ""},
};

// "unit 单位名称，taxpayer 纳税人识别号，…", or the names alone joined by `separator`.
QString settingsList(bool labelled, const QString& separator) {
    // Labelled, an entry reads like "paper 打印凭证纸选项（1-7）"; otherwise just "paper". The separator
    // goes between entries, not after the last.
    QStringList parts;
    for (const Setting& x : kSettings)
        parts << (labelled ? QStringLiteral("%1 %2%3").arg(QString::fromUtf8(x.name), QString::fromUtf8(x.label), QString::fromUtf8(x.values))
                           : QString::fromUtf8(x.name));
    return parts.join(separator);
}

int usage() {
    std::fprintf(stderr, "用法：\n"
                         "  booktool upgrade 账套文件 输出文件 [--scheme 2]\n"
                         "  booktool copy-older 当前账套文件 旧账套文件 输出文件\n"
                         "  booktool settings 账套文件 [名称=值 ... 输出文件]\n"
                         "    名称：%s\n",
                 qPrintable(settingsList(false, QStringLiteral(" "))));
    return 2;
}

// The variable's presence is what counts, whatever its value.
bool timing() { return qEnvironmentVariableIsSet("BOOKTOOL_TIMING"); }

} // namespace

const char* settingsSummary() {
    // Static because the returned pointer refers to this array's bytes; a local array would be
    // gone when the caller reads them. The text is built once, on the first call.
    static const QByteArray text = QStringLiteral("显示或写入单位名称和选项窗口的设置。名称：%1").arg(settingsList(true, QStringLiteral("，"))).toUtf8();
    return text.constData();
}

int upgradeCommand(const QStringList& args) {
    // Three arguments, or five with --scheme at position 3; four would be an option without its
    // value.
    if (args.size() != 3 && !(args.size() == 5 && args[3] == QLatin1String("--scheme"))) return usage();
    setup::UpgradeOptions o;
    // Without the option, the scheme stays at the default of UpgradeOptions.
    if (args.size() == 5) {
        if (args[4] != QLatin1String("1") && args[4] != QLatin1String("2")) return usage();
        o.scheme = args[4] == QLatin1String("2") ? setup::UpgradeScheme::Two : setup::UpgradeScheme::One;
    }
    try {
        QElapsedTimer t;
        t.start();
        sheet::Workbook* old = openExisting(args[1]);
        // Attached before the upgrade, and before the clock is restarted, so attaching counts as
        // opening time.
        app::attachWorkbook(old);
        const qint64 opened = t.restart();
        o.saveAs = QFileInfo(args[2]).absoluteFilePath();
        // the template's work folder lies beside OUT, the only file written
        o.programFolder = QFileInfo(o.saveAs).absolutePath();
        // The progress callback captures this timer by reference, so it must live until
        // upgradeWorkbook returns. Restarting it at each call makes every line show the time since
        // the previous one.
        QElapsedTimer step;
        step.start();
        if (timing()) o.bar = [&step](int x) { std::printf("  进度 %d：%lld 毫秒\n", x, step.restart()); };
        o.talk = ui::facadeTalk();
        const setup::UpgradeResult r = setup::upgradeWorkbook(*old, o);
        const qint64 upgraded = t.elapsed();
        if (timing()) std::printf("打开：%lld 毫秒，升级并保存：%lld 毫秒\n", opened, upgraded);
        // Any other outcome exits with 1 and adds no line of its own here.
        if (r.outcome != setup::UpgradeResult::Completed) return 1;
        std::printf("已升级：凭证 %d 行，科目 %d 个；已保存：%s\n", r.voucherLines, r.accounts, qPrintable(args[2]));
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}

// Opens the current set first and attaches it, then opens the older one, and copies from the older
// into the current. The current workbook is the one saved, under the third name, so neither input
// is the target of the save.
int copyOlderCommand(const QStringList& args) {
    if (args.size() != 4) return usage();
    // one workbook opened twice would be neither current nor older
    if (cli::sameFile(args[1], args[2])) {
        std::fprintf(stderr, "当前账套文件和旧账套文件是同一个文件：%s。请选择另一个旧账套文件。\n", qPrintable(args[2]));
        return 2;
    }
    try {
        // before the copy says it is done
        cli::refuseUnwritable(args[3]);
        QElapsedTimer t;
        t.start();
        sheet::Workbook* current = openExisting(args[1]);
        app::attachWorkbook(current);
        sheet::Workbook* older = openExisting(args[2]);
        const qint64 opened = t.restart();
        // Asks which workbook would be recognised as the older one beside the current, and
        // requires it to be the very one just opened; the pointers are compared, not the names.
        if (setup::olderWorkbook(*current) != older) {
            std::fprintf(stderr, "旧账套文件中没有凭证表：%s\n", qPrintable(args[2]));
            return 1;
        }
        // "数据复制完成…" is said once OUT keeps the copy, never over a failed save
        HeldMessages held;
        const setup::CopyOlderResult r = setup::copyFromOlderWorkbook(*current, *older, ui::facadeTalk());
        if (!r.completed) {
            // Releases the held messages before leaving, since the save that would otherwise deal
            // with them is not reached.
            held.release();
            return 1;
        }
        held.save(*current, QFileInfo(args[3]).absoluteFilePath());
        if (timing()) std::printf("打开：%lld 毫秒，复制并保存：%lld 毫秒\n", opened, t.elapsed());
        std::printf("已复制：凭证 %d 行，科目 %d 个；已保存：%s\n", r.voucherLines, r.accounts, qPrintable(args[3]));
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}

int settingsCommand(const QStringList& args) {
    // Two arguments list the settings; writing needs at least four: command, file, one assignment
    // and the output. Three would lack either the assignment or the output.
    if (args.size() < 2 || args.size() == 3) return usage();
    try {
        sheet::Workbook* wb = openExisting(args[1]);
        if (args.size() == 2) {
            for (const Setting& x : kSettings)
                std::printf("C%d\t%s\t%s\n", s::sheetRow(x.row), x.label, qPrintable(s::settingText(*wb, x.row)));
            return 0;
        }
        // Starts after the file and stops before the last argument, which is the output.
        // Assignments are applied in order, so a repeated name ends with its last value.
        for (int i = 2; i < args.size() - 1; ++i) {
            const int eq = int(args[i].indexOf(QLatin1Char('=')));
            QString problem;
            // Covers both a missing sign (-1) and an empty name (0). The first sign splits the
            // text, so "word=a=b" sets word to "a=b", and "word=" passes an empty value.
            if (eq <= 0) {
                std::fprintf(stderr, "设置应写作 名称=值：%s\n", qPrintable(args[i]));
                return 2;
            }
            const QString name = args[i].left(eq), value = args[i].mid(eq + 1);
            if (name == QLatin1String("unit")) {
                // as the panel's settings page saves it: the settings row and the reports' headers
                app::panel::Signatories v = app::panel::readSignatories(*wb);
                // The signatories are read first and written back together, so changing the unit
                // name keeps the other values.
                v.unitName = value;
                app::panel::writeSignatories(*wb, v);
                app::panel::writeUnitHeaders(*wb, value);
                continue;
            }
            // unit has been dealt with above, which is why the message adds it in front of the
            // known names.
            if (!setup::settingNames().contains(name)) {
                std::fprintf(stderr, "未知的设置名称“%s”，可用：unit、%s\n", qPrintable(name),
                             qPrintable(setup::settingNames().join(QStringLiteral("、"))));
                return 1;
            }
            // A refused value ends the command at once. Earlier assignments have changed just the
            // workbook in memory, so nothing reaches the output.
            if (!setup::applySetting(*wb, name, value, &problem)) {
                std::fprintf(stderr, "%s\n", qPrintable(problem));
                return 1;
            }
        }
        // Saved once, after the whole list has been accepted: the output holds all the assignments
        // or is not written.
        cli::saveAs(*wb, QFileInfo(args.last()).absoluteFilePath());
        std::printf("已保存：%s\n", qPrintable(args.last()));
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}

} // namespace booktool
