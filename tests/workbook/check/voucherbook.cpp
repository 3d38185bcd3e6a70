/*
 * Fills in charts and voucher lines for the voucher-step tests. A chart goes in first, because the
 * line writers look up account names in it by code and leave the name cell empty when the code is
 * not there. Lines are then written either cell by cell from a list or as one large block.
 */
#include "voucherbook.h"

#include "platform/sheet/model.h"
#include "app/core/attach.h"
#include "platform/vb/vb.h"
#include "sheetlayout/layout.h"
#include "workbook/vouchers/bands.h"

namespace checktest {

namespace {

// Scans column 1 from row 3 and takes the first match; an unknown code gives an empty string.
QString nameOf(Book& b, const QString& code) {
    sheet::Worksheet& c = b.chart();
    for (int r = 3; r <= b.lastRow(); ++r)
        if (text(c, r, 1) == code) return c.Cells(r, 3).Value().asText();
    return QString();
}

} // namespace

void voucherChart(Book& b) {
    // The order matters: 1122 is the fourth entry and so sits on row 6, the row marked below. On
    // level 1 the amounts agree, 1000 + 500 against 1500; 100201 only repeats its parent's 500.
    b.accounts({{"1001", "库存现金", 1000},
                {"1002", "银行存款", 500},
                {"100201", "工商银行", 500},
                {"1122", "应收账款"},
                {"2202", "应付账款", 0, 1500, "负债类"},
                {"3103", "本年利润", 0, 0, "所有者权益类"},
                {"4001", "生产成本", 0, 0, "成本类"},
                {"5001", "主营业务收入", 0, 0, "损益类"},
                {"5602", "管理费用", 0, 0, "损益类"}});
    // 应收账款 keeps its customers as auxiliary items
    b.cell(6, 6, txt(QStringLiteral("是")));
}

void nonProfitChart(Book& b) {
    b.accounts({{"1001", "现金", 1000},
                {"3101", "非限定性净资产", 0, 1000, "净资产类"},
                {"3102", "限定性净资产", 0, 0, "净资产类"},
                {"4101", "捐赠收入", 0, 0, "收入类"},
                {"5101", "业务活动成本", 0, 0, "损益类（费用）"}});
}

// An empty list writes nothing and returns from - 1.
int putLines(Book& b, const std::vector<Ln>& lines, int from) {
    sheet::Worksheet& v = b.vouchers();
    int r = from;
    for (const Ln& l : lines) {
        if (!l.date.isEmpty()) v.Cells(r, layout::vcDate).setValue(l.date);
        if (!l.number.isEmpty()) v.Cells(r, layout::vcNumber).setValue(txt(l.number));
        if (!l.summary.isEmpty()) v.Cells(r, layout::vcSummary).setValue(txt(l.summary));
        if (!l.code.isEmpty()) v.Cells(r, layout::vcCode).setValue(l.code);
        const QString name = l.name.isEmpty() ? nameOf(b, l.code) : l.name;
        if (!name.isEmpty()) v.Cells(r, layout::vcName).setValue(txt(name));
        // A zero amount leaves its cell empty, so a typed 0 cannot be written through here.
        if (l.debit) v.Cells(r, layout::vcDebit).setValue(l.debit);
        if (l.credit) v.Cells(r, layout::vcCredit).setValue(l.credit);
        ++r;
    }
    return r - 1;
}

int putManyLines(Book& b, int count) {
    sheet::Block block(count, layout::vcCredit);
    const double day = vb::DateSerial(2025, 3, 5);
    const QString summary = QStringLiteral("摘要"), cash = nameOf(b, QStringLiteral("1001")), bank = nameOf(b, QStringLiteral("100201"));
    for (int i = 1; i <= count; ++i) {
        // Lines pair up: i = 1 and 2 give voucher 1, i = 3 and 4 give voucher 2. An odd count
        // leaves the last voucher without its credit line.
        const int voucher = (i + 1) / 2;
        const bool debit = i % 2 == 1;
        block(i, layout::vcDate) = sheet::CellValue::number(day);
        block.setDate(i, layout::vcDate, true);
        block(i, layout::vcNumber) = txt(QStringLiteral("记-%1").arg(voucher));
        block(i, layout::vcSummary) = txt(summary);
        block(i, layout::vcCode) = sheet::CellValue::number(debit ? 1001 : 100201);
        block(i, layout::vcName) = txt(debit ? cash : bank);
        // The amount depends on the voucher alone, so both its lines agree. It runs from 0.25
        // (voucher 97) to 96.25 and is never zero.
        block(i, debit ? layout::vcDebit : layout::vcCredit) = sheet::CellValue::number(voucher % 97 + 0.25);
    }
    b.vouchers().Cells(3, 1).Resize(count, layout::vcCredit).setValues(block);
    return count + 2;
}

std::vector<Ln> twoVouchers() {
    return {{"2025-03-05", "记-1", "1001", 100, 0},
            {"2025-03-05", "记-1", "100201", 0, 100},
            {"2025-03-08", "记-2", "5602", 40, 0},
            {"2025-03-08", "记-2", "1001", 0, 40}};
}

void registerBands() { vouchers::registerBandMacro(app::spreadsheetApplication()); }

} // namespace checktest
