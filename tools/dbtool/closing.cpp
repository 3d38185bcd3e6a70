/*
 * Prints a voucher template filled in for a date, or works out a month's closing voucher and on
 * request stores it. closingCommand picks between the two by name. The closing goes from the
 * period check through the balances to closeMonth, whose lines become draft rows that are printed
 * and, with --save, handed to saveVoucher unchanged. Result rows go to stdout while notices,
 * warnings and the saved line go to stderr, so the output can be piped as a table.
 */
#include "tools/dbtool/closing.h"

#include "common/accountingsystem.h"
#include "database/books/engine.h"
#include "database/store/settings.h"
#include "database/vouchers/closing.h"
#include "database/vouchers/numbering.h"
#include "database/vouchers/save.h"
#include "database/vouchers/templates.h"
#include "platform/vb/vb.h"

#include <cstdio>

namespace dbtool {

namespace {

using namespace dbvouchers;

int usage() {
    std::fprintf(stderr, "用法：dbtool template 账套文件 模板序号 凭证日期\n"
                         "      dbtool close 账套文件 年 月 [--save]\n");
    return 2;
}

void printLine(const QStringList& fields) { std::printf("%s\n", qPrintable(fields.join(QLatin1Char('\t')))); }

int templateCommand(const QStringList& args) {
    if (args.size() != 4) return usage();
    bool ok = false;
    const qint64 number = args[2].toLongLong(&ok);
    // A number that does not parse or lies outside 1 to 999 is a wrong argument and gives 2; a
    // valid number without a template gives 1 further down.
    if (!ok || number < 1 || number > 999) {
        std::fprintf(stderr, "模板序号“%s”应是 1 到 999 的整数。\n", qPrintable(args[2]));
        return 2;
    }
    // Checked before the template is read, because templateEntryRows writes the lines for this
    // date.
    const DateCheck date = checkVoucherDate(args[3]);
    if (!date.ok()) {
        std::fprintf(stderr, "%s\n", qPrintable(dateMessage(date.refusal)));
        return 1;
    }
    const std::vector<TemplateLine> lines = templateLines(args[1], number);
    if (lines.empty()) {
        std::fprintf(stderr, "没有序号为 %lld 的凭证模板。\n", number);
        return 1;
    }
    const std::vector<DraftRow> rows = templateEntryRows(lines, args[3]);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const DraftRow& r = rows[i];
        printLine({QString::number(i + 1), r.cell(ecSummary), r.cell(ecCode), r.cell(ecName), r.cell(ecDebit), r.cell(ecCredit)});
    }
    return 0;
}

int closeCommand(const QStringList& args) {
    // Five words with something other than --save at the end leave save false, and the count test
    // below then answers with usage.
    const bool save = args.size() == 5 && args[4] == QLatin1String("--save");
    if (args.size() != 4 && !save) return usage();
    const ClosingPeriod period = readClosingPeriod(args[2], args[3]);
    if (!period.ok()) {
        // The problem text does not name the argument, so the word for year or month is put in
        // front of it.
        const char* which = period.wrong == ClosingPeriod::Wrong::Year ? "年" : "月";
        std::fprintf(stderr, "%s%s。\n", which, qPrintable(period.problem));
        return 2;
    }
    const int year = period.year, month = period.month;
    const QString path = args[1];
    // A later closing refuses the month here, before any balances are computed, and does so
    // without --save too.
    if (const QString later = laterClosingRefusal(path, year, month); !later.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(later));
        return 1;
    }
    store::AccountSetSettings settings;
    store::LoadAccountSetSettings(path, settings);
    dbbooks::DbBalanceRequest rq;
    rq.balance.year = year;
    rq.balance.month = month;
    rq.balance.items = true;
    // The code level layout comes from the account set itself, so the engine splits codes by the
    // file's own digits.
    rq.balance.levelDigits = settings.codeTables.levelDigits;
    rq.balance.levelNumber = settings.codeTables.levelNumber;
    // A stored code that maps to no known system falls back to SmallEnterprise. The same value
    // goes to saveVoucher later, so balances and save agree on the system.
    rq.system = common::systemOfStoreCode(settings.accountingSystem).value_or(common::AccountingSystem::SmallEnterprise);
    // the closings stored before the balances are read: the save refuses once another follows
    const ClosingBasis basis = readClosingBasis(path, year, month);
    const dbbooks::DbBalanceResult balances = dbbooks::computeDbAccountBalances(path, rq);
    for (const QString& n : balances.report.notices) std::fprintf(stderr, "%s\n", qPrintable(n));
    if (balances.stop != dbbooks::DbBalanceStop::None) {
        // A stop can come without a failure record; the message that there are no vouchers is used
        // then.
        const QString message = balances.report.failure ? balances.report.failure->message : dbbooks::kNoVouchersMessage;
        std::fprintf(stderr, "%s\n", qPrintable(message));
        return 1;
    }
    const ClosingBuild build = closeMonth(balances.report, settings.accountingSystem, year, month);
    // A warning is printed and the closing goes on, while a stop ends it before any row is
    // printed.
    if (!build.warning.isEmpty()) std::fprintf(stderr, "%s\n", qPrintable(build.warning));
    if (!build.stop.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(build.stop));
        return 1;
    }
    const std::vector<DraftRow> rows = closingRows(build.lines, accountFullNames(path));
    for (const DraftRow& r : rows) printLine({r.cell(ecSummary), r.cell(ecCode), r.cell(ecItem), r.cell(ecDebit), r.cell(ecCredit)});
    // Without --save the command ends here with the rows printed and nothing stored.
    if (!save) return 0;

    // as the entry page holds it once the window wrote it, dated the month's last day
    VoucherDraft draft;
    draft.date = closingDateText(year, month, true);
    // The next free number is asked for just before saving, after the balances have been read.
    draft.number = QString::number(nextVoucherNumber(path, year, month));
    draft.rows = rows;
    // One empty row follows the closing rows, so a closing of six rows is handed over as seven.
    draft.rows.emplace_back();
    draft.closingBasis = basis;
    const SaveOutcome o = saveVoucher(path, draft, rq.system);
    if (!o.message.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(o.message));
        return 1;
    }
    // The voucher number and line count are taken from the save's outcome, not from the draft.
    std::fprintf(stderr, "已保存：%s 年 %d 月 %s，%d 行。\n", qPrintable(QString::number(year)), month, qPrintable(o.key.voucherNo), o.lines);
    return 0;
}

} // namespace

int closingCommand(const QStringList& args) {
    if (args.isEmpty()) return -1;
    if (args[0] == QLatin1String("template")) return templateCommand(args);
    if (args[0] == QLatin1String("close")) return closeCommand(args);
    return -1;
}

} // namespace dbtool
