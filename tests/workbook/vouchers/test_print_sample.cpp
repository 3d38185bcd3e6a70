// The print-format vouchers of the sample account sets, end to end: the workbook's preview
// against the database print of the same month, the 17-line closing voucher, and booktool's
// and dbtool's PDFs as pdftotext reads them.

#include "app/core/appstate.h"
#include "app/core/attach.h"
#include "database/vouchers/print.h"
#include "database/vouchers/printdb.h"
#include "database/window/printbook.h"
#include "platform/db/db.h"
#include "platform/sheet/model.h"
#include "platform/ui/core/dialogs.h"
#include "sheetlayout/layout.h"
#include "sheetlayout/voucherprint.h"
#include "workbook/vouchers/print.h"
#include "workbook/vouchers/ui/printrun.h"
#include "support/test_env.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace L = layout;

namespace {

// Tools and templates are both looked up below the directory that ZT_BIN_DIR names, so one
// variable decides which build the tests run against.
QString binFile(const QString& name) { return QDir(qEnvironmentVariable("ZT_BIN_DIR")).filePath(name); }
QString sampleBook() { return binFile(QStringLiteral("templates/示例账套.xlsx")); }
QString sampleDatabase() { return binFile(QStringLiteral("templates/shilizhangtao.mdb")); }

// The first and last rows of 凭证表 whose dates fall in the month (1-based sheet rows).
std::pair<int, int> monthRows(sheet::Worksheet& vs, int month, const QString& number = QString()) {
    // Zero doubles as "nothing found yet", which works because the scan starts at row 3. Without a
    // match the result is {0, 0}.
    int first = 0, last = 0;
    for (int r = 3; r <= vs.UsedRange().area().r2; ++r) {
        const sheet::CellValue a = vs.Cells(r, L::vcDate).Value2();
        if (!a.isNumber()) continue;
        // Only the month is compared, not the year, so the range means one month only while the
        // account set covers a single year.
        if (vb::Month(a.asNumber()) != month) continue;
        if (!number.isEmpty() && vs.Cells(r, L::vcNumber).Text() != number) continue;
        if (!first) first = r;
        last = r;
    }
    // The pair is a span: rows between the first and last match belong to it whether they matched
    // or not. Callers that take last - first + 1 as a line count rely on the matching rows being
    // adjacent.
    return {first, last};
}

// Ties an open, attached account set to a scope. The destructor also runs when an ASSERT leaves
// the test early, so the next test never finds this workbook still attached.
struct Opened {
    explicit Opened(const QString& path) {
        app::resetState();
        wb = app::spreadsheetApplication().Open(path);
        app::attachWorkbook(wb);
    }
    ~Opened() {
        app::spreadsheetApplication().closeWorkbook(wb);
        app::resetState();
    }
    sheet::Workbook* wb = nullptr;
};

// The "-" argument sends the text to standard output. simplified() turns each run of blanks and
// line breaks into one space, so the tests can look for phrases without knowing how pdftotext laid
// out the page. If the program does not start, the result is empty.
QString pdfText(const QString& pdf) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    p.waitForFinished(zt::test::kProcessWaitMs);
    return QString::fromUtf8(p.readAllStandardOutput()).simplified();
}

// A program folder of the test's own, so that the print workbook is fetched fresh.
class OwnHome {
public:
    // The variable is process-wide, and the tools started by runTool inherit it. The constructor
    // body runs after both members exist, so the folder is there and the old value is saved. The
    // destructor body restores the value before dir_ deletes the folder.
    OwnHome() : old_(qgetenv("ZHANGTAO_HOME")) { qputenv("ZHANGTAO_HOME", dir_.path().toUtf8()); }
    ~OwnHome() { qputenv("ZHANGTAO_HOME", old_); }
private:
    QTemporaryDir dir_;
    QByteArray old_;
};

// Returns the tool's exit code, or -1 if it did not start or did not finish in time; in that case
// *out is left as it was. Otherwise *out holds all standard output followed by all standard error,
// not interleaved as they were written.
int runTool(const QString& tool, const QStringList& args, QString* out = nullptr) {
    QProcess p;
    p.start(binFile(tool), args);
    if (!p.waitForFinished(zt::test::kProcessWaitMs)) return -1;
    if (out) *out = QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
    return p.exitCode();
}

} // namespace

// The same month printed from 示例账套.xlsx (the preview) and from shilizhangtao.mdb (the
// database print): cells A-F agree block by block, except the account names of item lines,
// which the workbook writes with the item in 【】.
TEST(PrintSample, WorkbookAndDatabaseAgree) {
    ASSERT_TRUE(QFileInfo::exists(sampleBook()) && QFileInfo::exists(sampleDatabase()));
    ui::ScriptedAnswerer answers;
    OwnHome home;

    Opened book(sampleBook());
    sheet::Worksheet* vs = book.wb->Sheets(L::kVoucherSheet);
    const auto [first, last] = monthRows(*vs, 1);
    // Also stops the test when January has no rows at all, since {0, 0} fails the comparison.
    ASSERT_GT(last, first);
    vs->Activate();
    // The selection covers column A of every January row, and the preview takes its vouchers from
    // it.
    vs->setSelection({first, 1, last, 1}, {first, 1});
    ASSERT_TRUE(vouchers::runPrintPreview(app::state())) << answers.lastMessage().toStdString();
    sheet::Worksheet* fromBook = book.wb->Sheets(L::kPrintSheet);

    const std::vector<dbvouchers::VoucherKey> keys = dbvouchers::monthVoucherKeys(sampleDatabase(), 2025, 1);
    const dbvouchers::PrintPreparation prepared = dbvouchers::preparePrintByKeys(sampleDatabase(), keys);
    // Both sides must start from the same number of lines before cells are compared. The sheet's
    // count is the span found by monthRows.
    ASSERT_EQ(prepared.lines, last - first + 1) << prepared.refusal.toStdString();
    sheet::Workbook* printBook = dbvouchers::printVouchers(app::spreadsheetApplication(), sampleDatabase(), keys, ui::facadeTalk()).book();
    ASSERT_NE(printBook, nullptr) << answers.lastMessage().toStdString();
    EXPECT_EQ(app::state().link.g_workbook, book.wb) << "the print workbook is never the attached account set";
    sheet::Worksheet* fromDb = printBook->Sheets(L::kPrintSheet);

    // The loop below runs only as far as the preview's used rows, so a database print with more
    // blocks would be noticed here and not there.
    ASSERT_EQ(fromBook->PageSetup().PrintArea(), fromDb->PageSetup().PrintArea());
    const int rows = fromBook->UsedRange().area().r2;
    int itemLines = 0, compared = 0;
    for (int r = 1; r <= rows; ++r)
        for (int c = 1; c <= 6; ++c) {
            const QString a = fromBook->Cells(r, c).Text(), b = fromDb->Cells(r, c).Text();
            // The exception is narrow: the workbook's name must be the database's name followed
            // directly by one 【…】 at the end. With 应收账款 from the database, 应收账款【甲】 passes as an
            // item line, while any other difference goes on to the EXPECT_EQ.
            if (c == 2 && a != b && a.startsWith(b + QStringLiteral("【")) && a.endsWith(QStringLiteral("】"))) {
                ++itemLines;
                continue;
            }
            EXPECT_EQ(a, b) << "row " << r << " column " << c;
            ++compared;
        }
    // Without item lines in the sample the exception above would never be tried.
    EXPECT_GT(itemLines, 0);
    // The guard at the top closes only the account set, so the print workbook has to be closed
    // here.
    app::spreadsheetApplication().closeWorkbook(printBook);
}

// January's 17-line 记-28: four blocks, the last one's totals are the voucher's.
TEST(PrintSample, SeventeenLineVoucher) {
    ui::ScriptedAnswerer answers;
    Opened book(sampleBook());
    sheet::Worksheet* vs = book.wb->Sheets(L::kVoucherSheet);
    const auto [first, last] = monthRows(*vs, 1, QStringLiteral("记-28"));
    // A voucher that is not found gives {0, 0}, a span of 1, and fails here before row 0 is read.
    ASSERT_EQ(last - first + 1, 17);
    double debit = 0, credit = 0;
    for (int r = first; r <= last; ++r) {
        debit += vs->Cells(r, L::vcDebit).Value().asNumber();
        credit += vs->Cells(r, L::vcCredit).Value().asNumber();
    }
    vs->Activate();
    // One cell in the ninth line is selected, so the preview has to find the whole voucher around
    // it, forwards and backwards.
    vs->setSelection({first + 8, 1, first + 8, 1}, {first + 8, 1});
    ASSERT_TRUE(vouchers::runPrintPreview(app::state()));
    sheet::Worksheet* ws = book.wb->Sheets(L::kPrintSheet);
    // A block takes 15 rows and holds five lines. Seventeen lines fill it as 5 + 5 + 5 + 2, which
    // makes four blocks and 4 × 15 = 60 rows.
    EXPECT_EQ(ws->PageSetup().PrintArea(), QStringLiteral("$A$1:$F$60"));
    // The fourth block starts at row 3 × 15 + 1 = 46, and the voucher number stands in its fourth
    // row, 49.
    EXPECT_EQ(ws->Cells(49, 6).Text(), QStringLiteral("凭证号： 记-28 - 4/4"));
    // Row 56 follows the last block's five line rows, 51 to 55. It must show the sum of all 17
    // lines, not of the two lines on this block.
    EXPECT_NEAR(ws->Cells(56, 5).Value().asNumber(), debit, 0.001);
    EXPECT_NEAR(ws->Cells(56, 6).Value().asNumber(), credit, 0.001);
    // The sums above follow the sheet, so they would move along with a changed sample. The fixed
    // figure pins the sample itself.
    EXPECT_NEAR(ws->Cells(56, 5).Value().asNumber(), 200312.45, 0.001);
}

// booktool's PDF of January's 记-1 to 记-6, its one-click print through the provider, and
// dbtool's PDF of the same vouchers.
TEST(PrintSample, PdfsOfTheTools) {
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty()) GTEST_SKIP() << "pdftotext is not installed";
    QTemporaryDir dir;
    QString out;
    const QString pdf = dir.filePath(QStringLiteral("记1-6.pdf"));
    ASSERT_EQ(runTool(QStringLiteral("booktool"), {QStringLiteral("print-vouchers"), sampleBook(), QStringLiteral("3"),
                                                   QStringLiteral("20"), pdf},
                      &out),
              0)
        << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("4 页"))) << out.toStdString();
    const QString text = pdfText(pdf);
    // Blanks inside these strings are single because pdfText has already collapsed longer runs.
    for (const QString& s : {QStringLiteral("核算单位： 江城示例商贸有限公司"), QStringLiteral("凭证号： 记-1 - 1/1"),
                             QStringLiteral("凭证号： 记-4 - 2/2"), QStringLiteral("凭证号： 记-6 - 1/1"), QStringLiteral("财务主管：陈晓燕"),
                             QStringLiteral("出纳：赵敏"), QStringLiteral("制单：刘佳"), QStringLiteral("2025年 1月 2日")})
        EXPECT_TRUE(text.contains(s)) << s.toStdString();

    const QString now = dir.filePath(QStringLiteral("now.pdf"));
    ASSERT_EQ(runTool(QStringLiteral("booktool"), {QStringLiteral("print-now"), sampleBook(), QStringLiteral("5"), QStringLiteral("5"), now},
                      &out),
              0)
        << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("打印“凭证打印”1 份，1 页"))) << out.toStdString();
    EXPECT_TRUE(pdfText(now).contains(QStringLiteral("2025 年 1 月 3 日"))) << pdfText(now).toStdString();

    // Set only now, so the booktool runs above used the ordinary home and dbtool alone gets the
    // fresh one.
    OwnHome home;
    const QString db = dir.filePath(QStringLiteral("db.pdf"));
    EXPECT_EQ(runTool(QStringLiteral("dbtool"), {QStringLiteral("print-vouchers"), sampleDatabase(), QStringLiteral("2025"),
                                                 QStringLiteral("1"), db, QStringLiteral("--vouchers"),
                                                 QStringLiteral("记-1,记-2,记-3,记-4,记-5,记-6")},
                      &out),
              0)
        << out.toStdString();
    // The whole text is compared, with no allowance for 【】 as in the cell comparison, so the
    // vouchers chosen here must read the same from both sources.
    EXPECT_EQ(pdfText(db), text);
}

// The database print of a quantity voucher in paper style 7 with the brand mark removed: the
// unit comes from the account set's chart, a page break follows every block.
TEST(PrintSample, DatabasePrintKindStyleAndMark) {
    ui::ScriptedAnswerer answers;
    OwnHome home;
    QTemporaryDir dir;
    const QString mdb = dir.filePath(QStringLiteral("账套.mdb"));
    // The chart is changed below, so the test works on a copy and leaves the sample as the other
    // tests expect it.
    ASSERT_TRUE(QFile::copy(sampleDatabase(), mdb));
    {
        // The inner scope closes the connection before the print code reads the same file.
        db::Connection conn(mdb);
        conn.execute(QStringLiteral("UPDATE 科目设置表 SET 计量单位=? WHERE 科目编码=?"), {vb::Variant(QStringLiteral("令")), vb::Variant(QStringLiteral("140501"))});
    }
    app::resetState();
    const std::vector<dbvouchers::VoucherKey> keys = {{2025, 1, QStringLiteral("记-5")}, {2025, 1, QStringLiteral("记-6")}};
    dbvouchers::PrintPreparation prepared = dbvouchers::preparePrintByKeys(mdb, keys);
    ASSERT_EQ(prepared.lines, 6) << prepared.refusal.toStdString();
    dbvouchers::DatabasePrintRequest& rq = prepared.request;
    ASSERT_EQ(rq.vouchers.size(), 2u);
    // A reference into the prepared request, so the quantity and price set below are what gets
    // printed. 记-5 receives none and keeps its plain form.
    dbvouchers::PrintVoucherLine& line = rq.vouchers[1].lines[0];
    ASSERT_EQ(line.accountCode, QStringLiteral("140501"));   // 记-6's first line
    line.quantityDebit = 100;
    line.unitPrice = 600;
    rq.paperStyle = 7;
    sheet::Workbook* book = dbwindow::openPrintWorkbook(app::spreadsheetApplication(), ui::facadeTalk());
    ASSERT_NE(book, nullptr) << answers.lastMessage().toStdString();
    // Has to be set before the print is generated, which is when the brand mark is left out.
    book->Sheets(QStringLiteral("账套基础信息表"))->RangeA1(QStringLiteral("C17")).setValue(sheet::CellValue::number(1));
    ASSERT_TRUE(dbvouchers::generateDatabasePrint(*book, rq)) << answers.lastMessage().toStdString();
    sheet::Worksheet* ws = book->Sheets(L::kPrintSheet);
    EXPECT_EQ(ws->Cells(19, 6).Text(), QStringLiteral("凭证号： 记-6 - 1/1"));
    EXPECT_EQ(ws->Cells(20, 4).Text(), QStringLiteral("数量*单价"));
    // Quantity, the unit written to the chart above, then the price: 100, 令, 600.
    EXPECT_EQ(ws->Cells(21, 4).Text(), QStringLiteral("100令*600"));
    EXPECT_EQ(ws->Cells(5, 4).Text(), QString()) << "记-5 stays plain";
    EXPECT_EQ(ws->PageSetup().PrintArea(), QStringLiteral("$A$1:$F$30"));
    // Two blocks need one break, at the first row of the second block.
    EXPECT_EQ(ws->PageSetup().manualHPageBreaks(), std::vector<int>{16});
    EXPECT_FALSE(ws->RangeA1(QStringLiteral("A1:F30")).Find(L::kBrandMark).has_value());
    EXPECT_EQ(book->ActiveSheet(), ws);
    app::spreadsheetApplication().closeWorkbook(book);
    app::resetState();
}
