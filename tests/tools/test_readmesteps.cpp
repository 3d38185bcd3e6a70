// The README's first hour done without windows, as it tells it: the voucher JSON it shows is
// saved by dbtool save-voucher, its lines that name only an account shown with the chart's
// full name; and the audit papers of a new blank set come out of `booktool settings
// unit=NAME` and the record made from the template as the README describes.

#include "platform/sheet/model.h"
#include "support/test_env.h"
#include "toolfixtures.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace zt::test;

namespace {

QString fromBin(const QString& name) { return QDir(qEnvironmentVariable("ZT_BIN_DIR")).filePath(name); }

QString readme() {
    QFile f(QStringLiteral(ZT_README));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << ZT_README;
    return QString::fromUtf8(f.readAll());
}

// The indented block that follows the README's line of `command` in its tools section.
QString exampleAfter(const QString& command) {
    const QString text = readme();
    const qsizetype at = text.indexOf(QStringLiteral("\n- `%1 ").arg(command));
    if (at < 0) return QString();
    QString block;
    bool started = false;
    for (const QString& line : text.mid(at + 1).split(QLatin1Char('\n')).mid(1)) {
        if (line.startsWith(QLatin1String("      "))) {
            started = true;
            block += line + QLatin1Char('\n');
        } else if (started || line.startsWith(QLatin1String("- "))) {
            break;
        }
    }
    return block;
}

} // namespace

TEST(ReadmeSteps, TheSaveVoucherExampleSavesWithTheChartsNames) {
    ScratchDir dir;
    const QString mdb = dir.file(QStringLiteral("示例.mdb")), json = dir.file(QStringLiteral("凭证.json"));
    ASSERT_TRUE(QFile::copy(fromBin(QStringLiteral("templates/shilizhangtao.mdb")), mdb));
    const QString example = exampleAfter(QStringLiteral("dbtool save-voucher"));
    ASSERT_FALSE(example.isEmpty()) << "the README shows no JSON for dbtool save-voucher";
    {
        QFile f(json);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(example.toUtf8());
    }
    QString text;
    ASSERT_EQ(runTool(QStringLiteral("dbtool"), {QStringLiteral("save-voucher"), mdb, json}, &text), 0) << text.toStdString();
    const QRegularExpressionMatch saved = QRegularExpression(QStringLiteral("已保存：(\\d+)年(\\d+)月 (\\S+)，")).match(text);
    ASSERT_TRUE(saved.hasMatch()) << text.toStdString();
    ASSERT_EQ(runTool(QStringLiteral("dbtool"), {QStringLiteral("show-voucher"), mdb, saved.captured(1), saved.captured(2), saved.captured(3)}, &text), 0)
        << text.toStdString();
    // every line the example gives names its account: code and the chart's full name
    int lines = 0;
    for (const QString& row : text.split(QLatin1Char('\n'))) {
        const QStringList cells = row.split(QLatin1Char('\t'));
        if (cells.size() < 6 || cells[2].isEmpty()) continue;
        ++lines;
        EXPECT_FALSE(cells[3].isEmpty()) << row.toStdString();
    }
    EXPECT_GE(lines, 2);
    EXPECT_TRUE(text.contains(QStringLiteral("1001\t库存现金"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("100201\t银行存款-工商银行"))) << text.toStdString();
}

// A new blank set has no unit name: `booktool settings unit=` gives it one (the settings row
// and the headers that show it); with the record filled in, the papers are written.
TEST(ReadmeSteps, AuditPapersOfANewSetWithItsUnitNameAndRecord) {
    ScratchDir dir;
    const QString blank = dir.file(QStringLiteral("空白.xlsx")), named = dir.file(QStringLiteral("有名称.xlsx")),
                  balanced = dir.file(QStringLiteral("余额表.xlsx")), record = dir.file(QStringLiteral("审计项目.xlsx")),
                  papers = dir.file(QStringLiteral("底稿.xlsx"));
    QString text;
    ASSERT_EQ(runTool(QStringLiteral("booktool"), {QStringLiteral("init"), fromBin(QStringLiteral("templates/示例账套.xlsx")), QStringLiteral("0"), blank}, &text), 0)
        << text.toStdString();
    ASSERT_EQ(runTool(QStringLiteral("booktool"), {QStringLiteral("settings"), blank, QStringLiteral("unit=江城新办有限公司"), named}, &text), 0)
        << text.toStdString();
    ASSERT_EQ(runTool(QStringLiteral("booktool"), {QStringLiteral("settings"), named}, &text), 0);
    EXPECT_TRUE(text.contains(QStringLiteral("C3\t单位名称\t江城新办有限公司\n"))) << text.toStdString();
    {
        sheet::Application app;
        sheet::Workbook* wb = app.Open(named);
        EXPECT_EQ(wb->Sheets(QStringLiteral("凭证表"))->RangeA1(QStringLiteral("D1")).Text(), QStringLiteral("单位名称：江城新办有限公司"));
    }
    // a name the tool does not know lists the unit's among the others
    EXPECT_EQ(runTool(QStringLiteral("booktool"), {QStringLiteral("settings"), named, QStringLiteral("单位=甲"), dir.file(QStringLiteral("x.xlsx"))}, &text), 1);
    EXPECT_TRUE(text.contains(QStringLiteral("可用：unit、word"))) << text.toStdString();

    ASSERT_EQ(runTool(QStringLiteral("booktool"), {QStringLiteral("balance"), named, QStringLiteral("2025"), QStringLiteral("3"), balanced}, &text), 0)
        << text.toStdString();
    // the record: the template with column B filled, rows 2-10, 13-16 and 21
    tooltest::writeAuditRecord(record, QStringLiteral("江城新办有限公司"));
    ASSERT_EQ(runTool(QStringLiteral("booktool"), {QStringLiteral("audit-papers"), balanced, QStringLiteral("01"), papers, QStringLiteral("--record"), record,
                                                   QStringLiteral("--seed"), QStringLiteral("1")}, &text), 0)
        << text.toStdString();
    sheet::Application app;
    sheet::Workbook* wb = app.Open(papers);
    EXPECT_EQ(wb->Sheets(QStringLiteral("BI"))->RangeA1(QStringLiteral("B6")).Text(), QStringLiteral("江城新办有限公司"));
}
