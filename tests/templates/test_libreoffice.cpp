// The generated workbooks open in LibreOffice without complaint (skipped where it is absent).
#include "generated.h"

#include "templates/generator.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

namespace {

// The system of a generated file: the template files by their names, the sample is a small enterprise.
int systemOf(const QString& file) {
    for (int s : {10, 20, 30})
        if (file == tpl::templateFileName(s)) return s;
    return 0;
}

class OpensInLibreOffice : public ::testing::TestWithParam<QString> {};

TEST_P(OpensInLibreOffice, EverySheetConvertsToText) {
    if (!zt::test::haveLibreOffice()) GTEST_SKIP() << "LibreOffice (soffice) is not installed";
    // comma, quote, UTF-8, every sheet into its own file
    const zt::test::LibreOfficeText& text = zt::test::generatedAsText();
    const QDir dir(text.folder);
    const QString book = QFileInfo(GetParam()).completeBaseName() + '-';
    EXPECT_FALSE(text.log.contains(QStringLiteral("Error"))) << text.log.toStdString();
    QFile voucher(dir.filePath(book + QStringLiteral("凭证表.csv")));
    ASSERT_TRUE(voucher.open(QIODevice::ReadOnly)) << text.log.toStdString();
    const QString csv = QString::fromUtf8(voucher.readAll());
    EXPECT_TRUE(csv.contains(QStringLiteral("年-月-日,凭证号,摘 要,科目代码,科目名称,本币借方,本币贷方")));
    EXPECT_EQ(dir.entryList({book + QStringLiteral("*.csv")}).size(), int(tpl::accountSetSheets(systemOf(GetParam())).size()));
    QFile assets(dir.filePath(book + QStringLiteral("固定资产表.csv")));
    ASSERT_TRUE(assets.open(QIODevice::ReadOnly));
    const QString a = QString::fromUtf8(assets.readAll());
    EXPECT_FALSE(a.contains(QStringLiteral("Err:"))) << a.toStdString();
    EXPECT_FALSE(a.contains(QStringLiteral("#NAME"))) << a.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Generated, OpensInLibreOffice,
                         ::testing::Values(QStringLiteral("01reruzirizedudo2010.xlsm"), QStringLiteral("11moshushujubiao2010.xlsm"),
                                           QStringLiteral("21moshushujubiao2010.xlsm"), QStringLiteral("31moshushujubiao2010.xlsm"),
                                           QStringLiteral("示例账套.xlsx")));

} // namespace
