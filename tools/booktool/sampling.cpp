#include "tools/booktool/sampling.h"

#include "app/core/appstate.h"
#include "app/core/attach.h"
#include "audit/frame.h"
#include "audit/sampling.h"
#include "platform/sheet/model.h"
#include "tools/booktool/openbook.h"
#include "workbook/layout/layout.h"
#include "workbook/ledgers/counteraccounts.h"
#include "workbook/readers/cells.h"
#include "workbook/readers/chart.h"

#include <cstdio>
#include <optional>

namespace booktool {

namespace {

int usage() {
    std::fprintf(stderr, "用法：\n  booktool sample-vouchers 账套文件 科目代码 年度 输出文件 [--threshold 金额] [--side debit|credit] [--seed 种子]\n");
    return 2;
}

QString chartName(sheet::Workbook& wb, const QString& code) {
    QString key, name;
    if (!readers::keyText(code, &key)) return name;
    sheet::Worksheet* chart = wb.findSheet(layout::kChartSheet);
    if (!chart) return name;
    readers::forEachChartAccount(readers::SheetColumns(*chart, readers::chartColumns(readers::ChartOpenings::None)),
                                 readers::ChartOpenings::None, [&](const readers::ChartAccount& a) {
                                     if (a.key != key) return true;
                                     name = a.name;
                                     return false;
                                 });
    return name;
}

} // namespace

int sampleVouchersCommand(const QStringList& given) {
    if (given.size() < 5) return usage();
    QStringList args = given.mid(0, 5);
    audit::SampleRequest request;
    std::optional<std::uint64_t> seed;
    for (int i = 5; i < given.size(); i += 2) {
        if (i + 1 >= given.size()) return usage();
        const QString& option = given[i];
        const QString& value = given[i + 1];
        bool ok = false;
        if (option == QLatin1String("--threshold")) {
            request.threshold = value.toInt(&ok);
            if (!ok || request.threshold < 0) return usage();
        } else if (option == QLatin1String("--side")) {
            if (value == QLatin1String("debit")) request.skipCredit = true;
            else if (value == QLatin1String("credit")) request.skipDebit = true;
            else return usage();
        } else if (option == QLatin1String("--seed")) {
            seed = value.toULongLong(&ok);
            if (!ok) return usage();
        } else {
            return usage();
        }
    }
    bool yearOk = false;
    const int year = args[3].toInt(&yearOk);
    if (!yearOk) return usage();
    sheet::Workbook* wb = openAccountSet(args[1]);
    sheet::Application& xl = app::spreadsheetApplication();
    ledgers::registerCounterAccountProcedure(xl);
    const app::AppState& as = app::state();
    audit::AuditLedgerRequest ledger;
    ledger.code = args[2];
    ledger.name = chartName(*wb, args[2]);
    if (ledger.name.isEmpty()) {
        std::fprintf(stderr, "科目设置表中没有科目 %s。\n", qPrintable(args[2]));
        return 1;
    }
    ledger.auditYear = year;
    ledger.firstLevelLength = as.params.g_dicLevelDigits.isEmpty() ? 4 : as.params.g_dicLevelDigits.firstKey();
    ledger.nextLevelDigits = as.params.g_dicNextLevelDigits;
    ledger.unitName = as.params.g_unitName;
    ledger.firstVoucherYear = as.link.g_firstVoucherYear;
    ledger.lastVoucherYear = as.link.g_lastVoucherYear;
    ledger.lastVoucherMonth = as.link.g_lastVoucherMonth;
    ledger.application = &xl;
    const audit::AuditLedgerResult built = audit::RequestAuditLedger(*wb, ledger);
    if (built.stop || !built.written) {
        if (built.stop && !built.stop->message.isEmpty()) std::fprintf(stderr, "%s\n", qPrintable(built.stop->message));
        std::fprintf(stderr, "明细账没有生成，未写出 %s。\n", qPrintable(args[4]));
        return 1;
    }
    audit::RandomSource random = seed ? audit::RandomSource(*seed) : audit::RandomSource::fromClock();
    const audit::SampleResult sampled = audit::SampleVouchers(*wb, request, random);
    if (sampled.end == audit::SampleEnd::Stopped) {
        std::fprintf(stderr, "%s\n", qPrintable(sampled.stop));
        return 1;
    }
    if (sampled.end == audit::SampleEnd::NoLines) std::printf("明细账没有凭证行，未抽样。\n");
    else std::printf("贷方 %d 行，借方 %d 行，抽出 %d 行。\n", sampled.creditLines, sampled.debitLines, sampled.lines);
    wb->SaveAs(args[4]);
    std::printf("已保存：%s\n", qPrintable(args[4]));
    return 0;
}

} // namespace booktool
