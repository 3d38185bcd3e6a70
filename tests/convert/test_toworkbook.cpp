// The copy of a database account set into a new workbook: what arrives in each sheet on small
// databases made here (table growth, empty values, codes, settings and the code heading), the
// refusals and failing steps that leave no file, and the sample's balances through the tools.

#include "convert/toworkbook.h"
#include "database/store/creation.h"
#include "database/store/schema.h"
#include "platform/db/db.h"
#include "platform/sheet/model.h"
#include "platform/ui/core/dialogs.h"
#include "platform/vb/vb.h"
#include "support/test_env.h"
#include "sheetlayout/layout.h"

#include <QDir>
#include <algorithm>
#include <QFile>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <sys/stat.h>

using namespace zt::test;
using sheet::CellValue;

namespace {

QString binFile(const QString& name) { return QDir(qEnvironmentVariable("ZT_BIN_DIR")).filePath(name); }

// A database account set of `system` with `lines` voucher lines, `items` items and
// `openings` item openings; the first lines carry the codes and values the cases look at.
struct Book {
    int system = 1;
    int lines = 0;
    int items = 0;
    int openings = 0;
    QString structure = QStringLiteral("422222");
};

void makeBook(const QString& path, const Book& b) {
    store::createAccountSet(path, b.system);
    db::Connection c(path, store::accountSetRequirements());
    db::Transaction t(c);
    // the seeded items make way for the case's own
    c.execute(QStringLiteral("DELETE FROM 项目核算表"));
    c.execute(QStringLiteral("DELETE FROM 项目核算科目期初余额表"));
    c.execute(QStringLiteral("UPDATE 账套基础信息表 SET 参数=? WHERE 序号=63"), {b.structure.isEmpty() ? db::Variant::null() : db::Variant(b.structure)});
    c.execute(QStringLiteral("UPDATE 账套基础信息表 SET 参数=? WHERE 序号=1"), {QStringLiteral("测试单位")});
    const QString insert = QStringLiteral(
        "INSERT INTO 凭证表 (日期,凭证号,摘要,科目代码,科目名称,本币借方,本币贷方,外币借方,核算项目,结账标志,格式标识,年,月,凭证字,凭证号码,凭证行号) "
        "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
    static const char* const codes[] = {"1001", "0101", "12345678901234567", "1002"};
    for (int i = 0; i < b.lines; ++i) {
        const int voucher = i / 2 + 1;
        const bool debit = i % 2 == 0;
        const QString summary = i == 0 ? QStringLiteral("1-2") : QStringLiteral("摘要%1").arg(i);
        // line 0: 外币借方 0; line 1: Null; line 2: empty text in 核算项目
        c.execute(insert, {db::Variant::date(vb::DateSerial(2025, 1, 1 + i % 28)), QStringLiteral("记-%1").arg(voucher), summary,
                           QString::fromLatin1(codes[i % 4]), QStringLiteral("科目"), debit ? db::Variant(100.0 + i) : db::Variant(0.0),
                           debit ? db::Variant(0.0) : db::Variant(99.0 + i), i == 0 ? db::Variant(0.0) : db::Variant::null(),
                           i == 2 ? db::Variant(QString()) : db::Variant::null(), QStringLiteral("结"), QStringLiteral("标识"), 2025, 1,
                           QStringLiteral("记-"), voucher, i % 2 + 1});
    }
    for (int i = 0; i < b.items; ++i)
        c.execute(QStringLiteral("INSERT INTO 项目核算表 (项目代码,级次,项目名称,排序代码) VALUES (?,1,?,?)"),
                  {QStringLiteral("%1").arg(101 + i), QStringLiteral("项目%1").arg(i), QStringLiteral("%1").arg(101 + i)});
    for (int i = 0; i < b.openings; ++i)
        c.execute(QStringLiteral("INSERT INTO 项目核算科目期初余额表 VALUES ('1122',1,'应收账款','资产','借',?,?,?,'',?)"),
                  {QStringLiteral("%1").arg(101 + i), QStringLiteral("项目%1").arg(i), QStringLiteral("%1.25").arg(i + 1), QStringLiteral("1122")});
    t.commit();
}

struct ToWorkbook : ::testing::Test {
    ScratchDir home;
    ui::ScriptedAnswerer answers;
    sheet::Application app;

    convert::ToWorkbookOptions options(const QString& mdb) {
        convert::ToWorkbookOptions o;
        o.mdbPath = mdb;
        o.programFolder = home.path();
        o.now = QDateTime(QDate(2025, 3, 4), QTime(5, 6, 7));
        o.talk = ui::facadeTalk();
        return o;
    }
    QStringList xlsmFiles() const { return QDir(home.path()).entryList({QStringLiteral("*.xlsm")}, QDir::Files); }
    // A new account set of the system changed by `sql`, converted as the tool does into `out`.
    convert::ToWorkbookResult convertChanged(const QString& mdb, int system, const QStringList& sql, const QString& out) {
        makeBook(mdb, {system, 4, 0, 0});
        {
            db::Connection c(mdb, store::accountSetRequirements());
            for (const QString& q : sql) c.execute(q);
        }
        convert::ToWorkbookOptions o = options(mdb);
        o.saveAs = out;
        answers.clear();
        return convert::convertDatabase(app, o);
    }
    QString text(sheet::Workbook& wb, const QString& sheetName, int r, int c) { return wb.Sheets(sheetName)->Cells(r, c).Text(); }
    CellValue value(sheet::Workbook& wb, const QString& sheetName, int r, int c) { return wb.Sheets(sheetName)->Cells(r, c).Value(); }
};

} // namespace

using namespace layout;

TEST_F(ToWorkbook, WhatArrivesInEachSheet) {
    struct Case {
        const char* what;
        Book book;
        QString heading;   // 科目设置表 A2 after the line feed; empty: the template's
        CellValue c53;
    };
    const Case cases[] = {
        {"24 lines and items, no openings", {1, 24, 24, 0, QStringLiteral("422222")}, QString(), CellValue()},
        {"25 lines and items, openings", {10, 25, 25, 30, QStringLiteral("432222")}, QStringLiteral("4-3-2-2"), CellValue::number(10)},
        {"nothing, empty structure", {30, 0, 0, 0, QString()}, QString(), CellValue::number(30)},
        {"long table, deep structure", {1, 300, 3, 2, QStringLiteral("433333")}, QStringLiteral("4-3-3-3-3-3"), CellValue()},
    };
    sheet::Application templates;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        const QString mdb = home.file(QStringLiteral("%1.mdb").arg(int(&k - cases)));
        makeBook(mdb, k.book);
        convert::ToWorkbookOptions o = options(mdb);
        o.saveAs = home.file(QStringLiteral("out%1.xlsx").arg(int(&k - cases)));
        const convert::ToWorkbookResult r = convert::convertDatabase(app, o);
        ASSERT_EQ(r.outcome, convert::ToWorkbookResult::Completed) << r.failures.join('\n').toStdString();
        EXPECT_TRUE(xlsmFiles().isEmpty());   // the tool keeps only its output

        sheet::Workbook& wb = *app.Open(o.saveAs);
        const int n = k.book.lines;
        // vouchers: every line, the table ending right below, S-U as the template has them
        if (n > 0) {
            EXPECT_FALSE(text(wb, kVoucherSheet, n + 2, vcDate).isEmpty());
            EXPECT_EQ(value(wb, kVoucherSheet, 3, vcSummary), CellValue::text(QStringLiteral("1-2")));
            EXPECT_EQ(value(wb, kVoucherSheet, 3, vcCode), CellValue::number(1001));
            EXPECT_EQ(value(wb, kVoucherSheet, 4, vcCode), CellValue::text(QStringLiteral("0101")));
            EXPECT_EQ(value(wb, kVoucherSheet, 5, vcCode), CellValue::text(QStringLiteral("12345678901234567")));
            EXPECT_EQ(value(wb, kVoucherSheet, 3, vcForeignDebit), CellValue::number(0));
            EXPECT_TRUE(value(wb, kVoucherSheet, 4, vcForeignDebit).isEmpty());
            EXPECT_TRUE(value(wb, kVoucherSheet, 5, vcItem).isEmpty());
            EXPECT_EQ(value(wb, kVoucherSheet, 4, vcCredit), CellValue::number(100));
            EXPECT_EQ(text(wb, kVoucherSheet, 3, vcDate), QStringLiteral("2025-01-01"));
            EXPECT_NE(text(wb, kVoucherSheet, 3, vcClosed), QStringLiteral("结"));
            EXPECT_NE(text(wb, kVoucherSheet, 3, vcFormatFlag), QStringLiteral("标识"));
            EXPECT_TRUE(wb.Sheets(kVoucherSheet)->Cells(n + 2, vcFormatFlag).Formula().startsWith(QLatin1Char('=')));
        }
        EXPECT_TRUE(text(wb, kVoucherSheet, n + 3, vcDate).isEmpty());
        EXPECT_TRUE(text(wb, kVoucherSheet, n + 3, vcDebit).isEmpty());

        // items: all of them, nothing left of the template's below
        for (int i = 0; i < k.book.items; ++i) EXPECT_EQ(value(wb, kItemSheet, 3 + i, icCode), CellValue::number(101 + i));
        for (int r = 3 + k.book.items; r <= 500; ++r) ASSERT_TRUE(text(wb, kItemSheet, r, icCode).isEmpty()) << r;

        // item openings: amounts as numbers, or the template's sheet untouched
        sheet::Workbook& fresh = *templates.Open(binFile(k.book.system == 10 ? QStringLiteral("templates/11moshushujubiao2010.xlsm")
                                                                               : k.book.system == 30 ? QStringLiteral("templates/31moshushujubiao2010.xlsm")
                                                                                                     : QStringLiteral("templates/01reruzirizedudo2010.xlsm")));
        if (k.book.openings == 0) {
            for (int r = 1; r <= 30; ++r)
                for (int c = 1; c <= ioColumnCount; ++c) EXPECT_EQ(value(wb, kItemOpeningSheet, r, c), value(fresh, kItemOpeningSheet, r, c)) << r << ',' << c;
        } else {
            for (int i = 0; i < k.book.openings; ++i) {
                EXPECT_EQ(value(wb, kItemOpeningSheet, 3 + i, ioOpenDebit), CellValue::number(i + 1.25));
                EXPECT_EQ(value(wb, kItemOpeningSheet, 3 + i, ioItemCode), CellValue::number(101 + i));
                EXPECT_EQ(value(wb, kItemOpeningSheet, 3 + i, ioCode), CellValue::number(1122));
            }
            EXPECT_TRUE(text(wb, kItemOpeningSheet, 3 + k.book.openings, ioCode).isEmpty());
        }
        // S-U of the first line as the template holds them
        for (int c : {vcClosed, vcReserved}) EXPECT_EQ(value(wb, kVoucherSheet, 3, c), value(fresh, kVoucherSheet, 3, c));
        fresh.Close(false);

        // settings: heading rows empty in A, B and D; C53 the system in the workbook's coding,
        // C54 序号 52 as held
        for (int r : {1, 2})
            for (int c : {scNumber, scItem, scNote}) EXPECT_TRUE(text(wb, kSettingsSheet, r, c).isEmpty()) << r << ',' << c;
        EXPECT_EQ(value(wb, kSettingsSheet, 53, scValue), k.c53);
        EXPECT_EQ(text(wb, kSettingsSheet, 54, scValue), k.book.system == 1 ? QStringLiteral("1") : QString::number(k.book.system));
        EXPECT_EQ(text(wb, kSettingsSheet, 3, scValue), QStringLiteral("测试单位"));
        EXPECT_EQ(text(wb, kSettingsSheet, 202, scNumber), QStringLiteral("200"));
        EXPECT_TRUE(text(wb, kSettingsSheet, 203, scNumber).isEmpty());

        // the chart's code heading
        const QString a2 = text(wb, kChartSheet, 2, ccCode);
        if (k.heading.isEmpty()) EXPECT_FALSE(a2.contains(QChar(10))) << a2.toStdString();
        else EXPECT_EQ(a2, QStringLiteral("科目编码") + QChar(10) + k.heading);
        wb.Close(false);
    }
}

// The lines go over in blocks of 8192: a line of a later block that leaves a field empty
// where the first line held one must arrive empty, each line in its own row.
TEST_F(ToWorkbook, LinesOfLaterBlocksArriveAsRead) {
    const QString mdb = home.file(QStringLiteral("long.mdb"));
    const int n = 2 * 8192 + 6;
    makeBook(mdb, {1, n, 0, 0});
    convert::ToWorkbookOptions o = options(mdb);
    o.saveAs = home.file(QStringLiteral("long.xlsx"));
    const convert::ToWorkbookResult r = convert::convertDatabase(app, o);
    ASSERT_EQ(r.outcome, convert::ToWorkbookResult::Completed) << r.failures.join('\n').toStdString();
    sheet::Workbook& wb = *app.Open(o.saveAs);
    for (int i : {0, 1, 8191, 8192, 8193, 16383, 16384, 16385, n - 1}) {
        SCOPED_TRACE(i);
        const int row = 3 + i;
        EXPECT_EQ(value(wb, kVoucherSheet, row, vcSummary), CellValue::text(i == 0 ? QStringLiteral("1-2") : QStringLiteral("摘要%1").arg(i)));
        EXPECT_EQ(value(wb, kVoucherSheet, row, i % 2 == 0 ? vcDebit : vcCredit), CellValue::number(i % 2 == 0 ? 100.0 + i : 99.0 + i));
        EXPECT_EQ(value(wb, kVoucherSheet, row, vcForeignDebit), i == 0 ? CellValue::number(0) : CellValue());
        EXPECT_EQ(text(wb, kVoucherSheet, row, vcDate), QStringLiteral("2025-01-%1").arg(1 + i % 28, 2, 10, QLatin1Char('0')));
    }
    EXPECT_TRUE(text(wb, kVoucherSheet, n + 3, vcDate).isEmpty());
    wb.Close(false);
}

TEST_F(ToWorkbook, EveryFailureLeavesNoFile) {
    const QString mdb = home.file(QStringLiteral("book.mdb"));
    makeBook(mdb, {1, 30, 5, 3});
    for (const QString& step : {QStringLiteral("复制凭证表"), QStringLiteral("复制科目设置表"), QStringLiteral("科目选择列表"),
                                QStringLiteral("复制账套基础信息表"), QStringLiteral("科目编码结构"), QStringLiteral("复制项目核算表"),
                                QStringLiteral("复制项目核算科目期初余额表"), QStringLiteral("核对复制结果"), QStringLiteral("核对项目核算表")}) {
        SCOPED_TRACE(step.toStdString());
        answers.clear();
        convert::ToWorkbookOptions o = options(mdb);
        o.beforeStep = [&](const QString& name) {
            if (name == step) throw std::runtime_error("injected");
        };
        const convert::ToWorkbookResult r = convert::convertDatabase(app, o);
        EXPECT_EQ(r.outcome, convert::ToWorkbookResult::Failed);
        ASSERT_EQ(answers.messages().size(), 1);
        EXPECT_TRUE(answers.lastMessage().contains(step)) << answers.lastMessage().toStdString();
        EXPECT_TRUE(xlsmFiles().isEmpty());
        EXPECT_EQ(app.WorkbooksCount(), 0);
    }
}

// While the tables are copied (where a kill may come), no workbook is in the program folder:
// the template was fetched into a hidden work folder, gone once it was read, so the start
// window lists nothing, and only the final save gives the new file its name.
TEST_F(ToWorkbook, WhileTheCopyWorksTheNewFileIsNotThereUnderItsName) {
    const QString mdb = home.file(QStringLiteral("book.mdb"));
    makeBook(mdb, {1, 4, 2, 1});
    QStringList during;
    convert::ToWorkbookOptions o = options(mdb);
    o.beforeStep = [&](const QString& step) {
        if (step == QStringLiteral("复制项目核算表"))
            during = QDir(home.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    };
    const convert::ToWorkbookResult r = convert::convertDatabase(app, o);
    ASSERT_EQ(r.outcome, convert::ToWorkbookResult::Completed) << r.message.toStdString();
    EXPECT_TRUE(during.filter(QStringLiteral(".xls")).isEmpty()) << during.join(' ').toStdString();
    EXPECT_TRUE(during.filter(QStringLiteral(".~")).isEmpty()) << during.join(' ').toStdString();
    EXPECT_EQ(xlsmFiles(), QStringList{QStringLiteral("01墨枢财务基础数据表20250304050607.xlsm")});
    EXPECT_TRUE(QDir(home.path()).entryList({QStringLiteral(".~*")}, QDir::AllEntries | QDir::Hidden | QDir::System).isEmpty());
}

// Into a folder it cannot write or onto a full disk, the copy names that cause and the folder,
// never the network; nothing is written and the database stays as it was. (A missing template
// folder: the upgrade, which meets it through the same fetch.)
TEST_F(ToWorkbook, AReadOnlyFolderOrAFullDiskIsNamedNotTheNetwork) {
    const QString mdb = home.file(QStringLiteral("book.mdb"));
    makeBook(mdb, {1, 3, 0, 0});
    const QByteArray before = [&] { QFile f(mdb); return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray(); }();
    const QString out = home.file(QStringLiteral("out"));
    ASSERT_TRUE(QDir().mkpath(out));
    auto convertInto = [&] {
        answers.clear();
        convert::ToWorkbookOptions o = options(mdb);
        o.programFolder = out;
        const convert::ToWorkbookResult r = convert::convertDatabase(app, o);
        return QByteArray(r.outcome == convert::ToWorkbookResult::Completed ? "completed\n" : "stopped\n") + answers.lastMessage().toUtf8() + '\n' +
               QDir(out).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot).join(' ').toUtf8();
    };
    struct Case { const char* what; std::function<std::optional<QByteArray>()> run; QString says; };
    const Case cases[] = {
        {"a folder it cannot write",
         [&] {
             ::chmod(QFile::encodeName(out).constData(), 0555);
             const QByteArray said = convertInto();
             ::chmod(QFile::encodeName(out).constData(), 0755);
             return std::optional<QByteArray>(said);
         },
         QStringLiteral("文件夹“%1”不能写入").arg(out)},
        {"a full disk", [&] { return onSmallDisk(out, 16, convertInto); }, QStringLiteral("文件夹“%1”所在的磁盘空间已满").arg(out)},
    };
    for (const Case& c : cases) {
        const std::optional<QByteArray> said = c.run();
        if (!said) {
            std::fprintf(stderr, "%s: skipped, this system gives the test no disk of its own\n", c.what);
            continue;
        }
        const QStringList lines = QString::fromUtf8(*said).split('\n');
        ASSERT_EQ(lines.size(), 3) << c.what << ": " << said->toStdString();
        EXPECT_EQ(lines[0], QStringLiteral("stopped")) << c.what;
        EXPECT_TRUE(lines[1].contains(c.says)) << c.what << ": " << lines[1].toStdString();
        EXPECT_TRUE(lines[1].contains(QStringLiteral("原账套文件未作任何修改"))) << c.what << ": " << lines[1].toStdString();
        EXPECT_FALSE(lines[1].contains(QStringLiteral("网络"))) << c.what << ": " << lines[1].toStdString();
        EXPECT_EQ(lines[2], QString()) << c.what << ": left " << lines[2].toStdString();
    }
    EXPECT_EQ(app.WorkbooksCount(), 0);
    QFile f(mdb);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
}

TEST_F(ToWorkbook, RefusalsBeforeAnythingIsWritten) {
    ScratchDir templates;
    const QByteArray oldTemplates = qgetenv("ZHANGTAO_TEMPLATES");
    qputenv("ZHANGTAO_TEMPLATES", templates.path().toUtf8());
    const QString mdb = home.file(QStringLiteral("book.mdb"));
    makeBook(mdb, {1, 3, 0, 0});

    // no template to fetch, and no download server to ask: not the network's fault
    convert::ToWorkbookResult r = convert::convertDatabase(app, options(mdb));
    EXPECT_EQ(r.outcome, convert::ToWorkbookResult::Refused);
    EXPECT_EQ(answers.lastMessage(), QStringLiteral("提示：模板文件夹“%1”中没有文件“01reruzirizedudo2010.xlsm”，也没有设置下载服务器，"
                                                    "无法生成新的excel数据文件，转换已停止。原账套文件未作任何修改。")
                                         .arg(QDir::toNativeSeparators(templates.path())));
    EXPECT_TRUE(xlsmFiles().isEmpty());

    // a template whose 凭证表 holds data: both messages, the fetched file deleted
    {
        sheet::Application t;
        sheet::Workbook& wb = *t.Open(binFile(QStringLiteral("templates/01reruzirizedudo2010.xlsm")));
        wb.Sheets(kVoucherSheet)->Cells(3, 1).setValue(CellValue::text(QStringLiteral("旧数据")));
        wb.SaveAs(QDir(templates.path()).filePath(QStringLiteral("01reruzirizedudo2010.xlsm")));
    }
    answers.clear();
    r = convert::convertDatabase(app, options(mdb));
    EXPECT_EQ(r.outcome, convert::ToWorkbookResult::Refused);
    EXPECT_EQ(answers.messages(), (QStringList{QStringLiteral("提示：发现当前文件凭证表中有数据，请初始化后重新操作。升级前请关闭其他无关的excel文件。"),
                                               QStringLiteral("旧数据")}));
    EXPECT_TRUE(xlsmFiles().isEmpty());
    EXPECT_EQ(app.WorkbooksCount(), 0);

    // a fetched template that does not open: refused with the reason, the fetched file deleted
    {
        QFile broken(QDir(templates.path()).filePath(QStringLiteral("01reruzirizedudo2010.xlsm")));
        ASSERT_TRUE(broken.open(QIODevice::WriteOnly | QIODevice::Truncate));
        broken.write("PK\x03\x04 not a workbook");
    }
    answers.clear();
    r = convert::convertDatabase(app, options(mdb));
    EXPECT_EQ(r.outcome, convert::ToWorkbookResult::Refused);
    ASSERT_EQ(answers.messages().size(), 1);
    EXPECT_TRUE(answers.lastMessage().startsWith(QStringLiteral("提示：最新版本的excel数据文件模板无法打开，转换已停止。"))) << answers.lastMessage().toStdString();
    EXPECT_TRUE(xlsmFiles().isEmpty());
    EXPECT_EQ(app.WorkbooksCount(), 0);
    qputenv("ZHANGTAO_TEMPLATES", oldTemplates);
    if (oldTemplates.isEmpty()) qunsetenv("ZHANGTAO_TEMPLATES");

    // a chart beyond the workbook's rows, refused before the template is fetched
    {
        db::Connection c(mdb, store::accountSetRequirements());
        const int have = int(c.scalar(QStringLiteral("SELECT count(*) FROM 科目设置表")).number());
        db::Transaction t(c);
        for (int i = have; i < convert::kMaxWorkbookAccounts + 1; ++i)
            c.execute(QStringLiteral("INSERT INTO 科目设置表 (科目编码,科目级次,科目名称,科目类别,余额方向,排序代码) VALUES (?,2,'x','资产','借',?)"),
                      {QStringLiteral("5%1").arg(i, 7, 10, QLatin1Char('0')), QStringLiteral("5%1").arg(i, 7, 10, QLatin1Char('0'))});
        t.commit();
    }
    answers.clear();
    r = convert::convertDatabase(app, options(mdb));
    EXPECT_EQ(r.outcome, convert::ToWorkbookResult::Refused);
    EXPECT_TRUE(answers.lastMessage().contains(QStringLiteral("7999"))) << answers.lastMessage().toStdString();
    EXPECT_TRUE(answers.lastMessage().contains(QStringLiteral("7998")));
    EXPECT_TRUE(xlsmFiles().isEmpty());
}

// A chart of exactly the workbook's 7,998 rows converts: every account formatted and listed,
// the last in list row 7999; a level-7 account keeps its chart row and leaves its list row empty.
TEST_F(ToWorkbook, ChartAtTheWorkbookLimitWithALevelSevenAccount) {
    const QString mdb = home.file(QStringLiteral("book.mdb"));
    makeBook(mdb, {1, 2, 0, 0});
    const int levelSeven = 5;   // its place in the chart
    {
        db::Connection c(mdb, store::accountSetRequirements());
        db::Transaction t(c);
        c.execute(QStringLiteral("DELETE FROM 科目设置表"));
        const QString insert = QStringLiteral("INSERT INTO 科目设置表 (科目编码,科目级次,科目名称,科目类别,余额方向,排序代码) VALUES (?,?,?,'资产','借',?)");
        c.execute(insert, {QStringLiteral("1001"), 1, QStringLiteral("库存现金"), QStringLiteral("1001")});
        for (int i = 2; i <= convert::kMaxWorkbookAccounts; ++i) {
            const QString code = i == levelSeven ? QStringLiteral("1001010101010101") : QStringLiteral("1001%1").arg(i, 6, 10, QLatin1Char('0'));
            c.execute(insert, {code, i == levelSeven ? 7 : 2, QStringLiteral("科目%1").arg(i), QStringLiteral("1001%1").arg(i, 6, 10, QLatin1Char('0'))});
        }
        t.commit();
    }
    convert::ToWorkbookOptions o = options(mdb);
    o.saveAs = home.file(QStringLiteral("out.xlsx"));
    const convert::ToWorkbookResult r = convert::convertDatabase(app, o);
    ASSERT_EQ(r.outcome, convert::ToWorkbookResult::Completed) << r.message.toStdString();
    sheet::Workbook& wb = *app.Open(o.saveAs);
    const int last = convert::kMaxWorkbookAccounts + 2;
    EXPECT_EQ(text(wb, kChartSheet, last, ccName), QStringLiteral("科目%1").arg(convert::kMaxWorkbookAccounts));
    EXPECT_EQ(text(wb, kChartSheet, levelSeven + 2, ccName), QStringLiteral("科目%1").arg(levelSeven));
    EXPECT_EQ(wb.Sheets(kChartSheet)->Cells(last, ccName).IndentLevel(), 1);
    // account i stands in chart row i + 2 and list row i + 1
    struct Row {
        int listRow;
        QString code, fullName;   // empty: an empty list row
    };
    const Row rows[] = {
        {2, QStringLiteral("1001"), QStringLiteral("库存现金")},
        {levelSeven + 1, QString(), QString()},
        {levelSeven + 2, QStringLiteral("1001000006"), QStringLiteral("库存现金-科目6")},
        {7999, QStringLiteral("1001007998"), QStringLiteral("库存现金-科目7998")},
        {8000, QString(), QString()},
    };
    for (const Row& k : rows) {
        SCOPED_TRACE(k.listRow);
        EXPECT_EQ(text(wb, kLookupSheet, k.listRow, 1), k.code);
        EXPECT_EQ(text(wb, kLookupSheet, k.listRow, 3), k.fullName);
        EXPECT_EQ(text(wb, kLookupSheet, k.listRow, 4), k.code.isEmpty() ? QString() : k.code + QLatin1Char('\t') + k.fullName);
    }
    wb.Close(false);
}

TEST_F(ToWorkbook, WindowRunSavesUnderTheStampedName) {
    const QString mdb = home.file(QStringLiteral("book.mdb"));
    makeBook(mdb, {1, 4, 0, 0});
    QList<int> bars;
    convert::ToWorkbookOptions o = options(mdb);
    o.bar = [&](int x) { bars << x; };
    const convert::ToWorkbookResult r = convert::convertDatabase(app, o);
    ASSERT_EQ(r.outcome, convert::ToWorkbookResult::Completed);
    EXPECT_EQ(xlsmFiles(), QStringList{QStringLiteral("01墨枢财务基础数据表20250304050607.xlsm")});
    EXPECT_EQ(answers.lastMessage().split(QStringLiteral("\r\n")).value(3), QStringLiteral("3、新的Excel文件的名称为： 01墨枢财务基础数据表20250304050607.xlsm"));
    EXPECT_EQ(bars.front(), 2000);
    EXPECT_EQ(bars.back(), 8040);
    EXPECT_EQ(app.WorkbooksCount(), 0);
}

// The completion says what happened: the window's run closed the account set and left the new
// file beside it; the tool's closed nothing (nothing was open) and wrote where it was told.
TEST_F(ToWorkbook, TheCompletionSaysWhatTheRunDid) {
    const QString mdb = home.file(QStringLiteral("book.mdb"));
    makeBook(mdb, {1, 4, 0, 0});
    const QString elsewhere = home.file(QStringLiteral("别处"));
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    const struct {
        const char* what;
        QString saveAs;
        QString first, second;
    } cases[] = {
        {"the window", QString(), QStringLiteral("1、原格式账套已自动关闭，转换后的Excel账套文件已保存；"),
         QStringLiteral("2、转换后的新版本excel数据文件与原账套l文件在同一个文件夹内；")},
        {"the tool", QDir(elsewhere).filePath(QStringLiteral("新账套.xlsm")), QStringLiteral("1、转换后的Excel账套文件已保存，原账套文件未作任何修改；"),
         QStringLiteral("2、转换后的新版本excel数据文件在文件夹“%1”中；").arg(QDir::toNativeSeparators(elsewhere))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        convert::ToWorkbookOptions o = options(mdb);
        o.saveAs = c.saveAs;
        answers.clear();
        ASSERT_EQ(convert::convertDatabase(app, o).outcome, convert::ToWorkbookResult::Completed);
        const QStringList lines = answers.lastMessage().split(QStringLiteral("\r\n"));
        EXPECT_EQ(lines.value(1), c.first);
        EXPECT_EQ(lines.value(2), c.second);
    }
}

// Nor for 常用摘要表: the summaries a user added or changed stay behind, named after the
// templates; the preset rows of a new account set and of a converted one come back on the way
// back and are not named.
TEST_F(ToWorkbook, SummariesLeftBehindAreNamed) {
    const QString tail = QStringLiteral("在Excel账套文件中没有存放的位置，没有复制到新文件，仍保留在原账套文件中；"
                                        "新的Excel文件以后再转换为原格式账套时，只带有预置的常用摘要。");
    const QString template35 =
        QStringLiteral("INSERT INTO 凭证模板表 (日期,凭证号,摘要,科目代码,科目名称,本币借方,模板序号,模板名称,年,月,凭证字,凭证号码,凭证行号) "
                       "VALUES ('2024-3-3','记-35','交房租','560201','管理费用-房租',3000,35,'交房租',2024,3,'记',35,1)");
    struct Case {
        const char* what;
        QStringList sql;
        QStringList added;   // the lines after the five
        QStringList summaries;
    } const cases[] = {
        {"presets only", {}, {}, {}},
        {"a converted set's presets", {QStringLiteral("INSERT INTO 常用摘要表 (序号, 摘要) VALUES (6, '付5月份工资')")}, {}, {}},
        {"one saved by the user", {QStringLiteral("INSERT INTO 常用摘要表 (序号, 摘要) VALUES (77, '交房租')")},
         {QStringLiteral("6、常用摘要表中用户增加或修改的 1 条常用摘要（77 交房租）") + tail}, {QStringLiteral("77 交房租")}},
        {"a preset changed, and a template", {QStringLiteral("UPDATE 常用摘要表 SET 摘要='报销差旅费' WHERE 序号=2"), template35},
         {QStringLiteral("6、凭证模板表中用户保存的 1 个凭证模板（共 1 行）在Excel账套文件中没有存放的位置，没有复制到新文件，"
                         "仍保留在原账套文件中；新的Excel文件以后再转换为原格式账套时，只带有新建账套时预置的凭证模板。"),
          QStringLiteral("7、常用摘要表中用户增加或修改的 1 条常用摘要（2 报销差旅费）") + tail},
         {QStringLiteral("2 报销差旅费")}},
        {"more than five", {QStringLiteral("INSERT INTO 常用摘要表 (序号, 摘要) VALUES (71, 'a'), (72, 'b'), (73, 'c'), (74, 'd'), (75, 'e'), (76, 'f')")},
         {QStringLiteral("6、常用摘要表中用户增加或修改的 6 条常用摘要（71 a、72 b、73 c、74 d、75 e等）") + tail},
         {QStringLiteral("71 a"), QStringLiteral("72 b"), QStringLiteral("73 c"), QStringLiteral("74 d"), QStringLiteral("75 e"), QStringLiteral("76 f")}},
    };
    int n = 0;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        const QString mdb = home.file(QStringLiteral("sum%1.mdb").arg(n)), out = home.file(QStringLiteral("sum%1.xlsm").arg(n));
        ++n;
        const convert::ToWorkbookResult r = convertChanged(mdb, 1, k.sql, out);
        ASSERT_EQ(r.outcome, convert::ToWorkbookResult::Completed) << r.message.toStdString();
        EXPECT_EQ(r.templatesLeft.summaries, k.summaries);
        const QStringList lines = answers.lastMessage().split(QStringLiteral("\r\n"));
        EXPECT_EQ(lines.mid(6), k.added);
    }
}

// The workbook has no place for voucher templates. The completion message names those that
// stay behind in the database, and only those the way back would not bring: the preset ones
// come back with every new account set.
TEST_F(ToWorkbook, TemplatesLeftBehindAreNamed) {
    const QString saved = QStringLiteral("6、凭证模板表中用户保存的 1 个凭证模板（共 2 行）在Excel账套文件中没有存放的位置，没有复制到新文件，"
                                         "仍保留在原账套文件中；新的Excel文件以后再转换为原格式账套时，只带有新建账套时预置的凭证模板。");
    struct Case {
        const char* what;
        int system;
        QStringList sql;       // run on the new account set
        QString sixth;         // the added line; none when empty
        int templates, lines;
    } const cases[] = {
        {"presets only", 1, {}, QString(), 0, 0},
        {"presets only, non-profit", 10, {}, QString(), 0, 0},
        {"no templates at all", 1, {QStringLiteral("DELETE FROM 凭证模板表")}, QString(), 0, 0},
        {"one saved by the user", 1,
         {QStringLiteral("INSERT INTO 凭证模板表 (日期,凭证号,摘要,科目代码,科目名称,本币借方,模板序号,模板名称,年,月,凭证字,凭证号码,凭证行号) "
                         "VALUES ('2024-3-3','记-35','交房租','560201','管理费用-房租',3000,35,'交房租',2024,3,'记',35,1)"),
          QStringLiteral("INSERT INTO 凭证模板表 (日期,凭证号,摘要,科目代码,科目名称,本币贷方,年,月,凭证字,凭证号码,凭证行号) "
                         "VALUES ('2024-3-3','记-35','交房租','1001','库存现金',3000,2024,3,'记',35,2)")},
         saved, 1, 2},
        {"a preset's second line changed", 10, {QStringLiteral("UPDATE 凭证模板表 SET 本币贷方=600 WHERE 凭证号码=15 AND 凭证行号=2")},
         QStringLiteral("6、凭证模板表中用户修改过的凭证模板（共 1 行）在Excel账套文件中没有存放的位置，没有复制到新文件，"
                        "仍保留在原账套文件中；新的Excel文件以后再转换为原格式账套时，只带有新建账套时预置的凭证模板。"),
         0, 1},
    };
    int n = 0;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        const QString mdb = home.file(QStringLiteral("book%1.mdb").arg(n)), out = home.file(QStringLiteral("out%1.xlsm").arg(n));
        ++n;
        const convert::ToWorkbookResult r = convertChanged(mdb, k.system, k.sql, out);
        ASSERT_EQ(r.outcome, convert::ToWorkbookResult::Completed) << r.message.toStdString();
        EXPECT_EQ(r.templatesLeft.templates, k.templates);
        EXPECT_EQ(r.templatesLeft.lines, k.lines);
        const QStringList lines = answers.lastMessage().split(QStringLiteral("\r\n"));
        EXPECT_EQ(lines.mid(0, 6), convert::toWorkbookCompletion(QStringLiteral("out%1.xlsm").arg(n - 1), {}, out).split(QStringLiteral("\r\n")))
            << "the message as it was, added to";
        EXPECT_EQ(lines.value(6), k.sixth);
        EXPECT_EQ(lines.size(), k.sixth.isEmpty() ? 6 : 7);
    }
}

TEST(ToWorkbookTool, SampleBalancesAgreeWithTheDatabase) {
    ScratchDir home;
    const QByteArray oldHome = qgetenv("ZHANGTAO_HOME");
    qputenv("ZHANGTAO_HOME", home.path().toUtf8());
    const QString mdb = home.file(QStringLiteral("示例账套.mdb")), out = home.file(QStringLiteral("OUT.xlsm"));
    ASSERT_TRUE(QFile::copy(binFile(QStringLiteral("templates/shilizhangtao.mdb")), mdb));
    QString printed;
    ASSERT_EQ(runTool(QStringLiteral("dbtool"), {QStringLiteral("to-workbook"), mdb, out}, &printed, false), 0) << printed.toStdString();
    EXPECT_TRUE(printed.contains(QStringLiteral("账套基础信息表\t200"))) << printed.toStdString();

    auto rows = [](const QString& file) {
        sheet::Application a;
        sheet::Worksheet* ws = a.Open(file)->Sheets(QStringLiteral("科目余额表"));
        std::vector<QStringList> list;
        for (int r = 6; ws && r < 20000; ++r) {
            QStringList cells;
            for (int c = 1; c <= 10; ++c) cells << ws->Cells(r, c).Text();
            if (cells.join(QString()).trimmed().isEmpty()) break;
            const bool total = cells[1].contains(QStringLiteral("合"));
            cells[1].clear();   // names are indented differently by the two formats
            list.push_back(cells);
            if (total) break;
        }
        return list;
    };
    for (int month : {1, 2, 3}) {
        SCOPED_TRACE(month);
        const QString m = QString::number(month);
        const QString wbBalance = home.file(QStringLiteral("w%1.xlsx").arg(month)), dbBalance = home.file(QStringLiteral("d%1.xlsx").arg(month));
        QString text;
        ASSERT_EQ(runTool(QStringLiteral("booktool"), {QStringLiteral("balance"), out, QStringLiteral("2025"), m, wbBalance}, &text), 0) << text.toStdString();
        ASSERT_EQ(runTool(QStringLiteral("dbtool"), {QStringLiteral("balance"), mdb, QStringLiteral("2025"), m, dbBalance}, &text), 0) << text.toStdString();
        const std::vector<QStringList> a = rows(wbBalance), b = rows(dbBalance);
        ASSERT_GT(a.size(), 20u);
        EXPECT_EQ(a, b);
    }
    qputenv("ZHANGTAO_HOME", oldHome);
}

// What a cell holds, as the comparison of a round trip sees it: its kind (date, number, text)
// and value; amounts to the cent where `cents`.
QString held(sheet::Worksheet& ws, int r, int c, bool cents = false) {
    const sheet::Range cell = ws.Cells(r, c);
    const CellValue v = cell.Value2();
    if (v.isEmpty() || (v.isText() && v.asText().isEmpty())) return QString();
    if (v.isNumber()) {
        const QString kind = cell.IsDate() ? QStringLiteral("date ") : QStringLiteral("number ");
        return kind + (cents ? QString::number(v.asNumber(), 'f', 2) : QString::number(v.asNumber(), 'g', 15));
    }
    return QStringLiteral("text ") + v.asText();
}

// The rows of a sheet's table from row 3 to its first row with nothing in `key`.
std::vector<QStringList> tableRows(sheet::Worksheet& ws, const std::vector<int>& columns, int key, const std::vector<int>& amounts = {}) {
    std::vector<QStringList> rows;
    for (int r = 3; r < 300000 && !held(ws, r, key).isEmpty(); ++r) {
        QStringList cells;
        for (int c : columns) cells << held(ws, r, c, std::find(amounts.begin(), amounts.end(), c) != amounts.end());
        rows.push_back(cells);
    }
    return rows;
}

std::vector<int> columnsFromTo(int first, int last, std::initializer_list<int> skip = {}) {
    std::vector<int> out;
    for (int c = first; c <= last; ++c)
        if (std::find(skip.begin(), skip.end(), c) == skip.end()) out.push_back(c);
    return out;
}

// The account-set sheets of a workbook and of its round trip through the database agree:
// 凭证表 A-R line for line, 科目设置表 A-Z, AB and AC, the items, the item openings to the
// cent, and the settings C3:C102 as texts (C53 and C54 under the system-code rules, which
// their own check covers).
void expectSameSheets(const QString& original, const QString& back) {
    using namespace layout;
    sheet::Application a;
    sheet::Workbook* was = a.Open(original);
    sheet::Workbook* now = a.Open(back);
    struct Table {
        QString sheet;
        std::vector<int> columns;
        int key;
        std::vector<int> amounts;
    };
    const Table tables[] = {
        {kVoucherSheet, columnsFromTo(vcDate, vcPictures), vcDate, {}},
        {kChartSheet, columnsFromTo(ccCode, ccColumnCount, {27}), ccCode, {}},
        {kItemSheet, columnsFromTo(icCode, icBothSides), icCode, {}},
        {kItemOpeningSheet, columnsFromTo(ioCode, ioColumnCount), ioCode, {ioOpenDebit, ioOpenCredit}},
    };
    for (const Table& t : tables) {
        SCOPED_TRACE(t.sheet.toStdString());
        const std::vector<QStringList> before = tableRows(*was->Sheets(t.sheet), t.columns, t.key, t.amounts);
        const std::vector<QStringList> after = tableRows(*now->Sheets(t.sheet), t.columns, t.key, t.amounts);
        ASSERT_FALSE(before.empty());
        EXPECT_EQ(after.size(), before.size());
        for (std::size_t i = 0; i < std::min(before.size(), after.size()); ++i)
            ASSERT_EQ(after[i], before[i]) << "row " << i + 3;
    }
    sheet::Worksheet& s1 = *was->Sheets(kSettingsSheet);
    sheet::Worksheet& s2 = *now->Sheets(kSettingsSheet);
    for (int r = 3; r <= 102; ++r)
        if (r != 53 && r != 54) { EXPECT_EQ(s2.Cells(r, scValue).Text(), s1.Cells(r, scValue).Text()) << "C" << r; }
}

// Workbook → database → workbook: 科目余额表 of the copy equal to the original's, figure by
// figure, the account-set sheets alike, and the system code in both C53 and C54 for a
// non-profit book.
TEST(ToWorkbookTool, RoundTripKeepsBalancesAndSystem) {
    ScratchDir home;
    const QByteArray oldHome = qgetenv("ZHANGTAO_HOME");
    qputenv("ZHANGTAO_HOME", home.path().toUtf8());
    struct Case {
        QString name;
        int system;
        int month;
    };
    for (const Case& k : {Case{QStringLiteral("示例账套.xlsx"), 0, 3}, Case{QStringLiteral("g10.xlsx"), 10, 12}}) {
        SCOPED_TRACE(k.name.toStdString());
        const QString book = home.file(k.name), mdb = home.file(k.name + QStringLiteral(".mdb")), back = home.file(k.name + QStringLiteral(".xlsm"));
        QString text;
        if (k.system == 0) ASSERT_TRUE(QFile::copy(binFile(QStringLiteral("templates/示例账套.xlsx")), book));
        else ASSERT_EQ(runTool(QStringLiteral("booktool"), {QStringLiteral("generate"), book, QStringLiteral("150"), QStringLiteral("3000"), QStringLiteral("--system"), QStringLiteral("10")}, &text), 0);
        ASSERT_EQ(runTool(QStringLiteral("booktool"), {QStringLiteral("to-database"), book, mdb}, &text), 0) << text.toStdString();
        ASSERT_EQ(runTool(QStringLiteral("dbtool"), {QStringLiteral("to-workbook"), mdb, back}, &text), 0) << text.toStdString();
        std::vector<QStringList> tables[2];
        int i = 0;
        for (const QString& file : {book, back}) {
            const QString out = home.file(QStringLiteral("bal%1.xlsx").arg(i));
            ASSERT_EQ(runTool(QStringLiteral("booktool"), {QStringLiteral("balance"), file, QStringLiteral("2025"), QString::number(k.month), out}, &text), 0) << text.toStdString();
            sheet::Application a;
            sheet::Worksheet* ws = a.Open(out)->Sheets(QStringLiteral("科目余额表"));
            ASSERT_TRUE(ws);
            for (int r = 6; r < 20000; ++r) {
                QStringList cells;
                for (int c = 1; c <= 10; ++c) cells << ws->Cells(r, c).Text();
                if (cells.join(QString()).trimmed().isEmpty()) break;
                tables[i].push_back(cells);
            }
            ++i;
        }
        ASSERT_GT(tables[0].size(), 20u);
        EXPECT_EQ(tables[0], tables[1]);
        expectSameSheets(book, back);
        // C53 and C54 as the original holds them (10 in both for the non-profit book); C54
        // comes back as the database's text
        auto shown = [](const CellValue& v) { return v.isNumber() ? QString::number(v.asNumber()) : v.asText(); };
        sheet::Application a;
        sheet::Worksheet* was = a.Open(book)->Sheets(QStringLiteral("账套基础信息表"));
        sheet::Worksheet* now = a.Open(back)->Sheets(QStringLiteral("账套基础信息表"));
        for (int r : {53, 54}) {
            EXPECT_EQ(shown(now->Cells(r, 3).Value()), shown(was->Cells(r, 3).Value())) << r;
            EXPECT_EQ(shown(now->Cells(r, 3).Value()), k.system == 10 ? QStringLiteral("10") : QString()) << r;
        }
    }
    qputenv("ZHANGTAO_HOME", oldHome);
}
