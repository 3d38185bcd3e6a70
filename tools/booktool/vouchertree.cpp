/*
 * Prints the account tree and an account's ledger preview from an account set. Both commands open
 * the set first and only then read the application state, which supplies the last voucher row, the
 * level digits and the range of voucher years. The vouchers functions build the content, and the
 * commands print its rows to stdout and messages to stderr. A failure while working returns 1, a
 * bad argument 2.
 */
#include "tools/booktool/vouchertree.h"

#include "app/core/appstate.h"
#include "app/core/attach.h"
#include "platform/sheet/model.h"
#include "platform/sheet/sheeterror.h"
#include "tools/booktool/openbook.h"
#include "sheetlayout/layout.h"
#include "sheetlayout/settingsrows.h"
#include "workbook/vouchers/accounttree.h"
#include "workbook/vouchers/ledgerpreview.h"

#include <QFileInfo>
#include <cstdio>

namespace booktool {

namespace {

int usage() {
    std::fprintf(stderr, "用法：\n"
                         "  booktool tree 账套文件 [--used | --used-toggle]\n"
                         "  booktool preview 账套文件 科目代码 [--general] [--years all|2024|2024-2025]\n");
    return 2;
}

sheet::Workbook* open(const QString& file) { return openAccountSet(file); }

// Throws instead of returning null, so callers can use the reference at once; the commands catch
// the error, print it and return 1.
sheet::Worksheet& sheetOf(sheet::Workbook& wb, const QString& name) {
    sheet::Worksheet* ws = wb.findSheet(name);
    if (!ws) throw sheet::SheetError(QStringLiteral("当前账套文件中找不到工作表【%1】。").arg(name));
    return *ws;
}

// all, 2024 or 2024-2025; false for anything else.
bool readYears(const QString& text, int first, int last, int* start, int* end) {
    // The range of the set's own vouchers is taken as it is, without the limits tested below for
    // typed years.
    if (text == QLatin1String("all")) {
        *start = first;
        *end = last;
        return true;
    }
    const QStringList parts = text.split(QLatin1Char('-'));
    // ok2 starts true because a single year has no second part to convert: "2024" gives 2024 for
    // both ends. "2024-" has an empty second part, which fails to convert.
    bool ok1 = false, ok2 = true;
    *start = parts[0].toInt(&ok1);
    *end = parts.size() == 2 ? parts[1].toInt(&ok2) : *start;
    // Refuses three or more parts, a reversed range such as 2025-2024, and years outside 1900 to
    // 9999. The outputs have been written by then, so a caller must not use them after false.
    return parts.size() <= 2 && ok1 && ok2 && *start >= 1900 && *end >= *start && *end <= 9999;
}

} // namespace

int treeCommand(const QStringList& args) {
    if (args.size() < 2 || args.size() > 3) return usage();
    vouchers::UsedFilter filter = vouchers::UsedFilter::All;
    if (args.size() == 3) {
        if (args[2] == QLatin1String("--used")) filter = vouchers::UsedFilter::VoucherUse;
        else if (args[2] == QLatin1String("--used-toggle")) filter = vouchers::UsedFilter::VoucherUseOrOpening;
        else return usage();
    }
    try {
        sheet::Workbook* wb = open(args[1]);
        const app::AppState& as = app::state();
        const vouchers::AccountTree tree = vouchers::buildAccountTree(
            readers::SheetColumns(sheetOf(*wb, layout::kChartSheet), vouchers::treeChartColumns()),
            readers::SheetColumns(sheetOf(*wb, layout::kVoucherSheet), vouchers::treeVoucherColumns()),
            as.link.g_lastVoucherRow, filter, as.params.g_dicLevelDigits);
        // Two spaces for each level: a row of depth 2 is indented by four.
        for (const vouchers::TreeRow& r : tree.rows)
            std::printf("%s%s\n", qPrintable(QString(2 * r.depth, QLatin1Char(' '))), qPrintable(r.text));
        for (const QString& m : tree.messages) std::fprintf(stderr, "%s\n", qPrintable(m));
        // Messages do not hold back the rows, which are already printed; they only turn the exit
        // status to 1.
        return tree.messages.isEmpty() ? 0 : 1;
    } catch (const sheet::SheetError& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    }
}

int previewCommand(const QStringList& args) {
    if (args.size() < 3) return usage();
    bool general = false;
    QString years;
    // Options start at index 3, after the command name, the file and the account code.
    for (int i = 3; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--general")) general = true;
        else if (args[i] == QLatin1String("--years") && i + 1 < args.size()) years = args[++i];
        else return usage();
    }
    try {
        sheet::Workbook* wb = open(args[1]);
        const app::AppState& as = app::state();
        vouchers::PreviewRequest rq;
        rq.code = args[2];
        rq.general = general;
        rq.firstVoucherYear = as.link.g_firstVoucherYear;
        rq.lastVoucherYear = as.link.g_lastVoucherYear;
        // Starts with all the voucher years; one of the two branches below then sets the range,
        // from --years or from the set's settings.
        rq.startYear = rq.firstVoucherYear;
        rq.endYear = rq.lastVoucherYear;
        // Checked only after the set is open, because "all" needs its first and last voucher year.
        // It still returns 2, like other bad arguments.
        if (!years.isEmpty() && !readYears(years, rq.firstVoucherYear, rq.lastVoucherYear, &rq.startYear, &rq.endYear)) {
            std::fprintf(stderr, "年度“%s”无效：all、2024 或 2024-2025。\n", qPrintable(years));
            return 2;
        }
        if (years.isEmpty()) {
            // the years the windows' load step takes from C33 and C34
            const vouchers::LedgerYears y = vouchers::ledgerYears(
                layout::settings::setting(*wb, layout::settings::LedgerStartYear), layout::settings::setting(*wb, layout::settings::LedgerEndYear),
                rq.firstVoucherYear, rq.lastVoucherYear);
            rq.startYear = y.start;
            rq.endYear = y.end;
        }
        const vouchers::Preview p = vouchers::buildPreview(*wb, rq);
        // Title and caption go to stderr, which leaves only the ledger rows on stdout.
        std::fprintf(stderr, "%s\n%s\n", qPrintable(p.title), qPrintable(p.caption));
        for (const QString& row : p.rows) std::printf("%s\n", qPrintable(row));
        return 0;
    } catch (const vouchers::PreviewError& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    } catch (const sheet::SheetError& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    }
}

} // namespace booktool
