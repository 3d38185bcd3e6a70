// The README's step 3 on the sample account set: a voucher typed below the last line as the
// step tells it gets a number of its own, never the number of the month's closing voucher
// above it; and the step says how a voucher gets its number where the switch is off.

#include "app/core/appstate.h"
#include "app/core/attach.h"
#include "platform/sheet/model.h"
#include "sheetlayout/layout.h"
#include "sheetlayout/settingsrows.h"
#include "workbook/vouchers/entry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

// Step 3 of the README's first hour, up to step 4.
QString readmeStep3() {
    QFile f(QStringLiteral(ZT_README));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << ZT_README;
    const QString text = QString::fromUtf8(f.readAll());
    const qsizetype from = text.indexOf(QStringLiteral("3. **Enter a voucher.**"));
    const qsizetype to = text.indexOf(QStringLiteral("4. **"), from);
    return from < 0 || to < 0 ? QString() : text.mid(from, to - from);
}

int countOf(sheet::Worksheet& ws, const QString& number, int lastRow) {
    int n = 0;
    for (int r = layout::kFirstDataRow; r <= lastRow; ++r) n += ws.Cells(r, layout::vcNumber).Text() == number ? 1 : 0;
    return n;
}

} // namespace

TEST(ReadmeSteps, AVoucherTypedAsStepThreeSaysGetsItsOwnNumber) {
    const QString step = readmeStep3();
    ASSERT_FALSE(step.isEmpty());
    // the step names the number's column, the switches and where they are
    for (const QString& named : {QStringLiteral("凭证号"), QStringLiteral("借贷平衡后自动增加凭证号"), QStringLiteral("日期变化时自动增加凭证号"),
                                 QStringLiteral("8、凭证表选项"), QStringLiteral("C23"), QStringLiteral("C18")})
        EXPECT_TRUE(step.contains(named)) << named.toStdString();
    const QRegularExpressionMatch day = QRegularExpression(QStringLiteral("the day in the date column \\((\\d+)\\)")).match(step);
    ASSERT_TRUE(day.hasMatch()) << step.toStdString();

    struct Case {
        const char* name;
        bool asBuilt;            // the sample's own switches, else these two:
        bool balancedSwitch;     // 借贷平衡后自动增加凭证号 (row 21)
        bool dateSwitch;         // 日期变化时自动增加凭证号 (row 16)
        const char* typedNumber; // typed into 凭证号 of the first line before the day
        const char* number;      // what both lines carry
    } const cases[] = {
        {"the sample as built", true, false, false, "", "记-29"},
        {"date switch only", false, false, true, "", "记-29"},
        {"both off, the number typed", false, false, false, "29", "记-29"},
        {"both off: the line above's number", false, false, false, "", "记-28"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = QDir(qEnvironmentVariable("ZT_BIN_DIR")).filePath(QStringLiteral("templates/示例账套.xlsx"));
        ASSERT_TRUE(QFileInfo::exists(path)) << path.toStdString();
        app::resetState();
        sheet::Application& xl = app::spreadsheetApplication();
        sheet::Workbook* wb = xl.Open(path);
        app::attachWorkbook(wb);
        app::AttachSpreadsheet();
        vouchers::registerProcedures(xl);
        sheet::Worksheet& ws = *wb->Sheets(layout::kVoucherSheet);
        int row = layout::kFirstDataRow;
        while (!ws.Cells(row, layout::vcDate).Value2().isEmpty()) ++row;
        ASSERT_EQ(ws.Cells(row - 1, layout::vcNumber).Text(), QStringLiteral("记-28"));
        const int closingLines = countOf(ws, QStringLiteral("记-28"), row - 1);
        if (!c.asBuilt) {
            xl.EnableEvents = false;
            layout::settings::setSetting(*wb, vouchers::NumberWhenBalanced, c.balancedSwitch ? sheet::CellValue::number(1) : sheet::CellValue());
            layout::settings::setSetting(*wb, vouchers::NumberOnDateChange, c.dateSwitch ? sheet::CellValue::number(1) : sheet::CellValue());
            xl.EnableEvents = true;
        }

        // typed as the step says: the day, the summary, the code, the debit; then the next
        // line the same way with the credit
        const struct {
            const char* code;
            int amountColumn;
        } lines[] = {{"1001", layout::vcDebit}, {"100201", layout::vcCredit}};
        for (int i = 0; i < 2; ++i) {
            const int r = row + i;
            if (i == 0 && *c.typedNumber) ws.Cells(r, layout::vcNumber).setFormula(QString::fromUtf8(c.typedNumber));
            ws.Cells(r, layout::vcDate).setFormula(day.captured(1));
            ws.Cells(r, layout::vcSummary).setFormula(QStringLiteral("提取备用金"));
            ws.Cells(r, layout::vcCode).setFormula(QString::fromUtf8(lines[i].code));
            ws.Cells(r, lines[i].amountColumn).setFormula(QStringLiteral("500"));
        }
        EXPECT_EQ(ws.Cells(row, layout::vcDate).Text(), QStringLiteral("2025-03-%1").arg(day.captured(1)));
        EXPECT_EQ(ws.Cells(row, layout::vcNumber).Text(), QString::fromUtf8(c.number));
        EXPECT_EQ(ws.Cells(row + 1, layout::vcNumber).Text(), QString::fromUtf8(c.number));
        EXPECT_EQ(ws.Cells(row, layout::vcName).Text(), QStringLiteral("库存现金"));
        if (QString::fromUtf8(c.number) == QStringLiteral("记-29")) {
            EXPECT_EQ(countOf(ws, QStringLiteral("记-28"), row + 1), closingLines);
        }
        wb->Close(false);
        app::resetState();
    }
}
