/*
 * Runs booktool's import-columns command on a saved workbook whose two staging sheets are given
 * header rows, then checks the exit codes and the printed lines. One workbook serves both table
 * kinds, so it is filled and saved once, before the first run. Columns are printed as numbers
 * counted from 1, each field on its own line with a tab before the value.
 */
#include "import/messages.h"
#include "platform/sheet/model.h"
#include "stagedsheet.h"
#include "support/test_env.h"

#include <QDir>
#include <gtest/gtest.h>

using zt::test::runTool;
using zt::test::ScratchDir;

TEST(BooktoolImportColumns, PrintsEveryFieldThenTheMessages) {
    ScratchDir dir;
    const QString book = dir.file(QStringLiteral("空白账套.xlsm"));
    {
        sheet::Application app;
        sheet::Workbook* wb =
            app.Open(QDir(qEnvironmentVariable("ZT_BIN_DIR")).filePath(QStringLiteral("templates/01reruzirizedudo2010.xlsm")));
        importtest::fillRows(*wb->Sheets(QStringLiteral("序时账导入用")), {{"2024年"}, {"月", "日", "凭证号", "科目编码", "借方", "贷方", "数量", "单价"}});
        importtest::fillRows(*wb->Sheets(QStringLiteral("余额表导入用")), {{"科目代码", "科目名称", "方向", "期初余额"}});
        wb->SaveAs(book);
    }
    QString out;
    EXPECT_EQ(runTool(QStringLiteral("booktool"), {QStringLiteral("import-columns"), book, QStringLiteral("journal")}, &out, false), 1);
    const QStringList journal = out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(journal.size(), 15);
    // Row 1 holds the year and row 2 the headers, so data starts at row 3; 科目编码 is the fourth
    // header, hence column 4.
    EXPECT_EQ(journal[0], QStringLiteral("stagedFirstDataRow\t3"));
    EXPECT_TRUE(journal.contains(QStringLiteral("jnlYearCol\t2024")));
    EXPECT_TRUE(journal.contains(QStringLiteral("jnlAccountCodeCol\t4")));
    EXPECT_EQ(journal[14], import::text::journalNoSummary());

    EXPECT_EQ(runTool(QStringLiteral("booktool"), {QStringLiteral("import-columns"), book, QStringLiteral("staged-balance")}, &out, false), 0);
    // A single 期初余额 column beside 方向 serves debit and credit alike, so both openings give 4.
    EXPECT_EQ(out.split(QLatin1Char('\n'), Qt::SkipEmptyParts),
              (QStringList{"stagedFirstDataRow\t2", "balTwoRowHeader\t0", "balCodeCol\t1", "balAccountNameCol\t2",
                           "balOpeningDebitCol\t4", "balOpeningCreditCol\t4", "balDirectionCol\t3"}));

    EXPECT_EQ(runTool(QStringLiteral("booktool"), {QStringLiteral("import-columns"), book, QStringLiteral("chart")}, &out), 2);
}
