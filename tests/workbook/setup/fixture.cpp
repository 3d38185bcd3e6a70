/*
 * Redirects ZHANGTAO_TEMPLATES to a scratch folder holding a template file while a test runs, and
 * writes the saved value back afterwards. Account sets open in the fixture's app, whereas
 * templates are built in separate applications and reach the test only as files. The static
 * fillers then load a workbook with values computed from row numbers, so that tests can predict
 * totals.
 */
#include "tests/workbook/setup/fixture.h"

#include "templates/generator.h"
#include "templates/sheets.h"
#include "templates/tablepart.h"
#include "sheetlayout/layout.h"

#include <QFile>

namespace setuptest {

using namespace sheet;

void SetupTest::SetUp() {
    savedTemplates_ = qgetenv("ZHANGTAO_TEMPLATES");
    qputenv("ZHANGTAO_TEMPLATES", templates.path().toUtf8());
    writeTemplate();
}

void SetupTest::TearDown() { qputenv("ZHANGTAO_TEMPLATES", savedTemplates_); }

QString SetupTest::templatePath() const { return templates.file(tpl::templateFileName(0)); }

void SetupTest::writeTemplate(const std::function<void(Workbook&)>& tweak) {
    // QFile::copy does not overwrite an existing file, so a second call within a test needs the
    // old template gone first.
    QFile::remove(templatePath());
    if (!tweak) {
        // every case starts from the same template: built and saved once, copied after
        static zt::test::ScratchDir shared;
        static const QString plain = [] {
            const QString path = shared.file(tpl::templateFileName(0));
            Application a;
            tpl::saveAccountSet(tpl::buildAccountSet(a, 0), path, 3);
            return path;
        }();
        ASSERT_TRUE(QFile::copy(plain, templatePath()));
        return;
    }
    Application a;
    Workbook* wb = tpl::buildAccountSet(a, 0);
    tweak(*wb);
    tpl::saveAccountSet(wb, templatePath(), 3);
}

Workbook* SetupTest::accountSet(int system) {
    Workbook* wb = tpl::buildAccountSet(app, system);
    tpl::setVoucherTable(wb->Sheets(layout::kVoucherSheet), tpl::kVoucherTableName, QStringLiteral("A2:U3"));
    return wb;
}

void SetupTest::addVouchers(Workbook& wb, int lastRow) {
    Worksheet& v = *wb.Sheets(layout::kVoucherSheet);
    if (lastRow < 3) return;
    // Rows pair up into balanced vouchers: rows 3 and 4 (i = 1 and 2) both get number 1, with
    // debit 100.25 and credit 100.25 * (2 - 1). An odd lastRow leaves the last voucher with its
    // debit only.
    Block b(lastRow - 2, 7);
    for (int r = 3; r <= lastRow; ++r) {
        const int i = r - 2;
        b(i, 1) = CellValue::number(45300 + (i % 28));
        b.setDate(i, 1, true);
        b(i, 2) = CellValue::text(QStringLiteral("记-%1").arg((i + 1) / 2));
        b(i, 3) = CellValue::text(QStringLiteral("摘要%1").arg(i));
        b(i, 4) = CellValue::number(r % 2 ? 1001 : 1002);
        b(i, 5) = CellValue::text(r % 2 ? QStringLiteral("库存现金") : QStringLiteral("银行存款"));
        if (r % 2) b(i, 6) = CellValue::number(100.25 * i);
        else b(i, 7) = CellValue::number(100.25 * (i - 1));
    }
    v.RangeOf(v.Cells(3, 1), v.Cells(lastRow, 7)).setValues(b);
}

void SetupTest::setChart(Workbook& wb, int accounts) {
    Worksheet& c = *wb.Sheets(layout::kChartSheet);
    // Cleared first so that a shorter chart keeps no accounts from the longer one below its last
    // row.
    c.RangeA1(QStringLiteral("A3:AC8000")).ClearContents();
    Block b(accounts, 17);
    for (int i = 1; i <= accounts; ++i) {
        b(i, 1) = CellValue::number(1000 + i);
        b(i, 2) = CellValue::number(1);
        b(i, 3) = CellValue::text(QStringLiteral("科目%1").arg(i));
        b(i, 16) = CellValue::number(i * 10.5);
        b(i, 17) = CellValue::number(i % 3 ? 0 : 7.25);
    }
    c.RangeOf(c.Cells(3, 1), c.Cells(2 + accounts, 17)).setValues(b);
}

void SetupTest::setAssets(Workbook& wb, int assets) {
    Worksheet& a = *wb.Sheets(layout::kFixedAssetSheet);
    a.Unprotect(layout::kFixedAssetPassword);
    int total = 5;
    while (a.Cells(total, 2).Text() != QStringLiteral("合计")) ++total;
    // The row where 合计 has to end up. With it in row 8, five assets give want 10 and insert rows 8
    // to 9 above it; one asset gives want 6 and deletes rows 6 to 7. The sheet stays unprotected
    // until all cells are written.
    const int want = 5 + assets;
    if (want > total) a.RowsRange(total, want - 1).Insert();
    else if (want < total) a.RowsRange(want, total - 1).Delete();
    tpl::assetTotalsRow(a, want);
    for (int r = 5; r < want; ++r) {
        a.Cells(r, 1).setValue(CellValue::text(QStringLiteral("ZC%1").arg(r - 4)));
        a.Cells(r, 2).setValue(CellValue::text(QStringLiteral("设备%1").arg(r - 4)));
        a.Cells(r, 10).setValue(1000.0 * (r - 4));
        a.Cells(r, 19).setValue(CellValue::text(QStringLiteral("管理费用")));
    }
    a.Cells(2, 12).setValue(45322.0);
    a.Protect(layout::kFixedAssetPassword);
}

} // namespace setuptest
