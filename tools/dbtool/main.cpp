// dbtool: create and inspect database account sets from the command line.
//   dbtool new PATH SYSTEM    create and seed an account set as the wizard does (1, 10, 20, 30)
//   dbtool settings PATH      print what the settings loader reads
//   dbtool check PATH         the engine's check of every page of the file (exit 1 when damaged)
//   dbtool print-vouchers PATH YEAR MONTH OUT [--vouchers 记-1,记-5]
//                             the month's print-format vouchers (tools/dbtool/print.h)
//   dbtool balance FILE YEAR MONTH OUT.xlsx [--no-items] [--cross-year] [--keep-empty]
//                             导出 of 科目余额表, saved (tools/dbtool/balance.h)
//   dbtool generate OUT ACCOUNTS LINES [--system N] [--year Y] [--years 2] [--cash-items]
//                             the generated book of booktool generate with the same
//                             arguments, as a database account set (N: 1, 10, 20, 30; 1
//                             unless given; Y 2025 unless given); an existing OUT is refused
//   dbtool vouchers, save-voucher, next-number, default-date, unit-price, show-voucher,
//   delete-voucher
//                             the voucher commands (tools/dbtool/vouchers.h)
//   dbtool accounts, items    the account list and the item picker of voucher entry
//                             (tools/dbtool/lookups.h)
//   dbtool chart, add-account, rename-account, delete-account, add-item, rename-item,
//   delete-item               the chart and item commands (tools/dbtool/chart.h)
//   dbtool openings, add-item-opening, delete-item-opening, set-report-line
//                             the opening and report-line commands (tools/dbtool/openings.h)
//   dbtool balance-time FILE YEAR MONTH
//                             milliseconds of the reference scan, the balance engine and the
//                             balance page's grid fill
//                             (tools/dbtool/balancetime.h)
//   dbtool statement FILE YEAR PERIOD KIND OUT
//                             a balance sheet as its page computes it (tools/dbtool/statement.h)
//   dbtool ledger             the ledgers of the ledger pages (tools/dbtool/ledger.h)
//   dbtool template, close    voucher templates and the period-end closing (tools/dbtool/closing.h)
//   dbtool to-workbook FILE OUT
//                             the account set copied into a new workbook (tools/dbtool/toworkbook.h)

#include "database/store/creation.h"
#include "database/store/schema.h"
#include "common/accountingsystem.h"
#include "database/store/settings.h"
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

#include <QElapsedTimer>
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QStringList>
#include <QTextStream>

namespace {

QTextStream& out() {
    static QTextStream s(stdout);
    return s;
}

QTextStream& err() {
    static QTextStream s(stderr);
    return s;
}

int usage() {
    err() << "用法：dbtool new 路径 会计制度(1|10|20|30)\n"
             "      dbtool settings 路径\n"
             "      dbtool check 路径\n"
             "      dbtool print-vouchers 路径 年 月 输出文件(.pdf|.xlsm) [--vouchers 记-1,记-5]\n"
             "      dbtool balance 账套文件 年 月 输出文件.xlsx [--no-items] [--cross-year] [--keep-empty]\n"
             "      dbtool generate 输出文件 科目数 凭证行数 [--system 1|10|20|30] [--year 年度] [--years 2] [--cash-items]\n"
             "      dbtool vouchers 账套文件 年 [--month 月]\n"
             "      dbtool save-voucher 账套文件 凭证.json [--replace 年 月 凭证号]\n"
             "      dbtool next-number 账套文件 日期\n"
             "      dbtool default-date 账套文件\n"
             "      dbtool unit-price 账套文件 科目代码\n"
             "      dbtool show-voucher 账套文件 年 月 凭证号\n"
             "      dbtool delete-voucher 账套文件 年 月 凭证号\n"
             "      dbtool template 账套文件 模板序号 凭证日期\n"
             "      dbtool close 账套文件 年 月 [--save]\n"
             "      dbtool accounts 账套文件 文字\n"
             "      dbtool items 账套文件 类别(1-9) 文字\n"
             "      dbtool chart 账套文件\n"
             "      dbtool add-account 账套文件 科目代码 科目名称 [--category 科目类别] [--side 借|贷] [--move-voucher-lines]\n"
             "      dbtool rename-account 账套文件 科目代码 科目名称\n"
             "      dbtool delete-account 账套文件 科目代码\n"
             "      dbtool add-item 账套文件 项目代码 项目名称\n"
             "      dbtool rename-item 账套文件 项目代码 项目名称\n"
             "      dbtool delete-item 账套文件 项目代码\n"
             "      dbtool openings 账套文件 [--rollup]\n"
             "      dbtool add-item-opening 账套文件 科目代码 项目代码 金额\n"
             "      dbtool delete-item-opening 账套文件 科目代码 项目代码\n"
             "      dbtool set-report-line 账套文件 科目代码 报表格式(1-4) 行次(0 清空)\n"
             "      dbtool balance-time 账套文件 年 月\n"
             "      dbtool statement 账套文件 年 期间(1-12|Q1-Q4) 种类(bs-se|bs-np|cf-se|cf-np|is-se|is-np1|is-np2) 输出文件(.xlsx|.tsv|.pdf)\n"
             "      dbtool cashflow-items 账套文件 年 月 种类(cf-se|cf-np)\n"
             "      dbtool ledger 账套文件 科目代码 格式(1|2) 类型(明细账|总账) 年度(all|2024|2023-2024) 输出文件.xlsx [--item 项目代码]\n"
             "      dbtool to-workbook 账套文件 输出文件.xlsm\n";
    err().flush();
    return 2;
}

int runNew(const QString& path, const QString& systemText) {
    bool ok = false;
    const int system = systemText.toInt(&ok);
    if (!ok) {
        err() << "会计制度代码“" << systemText << "”不是数字。\n";
        return 2;
    }
    store::createAccountSet(path, system);
    db::Connection conn(path, store::accountSetRequirements());
    for (const db::TableDef& t : store::accountSetTables()) {
        const auto n = conn.scalar(QStringLiteral("SELECT count(*) FROM ") + db::quoteIdentifier(t.name));
        out() << t.name << '\t' << static_cast<qint64>(n.number()) << '\n';
    }
    return 0;
}

// The account set as the program opens it, then every page by the engine's own check.
int runCheck(const QString& path) {
    if (const QString problem = store::checkAccountSetFile(path); !problem.isEmpty()) {
        err() << problem << '\n';
        return 1;
    }
    out() << "账套文件“" << QFileInfo(path).fileName() << "”完好。\n";
    return 0;
}

QString joined(const QMap<int, int>& m) {
    QStringList parts;
    for (auto it = m.begin(); it != m.end(); ++it) parts << QStringLiteral("%1:%2").arg(it.key()).arg(it.value());
    return parts.join(QLatin1Char(' '));
}

int runSettings(const QString& path) {
    store::AccountSetSettings s;
    store::LoadAccountSetSettings(path, s);
    auto line = [](const char* label, const QString& value) { out() << label << '\t' << value << '\n'; };
    line("单位名称", s.unitName);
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
    line("各级位数", joined(s.codeTables.levelDigits));
    line("下级位数", joined(s.codeTables.nextLevelDigits));
    line("级次", joined(s.codeTables.levelNumber));
    line("凭证行数", QString::number(s.lastVoucherRow));
    line("首年", QString::number(s.firstVoucherYear));
    line("首月", QString::number(s.firstVoucherMonth));
    line("末年", QString::number(s.lastVoucherYear));
    line("末月", QString::number(s.lastVoucherMonth));
    line("报表年度", s.reportYearSet ? QString::number(s.reportYear) : QStringLiteral("（未设置）"));
    return 0;
}

// The book booktool generate makes from the same arguments (its system given in the
// database's coding), written as a database account set.
int runGenerate(const QStringList& args) {
    bool okA = false, okL = false;
    const int accounts = args[2].toInt(&okA), lines = args[3].toInt(&okL);
    if (!okA || !okL || accounts < 21 || lines < 2) return usage();
    int system = 1, year = 2025, years = 1;
    bool cashItems = false;
    for (qsizetype i = 4; i < args.size(); ++i) {
        const QString& opt = args[i];
        if (opt == QLatin1String("--cash-items")) {
            cashItems = true;
            continue;
        }
        if (i + 1 >= args.size()) return usage();
        const QString value = args[++i];
        if (opt == QLatin1String("--system")) {
            bool ok = false;
            system = value.toInt(&ok);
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
            years = value.toInt();
            if (years != 1 && years != 2) {
                err() << "年数“" << value << "”无效：可选 1 或 2。\n";
                return 2;
            }
        } else {
            return usage();
        }
    }
    QElapsedTimer t;
    t.start();
    const int workbookSystem = common::workbookCode(*common::systemOfStoreCode(system));
    const bookgen::SystemBook book = bookgen::generateSystemBook(workbookSystem, accounts, lines, year, years, false, cashItems);
    bookgen::writeDatabaseBook(book, args[1]);
    out() << "已生成：" << args[1] << "（" << book.chart.size() << " 个科目，" << book.lines.size() << " 行凭证，"
          << t.elapsed() << " ms）\n";
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // widgets for the balance page's grid that balance-time fills
    QApplication app(argc, argv);
    // The user reads the Chinese messages; the engine's English texts only when asked for
    // (QT_LOGGING_RULES="zt.db.warning=true").
    QLoggingCategory::setFilterRules(QStringLiteral("zt.db.warning=false"));
    const QStringList args = app.arguments().mid(1);
    // A path that is not valid UTF-8 would be read with replacement characters: another name.
    if (argc >= 3 && QFile::encodeName(QFile::decodeName(argv[2])) != QByteArray(argv[2])) {
        err() << "路径“" << QFile::decodeName(argv[2]) << "”不是有效的 UTF-8 文字，不能按原样使用这个文件名。\n";
        return 1;
    }
    // what saves and commands of an earlier run, killed half way, left beside the files named
    app::removeLeftoversBeside(args.mid(1));
    try {
        if (args.size() == 3 && args[0] == QLatin1String("new")) return runNew(args[1], args[2]);
        if (args.size() == 2 && args[0] == QLatin1String("settings")) return runSettings(args[1]);
        if (args.size() == 2 && args[0] == QLatin1String("check")) return runCheck(args[1]);
        if (!args.isEmpty() && args[0] == QLatin1String("print-vouchers")) return dbtool::printVouchersCommand(args);
        if (args.size() >= 4 && args[0] == QLatin1String("generate")) return runGenerate(args);
        if (!args.isEmpty() && args[0] == QLatin1String("balance")) return dbtool::balanceCommand(args);
        if (const int code = dbtool::voucherCommand(args); code >= 0) return code;
        if (const int code = dbtool::lookupCommand(args); code >= 0) return code;
        if (const int code = dbtool::chartCommand(args); code >= 0) return code;
        if (const int code = dbtool::openingsCommand(args); code >= 0) return code;
        if (const int code = dbtool::balanceTimeCommand(args); code >= 0) return code;
        if (const int code = dbtool::statementCommand(args); code >= 0) return code;
        if (const int code = dbtool::ledgerCommand(args); code >= 0) return code;
        if (const int code = dbtool::closingCommand(args); code >= 0) return code;
        if (const int code = dbtool::toWorkbookCommand(args); code >= 0) return code;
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
    return usage();
}
