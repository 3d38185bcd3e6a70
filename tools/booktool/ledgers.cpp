#include "tools/booktool/ledgers.h"

#include "app/core/appstate.h"
#include "app/core/attach.h"
#include "app/core/ledgerpage.h"
#include "platform/sheet/model.h"
#include "platform/sheetwindow/pagination.h"
#include "platform/sheetwindow/textwidth.h"
#include "tools/booktool/openbook.h"
#include "workbook/layout/layout.h"
#include "workbook/ledgers/ui/handlers.h"
#include "workbook/ledgers/accounts.h"
#include "workbook/ledgers/builder.h"
#include "workbook/ledgers/counteraccounts.h"
#include "workbook/ledgers/export.h"
#include "workbook/readers/cells.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QRegularExpression>
#include <cstdio>

namespace booktool {

namespace {

// The ledger page as the command line has it: the list is printed, nothing else shows.
class ConsolePage : public app::LedgerPage {
public:
    QStringList lines;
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
                         "  booktool ledger 账套文件 科目代码 格式(1|2|3|4|4:1|4:2|4:3) 类型(明细账|总账) 年度(all|2024|2024-2025) 输出文件 [--item 项目代码] [--counter-accounts]\n"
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
    for (int r = layout::kFirstDataRow; r <= b.rows(); ++r)
        if (b.cols() >= 3 && readers::codeText(b(r, 1)) == code) return readers::codeText(b(r, 3));
    return code;
}

} // namespace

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

int ledgerCommand(const QStringList& given) {
    // --counter-accounts: I4 selected with events on afterwards, as a click on it
    QStringList args = given;
    const bool counterAccounts = args.removeAll(QStringLiteral("--counter-accounts")) > 0;
    if (args.size() != 7 && !(args.size() == 9 && args[7] == QLatin1String("--item"))) return ledgerUsage();
    // 4:1, 4:2 and 4:3 choose the columns of the multi-column ledger: debit, credit or both
    const QRegularExpressionMatch fm = QRegularExpression(QStringLiteral("^([1-4])(?::([1-3]))?$")).match(args[3]);
    if (!fm.hasMatch()) return ledgerUsage();
    const int format = fm.captured(1).toInt();
    if (!fm.captured(2).isEmpty() && format != ledgers::MultiColumn) return ledgerUsage();
    const int mode = fm.captured(2).isEmpty() ? 1 : fm.captured(2).toInt();
    const QString type = args[4];
    if (type != QStringLiteral("明细账") && type != QStringLiteral("总账")) return ledgerUsage();
    int start = 0, end = 0;
    if (!readYears(args[5], &start, &end)) return ledgerUsage();
    sheet::Workbook* wb = open(args[1]);
    app::AppState& as = app::state();
    const QString line = lineOf(args[2]);
    app::LedgerRequest& o = as.ledger;
    o.g_ledgerFormat = o.g_shownLedgerFormat = format;
    o.g_shownLedgerType = type == QStringLiteral("总账") ? 2 : 1;
    o.g_ledgerStartYear = start ? start : as.link.g_firstVoucherYear;
    o.g_ledgerEndYear = end ? end : as.link.g_lastVoucherYear;
    if (format == ledgers::MultiColumn) o.g_multiColumnMode = mode;
    if (args.size() == 9) {
        o.g_ledgerRequested = -1;
        o.g_ledgerRequestAccount = line;
        o.g_auxMode = 2;
        o.g_auxCategory = 0;
        o.g_auxItemCode = args[8].toDouble();
        o.g_auxItemName = itemName(*wb, args[8]);
    } else {
        o.g_auxMode = 1;
    }
    if (!ledgersui::buildLedger(app::state(), line, nullptr)) {
        std::fprintf(stderr, "明细账没有生成，未写出 %s。\n", qPrintable(args[6]));
        return 1;
    }
    if (counterAccounts) {
        ledgers::registerCounterAccountProcedure(app::spreadsheetApplication());
        app::spreadsheetApplication().EnableEvents = true;
        wb->Sheets(ledgers::kDetailSheet)->RangeA1(QStringLiteral("I4")).Select();
    }
    wb->SaveAs(args[6]);
    std::printf("已保存：%s\n", qPrintable(args[6]));
    return 0;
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
    if (bool(app::state().ledger.g_usedAccountsOnly) != used) {
        sheet::Workbook& wb = *app::state().link.g_workbook;
        const app::AppState& as = app::state();
        page.lines = ledgers::accountLines(readers::SheetColumns(*wb.Sheets(layout::kChartSheet), ledgers::listChartColumns()),
                                           readers::SheetColumns(*wb.Sheets(layout::kVoucherSheet), {layout::vcCode}),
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
    if (!ledgersui::buildLedger(app::state(), args[2], nullptr)) return 1;
    const qint64 total = t.elapsed();
    const ledgers::PhaseTimes& p = ledgers::lastPhaseTimes();
    std::printf("打开 %lld ms\n读取 %lld ms\n引擎 %lld ms\n写表 %lld ms\n明细账合计 %lld ms\n", opening, p.reading, p.engine,
                p.writing, total);
    return 0;
}

} // namespace booktool
