/*
 * Computes a statement of results for a month or quarter of an account set and writes it as a
 * workbook, a text table or a PDF. The arguments are checked first, then the account set's
 * settings and the period go into the shared AppState, from which resultRequest builds the
 * request. The computed cells feed each of the three outputs, chosen by the file's suffix. Wrong
 * arguments give 2, a stop in the work gives 1.
 */
#include "tools/dbtool/incomestatement.h"

#include "app/core/accountsets.h"
#include "app/core/appstate.h"
#include "app/core/attach.h"
#include "database/books/query.h"
#include "database/statements/activity.h"
#include "database/statements/income.h"
#include "database/statements/incomeexport.h"
#include "database/statements/ui/resultcommands.h"
#include "database/store/schema.h"
#include "database/store/settings.h"
#include "database/window/periods.h"
#include "platform/db/db.h"
#include "platform/sheet/model.h"
#include "platform/ui/core/dialogs.h"
#include "tools/booktool/answerer.h"
#include "tools/dbtool/statement.h"
#include "tools/cli/outputs.h"

#include <QFileInfo>
#include <QSaveFile>
#include <cstdio>

namespace dbtool {

namespace {

// Other kinds make incomeStatementCommand return -1 rather than usage, which leaves the word
// statement open to another command.
bool isResultKind(const QString& k) {
    return k == QLatin1String("is-se") || k == QLatin1String("is-np1") || k == QLatin1String("is-np2");
}

int usage() {
    std::fprintf(stderr, "用法：dbtool statement 账套文件 年 期间(1-12|Q1-Q4) 种类(is-se|is-np1|is-np2) 输出文件(.xlsx|.tsv|.pdf) [--item 项目代码]\n");
    return 2;
}

// QSaveFile writes to a temporary file and replaces the target on commit, so a failed write leaves
// an existing file as it was.
bool writeTsv(const QString& path, const dbstatements::CellTable& cells) {
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return false;
    for (const QStringList& row : cells) f.write((row.join(QLatin1Char('\t')) + QLatin1Char('\n')).toUtf8());
    return f.commit();
}

// The picker's list entry of an item: its full name, or none when 项目核算表 has no such item.
std::optional<QString> itemFullName(const QString& mdbPath, const QString& code) {
    db::Connection c(mdbPath, store::accountSetRequirements());
    // The code is bound as a parameter, so quotes in it cannot change the statement.
    dbbooks::Query q(c, QStringLiteral("SELECT 项目代码及全名称 FROM 项目核算表 WHERE 项目代码=?1"));
    q.bind(1, dbbooks::Field::text(code));
    if (!q.next()) return std::nullopt;
    const QString all = q.field(0).text();
    const int tab = all.indexOf(QLatin1Char('\t'));
    // The column holds the code, a tab and the full name. With the tab at index 5 the name starts
    // at 6; text without a tab is returned whole.
    return tab < 0 ? all : all.mid(tab + 1);
}

} // namespace

int incomeStatementCommand(const QStringList& args) {
    if (args.size() < 5 || args[0] != QLatin1String("statement") || !isResultKind(args[4])) return -1;
    const QString kind = args[4];
    QString item;
    // An item is accepted for is-se alone. Eight words with another kind or option fall to the
    // branch below and, not being six, end in usage.
    if (args.size() == 8 && args[6] == QLatin1String("--item") && kind == QLatin1String("is-se")) item = args[7];
    else if (args.size() != 6) return usage();
    // An empty code after --item would otherwise pass for no item and give the statement of the
    // whole unit.
    if (args.size() == 8 && item.isEmpty()) return usage();
    const QString out = args[5], suffix = QFileInfo(out).suffix().toLower();
    bool okYear = false, okMonth = false;
    const int year = args[2].toInt(&okYear);
    int quarter = 0;
    // Q3 gives quarter 3 and so month 9 below. Q5 clears okMonth. Q0 or Qx leaves quarter at 0, so
    // the whole text is parsed as a month, which fails as well.
    if (args[3].size() == 2 && args[3].at(0).toUpper() == QLatin1Char('Q')) {
        quarter = args[3].mid(1).toInt(&okMonth);
        okMonth = okMonth && quarter >= 1 && quarter <= 4;
    }
    const int month = quarter ? 3 * quarter : args[3].toInt(&okMonth);
    if (!okYear || year < 1 || !okMonth || month < 1 || month > 12) {
        std::fprintf(stderr, "期间“%s %s”无效：年为正整数，期间为月 1 到 12 或季度 Q1 到 Q4。\n", qPrintable(args[2]), qPrintable(args[3]));
        return 2;
    }
    if (suffix != QLatin1String("xlsx") && suffix != QLatin1String("tsv") && suffix != QLatin1String("pdf")) return usage();
    // the same words for a missing file, a folder or a foreign file as every command
    if (const QString why = db::checkDatabaseFile(args[1]); !why.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(why));
        return 1;
    }
    booktool::ConsoleAnswerer console(ui::vbNo);
    // Turned away before the state is touched or anything is computed; the tsv and pdf outputs of
    // this kind go on.
    if (kind == QLatin1String("is-np2") && suffix == QLatin1String("xlsx")) {
        ui::MsgBox(dbstatements::kNotEnabledMessage, ui::vbOKOnly);
        return 1;
    }
    app::AppState& as = app::state();
    // The path is made absolute, so later use of the state does not depend on the working
    // directory.
    as.params.g_mdbPath = QFileInfo(args[1]).absoluteFilePath();
    store::AccountSetSettings settings;
    store::LoadAccountSetSettings(as.params.g_mdbPath, settings);
    app::takeDatabaseSettings(settings);
    // the period dialog's confirmation on the page
    as.period.g_reportYear = year;
    // The end month is the quarter's last: Q3 covers 7 to 9 with quarter 3, while month 5 covers 5
    // to 5 with quarter 0.
    as.period.g_reportEndMonth = month;
    as.period.g_reportStartMonth = quarter ? 3 * quarter - 2 : month;
    as.period.g_reportQuarter = std::int16_t(quarter);
    QString itemName;
    if (!item.isEmpty()) {
        // An unknown item stops here, before the statement is computed.
        const std::optional<QString> name = itemFullName(as.params.g_mdbPath, item);
        if (!name) {
            std::fprintf(stderr, "辅助核算项目“%s”不在项目核算表中。\n", qPrintable(item));
            return 1;
        }
        // The heading shows code and name together; without an item itemName stays empty.
        itemName = item + QLatin1Char(' ') + *name;
    }
    std::optional<dbstatements::CellTable> cells;
    if (kind == QLatin1String("is-se")) {
        // takeResult gives no cells when the computation stopped, and the test below then ends
        // with 1 before a file is written.
        cells = dbstatementsui::takeResult(as, dbstatements::computeIncome(dbstatementsui::resultRequest(as, item)));
    } else {
        cells = dbstatementsui::takeResult(
            as, dbstatements::computeActivity(
                    kind == QLatin1String("is-np1") ? dbstatements::ActivityLayout::Split : dbstatements::ActivityLayout::Totals,
                    dbstatementsui::resultRequest(as)));
    }
    if (!cells) return 1;
    if (suffix == QLatin1String("pdf")) {
        // a project statement prints under the plain title, with the unit name alone
        const dbstatements::StatementPrint print = kind == QLatin1String("is-se")    ? dbstatements::StatementPrint::IncomeStatement
                                                   : kind == QLatin1String("is-np1") ? dbstatements::StatementPrint::ActivityFirstLayout
                                                                                     : dbstatements::StatementPrint::ActivitySecondLayout;
        if (!writeStatementPdf(out, print, *cells, dbwindow::periodText(dbwindow::PeriodText::C, year, month), as.params.g_unitName))
            return 1;
        std::printf("已保存：%s\n", qPrintable(out));
        return 0;
    }
    // The table is written as computed, without heading, period or unit name.
    if (suffix == QLatin1String("tsv")) {
        if (!writeTsv(out, *cells)) {
            std::fprintf(stderr, "无法写出“%s”。\n", qPrintable(out));
            return 1;
        }
        std::printf("已保存：%s\n", qPrintable(out));
        return 0;
    }
    // The item name appears in the workbook's unit line, so a project statement can be told from
    // that of the whole unit.
    const dbstatements::IncomeHeading heading{dbwindow::periodText(dbwindow::PeriodText::C, year, month),
                                              dbstatements::incomeUnitLine(as.params.g_unitName, itemName)};
    sheet::Application& xl = app::spreadsheetApplication();
    // Since is-np2 with xlsx was refused earlier, exportActivity is reached by is-np1 alone.
    sheet::Workbook* wb = kind == QLatin1String("is-se") ? dbstatements::exportIncome(xl, *cells, heading, ui::facadeTalk())
                                                         : dbstatements::exportActivity(xl, *cells, heading, ui::facadeTalk());
    if (!wb) return 1;
    cli::saveAs(*wb, out);
    std::printf("已保存：%s\n", qPrintable(out));
    return 0;
}

} // namespace dbtool
