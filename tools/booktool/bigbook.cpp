#include "tools/booktool/bigbook.h"

#include "platform/sheet/model.h"
#include "platform/vb/vb.h"
#include "templates/generator.h"

#include <QStringList>
#include <random>

namespace booktool {

using sheet::Block;
using sheet::CellValue;

namespace {

// A summary as bookkeepers write them: what happened, with whom, when and which document,
// so that nearly every voucher's text is one of its own.
QString distinctSummary(int voucher, std::mt19937& rng) {
    static const QString what[] = {QStringLiteral("收到%1货款"), QStringLiteral("支付%1材料款"), QStringLiteral("报销%1差旅费"),
                                   QStringLiteral("预付%1服务费"), QStringLiteral("收回%1欠款"), QStringLiteral("结算%1运费")};
    static const QString who[] = {QStringLiteral("华东贸易"), QStringLiteral("恒远机电"), QStringLiteral("新星商行"),
                                  QStringLiteral("张三"), QStringLiteral("城建物业"), QStringLiteral("顺达物流"),
                                  QStringLiteral("明华科技"), QStringLiteral("李四")};
    std::uniform_int_distribution<int> pick(0, 47);
    const int k = pick(rng);
    return what[k % 6].arg(who[k / 6]) + QStringLiteral(" %1月 票号%2").arg(1 + voucher % 12).arg(100000 + voucher);
}

} // namespace

sheet::Workbook* buildBigBook(sheet::Application& app, int accounts, int lines, int year, const BigBookOptions& options) {
    sheet::Workbook* wb = options.plain ? app.Add() : tpl::buildAccountSet(app, 0);
    sheet::Worksheet* chart = nullptr;
    sheet::Worksheet* vouchers = nullptr;
    if (options.plain) {
        vouchers = wb->Sheets(1);
        vouchers->setName(QStringLiteral("凭证表"));
        chart = wb->addSheet(QStringLiteral("科目设置表"));
    } else {
        chart = wb->Sheets(QStringLiteral("科目设置表"));
        vouchers = wb->Sheets(QStringLiteral("凭证表"));
        chart->RangeOf(chart->Cells(3, 1), chart->Cells(5000, 29)).ClearContents();
    }

    // 21 accounts under each first-level code: 4 second-level, 16 third-level.
    const int groups = std::max(1, accounts / 21);
    Block c(groups * 21 + 1, 26);
    std::vector<double> leaves;
    std::vector<bool> leafDebit;
    int r = 0;
    auto put = [&](double code, int level, const QString& name, bool debit) {
        ++r;
        c(r, 1) = CellValue::number(code);
        c(r, 2) = CellValue::number(level);
        c(r, 3) = CellValue::text(name);
        c(r, 4) = CellValue::text(debit ? QStringLiteral("资产") : QStringLiteral("负债"));
        c(r, 5) = CellValue::text(debit ? QStringLiteral("借") : QStringLiteral("贷"));
        c(r, 22) = CellValue::number(1 + r % 30);
    };
    for (int g = 0; g < groups; ++g) {
        const double top = 1001 + g;
        const bool debit = g % 2 == 0;
        put(top, 1, QStringLiteral("科目%1").arg(top), debit);
        for (int a = 1; a <= 4; ++a) {
            const double second = top * 100 + a;
            put(second, 2, QStringLiteral("明细%1").arg(second), debit);
            for (int b = 1; b <= 4; ++b) {
                const double third = second * 100 + b;
                put(third, 3, QStringLiteral("子目%1").arg(third), debit);
                leaves.push_back(third);
                leafDebit.push_back(debit);
            }
        }
    }
    // the result account of the small-enterprise system
    put(3103, 1, QStringLiteral("本年利润"), false);
    chart->Cells(3, 1).Resize(r, 26).setValues(c);

    std::mt19937 rng(20240601);
    std::uniform_int_distribution<int> leaf(0, int(leaves.size()) - 1);
    std::uniform_int_distribution<int> cents(100, 5000000);
    Block v(lines, 7);
    const int days = 730;
    for (int i = 0; i + 1 < lines + 1; i += 2) {
        const int day = i * days / std::max(1, lines);
        const double date = vb::DateSerial(year - 1, 1, 1) + day;
        const double amount = cents(rng) / 100.0;
        const int voucher = i / 2 + 1;
        const QString summary = options.distinctSummaries ? distinctSummary(voucher, rng) : QStringLiteral("业务摘要");
        for (int s = 0; s < 2 && i + s < lines; ++s) {
            const int row = i + s + 1;
            v(row, 1) = CellValue::number(date);
            v(row, 2) = CellValue::text(QStringLiteral("记-%1").arg(voucher));
            v(row, 3) = CellValue::text(summary);
            v(row, 4) = CellValue::number(leaves[std::size_t(leaf(rng))]);
            v(row, s == 0 ? 6 : 7) = CellValue::number(amount);
        }
    }
    vouchers->Cells(3, 1).Resize(lines, 7).setValues(v);
    return wb;
}

} // namespace booktool
