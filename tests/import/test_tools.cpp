// The import steps through booktool on the blank template: a raw export with a merged title,
// a two-row header, dotted codes with prefixes and paths, 合计 rows and rulings copied in as
// the staging sheets, tidied, prepared and renumbered.

#include "sheetrows.h"

#include "import/tidybalance.h"
#include "support/test_env.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace zt::test;

namespace {

QString blankTemplate() { return QDir(qEnvironmentVariable("ZT_BIN_DIR")).filePath(QStringLiteral("templates/11moshushujubiao2010.xlsm")); }

// A raw balance-table export: title and unit/period rows, a two-row header, dotted codes; its
// closings and movements those of the journal below.
void writeBalanceExport(const QString& path, const QString& period = QStringLiteral("2025年1月-2025年3月")) {
    sheet::Application app;
    sheet::Workbook* wb = app.Add();
    sheet::Worksheet& ws = *wb->Sheets(1);
    putRows(ws, 1,
            {{"科目余额表"},
             {"单位：示例公司", "", "", "", "", "", "", "", "", period},
             {"科目编码", "科目名称", "期初余额", "期初余额", "本期发生额", "本期发生额", "本年累计", "本年累计", "期末余额", "期末余额"},
             {"", "", "借方", "贷方", "借方", "贷方", "借方", "贷方", "借方", "贷方"},
             {"1001", "1001库存现金", "#1000", "", "#500", "#300", "#500", "#300", "#1200", ""},
             {"1002", "银行存款", "#5000", "", "", "", "", "", "#5000", ""},
             {"1002.01", "银行存款\\工商银行", "#5000", "", "", "", "", "", "#5000", ""},
             {"1122", "应收账款", "#800", "", "#300", "#500", "#300", "#500", "#600", ""},
             {"1122.001", "1122.001应收账款\\甲公司", "#800", "", "", "#500", "", "#500", "#300", ""},
             {"1122.002", "乙公司", "", "", "", "", "", "", "", ""},
             {"4001", "实收资本", "", "#6800", "", "", "", "", "", "#6800"},
             {"", "", "", "", "", "", "", "", "", ""},
             {"合计", "", "#6800", "#6800", "#800", "#800", "#800", "#800", "#6800", "#6800"}});
    ws.RangeA1(QStringLiteral("A1:J1")).Merge();
    ws.RangeA1(QStringLiteral("A3:A4")).Merge();
    ws.RangeA1(QStringLiteral("B3:B4")).Merge();
    ws.RangeA1(QStringLiteral("A3:J13")).Borders().setLineStyle(sheet::xlContinuous);
    wb->SaveAs(path);
}

void writeJournalExport(const QString& path) {
    sheet::Application app;
    sheet::Workbook* wb = app.Add();
    putRows(*wb->Sheets(1), 1,
            {{"序时账"},
             {"日期", "凭证号", "摘要", "科目编码", "科目名称", "借方", "贷方"},
             {"2025-01-05", "记-1", "收款", "1001", "库存现金", "#500", ""},
             {"2025-01-05", "记-1", "收款", "1122", "应收账款-[1122.001]甲公司", "", "#500"},
             {"2025-01-06", "记-2", "付款", "1122.003", "应收账款-丙公司", "#300", ""},
             {"2025-01-06", "记-2", "付款", "1001", "库存现金", "", "#300"}});
    wb->SaveAs(path);
}

int run(const QStringList& args, QString* out) { return runTool(QStringLiteral("booktool"), args, out); }

} // namespace

TEST(ImportStepTools, CopyTidyPrepareAndRenumberAnExport) {
    ScratchDir dir;
    const QString book = dir.file(QStringLiteral("book.xlsm"));
    ASSERT_TRUE(QFile::copy(blankTemplate(), book)) << qPrintable(blankTemplate());
    writeBalanceExport(dir.file(QStringLiteral("balance.xlsx")));
    writeJournalExport(dir.file(QStringLiteral("journal.xlsx")));
    QString out;

    ASSERT_EQ(run({"copy-staging", book, dir.file("balance.xlsx"), "balance", dir.file("staged1.xlsm")}, &out), 0) << qPrintable(out);
    EXPECT_TRUE(out.contains(QStringLiteral("删除的标题行：2"))) << qPrintable(out);
    ASSERT_EQ(run({"copy-staging", dir.file("staged1.xlsm"), dir.file("journal.xlsx"), "journal", dir.file("staged.xlsm")}, &out), 0) << qPrintable(out);
    EXPECT_TRUE(out.contains(QStringLiteral("删除的标题行：1"))) << qPrintable(out);
    // copying again finds the staging sheet holding data
    EXPECT_EQ(run({"copy-staging", dir.file("staged.xlsm"), dir.file("journal.xlsx"), "journal", dir.file("again.xlsm")}, &out), 1);
    EXPECT_TRUE(out.contains(QStringLiteral("已有名称为【序时账导入用】"))) << qPrintable(out);
    EXPECT_FALSE(QFile::exists(dir.file("again.xlsm")));

    ASSERT_EQ(run({"tidy-balance", dir.file("staged.xlsm"), import::kStagedBalanceSheet, dir.file("tidied.xlsm")}, &out), 0) << qPrintable(out);
    EXPECT_TRUE(out.contains(QStringLiteral("balHeaderRow=1\nbalTwoRowHeader=1\nstagedFirstDataRow=3\n"))) << qPrintable(out);
    EXPECT_TRUE(out.contains(QStringLiteral("balTidyClosingCreditCol=11\n"))) << qPrintable(out);

    ASSERT_EQ(run({"prepare-balance", dir.file("staged.xlsm"), dir.file("stopped.xlsm"), "--stop-at-pause"}, &out), 1) << qPrintable(out);
    EXPECT_TRUE(out.contains(QStringLiteral("暂停以进行辅助核算明细标记提示"))) << qPrintable(out);
    EXPECT_TRUE(QFile::exists(dir.file("stopped.xlsm")));

    ASSERT_EQ(run({"normalise-codes", dir.file("staged.xlsm"), dir.file("renumbered.xlsm"), "--seed", "7"}, &out), 0) << qPrintable(out);
    EXPECT_TRUE(out.contains(QStringLiteral("科目代码结构：422222"))) << qPrintable(out);
    EXPECT_TRUE(out.contains(QStringLiteral("1122.001 → 112201\n"))) << qPrintable(out);
    EXPECT_TRUE(out.contains(QStringLiteral("1122.003 → 11228"))) << qPrintable(out);

    sheet::Application app;
    sheet::Workbook* wb = app.Open(dir.file("renumbered.xlsm"));
    const sheet::Worksheet& staged = *wb->findSheet(import::kStagedBalanceSheet);
    EXPECT_EQ(rowOf(staged, 1, 1, 5), QStringList({"科目编码", "级次", "是否辅助核算代码", "科目名称", "期初余额"}));
    EXPECT_EQ(column(staged, 1, 3, 10), QStringList({"1001", "1002", "100201", "1122", "112201", "4001", "合计", ""}));
    EXPECT_EQ(column(staged, 2, 3, 9), QStringList({"1", "1", "2", "1", "2", "1", "1"}));
    EXPECT_EQ(column(staged, 3, 3, 9), QStringList({"", "", "", "", "是", "", ""}));
    EXPECT_EQ(column(staged, 4, 3, 9), QStringList({"库存现金", "银行存款", "工商银行", "应收账款", "甲公司", "实收资本", ""}));
    const sheet::Worksheet& journal = *wb->findSheet(import::kStagedJournalSheet);
    EXPECT_EQ(column(journal, 4, 1, 5).mid(0, 3), QStringList({"科目编码", "1001", "1122"}));
}

// The whole of 开始导入 on the same staging: the tidying, the preparation (the row the journal
// names as auxiliary detail marked 是), the renumbering of the dotted codes, then the chart,
// which takes the marked row as the account it is (1122.001 甲公司 and its opening), and the
// journal, whose line on 1122 the data check then refuses. The pause answered No stops before
// anything is written.
TEST(ImportStepTools, TheFullImportTakesTheRenumberedCodesAndTheMarkedRows) {
    ScratchDir dir;
    const QString book = dir.file(QStringLiteral("book.xlsm"));
    ASSERT_TRUE(QFile::copy(blankTemplate(), book)) << qPrintable(blankTemplate());
    writeBalanceExport(dir.file(QStringLiteral("balance.xlsx")));
    writeJournalExport(dir.file(QStringLiteral("journal.xlsx")));
    QString out;
    ASSERT_EQ(run({"copy-staging", book, dir.file("balance.xlsx"), "balance", dir.file("staged1.xlsm")}, &out), 0) << qPrintable(out);
    ASSERT_EQ(run({"copy-staging", dir.file("staged1.xlsm"), dir.file("journal.xlsx"), "journal", dir.file("staged.xlsm")}, &out), 0) << qPrintable(out);

    EXPECT_EQ(run({"import", dir.file("staged.xlsm"), dir.file("paused.xlsm"), "--stop-at-pause"}, &out), 1) << qPrintable(out);
    EXPECT_TRUE(out.contains(QStringLiteral("暂停以进行辅助核算明细标记提示"))) << qPrintable(out);
    EXPECT_FALSE(QFile::exists(dir.file("paused.xlsm")));

    // the journal's line on 1122, which the marked row makes a parent, is one the data check
    // refuses: the set is written all the same, the last message naming the line
    ASSERT_EQ(run({"import", dir.file("staged.xlsm"), dir.file("imported.xlsm"), "--seed", "7"}, &out), 3) << qPrintable(out);
    EXPECT_TRUE(out.contains(QStringLiteral("导入后的账套通不过数据检查：\n    凭证表 中第 4行 D列【科目编码】为非末级科目或其他错误值，请重新录入。")))
        << qPrintable(out);
    QStringList accounts;
    for (const QString& line : out.split(QLatin1Char('\n')))
        if (line.count(QLatin1Char('\t')) == 2) accounts << line;
    EXPECT_EQ(accounts, QStringList({"1001\t库存现金\t1", "1002\t银行存款\t1", "100201\t工商银行\t2", "1122\t应收账款\t1",
                                     "112201\t甲公司\t2", "4001\t实收资本\t1"}))
        << qPrintable(out);
    sheet::Application app;
    sheet::Workbook* wb = app.Open(dir.file("imported.xlsm"));
    const sheet::Worksheet& chart = *wb->findSheet(QStringLiteral("科目设置表"));
    // the marked row is in the chart with its opening; the journal's account the table lacks
    // comes after the journal as an account it uses
    EXPECT_EQ(column(chart, 1, 3, 10), QStringList({"1001", "1002", "100201", "1122", "112201", "112287", "4001", ""}));
    EXPECT_EQ(column(chart, 16, 7, 7), QStringList({"800"}));
    const sheet::Worksheet& vouchers = *wb->findSheet(QStringLiteral("凭证表"));
    EXPECT_EQ(column(vouchers, 4, 3, 7), QStringList({"1001", "1122", "112287", "1001", ""}));
    EXPECT_EQ(column(vouchers, 2, 3, 7), QStringList({"记-1", "记-1", "记-2", "记-2", ""}));
}

// A table that starts after January: the tidying's warning printed once, as it reads.
TEST(ImportStepTools, TheStartPeriodWarningIsPrintedAsItReads) {
    ScratchDir dir;
    writeBalanceExport(dir.file(QStringLiteral("balance.xlsx")), QStringLiteral("2025年3月-2025年3月"));
    QString out;
    ASSERT_EQ(run({"tidy-balance", dir.file("balance.xlsx"), "Sheet1", dir.file("tidied.xlsx")}, &out), 0) << qPrintable(out);
    EXPECT_EQ(out.count(QStringLiteral("提示：当前余额表开始期间不是1月份")), 1) << qPrintable(out);
    EXPECT_FALSE(out.contains(QStringLiteral("提示：提示："))) << qPrintable(out);
}

// booktool saves nothing on a stop: the user's file keeps 余额表导入用 as it was, so a stop names
// the cell there alone, where the window also names it as its tidying left the sheet.
TEST(ImportStepTools, AStopOfTheFullImportNamesTheCellOfTheFileAsGiven) {
    ScratchDir dir;
    const QString book = dir.file(QStringLiteral("book.xlsm"));
    {
        sheet::Application app;
        sheet::Workbook* wb = app.Open(blankTemplate());
        std::vector<QStringList> balance{{"科目编码", "科目名称", "期初借方", "期初贷方", "本期借方", "本期贷方", "期末借方", "期末贷方"}};
        for (int n = 0; n < 12; ++n)
            balance.push_back(n == 3 ? QStringList{QString::number(1001 + n), QStringLiteral("科目%1").arg(n)}
                                     : QStringList{QString::number(1001 + n), QStringLiteral("科目%1").arg(n), "#100", "", "#1", "", "#101"});
        balance[9][2] = QStringLiteral("abc");   // C10, below the row the tidying deletes
        putRows(*wb->Sheets(QStringLiteral("余额表导入用")), 1, balance);
        putRows(*wb->Sheets(QStringLiteral("序时账导入用")), 1,
                {{"日期", "凭证号", "摘要", "科目编码", "科目名称", "借方", "贷方"},
                 {"2025-01-10", "#1", "x", "#1001", "科目0", "#1", ""},
                 {"2025-01-10", "#1", "x", "#1002", "科目1", "", "#1"}});
        wb->SaveAs(book);
    }
    QString out;
    EXPECT_EQ(run({"import", book, dir.file("imported.xlsm")}, &out), 1) << qPrintable(out);
    EXPECT_TRUE(out.contains(QStringLiteral("工作表“余额表导入用”的 C10 单元格的内容“abc”不是数字"))) << qPrintable(out);
    EXPECT_FALSE(out.contains(QStringLiteral("整理后"))) << qPrintable(out);
    EXPECT_FALSE(QFile::exists(dir.file("imported.xlsm")));
}
