// 打印 of the voucher query page without windows: the selection widened to whole vouchers,
// the lines read by their keys into a print request, the print workbook fetched, opened or
// reused, and both formats' tools printing the same vouchers alike.

#include "app/core/appstate.h"
#include "app/core/attach.h"
#include "database/vouchers/print.h"
#include "database/window/printbook.h"
#include "fixture.h"
#include "platform/sheet/model.h"
#include "platform/ui/core/dialogs.h"
#include "sheetlayout/layout.h"
#include "sheetlayout/voucherprint.h"
#include "support/test_env.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

using namespace dbvouchers;
using namespace dbvoucherstest;
namespace L = layout;

namespace {

StoredLine stored(int year, int month, const QString& no, int lineNo) {
    StoredLine l;
    l.date = vb::DateSerial(year, month, 5);
    l.year = year;
    l.month = month;
    l.voucherNo = no;
    l.line = lineNo;
    l.code = QStringLiteral("1001");
    l.name = QStringLiteral("库存现金");
    l.debit = common::Amount::of(1);
    return l;
}

// The list of vouchers given as (year, month, 凭证号, lines), in that order.
struct V {
    int year, month;
    const char* no;
    int lines;
};
VoucherList listOf(const std::vector<V>& vouchers) {
    std::vector<StoredLine> lines;
    for (const V& v : vouchers)
        for (int i = 1; i <= v.lines; ++i) lines.push_back(stored(v.year, v.month, QString::fromUtf8(v.no), i));
    return buildVoucherList(lines);
}

QString binFile(const QString& name) { return QDir(qEnvironmentVariable("ZT_BIN_DIR")).filePath(name); }

} // namespace

// Rows 1-3 January 记-1, 4-5 January 记-2, 6 February 记-2, 7-9 February 记-3; the grid's rows
// 10 and 11 are empty.
TEST(PrintSelection, WidensToWholeVouchers) {
    const VoucherList list = listOf({{2025, 1, "记-1", 3}, {2025, 1, "记-2", 2}, {2025, 2, "记-2", 1}, {2025, 2, "记-3", 3}});
    struct Case {
        const char* what;
        int row, rowSel, first, last;
        QString refusal;
    } cases[] = {
        {"the middle line of a three-line voucher", 2, 2, 1, 3, {}},
        {"second line of one voucher to the first of the next", 2, 4, 1, 5, {}},
        {"ending on the empty row below the list", 8, 11, 7, 9, {}},
        {"the same 凭证号 above in another month is not added", 6, 6, 6, 6, {}},
        {"made upwards", 4, 2, 1, 5, {}},
        {"the grid's last row alone", 11, 11, 0, 0, kPrintNoData},
        {"nothing selected", 0, 0, 0, 0, kPrintNothingSelected},
    };
    for (const Case& c : cases) {
        const PrintSelection s = printSelection(list, c.row, c.rowSel);
        EXPECT_EQ(s.refusal, c.refusal) << c.what;
        EXPECT_EQ(s.first, c.first) << c.what;
        EXPECT_EQ(s.last, c.last) << c.what;
    }
    const PrintSelection s = printSelection(list, 3, 7);
    const std::vector<VoucherKey> keys{{2025, 1, "记-1"}, {2025, 1, "记-2"}, {2025, 2, "记-2"}, {2025, 2, "记-3"}};
    EXPECT_EQ(s.keys, keys);
}

TEST(PrintSelection, TwoHundredLinesAtMost) {
    // 100 vouchers of two lines: all 200 print
    std::vector<V> hundred;
    std::vector<QByteArray> names;
    for (int i = 1; i <= 101; ++i) names.push_back(QStringLiteral("记-%1").arg(i).toUtf8());
    for (int i = 0; i < 100; ++i) hundred.push_back({2025, 3, names[std::size_t(i)].constData(), 2});
    PrintSelection s = printSelection(listOf(hundred), 200, 1);
    EXPECT_TRUE(s.refusal.isEmpty());
    EXPECT_EQ(s.last - s.first + 1, 200);
    EXPECT_EQ(s.keys.size(), 100u);
    // 98 vouchers of two lines and one of six: 199 rows selected, three more below
    std::vector<V> more(hundred.begin(), hundred.begin() + 98);
    more.push_back({2025, 3, names[100].constData(), 6});
    s = printSelection(listOf(more), 1, 199);
    EXPECT_EQ(s.refusal, kPrintTooManyLines);
    EXPECT_TRUE(s.keys.empty());
}

namespace {

// An account set of the test's own in a program folder of its own, the print workbook
// fetched from the installed templates unless a test says otherwise.
struct PrintTest : ::testing::Test {
    zt::test::ScratchDir home, dir, noTemplates;
    QByteArray oldHome = qgetenv("ZHANGTAO_HOME"), oldTemplates = qgetenv("ZHANGTAO_TEMPLATES");
    ui::ScriptedAnswerer answers;
    QString mdb;

    void SetUp() override {
        qputenv("ZHANGTAO_HOME", home.path().toUtf8());
        app::resetState();
        mdb = newAccountSet(dir, 1);
    }
    void TearDown() override {
        sheet::Application& xl = app::spreadsheetApplication();
        while (xl.WorkbooksCount() > 0) xl.closeWorkbook(xl.Workbooks(1));
        app::resetState();
        qputenv("ZHANGTAO_HOME", oldHome);
        if (oldTemplates.isEmpty()) qunsetenv("ZHANGTAO_TEMPLATES");
        else qputenv("ZHANGTAO_TEMPLATES", oldTemplates);
    }
    void withoutTemplates() { qputenv("ZHANGTAO_TEMPLATES", noTemplates.path().toUtf8()); }
    // A voucher of `lines` lines numbered as given (1 … lines unless given).
    void add(const char* date, int number, int lines, std::vector<int> numbering = {}) {
        db::Connection c(mdb, store::accountSetRequirements());
        for (int i = 1; i <= lines; ++i) {
            const int n = numbering.empty() ? i : numbering[std::size_t(i - 1)];
            addRaw(c, {QString::fromUtf8(date), QStringLiteral("记-%1").arg(number), QStringLiteral("记-"), Variant(number), n,
                       QStringLiteral("1001"), QStringLiteral("库存现金"), i == 1 ? 10.0 * lines : 0, i == 1 ? 0 : 10.0});
        }
    }
    std::vector<VoucherKey> keys(int month, std::initializer_list<int> numbers) {
        std::vector<VoucherKey> out;
        for (int n : numbers) out.push_back({2025, month, QStringLiteral("记-%1").arg(n)});
        return out;
    }
    // The request's lines as "month:凭证号 line/lines", in print order.
    static QStringList linesOf(const PrintPreparation& p) {
        QStringList out;
        for (const PrintVoucherLines& v : p.request.vouchers)
            for (std::size_t i = 0; i < v.lines.size(); ++i)
                out << QStringLiteral("%1:%2 %3/%4").arg(vb::Month(v.date)).arg(v.number).arg(i + 1).arg(v.lines.size());
        return out;
    }
    QString folderFile(const QString& name) { return QDir(dbwindow::printWorkbookFolder()).filePath(name); }
};

} // namespace

TEST_F(PrintTest, LinesReadByKeysWithTheirCounts) {
    add("2025-01-03", 1, 3);
    add("2025-01-03", 2, 2);
    add("2025-01-04", 3, 1);
    add("2025-02-04", 1, 2);
    PrintPreparation p = preparePrintByKeys(mdb, keys(1, {1, 2}));
    ASSERT_EQ(p.lines, 5) << p.refusal.toStdString();
    EXPECT_EQ(linesOf(p), (QStringList{"1:记-1 1/3", "1:记-1 2/3", "1:记-1 3/3", "1:记-2 1/2", "1:记-2 2/2"}));
    EXPECT_EQ(p.request.mdbPath, mdb);
    // the amounts as stored, an empty one as none
    EXPECT_EQ(p.request.vouchers[0].lines[0].debit, common::Amount::of(30));
    EXPECT_FALSE(p.request.vouchers[0].lines[0].credit.has_value());
    EXPECT_EQ(p.request.vouchers[0].lines[1].credit, common::Amount::of(10));
    EXPECT_EQ(p.request.vouchers[0].lines[1].accountCode, QStringLiteral("1001"));

    // a voucher deleted since the list was built: the others print, no voucher in its place
    {
        db::Connection c(mdb, store::accountSetRequirements());
        c.execute(QStringLiteral("DELETE FROM 凭证表 WHERE 月=1 AND 凭证号='记-2'"));
    }
    std::vector<VoucherKey> across = keys(1, {1, 2, 3});
    across.push_back({2025, 2, QStringLiteral("记-1")});
    p = preparePrintByKeys(mdb, across);
    ASSERT_EQ(p.lines, 6) << p.refusal.toStdString();
    EXPECT_EQ(linesOf(p), (QStringList{"1:记-1 1/3", "1:记-1 2/3", "1:记-1 3/3", "1:记-3 1/1", "2:记-1 1/2", "2:记-1 2/2"}));
}

// A refusal carries its message and no request.
TEST_F(PrintTest, RefusedReadsKeepTheWorkArray) {
    for (int n = 1; n <= 100; ++n) add("2025-03-10", n, 2);
    add("2025-03-11", 101, 3, {1, 2, 2});
    std::vector<VoucherKey> hundred;
    for (int n = 1; n <= 100; ++n) hundred.push_back({2025, 3, QStringLiteral("记-%1").arg(n)});
    EXPECT_EQ(preparePrintByKeys(mdb, hundred).lines, 200);

    struct Case {
        const char* what;
        std::function<void()> change;
        std::vector<VoucherKey> keys;
        QString message;
    } cases[] = {
        {"a voucher grown past the limit since the list was built",
         [&] {
             db::Connection c(mdb, store::accountSetRequirements());
             addRaw(c, {QStringLiteral("2025-03-10"), QStringLiteral("记-100"), QStringLiteral("记-"), Variant(100), 3,
                        QStringLiteral("1001"), QStringLiteral("库存现金"), 0, 1});
         },
         hundred, kPrintTooManyLines},
        {"every voucher deleted", [] {}, keys(4, {1, 2}), QStringLiteral("已不存在")},
        {"line numbers 1, 2, 2", [] {}, keys(3, {101}), QStringLiteral("记-101 号凭证的凭证行号不是 1 至 3 连续编排的")},
    };
    for (const Case& c : cases) {
        c.change();
        const PrintPreparation p = preparePrintByKeys(mdb, c.keys);
        EXPECT_EQ(p.lines, 0) << c.what;
        EXPECT_TRUE(p.refusal.contains(c.message)) << c.what << ": " << p.refusal.toStdString();
        EXPECT_TRUE(p.request.vouchers.empty()) << c.what;
    }
}

// Present means the exact file; a present one is used as it is, a missing one fetched.
TEST_F(PrintTest, PrintWorkbookPresence) {
    add("2025-01-03", 1, 2);
    const QString xlsm = folderFile(L::kPrintWorkbook);
    QDir().mkpath(dbwindow::printWorkbookFolder());

    // present: nothing is fetched (there is nothing to fetch from)
    ASSERT_TRUE(QFile::copy(binFile(QStringLiteral("templates/pingzhengdayin.xlsm")), xlsm));
    withoutTemplates();
    sheet::Workbook* book = printVouchers(app::spreadsheetApplication(), mdb, keys(1, {1}), ui::facadeTalk()).book();
    ASSERT_NE(book, nullptr) << answers.lastMessage().toStdString();
    EXPECT_EQ(QFileInfo(book->FullName()), QFileInfo(xlsm));
    app::spreadsheetApplication().closeWorkbook(book);

    // not obtainable: the message (the template folder lacks it and no server is set: not the
    // network's fault), nothing opened, the work array emptied
    QFile::remove(xlsm);
    answers.clear();
    EXPECT_EQ(printVouchers(app::spreadsheetApplication(), mdb, keys(1, {1}), ui::facadeTalk()).book(), nullptr);
    EXPECT_EQ(answers.lastMessage(), QStringLiteral("异常提示1854：模板文件夹“%1”中没有文件“pingzhengdayin.xlsm”，也没有设置下载服务器，无法获取该文件。操作结束。")
                                         .arg(QDir::toNativeSeparators(noTemplates.path())));
    EXPECT_EQ(app::spreadsheetApplication().WorkbooksCount(), 0);

    // only an .xlsx of that name: the workbook is fetched
    qunsetenv("ZHANGTAO_TEMPLATES");
    {
        QFile f(folderFile(QStringLiteral("pingzhengdayin.xlsx")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("left by the user");
    }
    EXPECT_FALSE(dbwindow::printWorkbookPresent());
    book = printVouchers(app::spreadsheetApplication(), mdb, keys(1, {1}), ui::facadeTalk()).book();
    ASSERT_NE(book, nullptr) << answers.lastMessage().toStdString();
    EXPECT_TRUE(QFileInfo::exists(xlsm));
    EXPECT_NE(book->findSheet(L::kPrintSheet), nullptr);
}

// A second print reuses the workbook the first left open; the file is never saved, and the
// workbook is left marked saved, so closing its window asks nothing and cannot write the
// vouchers into the program's template.
TEST_F(PrintTest, SecondPrintReusesTheOpenWorkbook) {
    add("2025-01-03", 1, 2);
    add("2025-01-03", 2, 3);
    sheet::Workbook* first = printVouchers(app::spreadsheetApplication(), mdb, keys(1, {1}), ui::facadeTalk()).book();
    ASSERT_NE(first, nullptr) << answers.lastMessage().toStdString();
    const QDateTime written = QFileInfo(first->FullName()).lastModified();
    sheet::Workbook* second = printVouchers(app::spreadsheetApplication(), mdb, keys(1, {2}), ui::facadeTalk()).book();
    ASSERT_EQ(second, first) << answers.lastMessage().toStdString();
    EXPECT_EQ(app::spreadsheetApplication().WorkbooksCount(), 1);
    int printSheets = 0;
    for (int i = 1; i <= second->SheetCount(); ++i) {
        sheet::Worksheet* ws = second->Sheets(i);
        EXPECT_FALSE(ws->Name().contains(QStringLiteral("(2)"))) << ws->Name().toStdString();
        if (ws->Name() == L::kPrintSheet) ++printSheets;
        if (ws->Name().startsWith(QStringLiteral("凭证打印模板"))) {
            EXPECT_NE(ws->Visible(), sheet::xlSheetVisible) << ws->Name().toStdString();
        }
    }
    EXPECT_EQ(printSheets, 1);
    EXPECT_EQ(second->findSheet(L::kPrintSheet)->RangeA1(QStringLiteral("F4")).Text(), QStringLiteral("凭证号： 记-2 - 1/1"));
    EXPECT_TRUE(second->Saved());
    EXPECT_EQ(QFileInfo(second->FullName()).lastModified(), written);
}

// Whatever a print does in the print workbook, it leaves it marked saved, so that closing its
// window asks nothing: a print made, and a print stopped after the brand-mark setting was
// written into the workbook.
TEST_F(PrintTest, ThePrintWorkbookIsLeftSaved) {
    add("2025-01-03", 1, 2);
    for (const bool made : {true, false}) {
        SCOPED_TRACE(made ? "made" : "stopped");
        if (!made) {
            // without its voucher templates the print stops after the setting was copied
            sheet::Workbook* open = dbwindow::openPrintWorkbook(app::spreadsheetApplication(), ui::facadeTalk());
            ASSERT_NE(open, nullptr);
            for (int i = open->SheetCount(); i >= 1; --i)
                if (open->Sheets(i)->Name().startsWith(QStringLiteral("凭证打印模板"))) open->deleteSheet(open->Sheets(i));
            open->setSaved(true);
        }
        answers.clear();
        sheet::Workbook* book = printVouchers(app::spreadsheetApplication(), mdb, keys(1, {1}), ui::facadeTalk()).book();
        EXPECT_EQ(book != nullptr, made) << answers.lastMessage().toStdString();
        sheet::Workbook* held = app::spreadsheetApplication().Workbooks(L::kPrintWorkbook);
        ASSERT_NE(held, nullptr);
        EXPECT_TRUE(held->Saved()) << "closing would offer to save the print into the template";
    }
}

TEST_F(PrintTest, DamagedWorkbookAndBrandMark) {
    add("2025-01-03", 1, 2);
    // 序号 15 ticked: the printed vouchers carry no mark
    {
        db::Connection c(mdb, store::accountSetRequirements());
        c.execute(QStringLiteral("UPDATE 账套基础信息表 SET 参数='1' WHERE 序号=15"));
    }
    sheet::Workbook* book = printVouchers(app::spreadsheetApplication(), mdb, keys(1, {1}), ui::facadeTalk()).book();
    ASSERT_NE(book, nullptr) << answers.lastMessage().toStdString();
    sheet::Worksheet* ws = book->findSheet(L::kPrintSheet);
    EXPECT_FALSE(ws->RangeA1(QStringLiteral("A1:F15")).Find(L::kBrandMark).has_value());
    const QString path = book->FullName();
    app::spreadsheetApplication().closeWorkbook(book);

    // a damaged file: named in the message, nothing opened, the work array emptied
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("PK\x03\x04 not a workbook");
    }
    answers.clear();
    EXPECT_EQ(printVouchers(app::spreadsheetApplication(), mdb, keys(1, {1}), ui::facadeTalk()).book(), nullptr);
    EXPECT_TRUE(answers.lastMessage().contains(QDir::toNativeSeparators(path))) << answers.lastMessage().toStdString();
    EXPECT_TRUE(answers.lastMessage().contains(QStringLiteral("无法打开"))) << answers.lastMessage().toStdString();
    EXPECT_EQ(app::spreadsheetApplication().WorkbooksCount(), 0);
    const sheet::Application& xl = app::spreadsheetApplication();
    EXPECT_TRUE(xl.DisplayAlerts && xl.ScreenUpdating && xl.EnableEvents);
}

namespace {

int run(const QString& tool, const QStringList& args, QString* out = nullptr) {
    QProcess p;
    p.start(binFile(tool), args);
    if (!p.waitForFinished(zt::test::kProcessWaitMs)) return -1;
    if (out) *out = QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
    return p.exitCode();
}

} // namespace

// dbtool prints a month whole: 241 lines, past the 200 a selection of the query page may hold,
// into one PDF (every voucher, its amounts whole) or one print workbook.
TEST_F(PrintTest, DbtoolPrintsAMonthOfMoreThan200Lines) {
    for (int n = 1; n <= 119; ++n) add("2025-03-10", n, 2);
    {
        db::Connection c(mdb, store::accountSetRequirements());
        for (int line = 1; line <= 3; ++line)
            addRaw(c, {QStringLiteral("2025-03-31"), QStringLiteral("记-120"), QStringLiteral("记-"), Variant(120), line, QStringLiteral("1001"),
                       QStringLiteral("库存现金"), line == 1 ? 9999999999.99 : 0, line == 1 ? 0 : line == 2 ? 9999999999.98 : 0.01});
    }
    const QString pdf = dir.file(QStringLiteral("三月.pdf")), xlsm = dir.file(QStringLiteral("三月.xlsm"));
    QString out;
    ASSERT_EQ(run(QStringLiteral("dbtool"), {QStringLiteral("print-vouchers"), mdb, QStringLiteral("2025"), QStringLiteral("3"), pdf}, &out), 0)
        << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("60 页"))) << out.toStdString();   // 120 blocks, two a page
    ASSERT_EQ(run(QStringLiteral("dbtool"), {QStringLiteral("print-vouchers"), mdb, QStringLiteral("2025"), QStringLiteral("3"), xlsm}, &out), 0)
        << out.toStdString();
    sheet::Worksheet* ws = app::spreadsheetApplication().Open(xlsm)->Sheets(L::kPrintSheet);
    EXPECT_EQ(ws->PageSetup().PrintArea(), QStringLiteral("$A$1:$F$1800"));
    EXPECT_EQ(ws->Cells(119 * 15 + 4, 6).Text(), QStringLiteral("凭证号： 记-120 - 1/1"));
    const std::optional<QString> text = zt::test::pdfText(pdf, false);
    if (!text) GTEST_SKIP() << "pdftotext is not installed";
    for (int n = 1; n <= 120; ++n) EXPECT_TRUE(text->contains(QStringLiteral("凭证号： 记-%1 - 1/1").arg(n))) << n;
    EXPECT_EQ(text->count(QStringLiteral("9,999,999,999.99")), 3) << text->toStdString();   // the line and both totals
    EXPECT_TRUE(text->contains(QStringLiteral("9,999,999,999.98")));
    EXPECT_FALSE(text->contains(QLatin1Char('#')));
}

// The generated book in both formats: dbtool and booktool print the same vouchers into the
// same cells A-F of 凭证打印.
TEST_F(PrintTest, BothFormatsPrintAlike) {
    const QString xlsx = dir.file(QStringLiteral("book.xlsx")), db = dir.file(QStringLiteral("book.mdb"));
    QString out;
    ASSERT_EQ(run(QStringLiteral("booktool"), {QStringLiteral("generate"), xlsx, QStringLiteral("60"), QStringLiteral("400"), QStringLiteral("--system"), QStringLiteral("0")}, &out), 0)
        << out.toStdString();
    ASSERT_EQ(run(QStringLiteral("dbtool"), {QStringLiteral("generate"), db, QStringLiteral("60"), QStringLiteral("400")}, &out), 0)
        << out.toStdString();
    // the rows of 记-1 to 记-3 of the first month in 凭证表
    sheet::Application& xl = app::spreadsheetApplication();
    sheet::Workbook* book = xl.Open(xlsx);
    sheet::Worksheet* vs = book->Sheets(L::kVoucherSheet);
    int first = 0, last = 0, month = 0;
    for (int r = L::kFirstDataRow; r <= vs->UsedRange().area().r2; ++r) {
        const sheet::CellValue a = vs->Cells(r, L::vcDate).Value2();
        if (!a.isNumber()) continue;
        if (!month) month = vb::Month(a.asNumber());
        const QString no = vs->Cells(r, L::vcNumber).Text();
        if (vb::Month(a.asNumber()) != month || !QStringList{"记-1", "记-2", "记-3"}.contains(no)) continue;
        if (!first) first = r;
        last = r;
    }
    const int year = vb::Year(vs->Cells(first, L::vcDate).Value2().asNumber());
    xl.closeWorkbook(book);
    ASSERT_GT(last, first);

    const QString fromBook = dir.file(QStringLiteral("book-print.xlsm")), fromDb = dir.file(QStringLiteral("db-print.xlsm"));
    ASSERT_EQ(run(QStringLiteral("booktool"), {QStringLiteral("print-vouchers"), xlsx, QString::number(first), QString::number(last), fromBook}, &out), 0)
        << out.toStdString();
    ASSERT_EQ(run(QStringLiteral("dbtool"), {QStringLiteral("print-vouchers"), db, QString::number(year), QString::number(month), fromDb,
                                             QStringLiteral("--vouchers"), QStringLiteral("记-1,记-2,记-3")},
                  &out),
              0)
        << out.toStdString();
    sheet::Worksheet* a = xl.Open(fromBook)->Sheets(L::kPrintSheet);
    sheet::Worksheet* b = xl.Open(fromDb)->Sheets(L::kPrintSheet);
    const int rows = std::max(a->UsedRange().area().r2, b->UsedRange().area().r2);
    ASSERT_GE(rows, 15);
    int filled = 0;
    for (int r = 1; r <= rows; ++r)
        for (int c = 1; c <= 6; ++c) {
            const QString x = a->Cells(r, c).Text(), y = b->Cells(r, c).Text();
            if (!x.isEmpty()) ++filled;
            // the generated workbook's lines name the account alone, the database's with its
            // parents
            if (c == 2 && x != y && y.endsWith(QStringLiteral("-") + x)) continue;
            EXPECT_EQ(x, y) << "row " << r << " column " << c;
        }
    EXPECT_GT(filled, 30);
}
