/*
 * Turns command-line words into one financial statement of an account set and writes it as a
 * workbook, a tab-separated text or a PDF, chosen by the output file's suffix. Arguments are
 * checked first, then the database file; after that the shared application state is filled with
 * path, settings and period, because the fillers and exporters take their input from it. Cash-flow
 * kinds then run and return in their own branch, while balance sheets are computed as lines,
 * tested for balance and written. A separate listing shows which item each cash line falls under
 * and bypasses the shared state. Exit codes are 2 for bad arguments, 1 for a failure and 3 for a
 * balance sheet that was written but does not balance.
 */
#include "tools/dbtool/statement.h"

#include "platform/db/db.h"
#include "app/core/accountsets.h"
#include "app/core/appstate.h"
#include "app/core/attach.h"
#include "database/statements/cashflow.h"
#include "database/statements/cashflowexport.h"
#include "database/statements/ui/sheetruns.h"
#include "database/statements/statementprint.h"
#include "database/statements/ui/resultcommands.h"
#include "database/store/settings.h"
#include "database/window/periods.h"
#include "platform/print/painterprinter.h"
#include "platform/sheet/model.h"
#include "platform/ui/core/dialogs.h"
#include "tools/booktool/answerer.h"
#include "tools/dbtool/incomestatement.h"
#include "tools/cli/outputs.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <cstdio>

namespace dbtool {

namespace {

int usage() {
    std::fprintf(stderr, "用法：dbtool statement 账套文件 年 期间(1-12|Q1-Q4) 种类(bs-se|bs-np|cf-se|cf-np|is-se|is-np1|is-np2) 输出文件(.xlsx|.tsv|.pdf) [--item 项目代码]\n");
    return 2;
}

// QSaveFile writes to a temporary file and puts it in place at commit, so a failed open or write
// leaves an existing file at path as it was. The results of the single writes need no check, since
// commit returns false after a write error.
bool writeTsv(const QString& path, const dbstatements::CellTable& cells) {
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return false;
    for (const QStringList& row : cells) f.write((row.join(QLatin1Char('\t')) + QLatin1Char('\n')).toUtf8());
    return f.commit();
}

} // namespace

// Only print::PrintError is turned into a message and false; another exception passes through to
// the caller. The layout for kind supplies the document name before the drawing starts, so both
// calls must be given the same kind.
bool writeStatementPdf(const QString& path, dbstatements::StatementPrint kind, const dbstatements::CellTable& cells,
                       const QString& periodCaption, const QString& unitName) {
    try {
        print::PdfPrinter pdf(path, dbstatements::statementPrintLayout(kind).documentName);
        dbstatements::printStatement(pdf, kind, cells, periodCaption, unitName);
    } catch (const print::PrintError& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return false;
    }
    return true;
}

namespace {

int cashFlowItemsCommand(const QStringList& args) {
    bool okYear = false, okMonth = false;
    // The size test guards each index: with a wrong argument count nothing is read from args and
    // both flags stay false.
    const int year = args.size() == 5 ? args[2].toInt(&okYear) : 0, month = args.size() == 5 ? args[3].toInt(&okMonth) : 0;
    if (args.size() != 5 || !okYear || year < 1 || !okMonth || month < 1 || month > 12 ||
        (args[4] != QLatin1String("cf-se") && args[4] != QLatin1String("cf-np"))) {
        std::fprintf(stderr, "用法：dbtool cashflow-items 账套文件 年 月(1-12) 种类(cf-se|cf-np)\n");
        return 2;
    }
    // the same words for a missing file, a folder or a foreign file as every command
    if (const QString why = db::checkDatabaseFile(args[1]); !why.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(why));
        return 1;
    }
    const dbstatements::CashFlowForm form =
        args[4] == QLatin1String("cf-se") ? dbstatements::CashFlowForm::SmallEnterprise : dbstatements::CashFlowForm::NonProfit;
    // lines and items run in parallel, items[i] describing lines[i], so neither may be filtered or
    // sorted before the loop. Receivables from before the year are read for the non-profit form;
    // the small-enterprise form gets an empty value.
    const std::vector<dbstatements::CashVoucherLine> lines = dbstatements::readCashVoucherLines(args[1], year, month);
    const std::vector<dbstatements::CashItem> items =
        dbstatements::cashFlowItems(form, dbstatements::cashAccountsSystem(args[1]), lines,
                                    form == dbstatements::CashFlowForm::NonProfit ? dbstatements::readReceivablesBefore(args[1], year)
                                                                                 : accounting::ReceivableIncome());
    QByteArray out;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const dbstatements::CashVoucherLine& l = lines[i];
        if (!items[i].cash) continue;
        // The debit is taken when present, otherwise the credit, otherwise a default Amount. The
        // printed columns do not say which side the amount came from.
        const common::Amount a = l.debit ? *l.debit : l.credit.value_or(common::Amount());
        QString item, how = QStringLiteral("none");
        // A stored item wins over an assigned one, and a cash line with neither is still printed,
        // with an empty item and "none".
        if (items[i].stored) item = *items[i].stored, how = QStringLiteral("stored");
        else if (items[i].assigned) item = QString::number(*items[i].assigned), how = QStringLiteral("assigned");
        out += QStringList{l.date, l.voucher, l.lineNo, l.code, a.standardText(), item, how}.join(QLatin1Char('\t')).toUtf8() + '\n';
    }
    std::fwrite(out.constData(), 1, std::size_t(out.size()), stdout);
    return 0;
}

} // namespace

int statementCommand(const QStringList& args) {
    if (!args.isEmpty() && args[0] == QLatin1String("cashflow-items")) return cashFlowItemsCommand(args);
    if (args.isEmpty() || args[0] != QLatin1String("statement")) return -1;
    // This must come before the count check: the results statements accept an extra --item pair,
    // which the test for exactly six arguments would refuse. A negative code means the kind is not
    // one of theirs.
    if (const int code = incomeStatementCommand(args); code >= 0) return code;
    if (args.size() != 6) return usage();
    bool okYear = false, okMonth = false;
    const QString kind = args[4], out = args[5];
    const bool cashFlow = kind == QLatin1String("cf-se") || kind == QLatin1String("cf-np");
    const int year = args[2].toInt(&okYear);
    int quarter = 0;
    // A quarter is recognised for cash-flow kinds only, in either letter case. Q5 gives quarter 5
    // and clears okMonth, so it is refused below; Q0 leaves quarter at 0, and the plain number
    // parse then fails on "Q0".
    if (cashFlow && args[3].size() == 2 && args[3].at(0).toUpper() == QLatin1Char('Q')) {
        quarter = args[3].mid(1).toInt(&okMonth);
        okMonth = okMonth && quarter >= 1 && quarter <= 4;
    }
    // A quarter stands for its last month, so Q2 gives 6. Without a quarter this parse sets
    // okMonth itself.
    const int month = quarter ? 3 * quarter : args[3].toInt(&okMonth);
    const QString suffix = QFileInfo(out).suffix().toLower();
    if (!okYear || year < 1 || !okMonth || month < 1 || month > 12) {
        std::fprintf(stderr, "期间“%s %s”无效：年为正整数，月为 1 到 12（现金流量表另可 Q1 到 Q4）。\n", qPrintable(args[2]), qPrintable(args[3]));
        return 2;
    }
    if (kind != QLatin1String("bs-se") && kind != QLatin1String("bs-np") && !cashFlow) {
        std::fprintf(stderr, "种类“%s”无效：bs-se 会小企01表，bs-np 会民非01表，cf-se 会小企03表，cf-np 会民非03表。\n", qPrintable(kind));
        return 2;
    }
    if (suffix != QLatin1String("xlsx") && suffix != QLatin1String("tsv") && suffix != QLatin1String("pdf")) return usage();
    // the same words for a missing file, a folder or a foreign file as every command
    if (const QString why = db::checkDatabaseFile(args[1]); !why.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(why));
        return 1;
    }
    // messages printed; a question is declined
    booktool::ConsoleAnswerer console(ui::vbNo);
    // Cash-flow kinds also get NonProfit here, which has no effect because their branch returns
    // before form is read.
    const dbstatements::SheetForm form =
        kind == QLatin1String("bs-se") ? dbstatements::SheetForm::SmallEnterprise : dbstatements::SheetForm::NonProfit;
    app::AppState& as = app::state();
    as.params.g_mdbPath = QFileInfo(args[1]).absoluteFilePath();
    // the period dialog's confirmation on the page
    store::AccountSetSettings settings;
    // Settings are loaded and handed to the application state before any filler runs, and the unit
    // name for the captions is read from that state later.
    store::LoadAccountSetSettings(as.params.g_mdbPath, settings);
    app::takeDatabaseSettings(settings);
    as.flags.g_showAuxDetail = 0;
    as.period.g_reportYear = year;
    as.period.g_reportEndMonth = month;
    // A balance sheet starts and ends in the same month; the cash-flow branch overrides the start
    // for a quarter.
    as.period.g_reportStartMonth = month;
    const QString label = dbwindow::periodText(dbwindow::PeriodText::B, year, month);
    if (cashFlow) {
        // Q3 has month 9 and starts at 3 * 3 - 2 = 7, covering July to September. A single month
        // starts at itself and stores quarter 0.
        as.period.g_reportStartMonth = quarter ? 3 * quarter - 2 : month;
        as.period.g_reportQuarter = std::int16_t(quarter);
        as.flags.g_statementRun = -1;
        const dbstatements::CashFlowForm cashForm =
            kind == QLatin1String("cf-se") ? dbstatements::CashFlowForm::SmallEnterprise : dbstatements::CashFlowForm::NonProfit;
        const std::optional<dbstatements::CellTable> cells = dbstatementsui::runCashFlow(cashForm, as);
        if (!cells) return 1;
        if (suffix == QLatin1String("pdf")) {
            const dbstatements::StatementPrint kindPrint = kind == QLatin1String("cf-se")
                                                               ? dbstatements::StatementPrint::SmallEnterpriseCashFlow
                                                               : dbstatements::StatementPrint::NonProfitCashFlow;
            if (!writeStatementPdf(out, kindPrint, *cells, dbwindow::periodText(dbwindow::PeriodText::C, year, month), as.params.g_unitName))
                return 1;
            std::printf("已保存：%s\n", qPrintable(out));
            return 0;
        }
        // Other suffixes were refused above and PDF has returned, so this branch means xlsx.
        if (suffix != QLatin1String("tsv")) {
            // the page's 导出 on the grid the page would show, its labels as the dialog wrote them
            sheet::Workbook* wb = dbstatements::exportCashFlow(
                app::spreadsheetApplication(), cashForm, *cells, dbwindow::periodText(dbwindow::PeriodText::C, year, month),
                QStringLiteral("编制单位： ") + as.params.g_unitName, ui::facadeTalk());
            if (!wb) return 1;
            cli::saveAs(*wb, out);
            std::printf("已保存：%s\n", qPrintable(out));
            return 0;
        }
        if (!writeTsv(out, *cells)) {
            std::fprintf(stderr, "无法写出“%s”。\n", qPrintable(out));
            return 1;
        }
        std::printf("已保存：%s\n", qPrintable(out));
        return 0;
    }
    const std::optional<accounting::LineMap> lines = dbstatementsui::computeSheetLines(form, as);
    if (!lines) return 1;
    // a sheet that does not balance is written so that the user can look, and ends as a result that differs
    const int done = dbstatements::sheetBalances(form, *lines) ? 0 : 3;
    // Called once the output has been written, so that the message names a finished file; it also
    // passes on exit code 3 for an unbalanced sheet.
    auto saved = [&] {
        std::printf("已保存：%s\n", qPrintable(out));
        if (done) std::fprintf(stderr, "资产负债表借贷合计不平（见上），已照计算结果保存到 %s，以便查看。\n", qPrintable(out));
        return done;
    };
    const dbstatements::CellTable cells = dbstatements::sheetCells(form, *lines);
    if (suffix == QLatin1String("pdf")) {
        const dbstatements::StatementPrint kindPrint = form == dbstatements::SheetForm::SmallEnterprise
                                                           ? dbstatements::StatementPrint::SmallEnterpriseBalanceSheet
                                                           : dbstatements::StatementPrint::NonProfitBalanceSheet;
        if (!writeStatementPdf(out, kindPrint, cells, label, as.params.g_unitName)) return 1;
        return saved();
    }
    if (suffix == QLatin1String("tsv")) {
        if (!writeTsv(out, cells)) {
            std::fprintf(stderr, "无法写出“%s”。\n", qPrintable(out));
            return 1;
        }
        return saved();
    }
    sheet::Application& xl = app::spreadsheetApplication();
    // The small-enterprise export receives the shared state, not the lines or cells computed here,
    // so the path and period set above must still be in place at this point. The non-profit export
    // is given the finished cells and the period label.
    sheet::Workbook* wb = form == dbstatements::SheetForm::SmallEnterprise ? dbstatementsui::exportSmallEnterprise(as, xl)
                                                                          : dbstatementsui::exportNonProfit(as, xl, cells, label);
    if (!wb) return 1;
    cli::saveAs(*wb, out);
    return saved();
}

} // namespace dbtool
