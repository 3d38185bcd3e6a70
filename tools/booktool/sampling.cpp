/*
 * Builds one account's ledger for a year inside an opened account set, then either draws a voucher
 * sample from it or writes the sampling paper, and can also draw two print demonstrations to PDF.
 * Both sampling commands share the option parser and the ledger builder. They check arguments
 * first, then the output, then open the set, because the ledger builder reads the application
 * state. A ledger that cannot be built ends either command with exit status 1.
 */
#include "tools/booktool/sampling.h"

#include "app/core/appstate.h"
#include "app/core/attach.h"
#include "audit/frame.h"
#include "audit/printdemos.h"
#include "audit/sampling.h"
#include "audit/state.h"
#include "audit/ui/handlers.h"
#include "platform/print/painterprinter.h"
#include "platform/sheet/model.h"
#include "tools/booktool/openbook.h"
#include "sheetlayout/layout.h"
#include "workbook/ledgers/counteraccounts.h"
#include "sheetlayout/readers/cells.h"
#include "sheetlayout/readers/chart.h"
#include "tools/cli/outputs.h"

#include <cstdio>
#include <optional>

namespace booktool {

namespace {

int usage() {
    std::fprintf(stderr, "用法：\n  booktool sample-vouchers 账套文件 科目代码 年度 输出文件 [--threshold 金额] [--side debit|credit] [--seed 种子]\n"
                         "  booktool sampling-paper 账套文件 科目代码 年度 输出文件 [--threshold 金额] [--side debit|credit] [--seed 种子]\n");
    return 2;
}

// Looks the code up by its normalised key. The name comes back empty when the code gives no key,
// the chart sheet is absent or no account matches, and the caller takes empty as a missing
// account.
QString chartName(sheet::Workbook& wb, const QString& code) {
    QString key, name;
    if (!readers::keyText(code, &key)) return name;
    sheet::Worksheet* chart = wb.findSheet(layout::kChartSheet);
    if (!chart) return name;
    readers::forEachChartAccount(readers::SheetColumns(*chart, readers::chartColumns(readers::ChartOpenings::None)),
                                 readers::ChartOpenings::None, [&](const readers::ChartAccount& a) {
                                     // True passes over an account with another key; false is
                                     // returned once the name has been taken.
                                     if (a.key != key) return true;
                                     name = a.name;
                                     return false;
                                 });
    return name;
}

// ACCOUNT's three-column ledger of YEAR in 明细账, its counter-account column filled, as the
// ledger tab builds it; false (the reason on stderr) when it was not built.
bool buildAuditLedger(sheet::Workbook& wb, const QString& code, int year, const QString& out) {
    // The counter-account procedure is registered on the same application object that the request
    // carries below, and before the request is made.
    sheet::Application& xl = app::spreadsheetApplication();
    ledgers::registerCounterAccountProcedure(xl);
    const app::AppState& as = app::state();
    audit::AuditLedgerRequest ledger;
    ledger.code = code;
    ledger.name = chartName(wb, code);
    // Checked before the rest of the request is filled in, so an unknown code ends here with no
    // ledger begun.
    if (ledger.name.isEmpty()) {
        std::fprintf(stderr, "科目设置表中没有科目 %s。\n", qPrintable(code));
        return false;
    }
    ledger.auditYear = year;
    // firstKey() needs a non-empty map, so an empty level table falls back to a first level of 4
    // digits.
    ledger.firstLevelLength = as.params.g_dicLevelDigits.isEmpty() ? 4 : as.params.g_dicLevelDigits.firstKey();
    ledger.nextLevelDigits = as.params.g_dicNextLevelDigits;
    ledger.unitName = as.params.g_unitName;
    ledger.firstVoucherYear = as.link.g_firstVoucherYear;
    ledger.lastVoucherYear = as.link.g_lastVoucherYear;
    ledger.lastVoucherMonth = as.link.g_lastVoucherMonth;
    ledger.application = &xl;
    const audit::AuditLedgerResult built = audit::RequestAuditLedger(wb, ledger);
    // Two outcomes count as failure: a stop, and a run that wrote nothing. A stop's own text is
    // printed when it has one; the line naming the output follows in both cases.
    if (built.stop || !built.written) {
        if (built.stop && !built.stop->message.isEmpty()) std::fprintf(stderr, "%s\n", qPrintable(built.stop->message));
        std::fprintf(stderr, "明细账没有生成，未写出 %s。\n", qPrintable(out));
        return false;
    }
    return true;
}

// The options after FILE ACCOUNT YEAR OUT; false on a bad one.
bool readOptions(const QStringList& given, int* threshold, bool* skipCredit, bool* skipDebit, std::optional<std::uint64_t>* seed) {
    // Options are name and value pairs after the command and its four positional arguments. With
    // "--side debit --seed 7" the names sit at 5 and 7, the values at 6 and 8; a name without a
    // value is refused. A repeated --threshold or --seed keeps its last value.
    for (int i = 5; i < given.size(); i += 2) {
        if (i + 1 >= given.size()) return false;
        const QString& option = given[i];
        const QString& value = given[i + 1];
        bool ok = false;
        if (option == QLatin1String("--threshold")) {
            *threshold = value.toInt(&ok);
            // Zero is accepted, a negative number or non-integer text is not.
            if (!ok || *threshold < 0) return false;
        } else if (option == QLatin1String("--side")) {
            // The option names the side to keep, so the flag set is the one that skips the
            // opposite side.
            if (value == QLatin1String("debit")) *skipCredit = true;
            else if (value == QLatin1String("credit")) *skipDebit = true;
            else return false;
        } else if (option == QLatin1String("--seed")) {
            *seed = value.toULongLong(&ok);
            if (!ok) return false;
        } else {
            return false;
        }
    }
    return true;
}

} // namespace

int sampleVouchersCommand(const QStringList& given) {
    if (given.size() < 5) return usage();
    QStringList args = given.mid(0, 5);
    audit::SampleRequest request;
    // Optional, so that "--seed 0" stays distinct from no seed at all.
    std::optional<std::uint64_t> seed;
    if (!readOptions(given, &request.threshold, &request.skipCredit, &request.skipDebit, &seed)) return usage();
    bool yearOk = false;
    const int year = args[3].toInt(&yearOk);
    if (!yearOk) return usage();
    // Tested before the set is opened and the ledger built, so a bad output path costs no work.
    cli::refuseUnwritable(args[4]);
    sheet::Workbook* wb = openAccountSet(args[1]);
    if (!buildAuditLedger(*wb, args[2], year, args[4])) return 1;
    // A given seed fixes the random source's starting point; without one it starts from the clock.
    audit::RandomSource random = seed ? audit::RandomSource(*seed) : audit::RandomSource::fromClock();
    const audit::SampleResult sampled = audit::SampleVouchers(*wb, request, random);
    if (sampled.end == audit::SampleEnd::Stopped) {
        std::fprintf(stderr, "%s\n", qPrintable(sampled.stop));
        return 1;
    }
    // Having no voucher lines is not a failure: the workbook with its new ledger is still saved
    // and the exit status is 0.
    if (sampled.end == audit::SampleEnd::NoLines) std::printf("明细账没有凭证行，未抽样。\n");
    else std::printf("贷方 %d 行，借方 %d 行，抽出 %d 行。\n", sampled.creditLines, sampled.debitLines, sampled.lines);
    cli::saveAs(*wb, args[4]);
    std::printf("已保存：%s\n", qPrintable(args[4]));
    return 0;
}

int samplingPaperCommand(const QStringList& given) {
    if (given.size() < 5) return usage();
    // A reference to the shared audit state, not a copy: the threshold and skip flags assigned
    // below reach the paper writer this way, since its own arguments are just the application
    // state and the edges.
    audit::Sampling& sampling = audit::state().sampling;
    int threshold = 0;
    bool skipCredit = false, skipDebit = false;
    auditui::PaperEdges edges;
    // The seed is parsed straight into the edges and stays unset when the option is not given.
    if (!readOptions(given, &threshold, &skipCredit, &skipDebit, &edges.seed)) return usage();
    bool yearOk = false;
    const int year = given[3].toInt(&yearOk);
    if (!yearOk) return usage();
    cli::refuseUnwritable(given[4]);
    sheet::Workbook* wb = openAccountSet(given[1]);
    if (!buildAuditLedger(*wb, given[2], year, given[4])) return 1;
    sampling.g_sampleThreshold = threshold;
    // Credit comes first, debit second, with 1 meaning skip: "--side debit" gives {1, 0}, and no
    // --side gives {0, 0}.
    sampling.g_sampleSkipFlags = {skipCredit ? 1 : 0, skipDebit ? 1 : 0};
    // The paper writer does the saving itself, which is why no separate save follows and why it
    // can end as NotSaved.
    edges.saveAs = given[4];
    const audit::SamplingPaperResult r = auditui::writeSamplingPaper(app::state(), edges);
    if (r.end == audit::PaperEnd::Stopped) {
        std::fprintf(stderr, "%s\n未写出 %s。\n", qPrintable(r.message), qPrintable(given[4]));
        return 1;
    }
    if (r.end == audit::PaperEnd::NotSaved) {
        std::fprintf(stderr, "%s\n", qPrintable(r.message));
        return 1;
    }
    // The paper is dereferenced here, after both failing ends have returned. Each side shows its
    // line count, the lines listed, and how many of those were compulsory and how many drawn at
    // random.
    std::printf("%s：借方 %d 行列出 %d 行（必抽 %d，随机 %d），贷方 %d 行列出 %d 行（必抽 %d，随机 %d）。\n", qPrintable(r.paper->Name()),
                r.debit.lines, int(r.debit.listed.size()), r.debit.mustSample, r.debit.drawn, r.credit.lines,
                int(r.credit.listed.size()), r.credit.mustSample, r.credit.drawn);
    std::printf("已保存：%s\n", qPrintable(given[4]));
    return 0;
}

int printDemoCommand(const QStringList& args) {
    if (args.size() != 3 || (args[1] != QLatin1String("table") && args[1] != QLatin1String("text"))) {
        std::fprintf(stderr, "用法：booktool print-demo table|text 输出PDF文件\n");
        return 2;
    }
    const bool table = args[1] == QLatin1String("table");
    // The printer is created inside the block so that its PrintError is caught too. It is
    // destroyed at the end of the block, before the success line is printed.
    try {
        print::PdfPrinter pdf(args[2], table ? QStringLiteral("表格打印示例") : QStringLiteral("打开三行文字"));
        if (table) audit::drawTableDemo(pdf);
        else audit::drawTextDemo(pdf);
    } catch (const print::PrintError& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    }
    std::printf("已保存：%s\n", qPrintable(args[2]));
    return 0;
}

} // namespace booktool
