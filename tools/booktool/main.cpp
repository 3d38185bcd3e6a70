// booktool: an account-set workbook's commands from the command line, as the program's
// buttons run them. The commands, their arguments and what each does are the table at the end
// of this file (booktool without arguments prints it); the larger ones live in the files
// beside this one.

#include "app/core/appstate.h"
#include "printertest.h"
#include "app/core/attach.h"
#include "platform/sheet/model.h"
#include "app/core/accountsets.h"
#include "platform/ui/core/dialogs.h"
#include "tools/bookgen/bigbook.h"
#include "tools/bookgen/systembook.h"
#include "tools/booktool/answerer.h"
#include "tools/booktool/audit.h"
#include "tools/booktool/check.h"
#include "tools/booktool/closing.h"
#include "tools/booktool/importbalance.h"
#include "tools/booktool/importcmd.h"
#include "tools/booktool/importsteps.h"
#include "tools/booktool/replacecode.h"
#include "tools/booktool/itemledger.h"
#include "tools/booktool/ledgers.h"
#include "tools/booktool/sampling.h"
#include "tools/booktool/openbook.h"
#include "tools/booktool/print.h"
#include "tools/booktool/setup.h"
#include "tools/booktool/slim.h"
#include "tools/booktool/testbench.h"
#include "tools/booktool/todatabase.h"
#include "tools/booktool/upgrade.h"
#include "tools/booktool/voucherlist.h"
#include "tools/booktool/vouchertree.h"
#include "workbook/balances/commands.h"
#include "workbook/balances/engine.h"
#include "workbook/balances/hooks.h"
#include "workbook/balances/ui/tablecommands.h"
#include "sheetlayout/cells.h"
#include "sheetlayout/layout.h"
#include "sheetlayout/readers/cells.h"
#include "sheetlayout/readers/sheets.h"
#include "workbook/statements/cashflow.h"
#include "workbook/statements/cashflowitems.h"
#include "workbook/statements/export.h"
#include "workbook/statements/incomestatement.h"
#include "workbook/statements/incomevariants.h"
#include "workbook/statements/indicators.h"
#include "workbook/statements/ui/balancesheetrun.h"
#include "workbook/statements/ui/reportcommands.h"
#include "workbook/statements/ui/reporttab.h"
#include "workbook/vouchers/bands.h"
#include "tools/cli/commandtable.h"
#include "tools/cli/outputs.h"

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>

namespace {

// Declared ahead because the command functions below call it, while its body reads kCommands,
// which in turn names those functions.
int commandUsage(const QString& name);

using booktool::savedAndDone;

// Prints its own message, so callers just return 2 on false. The year must lie in 1900 to 9999 and
// the month in 1 to 12; on failure the outputs have been written all the same (0 for text that is
// no number) and must not be used.
bool readPeriod(const QString& y, const QString& m, int* year, int* month) {
    bool okY = false, okM = false;
    *year = y.toInt(&okY);
    *month = m.toInt(&okM);
    if (!okY || !okM || *month < 1 || *month > 12 || *year < 1900 || *year > 9999) {
        std::fprintf(stderr, "期间“%s 年 %s 月”无效：年为四位数字，月为 1 到 12。\n", qPrintable(y), qPrintable(m));
        return false;
    }
    return true;
}

// The 项目核算表 entry of an item code ("code    name"), as the item window lists it.
bool itemEntry(sheet::Workbook* wb, const QString& code, QString* entry) {
    // Leaves entry untouched when it returns false, which happens without the sheet as well as for
    // an unknown code.
    sheet::Worksheet* ws = wb->findSheet(layout::kItemSheet);
    if (!ws) return false;
    // Loads the code and name columns, the two that an entry is made of; at() still takes the
    // sheet's own column numbers.
    const readers::SheetColumns items(*ws, {1, 3});
    for (int r = layout::kFirstDataRow; r <= items.rows(); ++r) {
        const QString c = readers::codeText(items.at(r, 1));
        // The list ends at the first blank code; items below a gap are not found.
        if (c.isEmpty()) break;
        if (c == code.trimmed()) {
            *entry = c + QStringLiteral("    ") + layout::cellText(items.at(r, 3));
            return true;
        }
    }
    return false;
}

// Opens the account set and sets the period as the report tab does.
sheet::Workbook* openBook(const QString& file, int year, int month) {
    // Opening comes first, so the period written below is the one the commands see. Start and end
    // are the same month here; a quarter moves the start back later.
    sheet::Workbook* wb = booktool::openAccountSet(file);
    app::state().period.g_reportYear = year;
    app::state().period.g_reportStartMonth = month;
    app::state().period.g_reportEndMonth = month;
    app::state().flags.g_showAuxDetail = 1;   // the report tab shows the item detail
    return wb;
}

// Saves a workbook the export made (never the account set) and reports the outcome; its
// caller refused an OUT no save could write before the export said it was done.
int saveExport(sheet::Workbook* account, sheet::Workbook* book, const QString& message, const QString& out) {
    // Refuses both no book at all and the account set itself, so that a stopped export cannot
    // write the account set to OUT under the name of a report.
    if (!book || book == account) {
        std::fprintf(stderr, "%s\n未写出 %s。\n", qPrintable(message), qPrintable(out));
        return 1;
    }
    // the export's "…已经完成" is said once OUT keeps it
    cli::saveAs(*book, out);
    std::printf("%s\n已保存：%s\n", qPrintable(message), qPrintable(out));
    return 0;
}

// export, export-sheets and indicators.
int exportCommand(const QStringList& a) {
    const QString cmd = a[0];
    if (cmd == QLatin1String("export") && a.size() == 7) {
        // The position in this list is the index into boxes, so the order has to match what
        // exportYearReports expects: bs,cf ticks boxes 0 and 3. Empty parts are skipped and a
        // repeated key ticks the same box again.
        const QStringList keys = {QStringLiteral("bs"), QStringLiteral("is"), QStringLiteral("isq"), QStringLiteral("cf"), QStringLiteral("cfq")};
        std::array<bool, 5> boxes{};
        for (const QString& k : a[5].split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            const qsizetype i = keys.indexOf(k.trimmed());
            if (i < 0) {
                std::fprintf(stderr, "报表“%s”无效：可选 bs 月度资产负债表，is 月度利润表，isq 季度利润表，cf 月度现金流量表，cfq 季度现金流量表。\n",
                             qPrintable(k));
                return 2;
            }
            boxes[std::size_t(i)] = true;
        }
        int year = 0, month = 0;
        // The numbers set the period for openBook; the export receives the same arguments as text.
        if (!readPeriod(a[2], a[3], &year, &month)) return 2;
        cli::refuseUnwritable(a[6]);
        sheet::Workbook* wb = openBook(a[1], year, month);
        // Messages of the run go to standard error, which keeps standard output for the final
        // result.
        const statements::ExportOutcome o = statements::exportYearReports(*wb, {a[2], a[3], a[4], boxes}, statements::reportContext(app::state()), statements::reportTabProcedures(app::state()),
                                                                          [](const QString& t) { std::fprintf(stderr, "%s\n", qPrintable(t)); });
        return saveExport(wb, o.book, o.message, a[6]);
    }
    if (cmd == QLatin1String("export-sheets") && a.size() == 4) {
        QStringList sheets;
        for (const QString& s : a[2].split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            const QString name = s.trimmed();
            // The name must equal a current report's sheet name exactly, apart from blanks around
            // it.
            const bool known = std::any_of(statements::currentReports().begin(), statements::currentReports().end(),
                                           [&](const statements::CurrentReport& r) { return r.sheet == name; });
            if (!known) {
                std::fprintf(stderr, "工作表“%s”不在可导出之列：科目余额表，科目汇总表，明细账，资产负债表，利润表，现金流量表。\n", qPrintable(name));
                return 2;
            }
            sheets << name;
        }
        cli::refuseUnwritable(a[3]);
        // The command takes no period, so the current year and January fill the arguments openBook
        // requires; the export is given just the workbook and the sheet names.
        sheet::Workbook* wb = openBook(a[1], QDate::currentDate().year(), 1);
        const statements::ExportOutcome o = statements::exportCurrentReports(*wb, sheets);
        return saveExport(wb, o.book, o.message, a[3]);
    }
    if (cmd == QLatin1String("indicators") && (a.size() == 4 || (a.size() == 5 && a[4] == QLatin1String("--cf")))) {
        cli::refuseUnwritable(a[3]);
        sheet::Workbook* wb = openBook(a[1], QDate::currentDate().year(), 1);
        app::readVoucherSpan(*wb);   // the years the indicator window accepts
        // A fifth argument has passed the test above as --cf, so the size alone tells whether cash
        // flow is wanted.
        const statements::IndicatorOutcome o = statements::runFinancialIndicators(*wb, a[2], a.size() == 5, statements::reportContext(app::state()),
                                                                                   statements::reportTabProcedures(app::state()));
        return saveExport(wb, o.book, o.message, a[3]);
    }
    return commandUsage(a[0]);
}

// balance and tables: the account balance table, or all four balance tables, of a month.
int balanceCommand(const QStringList& a) {
    // One function serves both commands: tables runs three more tables after the account balance
    // table and accepts a sixth argument, the sheet to leave in front.
    const bool tables = a[0] == QLatin1String("tables");
    if (a.size() != 5 && !(tables && a.size() == 6)) return commandUsage(a[0]);
    int year = 0, month = 0;
    if (!readPeriod(a[2], a[3], &year, &month)) return 2;
    sheet::Workbook* wb = openBook(a[1], year, month);
    // a table that stopped (its message printed) leaves nothing to save
    bool done = balances::runAccountBalanceTable(app::state());
    // The chain stops at the first table that fails and does not run the ones after it, so the
    // account summary is reached only when the other three are complete.
    if (done && tables)
        done = balances::runMonthlyBalanceTable(app::state()) && balances::runQuantityBalanceTable(app::state()) &&
               balances::runAccountSummaryTable(app::state());
    if (!done) {
        std::fprintf(stderr, "余额表没有生成，未写出 %s。\n", qPrintable(a[4]));
        return 1;
    }
    if (tables) {
        const QString front = a.size() == 6 ? a[5] : balances::kBalanceSheet;
        // Leaves the named sheet active in the saved file; a name the workbook does not have
        // changes nothing.
        if (sheet::Worksheet* ws = wb->findSheet(front)) ws->Activate();
    }
    cli::saveAs(*wb, a[4]);
    std::printf("已保存：%s\n", qPrintable(a[4]));
    // No return follows, so this call must end the process with the exit status.
    savedAndDone();
}

// A balance sheet, an income statement or a cash-flow statement of a month or a quarter.
int statementCommand(const QStringList& a) {
    // --item CODE: the 小企业准则 statement of that 项目核算表 item, as the item window picks it
    QString itemCode;
    // --item is recognised at index 6 of exactly eight arguments. Other shapes leave itemCode
    // empty, and then any count but six gives the usage text, as does an empty code after --item.
    if (a.size() == 8 && a[6] == QLatin1String("--item")) itemCode = a[7];
    if (a.size() != 6 && itemCode.isEmpty()) return commandUsage(a[0]);
    // a quarter reads as its months, the balance sheet of its last month
    const QString period = a[3].toUpper();
    // quarter stays 0 for a plain month, which later lines use as the test.
    int quarter = 0, first = 0, last = 0;
    if (period.startsWith(QLatin1Char('Q'))) {
        bool ok = false;
        quarter = period.mid(1).toInt(&ok);
        if (!ok || quarter < 1 || quarter > 4) {
            std::fprintf(stderr, "期间“%s”无效：季度为 Q1 到 Q4。\n", qPrintable(a[3]));
            return 2;
        }
        // Q2 gives 3 * 2 - 2 = 4 and 3 * 2 = 6, April to June.
        first = 3 * quarter - 2;
        last = 3 * quarter;
    }
    int year = 0, month = 0;
    // A quarter is checked and opened as its last month, so Q2 opens with month 6 as both start
    // and end; the start is moved to 4 further down.
    if (!readPeriod(a[2], quarter ? QString::number(last) : a[3], &year, &month)) return 2;
    const QString kind = a[4];
    const bool items = kind == QLatin1String("cf-items");
    const QStringList incomeKinds = {QStringLiteral("is1"), QStringLiteral("is2"), QStringLiteral("is3"), QStringLiteral("is4")};
    const bool income = incomeKinds.contains(kind);
    // Checked before the account set is opened, and relied on by the choice of report below, whose
    // last case takes whatever kind is left.
    if (kind != QLatin1String("bs1") && kind != QLatin1String("bs2") && kind != QLatin1String("bs3") && !income &&
        kind != QLatin1String("detail") && kind != QLatin1String("cf") && kind != QLatin1String("cf-np") && !items) {
        std::fprintf(stderr, "种类“%s”无效：bs1 新准则格式，bs2 原制度格式，bs3 小企业准则，is1 新准则格式利润表，"
                             "is2 原制度格式利润表，is3 小企业准则利润表，is4 利润表04，detail 收支明细表，"
                             "cf 小企业准则现金流量表，cf-np 民非格式现金流量表，cf-items 自动设置现金流量。\n",
                     qPrintable(kind));
        return 2;
    }
    if (!itemCode.isEmpty() && kind != QLatin1String("is3")) {
        std::fprintf(stderr, "--item 只用于 is3（小企业准则利润表）。\n");
        return 2;
    }
    QElapsedTimer clock;
    clock.start();
    sheet::Workbook* wb = openBook(a[1], year, month);
    const qint64 opening = clock.restart();
    if (!itemCode.isEmpty()) {
        QString entry;
        // The item can be looked up only in the opened workbook, so this bad argument is found
        // after opening; it still returns 2.
        if (!itemEntry(wb, itemCode, &entry)) {
            std::fprintf(stderr, "项目核算表中没有代码为“%s”的项目。\n", qPrintable(itemCode));
            return 2;
        }
        // Takes the place of the item window. The entry is captured by value because the local
        // string is gone when the report calls the hook.
        statements::incomePanelHooks().itemCaption = [entry] { return entry; };
    }
    // cf-items works on the account set itself and leaves here, before the quarter's start month
    // and the report choice.
    if (items) {
        // the identification reads every line whatever the period
        if (statements::runCashFlowItems(wb) != statements::Result::Completed) {
            std::fprintf(stderr, "现金流量项目没有设置，未写出 %s。\n", qPrintable(a[5]));
            return 1;
        }
        cli::saveAs(*wb, a[5]);
        std::printf("已保存：%s\n", qPrintable(a[5]));
        return 0;
    }
    // Must follow openBook, which set the start month to the last month of the quarter. The end
    // month is already right.
    if (quarter) {
        app::state().period.g_reportStartMonth = first;
        app::state().period.g_reportQuarter = quarter;
    }
    // Used for the wording of the failure message; cf-items has already returned, so this covers
    // cf and cf-np.
    const bool cashFlow = kind.startsWith(QLatin1String("cf"));
    // The last case is bs3: the check above has refused kinds that are not in its list, so a new
    // kind needs both an entry there and a case here, or it would run the small-enterprise balance
    // sheet.
    const statements::Result r = kind == QLatin1String("is1")      ? statements::runIncomeStatement(app::state())
                                 : kind == QLatin1String("is2")    ? statements::runIncomeStatementOldFormat(app::state())
                                 : kind == QLatin1String("is3")    ? statements::runIncomeStatementSmallEnterprise(app::state())
                                 : kind == QLatin1String("is4")    ? statements::runIncomeStatement04(app::state())
                                 : kind == QLatin1String("detail") ? statements::runIncomeDetail(app::state())
                                 : kind == QLatin1String("cf")     ? statements::runCashFlowStatement(app::state())
                                 : kind == QLatin1String("cf-np")  ? statements::runNonProfitCashFlowStatement(app::state())
                                 : kind == QLatin1String("bs1") ? statements::runBalanceSheet(app::state())
                                 : kind == QLatin1String("bs2") ? statements::runBalanceSheetOldFormat(app::state())
                                                                : statements::runBalanceSheetSmallEnterprise(app::state());
    if (qEnvironmentVariableIsSet("BOOKTOOL_TIMING"))
        std::fprintf(stderr, "打开 %lld ms\n报表命令 %lld ms\n写表 %lld ms\n", opening, clock.elapsed(), statements::lastWriteMs());
    if (r != statements::Result::Completed) {
        std::fprintf(stderr, "%s没有生成，未写出 %s。\n",
                     income                            ? "利润表"
                     : kind == QLatin1String("detail") ? "收支明细表"
                     : cashFlow                        ? "现金流量表"
                                                       : "资产负债表",
                     qPrintable(a[5]));
        return 1;
    }
    clock.restart();
    cli::saveAs(*wb, a[5]);
    if (qEnvironmentVariableIsSet("BOOKTOOL_TIMING")) std::fprintf(stderr, "保存 %lld ms\n", clock.elapsed());
    std::printf("已保存：%s\n", qPrintable(a[5]));
    // Asked for the bs kinds alone and after the save, so status 3 means that the output file
    // exists; statuses 1 and 2 are returned before any save.
    if (kind.startsWith(QLatin1String("bs")) && statements::lastBalanceSheetUnbalanced()) {
        // as the data check's findings: the sheet is written so that the user can look
        std::fprintf(stderr, "资产负债表借贷合计不平（见上），已照计算结果保存到 %s，以便查看。\n", qPrintable(a[5]));
        // _Exit runs no destructors and is not bound to flush streams, so the buffered output has
        // to be written out first.
        std::fflush(nullptr);
        std::_Exit(3);
    }
    savedAndDone();
}

// Milliseconds of opening the account set and of the account balance table's parts.
int timeCommand(const QStringList& a) {
    if (a.size() != 4) return commandUsage(a[0]);
    int year = 0, month = 0;
    if (!readPeriod(a[2], a[3], &year, &month)) return 2;
    QElapsedTimer t;
    t.start();
    openBook(a[1], year, month);
    // restart() returns the opening time and begins again, so the command's time leaves the
    // opening out and the last line can add the two.
    const qint64 open = t.restart();
    if (!balances::runAccountBalanceTable(app::state())) {
        std::fprintf(stderr, "科目余额表没有生成，没有计时。\n");
        return 1;
    }
    // Measures the whole command, while copy, engine and write are parts the command recorded
    // itself; their sum need not reach this total.
    const qint64 command = t.elapsed();
    const balances::CommandTimes& parts = balances::lastCommandTimes();
    std::printf("打开 %lld ms\n模板复制 %lld ms\n引擎 %lld ms\n写表 %lld ms\n科目余额表命令合计 %lld ms\n打开加命令 %lld ms\n",
                open, parts.copy, parts.engine, parts.write, command, open + command);
    return 0;
}

int generateCommand(const QStringList& a) {
    if (a.size() < 4) return commandUsage(a[0]);
    // Checks both counts at once; a non-empty problem is the message to print, and the counts are
    // used only after that test.
    const bookgen::BookCounts counts = bookgen::bookCounts(a[2], a[3]);
    if (!counts.problem.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(counts.problem));
        return 2;
    }
    const int accounts = counts.accounts, lines = counts.lines;
    bookgen::BigBookOptions options;
    int year = 2025;
    const QStringList opts = a.mid(4);
    // Options with a value step i once more with ++i. One that stands last without its value fails
    // the i + 1 test and ends in the usage text. A repeated option overwrites the earlier value.
    for (qsizetype i = 0; i < opts.size(); ++i) {
        const QString& opt = opts[i];
        if (opt == QLatin1String("--distinct")) options.distinctSummaries = true;
        else if (opt == QLatin1String("--plain")) options.plain = true;
        else if (opt == QLatin1String("--cash-items")) options.cashItems = true;
        else if (opt == QLatin1String("--system") && i + 1 < opts.size()) {
            bool ok = false;
            options.system = opts[++i].toInt(&ok);
            // Both tests are needed: toInt gives 0 for text that is no number, and 0 is itself a
            // valid choice, so ok tells them apart.
            if (!ok || (options.system != 0 && options.system != 10 && options.system != 20 && options.system != 30)) {
                std::fprintf(stderr, "会计制度“%s”无效：可选 0 小企业会计准则，10 民间非营利组织会计制度，"
                                     "20 政府会计制度，30 村集体经济组织会计制度。\n", qPrintable(opts[i]));
                return 2;
            }
        } else if (opt == QLatin1String("--years") && i + 1 < opts.size()) {
            options.years = opts[++i].toInt();
            // No ok flag is needed here, since text that is no number gives 0 and fails this test.
            if (options.years != 1 && options.years != 2) {
                std::fprintf(stderr, "年数“%s”无效：可选 1 或 2。\n", qPrintable(opts[i]));
                return 2;
            }
        } else if (opt == QLatin1String("--year") && i + 1 < opts.size()) {
            const std::optional<int> y = bookgen::bookYear(opts[++i]);
            if (!y) {
                std::fprintf(stderr, "%s\n", qPrintable(bookgen::badYearText(opts[i])));
                return 2;
            }
            year = *y;
        } else return commandUsage(a[0]);
    }
    // These checks follow the loop so that the order of the options does not matter. A negative
    // system means that --system was not given, as the option accepts 0, 10, 20 and 30 alone.
    if (options.years == 2 && options.system < 0) {
        std::fprintf(stderr, "--years 只用于 --system：按会计制度生成的账套才分年结转。\n");
        return 2;
    }
    if (options.cashItems && options.system < 0) {
        std::fprintf(stderr, "--cash-items 只用于 --system：按会计制度生成的账套才有现金流量项目。\n");
        return 2;
    }
    if (options.plain && options.system >= 0) {
        std::fprintf(stderr, "--plain 与 --system 不能同时使用：按会计制度生成的账套总带模板。\n");
        return 2;
    }
    // The book is built in an Application of its own, not in app::spreadsheetApplication(). It has
    // to live until saveAs is done with the workbook. The local name hides the namespace app in
    // the rest of this function.
    sheet::Application app;
    sheet::Workbook* wb = bookgen::buildBigBook(app, accounts, lines, year, options);
    cli::saveAs(*wb, a[1]);
    std::printf("已生成：%s\n", qPrintable(a[1]));
    return 0;
}

// Qt takes "--style N" for itself: the print commands read the arguments as given.
QStringList rawArguments;
// mid(1) drops the program name, so that element 0 is the command word as in the list the other
// commands receive; the filtered list passed in is ignored.
int printVouchers(const QStringList&) { return booktool::printVouchersCommand(rawArguments.mid(1)); }
int printNow(const QStringList&) { return booktool::printNowCommand(rawArguments.mid(1)); }

using cli::Group;
// Grouped by what a user does; within a group in the order a user meets them.
const cli::Command kCommands[] = {
    // keep books
    {"tree", Group::KeepBooks, "账套文件 [--used | --used-toggle]", "科目选择窗口的科目树（--used 只列用过的科目）", booktool::treeCommand},
    {"preview", Group::KeepBooks, "账套文件 科目代码 [--general] [--years all|2024|2024-2025]", "点击科目时显示的明细账（--general 总账）预览", booktool::previewCommand},
    {"vouchers", Group::KeepBooks, "账套文件 [--lines 文字 | --vouchers 文字] [--export 输出文件]", "凭证列表，可按文字筛选分录或凭证，可导出", booktool::vouchersCommand, {.apart = true, .after = "--export"}},
    {"voucher", Group::KeepBooks, "账套文件 YYYY-MM 凭证号", "凭证查看窗口显示的一张凭证（" ZT_VOUCHER_NUMBER_FORM "）", booktool::voucherCommand},
    {"search", Group::KeepBooks, "账套文件 行 列 文字 [--number]", "从凭证表的一个单元格起查找文字（--number 查凭证号）", booktool::searchCommand},
    {"print-vouchers", Group::KeepBooks, "账套文件 首行 末行 输出文件(.pdf|.xlsx|.xlsm) [--style 1-7]", "凭证表中这些行的凭证打印预览，写成 PDF 或保存打印工作簿", printVouchers, {.at = 4, .apart = true}},
    {"print-now", Group::KeepBooks, "账套文件 首行 末行 输出文件.pdf [--style 1-7]", "一键打印这些行的凭证，打印到 PDF 文件", printNow, {.at = 4, .apart = true}},
    {"init", Group::KeepBooks, "账套文件 会计制度(0|10|20|30) 输出文件", "初始化为该会计制度的空白账套", booktool::setupCommand, {.at = 3}},
    {"settings", Group::KeepBooks, "账套文件 [名称=值 ... 输出文件]", booktool::settingsSummary(), booktool::settingsCommand, {.at = cli::Output::kLast}},
    {"protect", Group::KeepBooks, "账套文件 输出文件 (--period 年 月 | --row 行) [--password 四位数字]", "保护凭证表到某期或某行", booktool::setupCommand, {.at = 2}},
    {"unprotect", Group::KeepBooks, "账套文件 输出文件 [--password 四位数字]", "取消凭证表的保护", booktool::setupCommand, {.at = 2}},
    {"renumber", Group::KeepBooks, "账套文件 起始行 结束行 增加数 输出文件 [--no-folders]", "整理这些行的凭证号，附件扫描文件夹随之改名（--no-folders 不动）", booktool::setupCommand, {.at = 5}},
    {"report-lines", Group::KeepBooks, "账套文件 输出文件", "按会计制度设置科目的报表行次", booktool::setupCommand, {.at = 2}},
    {"mark-used", Group::KeepBooks, "账套文件 输出文件", "标记凭证中用过的科目", booktool::setupCommand, {.at = 2}},
    {"refresh-names", Group::KeepBooks, "账套文件 输出文件 [--rows 开始行 结束行]", "按科目设置表刷新凭证表的科目名称", booktool::setupCommand, {.at = 2}},
    {"check", Group::KeepBooks, "账套文件 输出文件 [--steps 步骤,步骤] [--answer-no]", "数据检查窗口的一键检查或所列步骤，标记与修复后保存（发现问题时退出码 3）", booktool::checkCommand, {.at = 2, .apart = true}},
    {"slim", Group::KeepBooks, "账套文件 输出文件", "文件瘦身：删除本会计制度用不到的模板工作表", booktool::slimCommand, {.at = 2}},
    {"upgrade", Group::KeepBooks, "账套文件 输出文件 [--scheme 2]", "把账套升级到安装的模板，原文件不写", booktool::upgradeCommand, {.at = 2}},
    {"copy-older", Group::KeepBooks, "当前账套文件 旧账套文件 输出文件", "从旧账套工作簿复制数据到当前账套", booktool::copyOlderCommand, {.at = 3}},
    // reports
    {"balance", Group::Reports, "账套文件 年 月 输出文件", "科目余额表（数据检查的提问答“否”）", balanceCommand, {.at = 4}},
    {"tables", Group::Reports, "账套文件 年 月 输出文件 [显示的工作表]", "四张余额表：科目余额表、科目余额表02、科目余额表03 和科目汇总表", balanceCommand, {.at = 4}},
    {"statement", Group::Reports, "账套文件 年 期间(1-12 或 Q1-Q4) 种类(bs1|bs2|bs3|is1|is2|is3|is4|detail|cf|cf-np|cf-items) 输出文件 [--item 项目代码]",
     "资产负债表、利润表、收支明细表或现金流量表；cf-items 自动设置现金流量项目", statementCommand, {.at = 5}},
    {"export", Group::Reports, "账套文件 年 起始月 截止月 报表(bs,is,isq,cf,cfq) 输出文件", "全年报表导出到新工作簿，账套不写", exportCommand, {.at = 6, .apart = true}},
    {"export-sheets", Group::Reports, "账套文件 工作表(逗号分隔) 输出文件", "把当前的报表工作表导出到新工作簿", exportCommand, {.at = 3, .apart = true}},
    {"indicators", Group::Reports, "账套文件 年 输出文件 [--cf]", "财务指标表（--cf 含现金流量）", exportCommand, {.at = 3, .apart = true}},
    // ledgers
    {"ledger", Group::Ledgers, "账套文件 科目代码 格式(1|2|3|4|4:1|4:2|4:3) 类型(明细账|总账) 年度(all|2024|2024-2025) 输出文件 [--item 项目代码] [--builder beifen|sanlanzhang] [--counter-accounts]",
     "一个科目的明细账或总账（--builder 用旧的生成方式，--counter-accounts 加对方科目）", booktool::ledgerCommand, {.at = 6, .apart = true}},
    {"item-ledger", Group::Ledgers, "账套文件 项目代码 类型(明细账|总账) 年度(all|2024|2024-2025) 输出文件", "一个辅助核算项目在所有科目下的综合账", booktool::itemLedgerCommand, {.at = 5, .apart = true}},
    {"accounts", Group::Ledgers, "账套文件 all|used|search 文字", "账簿页的科目列表", booktool::accountsCommand},
    {"export-ledgers", Group::Ledgers, "账套文件 类型(明细账|总账) 年度(all|2024|2024-2025) 输出文件夹", "列表中每个科目的账簿导出到一个打印工作簿", booktool::exportLedgersCommand},
    {"ledger-compare", Group::Ledgers, "账套文件 格式 类型(明细账|总账) 年度 [--builder beifen|sanlanzhang] [--accounts all|used] [--item 项目代码]",
     "每个科目的账簿用现在的和旧的生成方式各做一遍并比较，有不同时退出码 1", booktool::ledgerCompareCommand},
    // period end
    {"close", Group::PeriodEnd, "账套文件 年 月 输出文件 [--items] [--word 转]", "本月的期末结转凭证（--items 按辅助核算项目）", booktool::closeCommand, {.at = 4}},
    {"depreciate", Group::PeriodEnd, "账套文件 年 月 输出文件 [--word 转]", "本月的折旧凭证", booktool::depreciateCommand, {.at = 4}},
    {"assets", Group::PeriodEnd, "账套文件 insert|delete 起始行 结束行 输出文件", "插入或删除固定资产表的行", booktool::assetsCommand, {.at = 5}},
    // conversion
    {"to-database", Group::Conversion, "账套文件 新账套文件.mdb", "把工作簿账套复制为新的数据库账套，工作簿不写", booktool::toDatabaseCommand, {.at = 2, .apart = true}},
    {"test-bench-import", Group::Conversion, "账套文件 01|02|03 测试数据库", "测试台：建立测试数据库并复制工作簿（01 凭证表，02 五张表，03 含派生字段）", booktool::testBenchImportCommand, {.at = 3, .apart = true}},
    {"test-bench-getrows", Group::Conversion, "账套文件 测试数据库 输出文件", "测试台：把数据库的凭证表读回工作表 15 和 16", booktool::testBenchGetRowsCommand, {.at = 3}},
    // import
    {"import", Group::Import, "账套文件 输出文件 [--stop-at-pause] [--seed N]", "开始导入：把两张导入用工作表导入账套，提问答“是”", booktool::importCommand, {.at = 2}},
    {"import-columns", Group::Import, "账套文件 journal|staged-balance", "识别序时账导入用或余额表导入用的列（测试按钮）", booktool::importCommand},
    {"tidy-balance", Group::Import, "文件 工作表 输出文件", "导入步骤：整理其他软件的余额表", booktool::importStepCommand, {.at = 3}},
    {"prepare-balance", Group::Import, "账套文件 输出文件 [--stop-at-pause]", "导入步骤：整理并准备余额表导入用", booktool::importStepCommand, {.at = 2}},
    {"normalise-codes", Group::Import, "账套文件 输出文件 [--seed N]", "导入步骤：整理、准备并重编带点的科目代码", booktool::importStepCommand, {.at = 2}},
    {"copy-staging", Group::Import, "账套文件 导出文件 journal|balance 输出文件", "导入步骤：把其他软件的导出文件复制到导入用工作表", booktool::importStepCommand, {.at = 4}},
    {"import-balance", Group::Import, "账套文件 工作表 代码列 名称列 开始行 结束行 输出文件 [--debit 列 --credit 列 | --direction 列 --balance 列]",
     "余额表导入窗口的刷新：由一张余额表建立科目和期初余额", booktool::importBalanceCommand, {.at = 7}},
    {"export-layout", Group::Import, "账套文件 年 月 格式(B1-B7|J1-J5) 输出文件 [--into 账套文件 --sheet 工作表名] [--dotted [--wide]] [--zeros]",
     "按其他软件的格式写出本月余额表（期初为年初数），或本年自该月起的序时账（月为 1 时全年），供导入试用", booktool::exportLayoutCommand, {.at = 5, .apart = true}},
    {"replace-code", Group::Import, "账套文件 替换前的科目代码 替换后的科目代码 输出文件", "在凭证表中把一个科目代码全部替换", booktool::replaceCodeCommand, {.at = 4}},
    // audit
    {"audit-papers", Group::Audit, "账套文件 01|02|03|04|06 输出文件 [--record 审计项目信息文件] [--seed 数字]", "生成一类审计底稿（账套须先有科目余额表）", booktool::auditPapersCommand, {.at = 3, .apart = true}},
    {"sample-vouchers", Group::Audit, "账套文件 科目代码 年度 输出文件 [--threshold 金额] [--side debit|credit] [--seed 种子]", "审计用的科目明细账、对方科目与抽取的凭证", booktool::sampleVouchersCommand, {.at = 4, .apart = true}},
    {"sampling-paper", Group::Audit, "账套文件 科目代码 年度 输出文件 [--threshold 金额] [--side debit|credit] [--seed 种子]", "凭证抽查底稿", booktool::samplingPaperCommand, {.at = 4, .apart = true}},
    {"print-demo", Group::Audit, "table|text 输出PDF文件", "审计窗口的两种打印演示", booktool::printDemoCommand, {.at = 2}},
    {"generate-audit", Group::Audit, "数据文件夹 输出文件", "由数据文件夹中的各表（示例账套的格式）生成审计用的账套，连同末年的科目余额表", booktool::generateAuditCommand, {.at = 2}},
    // service
    {"printer-test", Group::Service, "1|2 输出PDF文件", "打印机测试的表格（1 四行，2 二十行）写成 PDF", booktool::printerTestCommand, {.at = 2}},
    // timing
    {"time", Group::Timing, "账套文件 年 月", "打开账套与科目余额表各部分的毫秒数", timeCommand},
    {"ledger-time", Group::Timing, "账套文件 科目代码", "打开账套与生成一个科目明细账各部分的毫秒数", booktool::ledgerTimeCommand},
    // generation
    {"generate", Group::Generation, "输出文件 科目数 凭证行数 [--distinct] [--plain] [--system 0|10|20|30] [--year 年度] [--years 2] [--cash-items]",
     "生成计时和测试用的账套（dbtool generate 用同样的参数生成同一套账）", generateCommand, {.at = 1}},
};

int commandUsage(const QString& name) {
    // Looks the command up in the table, so the usage text comes from the same entry that dispatch
    // is given. A name not in the table prints nothing and still returns 2.
    for (const cli::Command& c : kCommands)
        if (name == QLatin1String(c.name)) std::fputs(("用法：\n" + cli::commandUsage(QStringLiteral("booktool"), c)).toUtf8().constData(), stderr);
    return 2;
}

} // namespace

// Prepares the environment and the Qt application, then hands the arguments to cli::dispatch,
// whose result is the exit status unless a command ends the process itself. The order of the first
// steps matters, as noted at each of them.
int main(int argc, char** argv) {
    cli::keepFreedMemory();
    // QGuiApplication picks its platform plugin when it is constructed, so the variable must be
    // set before that; offscreen lets the tool run without a display, and a value the user has set
    // is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Copied before QGuiApplication is constructed, which removes the options it recognises from
    // argv.
    for (int i = 0; i < argc; ++i) rawArguments << QString::fromLocal8Bit(argv[i]);
    QGuiApplication qapp(argc, argv);
    cli::leaveEngineTextsOut();
    const QStringList args = qapp.arguments();
    // mid(2) leaves out the program name and the command word, so the list holds the command's own
    // arguments, among them the file paths.
    app::removeLeftoversBeside(args.mid(2));
    // Must live until dispatch returns, as it answers the questions the commands raise; it is
    // constructed with No as its answer.
    booktool::ConsoleAnswerer answerer(ui::vbNo);   // the data-check question among them
    vouchers::registerBandMacro(app::spreadsheetApplication());
    try {
        return cli::dispatch(QStringLiteral("booktool"), kCommands, args.mid(1));
    } catch (const std::exception& e) {
        // A failure thrown by a command ends here as one line on standard error and status 1, the
        // same status as a command that stopped.
        std::fprintf(stderr, "失败：%s\n", e.what());
        return 1;
    }
}
