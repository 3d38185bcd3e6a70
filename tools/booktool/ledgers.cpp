/*
 * Builds, lists, compares, exports and times account ledgers without the program's window. The
 * commands check their arguments, open the account set and, where a list is needed, let the ledger
 * page fill a ConsolePage, whose lines name the accounts to work on. Format, type, years and item
 * go into the ledger options of the shared application state, from which the ledgers are built.
 * The account set has to be open before the years are written, since a year left at 0 is replaced
 * by the set's first or last voucher year.
 */
#include "tools/booktool/ledgers.h"

#include "app/core/appstate.h"
#include "app/core/attach.h"
#include "app/core/ledgerpage.h"
#include "platform/sheet/model.h"
#include "platform/sheetwindow/pagination.h"
#include "platform/sheetwindow/textwidth.h"
#include "tools/booktool/openbook.h"
#include "sheetlayout/layout.h"
#include "workbook/ledgers/ui/handlers.h"
#include "workbook/ledgers/accounts.h"
#include "workbook/ledgers/builder.h"
#include "workbook/ledgers/compare.h"
#include "workbook/ledgers/counteraccounts.h"
#include "workbook/ledgers/export.h"
#include "sheetlayout/readers/cells.h"
#include "tools/cli/outputs.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>
#include <cstdio>

namespace booktool {

namespace {

// The ledger page as the command line has it: the list is printed, nothing else shows.
class ConsolePage : public app::LedgerPage {
public:
    QStringList lines;
    // Appends, so a list delivered in several calls gathers in lines until clearList empties it.
    void fillList(const QStringList& l) override { lines << l; }
    void clearList() override { lines.clear(); }
    QString selectedLine() const override { return QString(); }
    void setOptionCaption(OptionLabel, const QString&) override {}
    void showPageControls() override {}
    void showHint() override {}
    void minimisePanel() override {}
    void raiseSheetWindow() override {}
    QStringList listLines() const override { return lines; }
};

int ledgerUsage() {
    std::fprintf(stderr, "用法：\n"
                         "  booktool ledger 账套文件 科目代码 格式(1|2|3|4|4:1|4:2|4:3) 类型(明细账|总账) 年度(all|2024|2024-2025) 输出文件 [--item 项目代码] [--builder beifen|sanlanzhang] [--counter-accounts]\n"
                         "  booktool ledger-compare 账套文件 格式 类型(明细账|总账) 年度 [--builder beifen|sanlanzhang] [--accounts all|used] [--item 项目代码]\n"
                         "  booktool accounts 账套文件 all|used|search 文字\n"
                         "  booktool ledger-time 账套文件 科目代码\n"
                         "  booktool export-ledgers 账套文件 类型(明细账|总账) 年度(all|2024|2024-2025) 输出文件夹\n");
    return 2;
}

sheet::Workbook* open(const QString& file) {
    // the sheets are finished as the window would: its page breaks and its text widths
    sheetwindow::installPageBreakProvider(&app::spreadsheetApplication());
    sheetwindow::installTextWidthProvider(&app::spreadsheetApplication());
    return openAccountSet(file);
}

// The list line of the account as the tab lists it; the code alone when it is not listed.
QString lineOf(const QString& code) {
    // Fills a throwaway page from the attached account set and compares the code taken out of each
    // line, so the account set must already be open. The first line that matches wins.
    ConsolePage page;
    ledgersui::openLedgerPage(app::state(), page);
    for (const QString& l : page.lines)
        if (ledgers::accountCodeOf(l) == code) return l;
    return code;
}

QString itemName(sheet::Workbook& wb, const QString& code) {
    sheet::Worksheet* ws = wb.findSheet(layout::kItemSheet);
    if (!ws) return code;
    const sheet::Block b = ws->UsedRange().Values();
    // Codes are compared as text in the first column and the name is taken from the third; a sheet
    // with fewer columns, or an unknown code, gives the code back.
    for (int r = layout::kFirstDataRow; r <= b.rows(); ++r)
        if (b.cols() >= 3 && readers::codeText(b(r, 1)) == code) return readers::codeText(b(r, 3));
    return code;
}

} // namespace

// Parses without touching the application state. For all it returns true with both years 0, which
// callers replace by the voucher years; 2024 alone gives 2024 and 2024; 2025-2024 fits the pattern
// but is refused by the order test, with both values already written.
bool readYears(const QString& years, int* start, int* end) {
    *start = *end = 0;
    if (years == QLatin1String("all")) return true;
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("^(\\d{4})(?:-(\\d{4}))?$")).match(years);
    if (!m.hasMatch()) return false;
    *start = m.captured(1).toInt();
    *end = m.captured(2).isEmpty() ? *start : m.captured(2).toInt();
    return *start <= *end;
}

int exportLedgersCommand(const QStringList& args) {
    if (args.size() != 5) return ledgerUsage();
    const QString type = args[2];
    if (type != QStringLiteral("明细账") && type != QStringLiteral("总账")) return ledgerUsage();
    int start = 0, end = 0;
    if (!readYears(args[3], &start, &end)) return ledgerUsage();
    ledgers::registerExportMacros(app::spreadsheetApplication());
    open(args[1]);
    ConsolePage page;
    ledgersui::openLedgerPage(app::state(), page);
    app::AppState& as = app::state();
    app::LedgerRequest& o = as.ledger;
    // As the labels would: the type label (总账 forces 三栏式) and the year dialog's picks.
    if (type == QStringLiteral("总账") && o.g_shownLedgerType == 1) ledgersui::switchLedgerType(app::state(), page);
    o.g_ledgerStartYear = start ? start : as.link.g_firstVoucherYear;
    o.g_ledgerEndYear = end ? end : as.link.g_lastVoucherYear;
    // Noted before the export, which may create the folder; afterwards a folder made by this run
    // could not be told from one the user already had.
    const bool folderThere = QFileInfo::exists(args[4]);
    const QString path = ledgersui::exportLedgers(app::state(), page, args[4]);
    if (path.isEmpty()) {
        // a stopped export leaves no folder of its own behind (rmdir takes only an empty one)
        if (!folderThere) QDir().rmdir(args[4]);
        return 1;
    }
    const ledgers::ExportTimes& t = ledgers::lastExportTimes();
    std::fprintf(stderr, "明细账 %d 个：生成 %lld ms，移动 %lld ms，总目录 %lld ms，保存 %lld ms\n", t.ledgers, t.building, t.moving,
                 t.contents, t.saving);
    std::printf("%s\n", qPrintable(path));
    return 0;
}

namespace {

// The options after the fixed arguments: "--name value" pairs of the names allowed; false on
// anything else or a name given twice.
bool readOptions(const QStringList& args, int from, const QStringList& names, QMap<QString, QString>* out) {
    // Walks name and value in steps of two: with from = 7, --item 3001 --builder beifen reads
    // names at 7 and 9 and values at 8 and 10. The value is not inspected. A missing value, an
    // unknown name or a repeat returns false, with earlier pairs left in out, so callers give up
    // on false.
    for (int i = from; i < args.size(); i += 2) {
        const QString name = args[i].mid(2);
        if (!args[i].startsWith(QLatin1String("--")) || !names.contains(name) || i + 1 >= args.size() || out->contains(name))
            return false;
        out->insert(name, args[i + 1]);
    }
    return true;
}

// FORMAT, TYPE and YEARS into the ledger options of the state, as the tab's labels set them.
struct LedgerArgs {
    // A start or end of 0 stands for no year given; applyLedgerArgs turns it into the voucher
    // years. The mode matters for the multi-column format alone.
    int format = 1, mode = 1, start = 0, end = 0;
    bool general = false;
};
bool readLedgerArgs(const QString& format, const QString& type, const QString& years, LedgerArgs* a) {
    // 4:1, 4:2 and 4:3 choose the columns of the multi-column ledger: debit, credit or both
    const QRegularExpressionMatch fm = QRegularExpression(QStringLiteral("^([1-4])(?::([1-3]))?$")).match(format);
    if (!fm.hasMatch()) return false;
    a->format = fm.captured(1).toInt();
    // 4:2 gives format 4 and mode 2, a bare 4 gives mode 1, and 2:1 is refused because a column
    // choice belongs to the multi-column ledger.
    if (!fm.captured(2).isEmpty() && a->format != ledgers::MultiColumn) return false;
    a->mode = fm.captured(2).isEmpty() ? 1 : fm.captured(2).toInt();
    if (type != QStringLiteral("明细账") && type != QStringLiteral("总账")) return false;
    a->general = type == QStringLiteral("总账");
    return readYears(years, &a->start, &a->end);
}
// Needs an attached account set for the default years. The format is written to both the requested
// and the shown field so that the two agree.
void applyLedgerArgs(const LedgerArgs& a) {
    app::AppState& as = app::state();
    app::LedgerRequest& o = as.ledger;
    o.g_ledgerFormat = o.g_shownLedgerFormat = a.format;
    o.g_shownLedgerType = a.general ? 2 : 1;
    o.g_ledgerStartYear = a.start ? a.start : as.link.g_firstVoucherYear;
    o.g_ledgerEndYear = a.end ? a.end : as.link.g_lastVoucherYear;
    if (a.format == ledgers::MultiColumn) o.g_multiColumnMode = a.mode;
}
// One item chosen for the ledgers, as a requesting window hands it over.
void chooseItem(sheet::Workbook& wb, const QString& code) {
    app::LedgerRequest& o = app::state().ledger;
    o.g_auxMode = 2;
    o.g_auxCategory = 0;
    // The code is kept as a number here, while the name is looked up by the text as typed.
    o.g_auxItemCode = code.toDouble();
    o.g_auxItemName = itemName(wb, code);
}

} // namespace

int ledgerCommand(const QStringList& given) {
    // --counter-accounts: I4 selected with events on afterwards, as a click on it
    QStringList args = given;
    // Removed first because the flag has no value and readOptions expects pairs; this also lets it
    // stand anywhere among the arguments.
    const bool counterAccounts = args.removeAll(QStringLiteral("--counter-accounts")) > 0;
    QMap<QString, QString> opts;
    if (args.size() < 7 || !readOptions(args, 7, {QStringLiteral("item"), QStringLiteral("builder")}, &opts)) return ledgerUsage();
    LedgerArgs la;
    if (!readLedgerArgs(args[3], args[4], args[5], &la)) return ledgerUsage();
    std::optional<ledgers::LedgerPolicy> policy = ledgers::currentPolicy();
    // An unknown builder name leaves policy empty and ends in the usage text; without the option
    // the current policy is used.
    if (opts.contains(QStringLiteral("builder"))) policy = ledgers::policyNamed(opts.value(QStringLiteral("builder")));
    if (!policy) return ledgerUsage();
    const bool timing = qEnvironmentVariableIsSet("BOOKTOOL_TIMING");
    QElapsedTimer clock;
    clock.start();
    sheet::Workbook* wb = open(args[1]);
    if (timing) std::fprintf(stderr, "打开 %lld ms\n", clock.restart());
    const QString line = lineOf(args[2]);
    // Has to follow open(), and follows lineOf() so that the page is opened on the shared state
    // before the options are written there.
    applyLedgerArgs(la);
    app::LedgerRequest& o = app::state().ledger;
    if (opts.contains(QStringLiteral("item"))) {
        o.g_ledgerRequested = -1;
        o.g_ledgerRequestAccount = line;
        chooseItem(*wb, opts.value(QStringLiteral("item")));
    } else {
        o.g_auxMode = 1;
    }
    if (!ledgersui::buildLedger(app::state(), line, nullptr, *policy)) {
        std::fprintf(stderr, "明细账没有生成，未写出 %s。\n", qPrintable(args[6]));
        return 1;
    }
    // Runs between build and save: the procedure is registered and events are switched on before
    // the selection, because it is the selection of I4 that sets the procedure off; the result is
    // then part of the saved file.
    if (counterAccounts) {
        ledgers::registerCounterAccountProcedure(app::spreadsheetApplication());
        app::spreadsheetApplication().EnableEvents = true;
        wb->Sheets(ledgers::kDetailSheet)->RangeA1(QStringLiteral("I4")).Select();
    }
    if (timing) std::fprintf(stderr, "明细账 %lld ms\n", clock.restart());
    cli::saveAs(*wb, args[6]);
    if (timing) std::fprintf(stderr, "保存 %lld ms\n", clock.elapsed());
    std::printf("已保存：%s\n", qPrintable(args[6]));
    // No return follows, so this call must end the process itself; failures have returned 1
    // earlier.
    savedAndDone();
}

int ledgerCompareCommand(const QStringList& args) {
    QMap<QString, QString> opts;
    if (args.size() < 5 ||
        !readOptions(args, 5, {QStringLiteral("item"), QStringLiteral("builder"), QStringLiteral("accounts")}, &opts))
        return ledgerUsage();
    LedgerArgs la;
    if (!readLedgerArgs(args[2], args[3], args[4], &la)) return ledgerUsage();
    // The older builder defaults to beifen here, unlike the ledger command, which defaults to the
    // current policy.
    const std::optional<ledgers::LedgerPolicy> policy = ledgers::policyNamed(opts.value(QStringLiteral("builder"), QStringLiteral("beifen")));
    const QString accounts = opts.value(QStringLiteral("accounts"));
    if (!policy || (!accounts.isEmpty() && accounts != QLatin1String("all") && accounts != QLatin1String("used")))
        return ledgerUsage();
    QElapsedTimer clock;
    clock.start();
    sheet::Workbook* wb = open(args[1]);
    ConsolePage page;
    ledgersui::openLedgerPage(app::state(), page);
    app::AppState& as = app::state();
    // The list is rebuilt when --accounts asks for the other kind than the page was opened with;
    // without the option the page's own list is compared.
    if (!accounts.isEmpty() && bool(as.ledger.g_usedAccountsOnly) != (accounts == QLatin1String("used")))
        page.lines = ledgers::accountLines(readers::SheetColumns(*wb->Sheets(layout::kChartSheet), ledgers::listChartColumns()),
                                           readers::SheetColumns(*wb->Sheets(layout::kVoucherSheet), {layout::vcCode}, readers::SheetColumns::Reading::InPlace),
                                           as.link.g_lastVoucherRow, accounts == QLatin1String("used"));
    applyLedgerArgs(la);
    if (opts.contains(QStringLiteral("item"))) chooseItem(*wb, opts.value(QStringLiteral("item")));
    else as.ledger.g_auxMode = 1;
    // The account is left empty: the base request carries the shared options and the accounts come
    // from page.lines.
    const ledgers::LedgerBuildRequest base = ledgersui::ledgerRequest(as, QString());
    const ledgers::BuilderComparison c = ledgers::compareBuilders(*wb, base, page.lines, *policy);
    // A stop also exits 1, like a found difference; the message on standard error tells them
    // apart.
    if (c.stop) {
        std::fprintf(stderr, "%s\n", qPrintable(c.stop->message.trimmed()));
        return 1;
    }
    for (const ledgers::BuilderDifference& d : c.differences)
        std::printf("%s\t%s\t当前：%s\t%s：%s\n", qPrintable(d.account), qPrintable(d.cell), qPrintable(d.current),
                    qPrintable(policy->name), qPrintable(d.other));
    std::printf("比较 %d 个科目，%d 个不同（%lld ms）\n", c.accounts, int(c.differences.size()), clock.elapsed());
    return c.differences.empty() ? 0 : 1;
}

int accountsCommand(const QStringList& args) {
    if (args.size() == 4 && args[2] == QLatin1String("search")) {
        open(args[1]);
        ConsolePage page;
        ledgersui::openLedgerPage(app::state(), page);
        ledgersui::searchAccounts(app::state(), page, args[3]);
        for (const QString& l : page.lines) std::printf("%s\n", qPrintable(l));
        return 0;
    }
    if (args.size() != 3 || (args[2] != QLatin1String("all") && args[2] != QLatin1String("used"))) return ledgerUsage();
    open(args[1]);
    ConsolePage page;
    ledgersui::openLedgerPage(app::state(), page);
    // The switch between all and used accounts: the list of the other kind on request.
    const bool used = args[2] == QLatin1String("used");
    // The page opens with the kind the state remembers; the other kind is built here from the
    // chart and voucher sheets without changing that state.
    if (bool(app::state().ledger.g_usedAccountsOnly) != used) {
        sheet::Workbook& wb = *app::state().link.g_workbook;
        const app::AppState& as = app::state();
        page.lines = ledgers::accountLines(readers::SheetColumns(*wb.Sheets(layout::kChartSheet), ledgers::listChartColumns()),
                                           readers::SheetColumns(*wb.Sheets(layout::kVoucherSheet), {layout::vcCode}, readers::SheetColumns::Reading::InPlace),
                                           as.link.g_lastVoucherRow, used);
    }
    for (const QString& l : page.lines) std::printf("%s\n", qPrintable(l));
    return 0;
}

int ledgerTimeCommand(const QStringList& args) {
    if (args.size() != 3) return ledgerUsage();
    QElapsedTimer t;
    t.start();
    open(args[1]);
    const qint64 opening = t.restart();
    app::state().ledger.g_auxMode = 1;
    // The code is passed as typed, without the list line, and the format, type and years stay as
    // opening the account set left them.
    if (!ledgersui::buildLedger(app::state(), args[2], nullptr)) return 1;
    const qint64 total = t.elapsed();
    const ledgers::PhaseTimes& p = ledgers::lastPhaseTimes();
    std::printf("打开 %lld ms\n读取 %lld ms\n引擎 %lld ms\n写表 %lld ms\n明细账合计 %lld ms\n", opening, p.reading, p.engine,
                p.writing, total);
    return 0;
}

} // namespace booktool
