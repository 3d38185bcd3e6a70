// dbtool: a database account set's commands from the command line, on the same computing code
// as the working window's pages. The commands, their arguments and what each does are the
// table at the end of this file (dbtool without arguments prints it); the larger ones live in
// the files beside this one.

#include "database/store/creation.h"
#include "database/store/schema.h"
#include "common/accountingsystem.h"
#include "database/store/settings.h"
#include "database/vouchers/itemcheck.h"
#include "platform/db/db.h"
#include "app/core/accountsets.h"
#include "tools/bookgen/dbbook.h"
#include "tools/bookgen/systembook.h"
#include "tools/dbtool/balance.h"
#include "tools/dbtool/balancetime.h"
#include "tools/dbtool/ledger.h"
#include "tools/dbtool/lookups.h"
#include "tools/dbtool/chart.h"
#include "tools/dbtool/closing.h"
#include "tools/dbtool/openings.h"
#include "tools/dbtool/print.h"
#include "tools/dbtool/statement.h"
#include "tools/dbtool/vouchers.h"
#include "tools/dbtool/toworkbook.h"
#include "tools/cli/commandtable.h"
#include "tools/cli/outputs.h"

#include <QElapsedTimer>
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTextStream>

namespace {

// One stream, built on first use and shared by the functions here, so that their output goes
// through a single buffer and keeps its order; what is still buffered is written when the stream
// is destroyed at exit.
QTextStream& out() {
    static QTextStream s(stdout);
    return s;
}

QTextStream& err() {
    static QTextStream s(stderr);
    return s;
}

// Declared ahead because the functions below fall back on it, while its body needs kCommands,
// which in turn names those functions as handlers.
int commandUsage(const QString& name);

// Creates the account set, then opens the finished file anew with the requirements the other
// commands use. The counts printed are therefore read back from the file, not taken from the
// creation step.
int runNew(const QString& path, const QString& systemText) {
    bool ok = false;
    const int system = systemText.toInt(&ok);
    // Only the form of the number is tested here, since toInt gives 0 for text such as "abc" and
    // ok alone tells that from a typed 0. The number itself goes to createAccountSet as given.
    if (!ok) {
        err() << "会计制度代码“" << systemText << "”不是数字。\n";
        return 2;
    }
    store::createAccountSet(path, system);
    db::Connection conn(path, store::accountSetRequirements());
    for (const db::TableDef& t : store::accountSetTables()) {
        // A table name cannot be bound as a parameter, so it is joined into the statement and has
        // to be quoted as an identifier.
        const auto n = conn.scalar(QStringLiteral("SELECT count(*) FROM ") + db::quoteIdentifier(t.name));
        out() << t.name << '\t' << static_cast<qint64>(n.number()) << '\n';
    }
    return 0;
}

// The account set as the program opens it, then the engine's full check of every page and index,
// then the lines whose account the chart lacks and those whose 核算项目 is no item of their
// account (exit 3).
int runCheck(const QString& path) {
    // A problem found here ends the check with exit code 1 before the connection below is opened,
    // so the voucher line searches run only on a file that passed.
    if (const QString problem = store::checkAccountSetFile(path); !problem.isEmpty()) {
        err() << problem << '\n';
        return 1;
    }
    int unknown = 0, total = 0;
    QStringList lost, faults;
    {
        // The connection lives only in this block. The two lists and totals are declared outside
        // it, so the report is written after the file has been closed.
        db::Connection c(path, store::accountSetRequirements());
        // At most 50 lines are asked for, while the total comes back through the pointer; the
        // report needs both to say how many lines it leaves out.
        lost = dbvouchers::unknownAccountLines(c, 50, &unknown);
        faults = dbvouchers::itemFaultLines(c, 50, &total);
    }
    const QString name = QFileInfo(path).fileName();
    // Shared by the two reports below; all is the full number of faulty lines, of which lines may
    // hold only the first part.
    auto list = [](const QStringList& lines, int all) {
        // a stored code may hold a line break or a direction override: shown, not obeyed
        for (const QString& f : lines) err() << "  " << cli::shownEscaped(f) << '\n';
        // With 73 faulty lines and 50 of them listed, this adds that 23 more exist; when the list
        // is complete nothing is added.
        if (all > lines.size()) err() << "  …… 另有 " << (all - lines.size()) << " 行\n";
    };
    // Neither report returns by itself, so a file with both kinds of fault shows both lists before
    // the common exit code 3 below.
    if (unknown > 0) {
        err() << "账套文件“" << name << "”的页面和索引完好，但凭证表中有 " << unknown
              << " 行的科目不在科目设置表中，科目余额表和报表在这些行上停止计算：\n";
        list(lost, unknown);
    }
    if (total > 0) {
        err() << "账套文件“" << name << "”的页面和索引完好，但凭证表中有 " << total
              << " 行的核算项目不是其科目的核算项目，科目余额表中这些金额不在该科目的任何项目行下：\n";
        list(faults, total);
    }
    if (unknown > 0 || total > 0) {
        // Adding an account on the chart page can only cure lines whose account is missing, so
        // that advice is given only when unknown is above 0; a wrong item has to be corrected in
        // the voucher.
        err() << "请在凭证查询页修改这些凭证" << (unknown > 0 ? "，或在会计科目页增加缺少的科目" : "") << "。\n";
        return 3;
    }
    out() << "账套文件“" << name << "”完好。\n";
    return 0;
}

// Writes key:value pairs parted by spaces. QMap iterates in ascending key order, so a map of 2 to
// 2 and 1 to 4 gives "1:4 2:2", and an empty map gives an empty string.
QString joined(const QMap<int, int>& m) {
    QStringList parts;
    for (auto it = m.begin(); it != m.end(); ++it) parts << QStringLiteral("%1:%2").arg(it.key()).arg(it.value());
    return parts.join(QLatin1Char(' '));
}

// Loads the settings once and prints one line for each, label and value parted by a tab. The
// loader takes the path, so no connection is opened here.
int runSettings(const QString& path) {
    store::AccountSetSettings s;
    store::LoadAccountSetSettings(path, s);
    auto line = [](const char* label, const QString& value) { out() << label << '\t' << value << '\n'; };
    line("单位名称", s.unitName);
    // The signers are told apart only by their place in the array: 0 to 2 in reportSigners and 0
    // to 4 in signatories. A change of order there has to be followed in these labels.
    line("企业负责人", s.reportSigners[0]);
    line("会计机构负责人", s.reportSigners[1]);
    line("制表人", s.reportSigners[2]);
    line("财务主管", s.signatories[0]);
    line("记账", s.signatories[1]);
    line("复核", s.signatories[2]);
    line("出纳", s.signatories[3]);
    line("制单", s.signatories[4]);
    line("取消墨枢软件字样", QString::number(s.hideBrandMark));
    line("凭证字", s.voucherWord);
    line("打印凭证纸选项", QString::number(s.voucherPaperStyle));
    line("会计制度", QString::number(s.accountingSystem));
    line("科目代码结构", s.codeStructure);
    // The three digit tables are printed beside the code structure text, so that the structure and
    // the tables loaded with it can be compared.
    line("各级位数", joined(s.codeTables.levelDigits));
    line("下级位数", joined(s.codeTables.nextLevelDigits));
    line("级次", joined(s.codeTables.levelNumber));
    line("凭证行数", QString::number(s.lastVoucherRow));
    line("首年", QString::number(s.firstVoucherYear));
    line("首月", QString::number(s.firstVoucherMonth));
    line("末年", QString::number(s.lastVoucherYear));
    line("末月", QString::number(s.lastVoucherMonth));
    // reportYear counts only when reportYearSet is true; otherwise the line says that the year is
    // not set instead of showing a number.
    line("报表年度", s.reportYearSet ? QString::number(s.reportYear) : QStringLiteral("（未设置）"));
    return 0;
}

// The book booktool generate makes from the same arguments (its system given in the
// database's coding), written as a database account set.
int runGenerate(const QStringList& args) {
    // args[2] and args[3] are the account and voucher line numbers as typed. They are checked
    // together before the options, so a bad count is reported first even when an option is wrong
    // too.
    const bookgen::BookCounts counts = bookgen::bookCounts(args[2], args[3]);
    if (!counts.problem.isEmpty()) {
        err() << counts.problem << '\n';
        return 2;
    }
    const int accounts = counts.accounts, lines = counts.lines;
    // These values hold when an option is left out. An option given twice simply overwrites its
    // variable, so the last one counts.
    int system = 1, year = 2025, years = 1;
    bool cashItems = false;
    for (qsizetype i = 4; i < args.size(); ++i) {
        const QString& opt = args[i];
        // The only option without a value, so it is handled before the step below that takes the
        // next argument; otherwise it would swallow the option after it.
        if (opt == QLatin1String("--cash-items")) {
            cashItems = true;
            continue;
        }
        // An option at the very end has no value to read, so the usage is shown instead of reading
        // past the list.
        if (i + 1 >= args.size()) return commandUsage(args[0]);
        // Moves i onto the value, and the loop's own step then goes on to the next option: with
        // --year at 4 its value is at 5 and the loop continues at 6.
        const QString value = args[++i];
        if (opt == QLatin1String("--system")) {
            bool ok = false;
            system = value.toInt(&ok);
            // Besides being a number, the code must be one systemOfStoreCode knows. The
            // dereference after the loop relies on this test.
            if (!ok || !common::systemOfStoreCode(system)) {
                err() << "会计制度“" << value << "”无效：可选 1 小企业会计准则，10 民间非营利组织会计制度，"
                                                 "20 政府会计制度，30 村集体经济组织会计制度。\n";
                return 2;
            }
        } else if (opt == QLatin1String("--year")) {
            const std::optional<int> y = bookgen::bookYear(value);
            if (!y) {
                err() << bookgen::badYearText(value) << '\n';
                return 2;
            }
            year = *y;
        } else if (opt == QLatin1String("--years")) {
            // Text that is no number becomes 0 and is refused by the same test as 3 or -1, so no
            // separate flag is needed.
            years = value.toInt();
            if (years != 1 && years != 2) {
                err() << "年数“" << value << "”无效：可选 1 或 2。\n";
                return 2;
            }
        } else {
            // Reached by any other word with an argument after it, a stray plain argument
            // included.
            return commandUsage(args[0]);
        }
    }
    // Started after the arguments are settled, so the time printed at the end covers generating
    // the book and writing the file.
    QElapsedTimer t;
    t.start();
    // The generator takes the workbook's coding of the system while --system uses the database's,
    // so the code is translated here. The optional holds a value because a typed code was tested
    // above and the default 1 is a listed code.
    const int workbookSystem = common::workbookCode(*common::systemOfStoreCode(system));
    const bookgen::SystemBook book = bookgen::generateSystemBook(workbookSystem, accounts, lines, year, years, false, cashItems);
    bookgen::writeDatabaseBook(book, args[1]);
    out() << "已生成：" << args[1] << "（" << book.chart.size() << " 个科目，" << book.lines.size() << " 行凭证，"
          << t.elapsed() << " ms）\n";
    return 0;
}

// These four adapt the functions above to the handler form of the table and guard their indexing:
// args counts the command name, so new needs exactly 3. A wrong count shows the command's usage.
int newCommand(const QStringList& args) { return args.size() == 3 ? runNew(args[1], args[2]) : commandUsage(args[0]); }
int settingsCommand(const QStringList& args) { return args.size() == 2 ? runSettings(args[1]) : commandUsage(args[0]); }
int checkCommand(const QStringList& args) { return args.size() == 2 ? runCheck(args[1]) : commandUsage(args[0]); }
// A minimum instead of an exact count, because options may follow the three required arguments;
// runGenerate reads them from index 4 on.
int generateCommand(const QStringList& args) { return args.size() >= 4 ? runGenerate(args) : commandUsage(args[0]); }

using cli::Group;
// Grouped by what a user does; within a group in the order a user meets them.
const cli::Command kCommands[] = {
    // keep books
    {"new", Group::KeepBooks, "路径 会计制度(1|10|20|30)", "按新建向导建立并填好一个数据库账套，列出各表的行数", newCommand, {.at = 1}},
    {"settings", Group::KeepBooks, "路径", "设置读取程序读到的账套设置", settingsCommand},
    {"check", Group::KeepBooks, "路径", "按程序打开的方式检查账套文件，再完整检查每一页和每个索引（损坏时说明发现的问题，退出码 1），再找出科目不在科目设置表中的凭证行和核算项目不是其科目核算项目的凭证行（退出码 3）", checkCommand},
    {"vouchers", Group::KeepBooks, "账套文件 年 [--month 月]", "一年（或一月）的凭证行，按规范顺序", dbtool::voucherCommand},
    {"save-voucher", Group::KeepBooks, "账套文件 凭证.json [--replace 年 月 凭证号]", "像“保存并新增”（或“保存修改”）那样保存一张凭证（" ZT_VOUCHER_NUMBER_FORM "）", dbtool::voucherCommand},
    {"next-number", Group::KeepBooks, "账套文件 日期", "录入页为该日期提出的凭证号", dbtool::voucherCommand},
    {"default-date", Group::KeepBooks, "账套文件", "新的录入页显示的日期", dbtool::voucherCommand},
    {"unit-price", Group::KeepBooks, "账套文件 科目代码", "一个科目的发出单价", dbtool::voucherCommand},
    {"show-voucher", Group::KeepBooks, "账套文件 年 月 凭证号", "凭证查看窗口显示的一张凭证（" ZT_VOUCHER_NUMBER_FORM "）", dbtool::voucherCommand},
    {"delete-voucher", Group::KeepBooks, "账套文件 年 月 凭证号", "像查询页的“删除”那样删除一张凭证（" ZT_VOUCHER_NUMBER_FORM "）", dbtool::voucherCommand},
    {"template", Group::KeepBooks, "账套文件 模板序号 凭证日期", "凭证模板按该日期写入录入表格的样子", dbtool::closingCommand},
    {"print-vouchers", Group::KeepBooks, "账套文件 年 月 输出文件(.pdf|.xlsm) [--vouchers 记-1,记-5]", "本月（或所列）凭证的打印格式，写成 PDF 或保存打印工作簿", dbtool::printVouchersCommand, {.at = 4, .apart = true}},
    {"accounts", Group::KeepBooks, "账套文件 文字", "凭证录入的科目列表为该文字列出的科目", dbtool::lookupCommand},
    {"items", Group::KeepBooks, "账套文件 类别(1-9) 文字", "凭证录入的项目选择窗口为该文字列出的项目", dbtool::lookupCommand},
    {"chart", Group::KeepBooks, "账套文件", "会计科目页的各行", dbtool::chartCommand},
    {"add-account", Group::KeepBooks, "账套文件 科目代码 科目名称 [--category 科目类别] [--side 借|贷] [--move-voucher-lines]", "增加一个科目", dbtool::chartCommand},
    {"rename-account", Group::KeepBooks, "账套文件 科目代码 科目名称", "修改一个科目的名称", dbtool::chartCommand},
    {"delete-account", Group::KeepBooks, "账套文件 科目代码", "删除一个科目（提问答“是”）", dbtool::chartCommand},
    {"add-item", Group::KeepBooks, "账套文件 项目代码 项目名称", "增加一个核算项目", dbtool::chartCommand},
    {"rename-item", Group::KeepBooks, "账套文件 项目代码 项目名称", "修改一个核算项目的名称", dbtool::chartCommand},
    {"delete-item", Group::KeepBooks, "账套文件 项目代码", "删除一个核算项目（提问答“是”）", dbtool::chartCommand},
    {"openings", Group::KeepBooks, "账套文件 [--rollup]", "期初余额的试算平衡和与下级合计不符的上级科目（--rollup 汇总并保存）", dbtool::openingsCommand},
    {"add-item-opening", Group::KeepBooks, "账套文件 科目代码 项目代码 金额", "增加一个项目的期初余额", dbtool::openingsCommand},
    {"delete-item-opening", Group::KeepBooks, "账套文件 科目代码 项目代码", "删除一个项目的期初余额", dbtool::openingsCommand},
    {"set-report-line", Group::KeepBooks, "账套文件 科目代码 报表格式(1-4) 行次(0 清空)", "设置科目在报表中的行次", dbtool::openingsCommand},
    // reports
    {"balance", Group::Reports, "账套文件 年 月 输出文件.xlsx [--no-items] [--cross-year] [--keep-empty]", "科目余额表页的导出", dbtool::balanceCommand, {.at = 4, .apart = true}},
    {"statement", Group::Reports, "账套文件 年 期间(1-12|Q1-Q4) 种类(bs-se|bs-np|cf-se|cf-np|is-se|is-np1|is-np2) 输出文件(.xlsx|.tsv|.pdf) [--item 项目代码]",
     "报表页算出的资产负债表、现金流量表或利润表（业务活动表）：导出、表格文字或打印", dbtool::statementCommand, {.at = 5, .apart = true}},
    {"cashflow-items", Group::Reports, "账套文件 年 月 种类(cf-se|cf-np)", "到本月为止每一现金行的现金流量项目", dbtool::statementCommand},
    // ledgers
    {"ledger", Group::Ledgers, "账套文件 科目代码 格式(1|2) 类型(明细账|总账) 年度(all|2024|2023-2024) 输出文件.xlsx [--item 项目代码]", "账簿页生成的明细账或总账", dbtool::ledgerCommand, {.at = 6, .apart = true}},
    // period end
    {"close", Group::PeriodEnd, "账套文件 年 月 [--save]", "本月的损益结转凭证（--save 保存）", dbtool::closingCommand},
    // conversion
    {"to-workbook", Group::Conversion, "账套文件 输出文件.xlsm", "把数据库账套复制为新的工作簿账套", dbtool::toWorkbookCommand, {.at = 2, .apart = true}},
    // timing
    {"balance-time", Group::Timing, "账套文件 年 月", "凭证表扫描、余额引擎和余额表页填表的毫秒数", dbtool::balanceTimeCommand},
    // generation
    {"generate", Group::Generation, "输出文件 科目数 凭证行数 [--system 1|10|20|30] [--year 年度] [--years 2] [--cash-items]",
     "booktool generate 用同样参数生成的账套，写成数据库账套（已有的输出文件不覆盖）", generateCommand, {.at = 1}},
};

// Finds the command by name in the table, so the usage shown is built from the entry that dispatch
// uses. The result 2 lets a handler return this call directly.
int commandUsage(const QString& name) {
    for (const cli::Command& c : kCommands)
        if (name == QLatin1String(c.name)) err() << "用法：\n" << cli::commandUsage(QStringLiteral("dbtool"), c);
    // Pushes the buffered text out at once instead of leaving it until the stream is destroyed at
    // exit.
    err().flush();
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    cli::keepFreedMemory();
    // Has to come before the QApplication, which chooses its platform plugin when it is built.
    // With offscreen the tool runs without a display; a platform already set in the environment is
    // kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // widgets for the balance page's grid that balance-time fills
    QApplication app(argc, argv);
    cli::leaveEngineTextsOut();
    // Without the program name, args[0] is the command and args[1] its first argument, the file
    // for the commands in the table; the handlers count on these positions.
    const QStringList args = app.arguments().mid(1);
    // A path that is not valid UTF-8 would be read with replacement characters: another name.
    if (argc >= 3 && QFile::encodeName(QFile::decodeName(argv[2])) != QByteArray(argv[2])) {
        err() << "路径“" << QFile::decodeName(argv[2]) << "”不是有效的 UTF-8 文字，不能按原样使用这个文件名。\n";
        return 1;
    }
    // what saves and commands of an earlier run, killed half way, left beside the files named
    app::removeLeftoversBeside(args.mid(1));
    // Handlers may let errors through: they end here as a message on stderr and exit code 1. The
    // clauses are tried in order, so the two types with their own message text stand before
    // std::exception.
    try {
        return cli::dispatch(QStringLiteral("dbtool"), kCommands, args);
    } catch (const db::Error& e) {
        err() << e.message() << '\n';
        return 1;
    } catch (const vb::VbError& e) {
        err() << e.description() << '\n';
        return 1;
    } catch (const std::exception& e) {
        err() << "失败：" << QString::fromUtf8(e.what()) << '\n';
        return 1;
    }
}
