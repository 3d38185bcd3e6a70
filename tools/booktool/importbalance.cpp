/*
 * Brings a balance table into an account set, or writes a set's balances or voucher lines in
 * another program's layout. The import turns the arguments into the boxes of the import form, has
 * readChoice check them, and saves a completed result. The export has three sources, the voucher
 * sheet, a database file and a workbook's balances, which fill either `lines` or `report`; the
 * matching writer then puts that on a new or an existing sheet. For workbooks the parameters come
 * from the application state, so they are read after the set is opened.
 */
#include "tools/booktool/importbalance.h"

#include "app/core/appstate.h"
#include "app/core/attach.h"
#include "common/accountingsystem.h"
#include "database/books/engine.h"
#include "database/store/settings.h"
#include "import/balancesheet.h"
#include "platform/sheet/model.h"
#include "platform/ui/core/dialogs.h"
#include "tools/bookgen/exportlayout.h"
#include "tools/booktool/answerer.h"
#include "tools/booktool/openbook.h"
#include "workbook/balances/engine.h"
#include "sheetlayout/cells.h"
#include "sheetlayout/codestructure.h"
#include "sheetlayout/layout.h"
#include "sheetlayout/readers/cells.h"
#include "sheetlayout/readers/sheets.h"
#include "tools/cli/outputs.h"

#include <QFileInfo>
#include <cstdio>
#include <functional>
#include <optional>

namespace booktool {

namespace {

int importUsage() {
    std::fprintf(stderr, "用法：\n  booktool import-balance 账套文件 工作表 代码列 名称列 开始行 结束行 输出文件 "
                         "[--debit 列 --credit 列 | --direction 列 --balance 列]\n");
    return 2;
}

// A code with a "." between its levels, by the set's code structure (100201 -> 1002.01); with
// `wide` every level below the first is zero-filled to three digits (1002.001), as programs
// whose structure has three-digit levels export it.
std::function<QString(const QString&)> dottedCodes(sheet::Workbook& wb, bool wide) {
    accounting::CodeStructure cs;
    layout::readCodeStructure(wb, cs);
    // The keys serve as the code lengths at which the levels end; the loop below needs them in
    // ascending order.
    const QList<int> ends = cs.levelDigits.keys();
    // The ends are copied, so the function can outlive the code structure read here. With ends 4
    // and 6, 100201 is cut at 4, the loop stops at 6 because that is the whole length, and the
    // rest, 01, becomes the last segment: 1002.01. A code of four digits comes back unchanged, and
    // digits beyond the last end stay together in the last segment.
    return [ends, wide](const QString& code) {
        QStringList segments;
        int from = 0;
        for (int end : ends) {
            if (end >= code.size()) break;
            segments << code.mid(from, end - from);
            from = end;
        }
        segments << code.mid(from);
        // Starts at 1 so that the first level keeps its length; a segment that already has three
        // or more digits is left as it is.
        if (wide)
            for (qsizetype i = 1; i < segments.size(); ++i) segments[i] = segments[i].rightJustified(3, QLatin1Char('0'));
        return segments.join(QLatin1Char('.'));
    };
}

int exportUsage() {
    std::fprintf(stderr, "用法：\n  booktool export-layout 账套文件 年 月 格式(%s) 输出文件 [--into 账套文件 --sheet 工作表名] [--dotted [--wide]] [--zeros]\n",
                 qPrintable(bookgen::exportLayoutNames().join(QLatin1Char('/'))));
    return 2;
}

// Gives no value for a text that is not a whole number, such as an empty one or 3.5, so that
// callers can tell it from a real 0.
std::optional<int> wholeNumber(const QString& s) {
    bool ok = false;
    const int n = s.toInt(&ok);
    return ok ? std::optional<int>(n) : std::nullopt;
}

} // namespace

int importBalanceCommand(const QStringList& args) {
    if (args.size() < 8) return importUsage();
    import::BalanceSheetBoxes b;
    b.sheetName = args[2];
    b.code = args[3];
    b.name = args[4];
    b.firstRow = args[5];
    b.lastRow = args[6];
    const QString file = args[1], out = args[7];
    // A column that no flag names stays at kNotChosen, which keeps it apart from a given one.
    b.debit = b.credit = b.direction = b.balance = import::kNotChosen;
    for (qsizetype i = 8; i < args.size(); ++i) {
        if (i + 1 >= args.size()) return importUsage();
        const QString& flag = args[i];
        const QString& value = args[++i];
        const int option = flag == QLatin1String("--debit") || flag == QLatin1String("--credit") ? 1
                         : flag == QLatin1String("--direction") || flag == QLatin1String("--balance") ? 2 : 0;
        // Option 1 is a debit and a credit column, option 2 a direction and a balance column. The
        // first flag settles the option and one from the other pair is refused: --debit F sets 1,
        // so a following --direction G, which asks for 2, ends in the usage text. A single flag of
        // a pair passes this loop and goes on to readChoice.
        if (option == 0 || (b.option != 0 && b.option != option)) return importUsage();
        b.option = option;
        (flag == QLatin1String("--debit") ? b.debit : flag == QLatin1String("--credit") ? b.credit
                                                     : flag == QLatin1String("--direction") ? b.direction : b.balance) = value;
    }
    ConsoleAnswerer answerer(ui::vbYes);
    sheet::Workbook* wb = openAccountSet(file);
    if (!wb->findSheet(b.sheetName)) {
        std::fprintf(stderr, "在账套文件中找不到工作表“%s”。\n", qPrintable(b.sheetName));
        return 1;
    }
    const import::ChoiceResult choice = import::readChoice(b);
    // A refused choice comes back as text in `stop`; an empty text lets the import go on.
    if (!choice.stop.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(choice.stop));
        return 1;
    }
    app::AppState& as = app::state();
    // -1 is VB's True. The flag is up during the import call and lowered before the result is
    // looked at.
    as.flags.g_importRunning = -1;
    import::BalanceSheetRequest rq;
    rq.workbook = wb;
    rq.choice = choice.choice;
    rq.accountingSystem = as.params.g_accountingSystem;
    // the question before the write is answered Yes unsaid; the notices go to the console
    rq.talk.show = [show = ui::facadeTalk().show](const QString& text, int flags, const QString& title) {
        // The low three bits of the flags hold the button set, so icon and modality bits do not
        // disturb the test: with VB's values, 4 + 32 = 36 and 36 & 7 = 4, a Yes/No question.
        return (flags & 7) == ui::vbYesNo ? int(ui::vbYes) : show(text, flags, title);
    };
    const import::BalanceSheetResult r = import::importBalanceSheet(rq);
    as.flags.g_importRunning = 0;
    // Printed ahead of the outcome test, so the skipped entries are seen for a failed import too.
    for (const QString& s : r.skipped) std::fprintf(stderr, "跳过：%s\n", qPrintable(s));
    if (r.outcome != import::BalanceSheetResult::Completed) {
        std::fprintf(stderr, "%s\n", qPrintable(r.message));
        return 1;
    }
    cli::saveAs(*wb, out);
    std::printf("已导入 %d 个科目，科目代码结构 %s，会计制度 %d：%s\n", r.accounts, qPrintable(r.structure), r.accountingSystem,
                qPrintable(out));
    return 0;
}

int exportLayoutCommand(const QStringList& given) {
    // A copy, because the switches without a value are taken out wherever they stand; the rest is
    // then read by position.
    QStringList args = given;
    // codes dotted between their levels, as some programs export them
    const bool dotCodes = args.removeAll(QStringLiteral("--dotted")) > 0;
    // and every level below the first with three digits (1002.001)
    const bool wide = args.removeAll(QStringLiteral("--wide")) > 0;
    // zero amounts written as 0 rather than left empty
    const bool zeros = args.removeAll(QStringLiteral("--zeros")) > 0;
    // Six is the command name and five fixed arguments; ten adds --into BOOK --sheet NAME,
    // accepted in that order alone.
    if (args.size() != 6 && args.size() != 10) return exportUsage();
    const QString file = args[1], out = args[5];
    const std::optional<int> year = wholeNumber(args[2]), month = wholeNumber(args[3]);
    const std::optional<bookgen::ExportLayout> layout = bookgen::exportLayoutNamed(args[4]);
    if (!year || !month || *month < 1 || *month > 12 || !layout) return exportUsage();
    std::function<QString(const QString&)> dotted;
    QString into, sheetName = QStringLiteral("科目余额表");
    if (args.size() == 10) {
        if (args[6] != QLatin1String("--into") || args[8] != QLatin1String("--sheet")) return exportUsage();
        into = args[7];
        sheetName = args[9];
    }
    ConsoleAnswerer answerer(ui::vbNo);
    balances::BalanceReport report;
    std::vector<bookgen::ExportedLine> lines;
    const bool journal = bookgen::isJournalLayout(*layout);
    if (journal) {
        // the year's lines from the month on, as 凭证表 holds them
        sheet::Workbook* book = openAccountSet(file);
        if (dotCodes) dotted = dottedCodes(*book, wide);
        sheet::Worksheet& vouchers = *book->Sheets(layout::kVoucherSheet);
        const readers::SheetColumns cols(vouchers, {1, 2, 3, 4, 5, 6, 7});
        for (int r = layout::kFirstDataRow; r <= cols.rows(); ++r) {
            bool isDate = false;
            const sheet::CellValue d = cols.at(r, layout::vcDate, &isDate);
            if (layout::isBlank(d)) continue;
            const vb::DateValue day = layout::cellDate(d, isDate, QStringLiteral("凭证表 A%1").arg(r));
            // Keeps the month asked for and the rest of that year: with 2024 and 3, 15 March and
            // 31 December 2024 stay, while 28 February 2024 and 1 January 2025 are dropped.
            if (vb::Year(day) != *year || vb::Month(day) < *month) continue;
            double debit = 0, credit = 0;
            readers::cellNumber(cols.at(r, layout::vcDebit), &debit);
            readers::cellNumber(cols.at(r, layout::vcCredit), &credit);
            lines.push_back({day, layout::cellText(cols.at(r, layout::vcNumber)), layout::cellText(cols.at(r, layout::vcSummary)),
                             dotted ? dotted(readers::codeText(cols.at(r, layout::vcCode))) : readers::codeText(cols.at(r, layout::vcCode)),
                             layout::cellText(cols.at(r, layout::vcName)),
                             common::Amount::of(debit), common::Amount::of(credit)});
        }
    } else if (QFileInfo(file).suffix().compare(QLatin1String("mdb"), Qt::CaseInsensitive) == 0) {
        // A database set is not opened as a workbook here, so its code levels come from its stored
        // settings instead of the application state.
        store::AccountSetSettings settings;
        store::LoadAccountSetSettings(file, settings);
        dbbooks::DbBalanceRequest rq;
        rq.balance.year = *year;
        rq.balance.month = *month;
        rq.balance.keepEmpty = true;
        rq.balance.levelDigits = settings.codeTables.levelDigits;
        rq.balance.levelNumber = settings.codeTables.levelNumber;
        // A stored code with no matching accounting system is computed as SmallEnterprise instead
        // of stopping the export.
        rq.system = common::systemOfStoreCode(settings.accountingSystem).value_or(common::AccountingSystem::SmallEnterprise);
        rq.checks = false;
        const dbbooks::DbBalanceResult r = dbbooks::computeDbAccountBalances(file, rq);
        if (r.stop != dbbooks::DbBalanceStop::None) {
            // A stop need not carry a failure; without one the no-vouchers message is printed.
            std::fprintf(stderr, "%s\n", qPrintable(r.report.failure ? r.report.failure->message : dbbooks::kNoVouchersMessage));
            return 1;
        }
        report = r.report;
    } else {
        sheet::Workbook* wb = openAccountSet(file);
        const app::AccountSetParams& p = app::state().params;
        balances::BalanceRequest rq;
        rq.year = *year;
        rq.month = *month;
        rq.keepEmpty = true;
        rq.levelDigits = p.g_dicLevelDigits;
        rq.levelNumber = p.g_dicLevelNumber;
        report = balances::computeAccountBalances(*wb, rq);
        if (dotCodes || *layout == bookgen::ExportLayout::B5) dotted = dottedCodes(*wb, wide);
        if (!report.ok()) {
            std::fprintf(stderr, "%s\n", qPrintable(report.failure->message));
            return 1;
        }
    }
    sheet::Workbook* target = nullptr;
    sheet::Worksheet* ws = nullptr;
    if (!into.isEmpty()) {
        target = openExisting(into);
        // a template's empty staging sheet is filled in place; one holding anything is refused
        if (sheet::Worksheet* existing = target->findSheet(sheetName)) {
            const sheet::Range used = existing->UsedRange();
            if (used.RowsCount() > 1 || used.ColumnsCount() > 1 || !layout::isBlank(existing->valueAt(1, 1))) {
                std::fprintf(stderr, "“%s”中已有工作表“%s”。\n", qPrintable(into), qPrintable(sheetName));
                return 1;
            }
            ws = existing;
        } else {
            // The last sheet is passed as the one to follow, which puts the new sheet at the end.
            ws = target->addSheet(sheetName, nullptr, target->Sheets(target->SheetCount()));
        }
    } else {
        target = app::spreadsheetApplication().Add();
        ws = target->Sheets(1);
        ws->setName(sheetName);
    }
    // The count is of voucher lines for a journal and of accounts for a balance table, hence the
    // two wordings below. Journal codes were dotted while the lines were read, so that writer is
    // given no `dotted`.
    const int accounts = journal ? bookgen::writeJournalLayout(*ws, lines, *layout)
                                                              : bookgen::writeExportLayout(*ws, report, *layout, dotted, zeros,
                                                                                           QStringLiteral("期间：%1年%2月-%1年%2月").arg(*year).arg(*month));
    ws->Activate();
    cli::saveAs(*target, out);
    std::printf(journal ? "已导出 %d 行凭证（%s）：%s\n" : "已导出 %d 个科目（%s）：%s\n", accounts, qPrintable(args[4].toUpper()), qPrintable(out));
    return 0;
}

} // namespace booktool
