// The converted sample and generated books against the database books made directly and the
// workbook's own tables, through the tools: voucher lines, 科目余额表 with and without items,
// the balance sheet; a non-profit book's closing marks, system code and the activity
// statement's transfer between the net assets. And the tool's
// refusals: no file, the workbook's bytes unchanged.

#include "database/store/schema.h"
#include "platform/db/db.h"
#include "platform/sheet/model.h"
#include "support/test_env.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace zt::test;

namespace {

// Checks the conversion from outside, through the command-line tools. The two comparing tests have
// booktool turn a workbook into a database, let booktool and dbtool write the same reports from
// either side, and compare them cell by cell; the last one asks for conversions that must fail.
// ConvertTool points ZHANGTAO_HOME at a scratch folder for the length of a test, and digest stands
// in for comparing whole files. The templates are found through ZT_BIN_DIR, which must be set
// before the tests run.
QString binFile(const QString& name) { return QDir(qEnvironmentVariable("ZT_BIN_DIR")).filePath(name); }

// Only the ends are stripped. Blanks inside a name stay, which is why balanceRows can still
// recognise the total row by "合  计" with its two inner blanks.
QString withoutIndent(QString s) {
    s = s.trimmed();
    while (s.startsWith(QChar(0x3000))) s.remove(0, 1);
    return s;
}

// An unreadable file gives an empty digest, so two missing files compare as equal. Where that
// could hide a failure, the caller must also check that the digest is not empty.
QByteArray digest(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

struct ConvertTool : ::testing::Test {
    ScratchDir home;
    // Read by the member initialiser, when the fixture is built and so before SetUp overwrites the
    // variable.
    QByteArray oldHome = qgetenv("ZHANGTAO_HOME");
    void SetUp() override { qputenv("ZHANGTAO_HOME", home.path().toUtf8()); }
    void TearDown() override { qputenv("ZHANGTAO_HOME", oldHome); }
    // Uses EXPECT because ASSERT cannot be used in a function that returns a value. After a failed
    // tool the test therefore goes on, with the command and its output in the failure text.
    QString run(const QString& tool, const QStringList& args) {
        QString out;
        EXPECT_EQ(runTool(tool, args, &out), 0) << tool.toStdString() << ' ' << args.join(' ').toStdString() << '\n' << out.toStdString();
        return out;
    }
    // 科目余额表 rows 1 to the total row, columns A-J as shown, names without indentation.
    std::vector<QStringList> balanceRows(const QString& file) {
        sheet::Application app;
        sheet::Worksheet* ws = app.Open(file)->Sheets(QStringLiteral("科目余额表"));
        std::vector<QStringList> rows;
        // Without the sheet the result is empty. The tests require more than 20 rows before they
        // compare with the workbook's figures, so this cannot pass as a match.
        if (!ws) return rows;
        for (int r = 6; r < 20000; ++r) {
            QStringList cells;
            for (int c = 1; c <= 10; ++c) cells << ws->Cells(r, c).Text();
            cells[1] = withoutIndent(cells[1]);
            rows.push_back(cells);
            // The row is stored before this check, so the total row, or the first wholly blank
            // one, is the last element returned. The limit of 20000 only ends the loop on a sheet
            // that has neither.
            if (cells[1] == QStringLiteral("合  计") || cells.join(QString()).trimmed().isEmpty()) break;
        }
        return rows;
    }
    QStringList voucherLines(const QString& mdb, const QString& year) {
        QString out;
        EXPECT_EQ(runTool(QStringLiteral("dbtool"), {QStringLiteral("vouchers"), mdb, year}, &out, false), 0);
        return out.split(QLatin1Char('\n'));
    }
};

} // namespace

TEST_F(ConvertTool, SampleAgainstItsDatabase) {
    const QString xlsx = home.file(QStringLiteral("示例账套.xlsx")), sample = binFile(QStringLiteral("templates/shilizhangtao.mdb"));
    ASSERT_TRUE(QFile::copy(binFile(QStringLiteral("templates/示例账套.xlsx")), xlsx));
    // Taken before the tool runs, so that the later comparison shows the conversion only read its
    // source.
    const QByteArray before = digest(xlsx);
    const QString out = home.file(QStringLiteral("OUT.mdb"));
    const QString printed = run(QStringLiteral("booktool"), {QStringLiteral("to-database"), xlsx, out});
    EXPECT_TRUE(printed.contains(QStringLiteral("账套基础信息表\t200"))) << printed.toStdString();
    // the register the database has no table for is named, not dropped in silence
    EXPECT_TRUE(printed.contains(QStringLiteral("没有固定资产表（5 项资产、折旧计提日期 2025-03-31）"))) << printed.toStdString();
    EXPECT_EQ(digest(xlsx), before);
    // the converted set and the sample the build makes, each as the program defines its tables
    for (const QString& made : {out, sample}) EXPECT_TRUE(run(QStringLiteral("dbtool"), {QStringLiteral("check"), made}).contains(QStringLiteral("完好")));

    // the voucher lines line for line; item lines keep the workbook's 【item】 in 科目名称
    const QStringList converted = voucherLines(out, QStringLiteral("2025")), direct = voucherLines(sample, QStringLiteral("2025"));
    // Must stop the test on a difference, because the loop below uses one index for both lists.
    ASSERT_EQ(converted.size(), direct.size());
    // Two empty or very short outputs would also be equal; the lower bound makes sure that real
    // voucher lines are compared.
    ASSERT_GT(converted.size(), 200);
    int itemLines = 0;
    // Matches a marker up to its own closing bracket, so "应收账款【甲公司】" becomes "应收账款" and two
    // markers in a line are removed separately.
    static const QRegularExpression item(QStringLiteral("【[^】]*】"));
    for (int i = 0; i < converted.size(); ++i) {
        QString line = converted[i];
        // Counted before the comparison, because QString::remove changes line itself and the
        // marker is gone afterwards.
        if (line.contains(item)) ++itemLines;
        EXPECT_EQ(line.remove(item), direct[i]) << i;
    }
    // If the conversion dropped the markers, every line above would still match; this count is
    // what notices it.
    EXPECT_GT(itemLines, 0);

    // 科目余额表 of months 1-3 with and without items: the same as the sample database's, and
    // figure by figure as the workbook's own
    for (int month : {1, 2, 3}) {
        SCOPED_TRACE(month);
        const QString m = QString::number(month);
        const QString book = home.file(QStringLiteral("book%1.xlsx").arg(month));
        run(QStringLiteral("booktool"), {QStringLiteral("balance"), xlsx, QStringLiteral("2025"), m, book});
        const std::vector<QStringList> workbookRows = balanceRows(book);
        ASSERT_GT(workbookRows.size(), 20u);
        // The empty option stands for the report with items. It is also part of the file names,
        // giving a1.xlsx and a1--no-items.xlsx, so the second pass does not write over the first.
        for (const QString& option : {QString(), QStringLiteral("--no-items")}) {
            SCOPED_TRACE(option.toStdString());
            const QString a = home.file(QStringLiteral("a%1%2.xlsx").arg(month).arg(option)), b = home.file(QStringLiteral("b%1%2.xlsx").arg(month).arg(option));
            QStringList args{QStringLiteral("balance"), out, QStringLiteral("2025"), m, a};
            QStringList argsSample{QStringLiteral("balance"), sample, QStringLiteral("2025"), m, b};
            if (!option.isEmpty()) {
                args << option;
                argsSample << option;
            }
            run(QStringLiteral("dbtool"), args);
            run(QStringLiteral("dbtool"), argsSample);
            const std::vector<QStringList> ra = balanceRows(a), rb = balanceRows(b);
            // Both reports come from dbtool, so names and the total label are compared here as
            // well as the figures.
            EXPECT_EQ(ra, rb);
            // The workbook's own report was made once per month without an option, so only the run
            // with items has a counterpart to be compared with.
            if (option.isEmpty()) {
                ASSERT_EQ(ra.size(), workbookRows.size());
                // the workbook's total label differs; every figure agrees
                for (std::size_t i = 0; i < ra.size(); ++i) {
                    QStringList x = ra[i], y = workbookRows[i];
                    x[1].clear();
                    y[1].clear();
                    EXPECT_EQ(x, y) << i;
                }
            }
        }
    }

    const QString s1 = home.file(QStringLiteral("out.tsv")), s2 = home.file(QStringLiteral("sample.tsv"));
    run(QStringLiteral("dbtool"), {QStringLiteral("statement"), out, QStringLiteral("2025"), QStringLiteral("3"), QStringLiteral("bs-se"), s1});
    run(QStringLiteral("dbtool"), {QStringLiteral("statement"), sample, QStringLiteral("2025"), QStringLiteral("3"), QStringLiteral("bs-se"), s2});
    EXPECT_EQ(digest(s1), digest(s2));
    // Guards the line above, where two statements that were never written would have equal, empty
    // digests.
    EXPECT_FALSE(digest(s1).isEmpty());
}

TEST_F(ConvertTool, GeneratedNonProfitBook) {
    const QString xlsx = home.file(QStringLiteral("g10.xlsx")), out = home.file(QStringLiteral("g10.mdb"));
    run(QStringLiteral("booktool"), {QStringLiteral("generate"), xlsx, QStringLiteral("150"), QStringLiteral("3000"), QStringLiteral("--system"), QStringLiteral("10")});
    run(QStringLiteral("booktool"), {QStringLiteral("to-database"), xlsx, out});
    {
        // The block closes this connection before dbtool is given the same file below.
        db::Connection c(out, store::accountSetRequirements());
        EXPECT_EQ(c.scalar(QStringLiteral("SELECT 参数 FROM 账套基础信息表 WHERE 序号=52")), db::Variant(QStringLiteral("10")));
        // every month's closing voucher marked, each voucher whole or not at all
        EXPECT_EQ(c.scalar(QStringLiteral("SELECT count(DISTINCT 月) FROM 凭证表 WHERE 损益结转=1")).number(), 12);
        // In SQL, count(损益结转) leaves out nulls while count(*) takes every line. A voucher of four
        // lines passes with 0 or 4 marks and is counted here with 1, 2 or 3.
        EXPECT_EQ(c.scalar(QStringLiteral("SELECT count(*) FROM (SELECT 年, 月, 凭证号 FROM 凭证表 GROUP BY 1, 2, 3 "
                                          "HAVING count(损益结转) NOT IN (0, count(*)))")).number(), 0);
        // the quarterly transfer between the net assets is no closing
        EXPECT_GT(c.scalar(QStringLiteral("SELECT count(*) FROM 凭证表 WHERE 摘要='限定性净资产解除限制'")).number(), 0);
        // Means something only together with the check before it: without any transfer lines, a
        // count of 0 would hold by itself.
        EXPECT_EQ(c.scalar(QStringLiteral("SELECT count(*) FROM 凭证表 WHERE 摘要='限定性净资产解除限制' AND 损益结转=1")).number(), 0);
    }
    // Both months end a quarter, so the quarterly transfer falls in each of them; December also
    // has the figures of the full year.
    for (int month : {3, 12}) {
        SCOPED_TRACE(month);
        const QString m = QString::number(month);
        const QString book = home.file(QStringLiteral("gb%1.xlsx").arg(month)), dbOut = home.file(QStringLiteral("gd%1.xlsx").arg(month));
        run(QStringLiteral("booktool"), {QStringLiteral("balance"), xlsx, QStringLiteral("2025"), m, book});
        run(QStringLiteral("dbtool"), {QStringLiteral("balance"), out, QStringLiteral("2025"), m, dbOut});
        const std::vector<QStringList> ra = balanceRows(dbOut), rb = balanceRows(book);
        ASSERT_EQ(ra.size(), rb.size());
        // Keeps two equally short reports, such as two empty ones, from passing as a match.
        ASSERT_GT(ra.size(), 20u);
        for (std::size_t i = 0; i < ra.size(); ++i) {
            QStringList x = ra[i], y = rb[i];
            x[1].clear();
            y[1].clear();
            EXPECT_EQ(x, y) << i;
        }

        // the activity statement: the transfer (line 40) and the change of net assets (line
        // 45) of the month and the year as the workbook shows them
        const QString wbStatement = home.file(QStringLiteral("ga%1.xlsx").arg(month)), dbStatement = home.file(QStringLiteral("ga%1.tsv").arg(month));
        run(QStringLiteral("booktool"), {QStringLiteral("statement"), xlsx, QStringLiteral("2025"), m, QStringLiteral("is1"), wbStatement});
        run(QStringLiteral("dbtool"), {QStringLiteral("statement"), out, QStringLiteral("2025"), m, QStringLiteral("is-np1"), dbStatement});
        QHash<QString, QStringList> dbLines;
        {
            QFile f(dbStatement);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            for (const QString& l : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'))) {
                const QStringList cells = l.split(QLatin1Char('\t'));
                // Drops lines with too few columns, such as the empty one after the last line
                // break. Cells 0 to 8 can then be read safely from a stored line, which is filed
                // under its line number in the third cell.
                if (cells.size() >= 9) dbLines.insert(cells[2].trimmed(), cells);
            }
        }
        sheet::Application app;
        sheet::Worksheet* ws = app.Open(wbStatement)->Sheets(QStringLiteral("利润表"));
        ASSERT_NE(ws, nullptr);
        QHash<QString, QStringList> wbLines;   // line: month, year
        for (int r = 1; r < 80; ++r)
            if (const QString line = ws->Cells(r, 2).Text().trimmed(); !line.isEmpty())
                wbLines.insert(line, {ws->Cells(r, 3).Text().trimmed(), ws->Cells(r, 4).Text().trimmed()});
        ASSERT_TRUE(dbLines.contains(QStringLiteral("40")) && wbLines.contains(QStringLiteral("40")));
        // In the tool's output cells 3 to 5 belong to the month and 6 to 8 to the year. Cells 3
        // and 6 hold the unrestricted part and cells 5 and 8 the total, while the workbook shows
        // one figure for each period.
        const QStringList transfer = dbLines[QStringLiteral("40")];
        // An empty figure would match an empty cell below and prove nothing.
        EXPECT_FALSE(wbLines[QStringLiteral("40")][1].isEmpty());
        EXPECT_EQ(transfer[6], wbLines[QStringLiteral("40")][1]);   // the year's unrestricted part
        // What the unrestricted net assets gain the restricted ones lose: 1,200.00 in the workbook
        // has to be -1,200.00 here. The comparison is between texts, so the number format must
        // agree too.
        EXPECT_EQ(transfer[7], QStringLiteral("-") + wbLines[QStringLiteral("40")][1]);
        EXPECT_EQ(transfer[3], wbLines[QStringLiteral("40")][0]);
        const QStringList change = dbLines[QStringLiteral("45")];
        EXPECT_EQ(change[5], wbLines[QStringLiteral("45")][0]);
        EXPECT_EQ(change[8], wbLines[QStringLiteral("45")][1]);
    }
}

TEST_F(ConvertTool, RefusalsLeaveNoFile) {
    const QString xlsx = home.file(QStringLiteral("示例账套.xlsx"));
    ASSERT_TRUE(QFile::copy(binFile(QStringLiteral("templates/示例账套.xlsx")), xlsx));
    const QByteArray before = digest(xlsx);
    const QString existing = home.file(QStringLiteral("已有.mdb"));
    {
        QFile f(existing);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
    }
    struct Case {
        QString out, words;
    };
    // The name is judged without its extension: ".mdb" leaves nothing and "   .mdb" only blanks,
    // and both get the message for an empty name.
    for (const Case& c : {Case{existing, QStringLiteral("已经存在")}, Case{home.file(QStringLiteral(".mdb")), QStringLiteral("请先输入要新建的账套文件的名称")},
                          Case{home.file(QStringLiteral("   .mdb")), QStringLiteral("请先输入要新建的账套文件的名称")},
                          Case{home.file(QStringLiteral("a*b.mdb")), QStringLiteral("不能用作文件名")}}) {
        SCOPED_TRACE(c.out.toStdString());
        QString text;
        // Calls runTool directly, because run would report the expected exit code 1 as a failure.
        EXPECT_EQ(runTool(QStringLiteral("booktool"), {QStringLiteral("to-database"), xlsx, c.out}, &text), 1);
        EXPECT_TRUE(text.contains(c.words)) << text.toStdString();
    }
    EXPECT_EQ(digest(existing), QByteArray(QCryptographicHash::hash("x", QCryptographicHash::Sha256)));
    EXPECT_EQ(digest(xlsx), before);
    // The pattern and QDir::Hidden would also show a file named ".mdb" or a leftover side file;
    // only the file made above may be there.
    EXPECT_EQ(QDir(home.path()).entryList(QStringList{QStringLiteral("*.mdb*")}, QDir::Files | QDir::Hidden), QStringList{QStringLiteral("已有.mdb")});
}
