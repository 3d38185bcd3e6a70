// booktool: the balance tables of an account-set workbook from the command line.
//   booktool balance FILE YEAR MONTH OUT   the 科目余额表 command as the panel runs it
//                                          (the data-check question answered No), saved to OUT
//   booktool tables FILE YEAR MONTH OUT [SHEET]
//                                          all four balance tables, saved to OUT with SHEET in front
//   booktool time FILE YEAR MONTH          milliseconds of opening, engine and table writing
//   booktool generate OUT ACCOUNTS LINES [--distinct] [--plain] [--system N] [--year Y] [--years 2]
//                    [--cash-items]
//                                          a generated account set for timing; --distinct gives
//                                          every voucher a summary of its own, --plain leaves out
//                                          the account-set template (凭证表 and the chart only),
//                                          --system N (0, 10, 20, 30) starts from that system's
//                                          template and preset chart, with a balanced opening,
//                                          business vouchers in Y, 2025 unless given (--years 2:
//                                          in Y - 1 and Y) and monthly closings, items on the
//                                          receivables and one expense account, quantities on the
//                                          inventory accounts; --cash-items stores a cash-flow
//                                          item on every tenth cash line; dbtool generate
//                                          writes the same book as a database account set
//   booktool statement FILE YEAR PERIOD KIND OUT
//                                          a balance sheet (KIND bs1, bs2, bs3: 新准则格式,
//                                          原制度格式, 小企业准则) or the 新准则格式 income
//                                          statement (KIND is1; is2 原制度格式, is3 小企业准则,
//                                          is4 利润表04, which also saves the filled column AB
//                                          of 科目设置表), 收支明细表 (KIND detail) or a cash-flow
//                                          statement (KIND cf: 小企业准则, cf-np: 民非格式) for a
//                                          month 1-12 or a quarter Q1-Q4, questions answered No;
//                                          KIND cf-items runs
//                                          自动设置现金流量 and saves the book with column Q of
//                                          凭证表 filled; a stopped command writes nothing and
//                                          exits 1
//   booktool statement FILE YEAR PERIOD is3 OUT --item CODE
//                                          the 小企业准则 statement of one 项目核算表 item
//   booktool ledger FILE ACCOUNT FORMAT TYPE YEARS OUT [--item CODE] [--builder beifen|sanlanzhang] [--counter-accounts]
//   booktool ledger-compare FILE FORMAT TYPE YEARS [--builder beifen|sanlanzhang] [--accounts all|used] [--item CODE]
//   booktool item-ledger FILE ITEM TYPE YEARS OUT  one item across all accounts
//   booktool accounts FILE all|used|search TEXT
//   booktool export-ledgers FILE TYPE YEARS OUTDIR
//   booktool ledger-time FILE ACCOUNT       the ledgers: see tools/booktool/ledgers.h
//   booktool sample-vouchers FILE ACCOUNT YEAR OUT [--threshold N] [--side debit|credit] [--seed N]
//   booktool sampling-paper FILE ACCOUNT YEAR OUT [--threshold N] [--side debit|credit] [--seed N]
//   booktool print-demo table|text OUT.pdf  the audit window's papers: see tools/booktool/sampling.h
//   booktool export FILE YEAR FIRST LAST BOXES OUT
//                                          the year's export: months FIRST to LAST, BOXES a
//                                          comma list of bs, is, isq, cf, cfq; the new workbook
//                                          is saved to OUT, the account set never
//   booktool export-sheets FILE SHEETS OUT the current export: SHEETS a comma list of
//                                          科目余额表, 科目汇总表, 明细账, 资产负债表, 利润表, 现金流量表
//   booktool upgrade FILE OUT [--scheme 2]  the upgrade into the installed template, saved to
//                                          OUT; the old file is never written
//   booktool copy-older CURRENT OLDER OUT   the copy from an older workbook, CURRENT saved to OUT
//   booktool settings FILE [NAME=VALUE... OUT]  prints or writes the options' settings
//   booktool check FILE OUT [--steps a,b] [--answer-no]
//                                          the data-check steps: see tools/booktool/check.h
//   booktool slim FILE OUT                 file slimming: see tools/booktool/slim.h
//   booktool tidy-balance, prepare-balance, normalise-codes, copy-staging
//                                          the steps bringing exports into an account set:
//                                          see tools/booktool/importsteps.h
//   booktool to-database FILE OUT          the workbook copied into the new database account
//                                          set OUT: see tools/booktool/todatabase.h
//   booktool test-bench-import FILE KIND OUT
//   booktool test-bench-getrows FILE DB OUT  the test bench: see tools/booktool/testbench.h
//   booktool audit-papers FILE FAMILY OUT [--record RECORD] [--seed N]
//   booktool generate-audit DATA OUT       the audit papers: see tools/booktool/audit.h
//   booktool import-balance FILE SHEET CODE NAME FIRST LAST OUT [--debit C --credit C | --direction C --balance C]
//   booktool export-layout FILE YEAR MONTH LAYOUT OUT [--into BOOK --sheet NAME] [--dotted [--wide]] [--zeros]
//                                          the balance-table import and another program's
//                                          balance table: see tools/booktool/importbalance.h
//   booktool replace-code FILE OLD NEW OUT one account code replaced throughout 凭证表: see
//                                          tools/booktool/replacecode.h
//   booktool import-columns FILE journal|staged-balance
//   booktool import FILE OUT [--stop-at-pause] [--seed N]
//                                          the staging sheets' column recognition: see
//                                          tools/booktool/importcmd.h
//   booktool indicators FILE YEAR OUT [--cf]
//                                          the financial indicator table (--cf with the cash
//                                          flow); a stop writes nothing and exits 1
//   booktool printer-test 1|2 OUT.pdf      the printer test's table: see tools/booktool/printertest.h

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
#include "workbook/layout/cells.h"
#include "workbook/layout/layout.h"
#include "workbook/readers/cells.h"
#include "workbook/readers/sheets.h"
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

// Ends the process once the written book is saved and reported: taking a million-line
// workbook apart cell by cell costs a fifth of a second and gives nothing back.
[[noreturn]] void savedAndDone() {
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(0);
}

int usage() {
    std::fprintf(stderr,
                 "用法：\n"
                 "  booktool balance 账套文件 年 月 输出文件\n"
                 "  booktool tables 账套文件 年 月 输出文件 [显示的工作表]\n"
                 "  booktool time 账套文件 年 月\n"
                 "  booktool generate 输出文件 科目数 凭证行数 [--distinct] [--plain] [--system 0|10|20|30] [--year 年度] [--years 2] [--cash-items]\n"
                 "  booktool statement 账套文件 年 期间(1-12 或 Q1-Q4) 种类(bs1|bs2|bs3|is1|is2|is3|is4|detail|cf|cf-np|cf-items) 输出文件 [--item 项目代码]\n"
                 "  booktool ledger 账套文件 科目代码 格式(1-3、4 或 4:1-4:3) 类型(明细账|总账) 年度(all|2024|2024-2025) 输出文件 [--item 项目代码] [--builder beifen|sanlanzhang] [--counter-accounts]\n"
                 "  booktool ledger-compare 账套文件 格式 类型(明细账|总账) 年度 [--builder beifen|sanlanzhang] [--accounts all|used] [--item 项目代码]\n"
                 "  booktool item-ledger 账套文件 项目代码 类型(明细账|总账) 年度(all|2024|2024-2025) 输出文件\n"
                 "  booktool accounts 账套文件 all|used|search 文字\n"
                 "  booktool ledger-time 账套文件 科目代码\n"
                 "  booktool sample-vouchers 账套文件 科目代码 年度 输出文件 [--threshold 金额] [--side debit|credit] [--seed 种子]\n"
                 "  booktool sampling-paper 账套文件 科目代码 年度 输出文件 [--threshold 金额] [--side debit|credit] [--seed 种子]\n"
                 "  booktool print-demo table|text 输出PDF文件\n"
                 "  booktool export-ledgers 账套文件 类型(明细账|总账) 年度(all|2024|2024-2025) 输出文件夹\n"
                 "  booktool export 账套文件 年 起始月 截止月 报表(bs,is,isq,cf,cfq) 输出文件\n"
                 "  booktool export-sheets 账套文件 工作表(逗号分隔) 输出文件\n"
                 "  booktool indicators 账套文件 年 输出文件 [--cf]\n"
                 "  booktool tree 账套文件 [--used | --used-toggle]\n"
                 "  booktool preview 账套文件 科目代码 [--general] [--years all|2024|2024-2025]\n"
                 "  booktool vouchers 账套文件 [--lines 文字 | --vouchers 文字] [--export 输出文件]\n"
                 "  booktool voucher 账套文件 YYYY-MM 凭证号\n"
                 "  booktool search 账套文件 行 列 文字 [--number]\n"
                 "  booktool upgrade 账套文件 输出文件 [--scheme 2]\n"
                 "  booktool copy-older 当前账套文件 旧账套文件 输出文件\n"
                 "  booktool printer-test 1|2 输出PDF文件\n"
                 "  booktool settings 账套文件 [名称=值 ... 输出文件]\n"
                 "  booktool check 账套文件 输出文件 [--steps 步骤,步骤] [--answer-no]\n"
                 "  booktool slim 账套文件 输出文件\n"
                 "  booktool replace-code 账套文件 替换前的科目代码 替换后的科目代码 输出文件\n"
                 "  booktool import-columns 账套文件 journal|staged-balance\n"
                 "  booktool tidy-balance 文件 工作表 输出文件\n"
                 "  booktool prepare-balance 账套文件 输出文件 [--stop-at-pause]\n"
                 "  booktool normalise-codes 账套文件 输出文件 [--seed N]\n"
                 "  booktool copy-staging 账套文件 导出文件 journal|balance 输出文件\n"
                 "  booktool to-database 账套文件 新账套文件.mdb\n"
                 "  booktool test-bench-import 账套文件 01|02|03 测试数据库\n"
                 "  booktool test-bench-getrows 账套文件 测试数据库 输出文件\n"
                 "  booktool audit-papers 账套文件 01|02|03|04|06 输出文件 [--record 审计项目信息文件] [--seed 数字]\n"
                 "  booktool generate-audit 数据文件夹 输出文件\n");
    return 2;
}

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
    sheet::Worksheet* ws = wb->findSheet(layout::kItemSheet);
    if (!ws) return false;
    const readers::SheetColumns items(*ws, {1, 3});
    for (int r = layout::kFirstDataRow; r <= items.rows(); ++r) {
        const QString c = readers::codeText(items.at(r, 1));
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
    sheet::Workbook* wb = booktool::openAccountSet(file);
    app::state().period.g_reportYear = year;
    app::state().period.g_reportStartMonth = month;
    app::state().period.g_reportEndMonth = month;
    app::state().flags.g_showAuxDetail = 1;   // the report tab shows the item detail
    return wb;
}

// Saves a workbook the export made (never the account set) and reports the outcome.
int saveExport(sheet::Workbook* account, sheet::Workbook* book, const QString& message, const QString& out) {
    if (!book || book == account) {
        std::fprintf(stderr, "%s\n未写出 %s。\n", qPrintable(message), qPrintable(out));
        return 1;
    }
    std::printf("%s\n", qPrintable(message));
    book->SaveAs(out);
    std::printf("已保存：%s\n", qPrintable(out));
    return 0;
}

// export, export-sheets and indicators; -1 when the arguments do not fit.
int exportCommand(const QStringList& args) {
    const QString cmd = args[1];
    if (cmd == QLatin1String("export") && args.size() == 8) {
        const QStringList keys = {QStringLiteral("bs"), QStringLiteral("is"), QStringLiteral("isq"), QStringLiteral("cf"), QStringLiteral("cfq")};
        std::array<bool, 5> boxes{};
        for (const QString& k : args[6].split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            const qsizetype i = keys.indexOf(k.trimmed());
            if (i < 0) {
                std::fprintf(stderr, "报表“%s”无效：可选 bs 月度资产负债表，is 月度利润表，isq 季度利润表，cf 月度现金流量表，cfq 季度现金流量表。\n",
                             qPrintable(k));
                return 2;
            }
            boxes[std::size_t(i)] = true;
        }
        int year = 0, month = 0;
        if (!readPeriod(args[3], args[4], &year, &month)) return 2;
        sheet::Workbook* wb = openBook(args[2], year, month);
        const statements::ExportOutcome o = statements::exportYearReports(*wb, {args[3], args[4], args[5], boxes}, statements::reportContext(app::state()), statements::reportTabProcedures(app::state()),
                                                                          [](const QString& t) { std::fprintf(stderr, "%s\n", qPrintable(t)); });
        return saveExport(wb, o.book, o.message, args[7]);
    }
    if (cmd == QLatin1String("export-sheets") && args.size() == 5) {
        QStringList sheets;
        for (const QString& s : args[3].split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            const QString name = s.trimmed();
            const bool known = std::any_of(statements::currentReports().begin(), statements::currentReports().end(),
                                           [&](const statements::CurrentReport& r) { return r.sheet == name; });
            if (!known) {
                std::fprintf(stderr, "工作表“%s”不在可导出之列：科目余额表，科目汇总表，明细账，资产负债表，利润表，现金流量表。\n", qPrintable(name));
                return 2;
            }
            sheets << name;
        }
        sheet::Workbook* wb = openBook(args[2], QDate::currentDate().year(), 1);
        const statements::ExportOutcome o = statements::exportCurrentReports(*wb, sheets);
        return saveExport(wb, o.book, o.message, args[4]);
    }
    if (cmd == QLatin1String("indicators") && (args.size() == 5 || (args.size() == 6 && args[5] == QLatin1String("--cf")))) {
        sheet::Workbook* wb = openBook(args[2], QDate::currentDate().year(), 1);
        app::readVoucherSpan(*wb);   // the years the indicator window accepts
        const statements::IndicatorOutcome o = statements::runFinancialIndicators(*wb, args[3], args.size() == 6, statements::reportContext(app::state()),
                                                                                   statements::reportTabProcedures(app::state()));
        return saveExport(wb, o.book, o.message, args[4]);
    }
    return -1;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt takes "--style N" for itself: the print commands read their options before it does
    QStringList rawArgs;
    for (int i = 0; i < argc; ++i) rawArgs << QString::fromLocal8Bit(argv[i]);
    QGuiApplication qapp(argc, argv);
    const QStringList args = qapp.arguments();
    if (args.size() < 2) return usage();
    const QString cmd = args[1];
    app::removeLeftoversBeside(args.mid(2));
    booktool::ConsoleAnswerer answerer(ui::vbNo);   // the data-check question among them
    vouchers::registerBandMacro(app::spreadsheetApplication());
    try {
        const bool tables = cmd == QLatin1String("tables") && (args.size() == 6 || args.size() == 7);
        if ((cmd == QLatin1String("balance") && args.size() == 6) || tables) {
            int year = 0, month = 0;
            if (!readPeriod(args[3], args[4], &year, &month)) return 2;
            sheet::Workbook* wb = openBook(args[2], year, month);
            // a table that stopped (its message printed) leaves nothing to save
            bool done = balances::runAccountBalanceTable(app::state());
            if (done && cmd == QLatin1String("tables"))
                done = balances::runMonthlyBalanceTable(app::state()) && balances::runQuantityBalanceTable(app::state()) &&
                       balances::runAccountSummaryTable(app::state());
            if (!done) {
                std::fprintf(stderr, "余额表没有生成，未写出 %s。\n", qPrintable(args[5]));
                return 1;
            }
            if (cmd == QLatin1String("tables")) {
                const QString front = args.size() == 7 ? args[6] : balances::kBalanceSheet;
                if (sheet::Worksheet* ws = wb->findSheet(front)) ws->Activate();
            }
            wb->SaveAs(args[5]);
            std::printf("已保存：%s\n", qPrintable(args[5]));
            savedAndDone();
        }
        // --item CODE: the 小企业准则 statement of that 项目核算表 item, as the item window picks it
        QString itemCode;
        if (cmd == QLatin1String("statement") && args.size() == 9 && args[7] == QLatin1String("--item")) itemCode = args[8];
        if (cmd == QLatin1String("statement") && (args.size() == 7 || !itemCode.isEmpty())) {
            // a quarter reads as its months, the balance sheet of its last month
            const QString period = args[4].toUpper();
            int quarter = 0, first = 0, last = 0;
            if (period.startsWith(QLatin1Char('Q'))) {
                bool ok = false;
                quarter = period.mid(1).toInt(&ok);
                if (!ok || quarter < 1 || quarter > 4) {
                    std::fprintf(stderr, "期间“%s”无效：季度为 Q1 到 Q4。\n", qPrintable(args[4]));
                    return 2;
                }
                first = 3 * quarter - 2;
                last = 3 * quarter;
            }
            int year = 0, month = 0;
            if (!readPeriod(args[3], quarter ? QString::number(last) : args[4], &year, &month)) return 2;
            const QString kind = args[5];
            const bool items = kind == QLatin1String("cf-items");
            const QStringList incomeKinds = {QStringLiteral("is1"), QStringLiteral("is2"), QStringLiteral("is3"), QStringLiteral("is4")};
            const bool income = incomeKinds.contains(kind);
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
            sheet::Workbook* wb = openBook(args[2], year, month);
            const qint64 opening = clock.restart();
            if (!itemCode.isEmpty()) {
                QString entry;
                if (!itemEntry(wb, itemCode, &entry)) {
                    std::fprintf(stderr, "项目核算表中没有代码为“%s”的项目。\n", qPrintable(itemCode));
                    return 2;
                }
                statements::incomePanelHooks().itemCaption = [entry] { return entry; };
            }
            if (items) {
                // the identification reads every line whatever the period
                if (statements::runCashFlowItems(wb) != statements::Result::Completed) {
                    std::fprintf(stderr, "现金流量项目没有设置，未写出 %s。\n", qPrintable(args[6]));
                    return 1;
                }
                wb->SaveAs(args[6]);
                std::printf("已保存：%s\n", qPrintable(args[6]));
                return 0;
            }
            if (quarter) {
                app::state().period.g_reportStartMonth = first;
                app::state().period.g_reportQuarter = quarter;
            }
            const bool cashFlow = kind.startsWith(QLatin1String("cf"));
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
                             qPrintable(args[6]));
                return 1;
            }
            wb->SaveAs(args[6]);
            std::printf("已保存：%s\n", qPrintable(args[6]));
            savedAndDone();
        }
        if (cmd == QLatin1String("ledger")) return booktool::ledgerCommand(args.mid(1));
        if (cmd == QLatin1String("item-ledger")) return booktool::itemLedgerCommand(args.mid(1));
        if (cmd == QLatin1String("accounts")) return booktool::accountsCommand(args.mid(1));
        if (cmd == QLatin1String("ledger-time")) return booktool::ledgerTimeCommand(args.mid(1));
        if (cmd == QLatin1String("ledger-compare")) return booktool::ledgerCompareCommand(args.mid(1));
        if (cmd == QLatin1String("sample-vouchers")) return booktool::sampleVouchersCommand(args.mid(1));
        if (cmd == QLatin1String("sampling-paper")) return booktool::samplingPaperCommand(args.mid(1));
        if (cmd == QLatin1String("print-demo")) return booktool::printDemoCommand(args.mid(1));
        if (cmd == QLatin1String("export") || cmd == QLatin1String("export-sheets") || cmd == QLatin1String("indicators")) {
            const int code = exportCommand(args);
            if (code >= 0) return code;
        }
        if (cmd == QLatin1String("tree")) return booktool::treeCommand(args.mid(1));
        if (cmd == QLatin1String("preview")) return booktool::previewCommand(args.mid(1));
        if (cmd == QLatin1String("vouchers")) return booktool::vouchersCommand(args.mid(1));
        if (cmd == QLatin1String("voucher")) return booktool::voucherCommand(args.mid(1));
        if (cmd == QLatin1String("search")) return booktool::searchCommand(args.mid(1));
        if (cmd == QLatin1String("print-vouchers") || cmd == QLatin1String("print-now")) return cmd == QLatin1String("print-now") ? booktool::printNowCommand(rawArgs.mid(1)) : booktool::printVouchersCommand(rawArgs.mid(1));
        if (cmd == QLatin1String("export-ledgers")) return booktool::exportLedgersCommand(args.mid(1));
        if (booktool::isSetupCommand(cmd)) return booktool::setupCommand(args.mid(1));
        if (cmd == QLatin1String("close") || cmd == QLatin1String("depreciate") || cmd == QLatin1String("assets"))
            return cmd == QLatin1String("close") ? booktool::closeCommand(args.mid(1)) : cmd == QLatin1String("depreciate") ? booktool::depreciateCommand(args.mid(1)) : booktool::assetsCommand(args.mid(1));
        if (cmd == QLatin1String("upgrade")) return booktool::upgradeCommand(args.mid(1));
        if (cmd == QLatin1String("copy-older")) return booktool::copyOlderCommand(args.mid(1));
        if (cmd == QLatin1String("settings")) return booktool::settingsCommand(args.mid(1));
        if (cmd == QLatin1String("check")) return booktool::checkCommand(args.mid(1));
        if (cmd == QLatin1String("slim")) return booktool::slimCommand(args.mid(1));
        if (cmd == QLatin1String("audit-papers")) return booktool::auditPapersCommand(args.mid(1));
        if (cmd == QLatin1String("generate-audit")) return booktool::generateAuditCommand(args.mid(1));
        if (booktool::isImportCommand(cmd)) return booktool::importCommand(args.mid(1));
        if (cmd == QLatin1String("replace-code")) return booktool::replaceCodeCommand(args.mid(1));
        if (booktool::isImportStepCommand(cmd)) return booktool::importStepCommand(args.mid(1));
        if (cmd == QLatin1String("to-database")) return booktool::toDatabaseCommand(args.mid(1));
        if (cmd == QLatin1String("import-balance")) return booktool::importBalanceCommand(args.mid(1));
        if (cmd == QLatin1String("export-layout")) return booktool::exportLayoutCommand(args.mid(1));
        if (cmd == QLatin1String("test-bench-import")) return booktool::testBenchImportCommand(args.mid(1));
        if (cmd == QLatin1String("test-bench-getrows")) return booktool::testBenchGetRowsCommand(args.mid(1));
        if (cmd == QLatin1String("printer-test")) return booktool::printerTestCommand(args.mid(1));
        if (cmd == QLatin1String("time") && args.size() == 5) {
            int year = 0, month = 0;
            if (!readPeriod(args[3], args[4], &year, &month)) return 2;
            QElapsedTimer t;
            t.start();
            openBook(args[2], year, month);
            const qint64 open = t.restart();
            if (!balances::runAccountBalanceTable(app::state())) {
                std::fprintf(stderr, "科目余额表没有生成，没有计时。\n");
                return 1;
            }
            const qint64 command = t.elapsed();
            const balances::CommandTimes& parts = balances::lastCommandTimes();
            std::printf("打开 %lld ms\n模板复制 %lld ms\n引擎 %lld ms\n写表 %lld ms\n科目余额表命令合计 %lld ms\n打开加命令 %lld ms\n",
                        open, parts.copy, parts.engine, parts.write, command, open + command);
            return 0;
        }
        if (cmd == QLatin1String("generate") && args.size() >= 5) {
            bool okA = false, okL = false;
            const int accounts = args[3].toInt(&okA), lines = args[4].toInt(&okL);
            if (!okA || !okL || accounts < 21 || lines < 2) return usage();
            bookgen::BigBookOptions options;
            int year = 2025;
            const QStringList opts = args.mid(5);
            for (qsizetype i = 0; i < opts.size(); ++i) {
                const QString& opt = opts[i];
                if (opt == QLatin1String("--distinct")) options.distinctSummaries = true;
                else if (opt == QLatin1String("--plain")) options.plain = true;
                else if (opt == QLatin1String("--cash-items")) options.cashItems = true;
                else if (opt == QLatin1String("--system") && i + 1 < opts.size()) {
                    bool ok = false;
                    options.system = opts[++i].toInt(&ok);
                    if (!ok || (options.system != 0 && options.system != 10 && options.system != 20 && options.system != 30)) {
                        std::fprintf(stderr, "会计制度“%s”无效：可选 0 小企业会计准则，10 民间非营利组织会计制度，"
                                             "20 政府会计制度，30 村集体经济组织会计制度。\n", qPrintable(opts[i]));
                        return 2;
                    }
                } else if (opt == QLatin1String("--years") && i + 1 < opts.size()) {
                    options.years = opts[++i].toInt();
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
                } else return usage();
            }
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
            sheet::Application app;
            sheet::Workbook* wb = bookgen::buildBigBook(app, accounts, lines, year, options);
            wb->SaveAs(args[2]);
            std::printf("已生成：%s\n", qPrintable(args[2]));
            return 0;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "失败：%s\n", e.what());
        return 1;
    }
    return usage();
}
