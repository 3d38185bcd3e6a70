// The copy of an opened export into the account set as a staging sheet: the refusals, the
// empty staging sheet of new account sets replaced, the title rows removed, the export closed.

#include "sheetrows.h"

#include "import/exportcheck.h"
#include "import/recognise.h"
#include "import/stagingcopy.h"
#include "import/tidybalance.h"
#include "platform/vb/vb.h"
#include "support/test_env.h"
#include "tests/platform/sheet/fixture.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace zt::test;
using import::StagingKind;
using import::StagingMessage;

namespace {

// An account set with 凭证表 and the two empty staging sheets, and an export beside it.
struct TwoBooks {
    sheet::Application app;
    sheet::Workbook* accountSet = app.Add();
    sheet::Workbook* exported = nullptr;
    TwoBooks() {
        accountSet->Sheets(1)->setName(QStringLiteral("科目设置表"));
        accountSet->addSheet(QStringLiteral("凭证表"));
        accountSet->addSheet(import::kStagedBalanceSheet);
        accountSet->addSheet(import::kStagedJournalSheet);
        exported = app.Add();
    }
    import::StagingCopyOutcome copy(StagingKind kind, sheet::Workbook* source) { return import::copyExportToStaging({accountSet, source, kind}); }
    QStringList sheetNames() const {
        QStringList out;
        for (int i = 1; i <= accountSet->SheetCount(); ++i) out << accountSet->Sheets(i)->Name();
        return out;
    }
};

} // namespace

TEST(CopyExportToStaging, RefusesWithoutTouchingEitherWorkbook) {
    struct Case {
        const char* what;
        StagingKind kind;
        int source;   // 0 none, 1 the export, 2 the account set, 3 another account set
        bool stagedData;
        StagingMessage message;
    };
    const Case cases[] = {
        {"no export chosen", StagingKind::Balance, 0, false, StagingMessage::NoExport},
        {"no export chosen, journal", StagingKind::Journal, 0, false, StagingMessage::NoExport},
        {"the account set itself", StagingKind::Balance, 2, false, StagingMessage::AccountSetInFront},
        {"another account set in front", StagingKind::Journal, 3, false, StagingMessage::AccountSetInFront},
        {"the staging sheet holds data", StagingKind::Balance, 1, true, StagingMessage::StagingExists},
        {"the journal staging sheet holds data", StagingKind::Journal, 1, true, StagingMessage::StagingExists},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TwoBooks b;
        putRow(*b.exported->Sheets(1), 1, {"科目编码", "科目名称", "期初借方", "期初贷方", "期末借方"});
        if (c.source == 3) b.exported->addSheet(QStringLiteral("凭证表"));
        if (c.stagedData) putRow(*b.accountSet->findSheet(import::stagingSheetName(c.kind)), 1, {"旧数据"});
        sheet::Workbook* source = c.source == 0 ? nullptr : c.source == 2 ? b.accountSet : b.exported;
        const QStringList before = b.sheetNames();
        const import::StagingCopyOutcome o = b.copy(c.kind, source);
        EXPECT_FALSE(o.copied);
        EXPECT_EQ(o.message, import::stagingMessage(c.kind, c.message));
        EXPECT_EQ(b.sheetNames(), before);
        EXPECT_EQ(b.app.WorkbooksCount(), 2);
    }
    EXPECT_TRUE(import::stagingMessage(StagingKind::Balance, StagingMessage::NoExport).startsWith(QStringLiteral("操作提示：请先打开要导入数据的 【科目余额表】")));
    EXPECT_TRUE(import::stagingMessage(StagingKind::Journal, StagingMessage::StagingExists).contains(QStringLiteral("【序时账导入用】")));
}

TEST(CopyExportToStaging, CopiesTheFirstSheetAndCutsTheTitleRows) {
    struct Case {
        const char* what;
        std::vector<QStringList> rows;
        int deleted;
        QString firstCell;
        QString period = {};   // what the title rows state of the table's period
    };
    const QStringList header = {"科目编码", "科目名称", "期初借方", "期初贷方", "期末借方", "期末贷方", "本年累计借方", "本年累计贷方"};
    const Case cases[] = {
        {"a title and an empty row above the header", {{"科目余额表"}, {}, header, {"1001", "现金", "#1"}}, 2, "科目编码"},
        {"unit and period outside E-H", {{"科目余额表"}, {"单位：甲", "", "", "", "", "", "", "", "", "2025年1月-2025年3月"}, header}, 2, "科目编码",
         QStringLiteral("2025年1月-2025年3月")},
        {"the period under the title", {{"科目余额表"}, {"期间：2024年1期至2024年12期"}, {}, header}, 3, "科目编码", QStringLiteral("期间：2024年1期至2024年12期")},
        {"a printing date is no period", {{"科目余额表"}, {"打印日期：2025-01-15"}, header}, 2, "科目编码"},
        {"the table starts in row 1", {header, {"1001", "现金", "#1"}}, 0, "科目编码"},
        {"nothing in E-H", {{"科目余额表"}, {"科目编码", "科目名称", "期初借方", "期初贷方"}}, 0, "科目余额表"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TwoBooks b;
        sheet::Worksheet* first = b.exported->Sheets(1);
        putRows(*first, 1, c.rows);
        sheet::Worksheet* other = b.exported->addSheet(QStringLiteral("另一张"));
        putRow(*other, 1, {"不复制"});
        other->Activate();
        const import::StagingCopyOutcome o = b.copy(StagingKind::Balance, b.exported);
        ASSERT_TRUE(o.copied) << qPrintable(o.message);
        EXPECT_EQ(o.message, import::stagingMessage(StagingKind::Balance, StagingMessage::Copied));
        EXPECT_EQ(o.rowsDeleted, c.deleted);
        // the empty staging sheet gave way; the copy stands in front of 凭证表 and is active
        EXPECT_EQ(b.sheetNames(), QStringList({"科目设置表", "余额表导入用", "凭证表", "序时账导入用"}));
        sheet::Worksheet* staged = b.accountSet->findSheet(import::kStagedBalanceSheet);
        EXPECT_EQ(b.accountSet->ActiveSheet(), staged);
        EXPECT_EQ(import::cellText(*staged, 1, 1), c.firstCell);
        // the period the deleted title rows stated is kept with the sheet, for the import's check
        const sheet::DefinedName* period = b.accountSet->findName(import::kStatedPeriodName, staged);
        EXPECT_EQ(period ? period->refersTo : QString(), c.period.isEmpty() ? QString() : QStringLiteral("\"%1\"").arg(c.period));
        EXPECT_EQ(import::statedSpan(*staged, 1).year, c.period.isEmpty() ? 0 : c.period.contains(QStringLiteral("2024")) ? 2024 : 2025);
        EXPECT_EQ(b.app.WorkbooksCount(), 1);   // the export closed
    }
}

// A journal whose year stands only in its title (2025年序时账 over 月 and 日 columns): the copy
// deletes the title row as before, and the import still reads the year from what it kept.
TEST(CopyExportToStaging, AJournalsYearInItsDeletedTitleIsKept) {
    // the title, and the year read (0: none)
    for (const auto& [title, year] : {std::pair{"2025年序时账", 2025}, std::pair{"序时账", 0}}) {
        SCOPED_TRACE(title);
        TwoBooks b;
        putRows(*b.exported->Sheets(1), 1,
                {{QString::fromUtf8(title)}, {"月", "日", "凭证字", "凭证号", "摘要", "会计科目", "借方金额", "贷方金额"}, {"1", "2", "记", "1", "存现", "1001 库存现金", "#10", ""}});
        const import::StagingCopyOutcome o = b.copy(StagingKind::Journal, b.exported);
        ASSERT_TRUE(o.copied) << qPrintable(o.message);
        EXPECT_EQ(o.rowsDeleted, 1);
        sheet::Worksheet* staged = b.accountSet->findSheet(import::kStagedJournalSheet);
        EXPECT_EQ(import::cellText(*staged, 1, 1), QStringLiteral("月"));
        import::ImportColumnMap map;
        import::recogniseJournal(*staged, map);
        EXPECT_EQ(map.jnlYearCol, year);
    }
}

// An export whose table stands behind a cover page: the sheet whose header the recogniser
// finds is copied; none among several is refused naming the sheets, and nothing is copied.
TEST(CopyExportToStaging, CopiesTheSheetHoldingTheTable) {
    struct Case {
        const char* what;
        StagingKind kind;
        std::vector<QStringList> table;   // on the second sheet; empty: no table anywhere
        QString copiedFirstCell;          // empty: refused
    };
    const Case cases[] = {
        {"a balance table behind a cover page", StagingKind::Balance,
         {{"科目编码", "科目名称", "期初借方", "期初贷方", "本期借方", "本期贷方", "期末借方", "期末贷方"}, {"1001", "现金", "#1", "", "", "", "#1"}}, "科目编码"},
        {"a journal behind a cover page", StagingKind::Journal,
         {{"日期", "凭证号", "摘要", "科目编码", "科目名称", "借方", "贷方"}, {"2025-01-05", "#1", "存现", "1001", "现金", "#5"}}, "日期"},
        {"no sheet holds a table", StagingKind::Balance, {}, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TwoBooks b;
        sheet::Worksheet* cover = b.exported->Sheets(1);
        cover->setName(QStringLiteral("封面"));
        putRows(*cover, 1, {{"科目余额表"}, {}, {"单位：测试公司"}, {"期间：2025年1月"}});
        sheet::Worksheet* data = b.exported->addSheet(QStringLiteral("数据"));
        putRows(*data, 1, c.table.empty() ? std::vector<QStringList>{{"说明"}} : c.table);
        const QStringList before = b.sheetNames();
        const import::StagingCopyOutcome o = b.copy(c.kind, b.exported);
        if (c.copiedFirstCell.isEmpty()) {
            EXPECT_FALSE(o.copied);
            EXPECT_TRUE(o.message.contains(QStringLiteral("“封面”、“数据”"))) << qPrintable(o.message);
            EXPECT_EQ(b.sheetNames(), before);
            continue;
        }
        ASSERT_TRUE(o.copied) << qPrintable(o.message);
        const sheet::Worksheet* staged = b.accountSet->findSheet(import::stagingSheetName(c.kind));
        EXPECT_EQ(import::cellText(*staged, 1, 1), c.copiedFirstCell);
        EXPECT_EQ(import::cellText(*staged, 2, 4), c.table[1][3]);
    }
}

TEST(CopyExportToStaging, KeepsMergesAndBordersOfTheExport) {
    TwoBooks b;
    sheet::Worksheet* ws = b.exported->Sheets(1);
    putRows(*ws, 1, {{"科目余额表"}, {"科目编码", "科目名称", "期初余额", "期初余额", "期末余额", "期末余额"}, {"", "", "借方", "贷方", "借方", "贷方"}});
    ws->RangeA1(QStringLiteral("A1:F1")).Merge();
    ws->RangeA1(QStringLiteral("A2:A3")).Merge();
    ws->RangeA1(QStringLiteral("C3")).Borders(sheet::xlEdgeBottom).setLineStyle(sheet::xlContinuous);
    const import::StagingCopyOutcome o = b.copy(StagingKind::Journal, b.exported);
    ASSERT_TRUE(o.copied) << qPrintable(o.message);
    EXPECT_EQ(o.rowsDeleted, 1);
    sheet::Worksheet* staged = b.accountSet->findSheet(import::kStagedJournalSheet);
    ASSERT_TRUE(staged);
    EXPECT_EQ(staged->Cells(2, 1).MergeArea().Address(false, false), QStringLiteral("A1:A2"));
    EXPECT_EQ(staged->Cells(2, 3).Borders(sheet::xlEdgeBottom).LineStyle(), sheet::xlContinuous);
}

// A text longer than a cell holds never reaches the account set: a formula of the export can
// make one (a file holding one is refused as it opens), and the copy is refused naming it,
// on the sheet copied or on a later month's sheet the copy would take on under it.
TEST(CopyExportToStaging, RefusesACellLongerThanACellHolds) {
    struct Case {
        const char* name;
        bool laterMonth;    // the long text on a second sheet of the same heading
        const char* named;
    } cases[] = {
        {"on the sheet copied", false, "单元格 C4 有 40000 个字符"},
        {"on a later month's sheet", true, "工作表“2月”单元格 C4 有 40000 个字符"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TwoBooks b;
        sheet::Worksheet* ws = b.exported->Sheets(1);
        putRow(*ws, 1, {"日期", "凭证号", "摘要", "科目编码", "借方", "贷方"});
        if (c.laterMonth) {
            putRow(*ws, 2, {"", "记-1", "存现", "1001", "5", ""});
            ws->Cells(2, 1).setDate(vb::DateSerial(2025, 1, 5));
            ws = b.exported->addSheet(QStringLiteral("2月"));
            putRow(*ws, 1, {"日期", "凭证号", "摘要", "科目编码", "借方", "贷方"});
        }
        ws->Cells(3, 3).setValue(sheet::CellValue::text(QString(20000, QLatin1Char('a'))));
        ws->Cells(4, 3).setFormula(QStringLiteral("=C3&C3"));
        ASSERT_EQ(ws->Cells(4, 3).Value2().asText().size(), 40000);
        const QStringList before = b.sheetNames();
        const import::StagingCopyOutcome o = b.copy(StagingKind::Journal, b.exported);
        EXPECT_FALSE(o.copied);
        EXPECT_TRUE(o.message.contains(QString::fromUtf8(c.named))) << qPrintable(o.message);
        EXPECT_TRUE(o.message.contains(QStringLiteral("32767"))) << qPrintable(o.message);
        EXPECT_EQ(b.sheetNames(), before);
        EXPECT_EQ(b.app.WorkbooksCount(), 2);
    }
}

TEST(ChooseExport, TheActiveWorkbookOrTheFileTheUserPicks) {
    ScratchDir dir;
    {
        SCOPED_TRACE("another workbook in front: no question");
        TwoBooks b;
        b.exported->Activate();
        int asked = 0;
        const import::ExportChoice c = import::chooseExport(b.app, b.accountSet, [&] { return ++asked, QString(); });
        EXPECT_EQ(c.book, b.exported);
        EXPECT_EQ(asked, 0);
    }
    {
        SCOPED_TRACE("the account set in front, the dialog cancelled");
        TwoBooks b;
        b.accountSet->Activate();
        int asked = 0;
        const import::ExportChoice c = import::chooseExport(b.app, b.accountSet, [&] { return ++asked, QString(); });
        EXPECT_EQ(c.book, nullptr);
        EXPECT_TRUE(c.refusal.isEmpty());
        EXPECT_EQ(asked, 1);
    }
    {
        SCOPED_TRACE("a file chosen");
        sheet::Application maker;
        sheet::Workbook* made = maker.Add();
        putRow(*made->Sheets(1), 1, {"科目编码"});
        made->SaveAs(dir.file(QStringLiteral("export.xlsx")));
        TwoBooks b;
        b.accountSet->Activate();
        const import::ExportChoice c = import::chooseExport(b.app, b.accountSet, [&] { return dir.file(QStringLiteral("export.xlsx")); });
        ASSERT_TRUE(c.book);
        EXPECT_EQ(import::cellText(*c.book->Sheets(1), 1, 1), QStringLiteral("科目编码"));
    }
    {
        SCOPED_TRACE("an .xls file: refused with the way to convert it, never changed");
        const QString path = dir.file(QStringLiteral("export.xls"));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        const QByteArray bytes = QByteArray::fromHex("D0CF11E0A1B11AE1") + QByteArray(504, '\0');
        f.write(bytes);
        f.close();
        TwoBooks b;
        b.accountSet->Activate();
        const import::ExportChoice c = import::chooseExport(b.app, b.accountSet, [&] { return path; });
        EXPECT_EQ(c.book, nullptr);
        EXPECT_TRUE(c.refusal.contains(QStringLiteral(".xls"))) << qPrintable(c.refusal);
        EXPECT_TRUE(c.refusal.endsWith(QStringLiteral("可用 LibreOffice 打开后另存为 .xlsx，或运行 soffice --headless --convert-to xlsx 文件名")));
        QFile again(path);
        ASSERT_TRUE(again.open(QIODevice::ReadOnly));
        EXPECT_EQ(again.readAll(), bytes);
        EXPECT_EQ(b.app.WorkbooksCount(), 2);
    }
}

// A refusal closes the export only when the copy opened it; a workbook the user had open stays.
TEST(CopyExportToStaging, ARefusalClosesOnlyTheFileItOpened) {
    ScratchDir dir;
    const QString path = dir.file(QStringLiteral("export.xlsx"));
    {
        sheet::Application maker;
        sheet::Workbook* made = maker.Add();
        putRow(*made->Sheets(1), 1, {"科目编码", "科目名称", "期初借方", "期初贷方", "期末借方"});
        made->SaveAs(path);
    }
    for (const bool alreadyOpen : {false, true}) {
        SCOPED_TRACE(alreadyOpen ? "already open" : "opened for the copy");
        TwoBooks b;
        b.exported->Close(false);
        if (alreadyOpen) b.app.Open(path);
        b.accountSet->Activate();
        putRow(*b.accountSet->findSheet(import::kStagedBalanceSheet), 1, {"旧数据"});
        const int wasOpen = b.app.WorkbooksCount();
        const import::ExportChoice c = import::chooseExport(b.app, b.accountSet, [&] { return path; });
        ASSERT_TRUE(c.book);
        EXPECT_EQ(c.opened, !alreadyOpen);
        const import::StagingCopyOutcome o = import::copyExportToStaging({b.accountSet, c.book, StagingKind::Balance, c.opened});
        EXPECT_EQ(o.message, import::stagingMessage(StagingKind::Balance, StagingMessage::StagingExists));
        EXPECT_EQ(b.app.WorkbooksCount(), alreadyOpen ? wasOpen : 1);
    }
    TwoBooks b;
    b.accountSet->Activate();
    const import::ExportChoice cancelled = import::chooseExport(b.app, b.accountSet, [] { return QString(); });
    EXPECT_TRUE(cancelled.cancelled);
    EXPECT_FALSE(cancelled.opened);
}

// An export's cells as the file gives them: formulas with the values they showed when saved,
// one without (worked out as the file opens), one reading another sheet of the export, one
// fetching an address. The staging sheet holds those values and no formula: a formula left in
// the account set reads its cells, not the export's, and the address would be fetched by any
// program that opens the user's books.
TEST(CopyExportToStaging, StagesWhatTheExportShowsNeverItsFormulas) {
    ScratchDir dir;
    const QString path = dir.file(QStringLiteral("export.xlsx"));
    auto text = [](const char* ref, const char* t) {
        return QByteArray("<c r=\"") + ref + "\" t=\"inlineStr\"><is><t>" + t + "</t></is></c>";
    };
    const QByteArray table =
        "<sheetData><row r=\"1\">" + text("A1", "科目编码") + text("B1", "科目名称") + text("C1", "期初借方") + text("D1", "期初贷方") +
        text("E1", "本期借方") + text("F1", "本期贷方") + text("G1", "期末借方") + text("H1", "期末贷方") + "</row>"
        "<row r=\"2\">" + text("A2", "1001") +
        "<c r=\"B2\" t=\"str\"><f>\"库存\"&amp;\"现金\"</f><v>库存现金</v></c>"
        "<c r=\"C2\"><f>1000+234.56</f><v>1234.56</v></c>"
        "<c r=\"D2\"><f>1000+234.56</f></c>"
        "<c r=\"E2\"><f>WEBSERVICE(\"http://example.invalid/rate\")</f><v>7.1</v></c>"
        "<c r=\"F2\"><f>Sheet2!A1</f><v>99</v></c>"
        "<c r=\"G2\"><f>C2+E2-F2</f><v>1142.66</v></c>"
        "</row></sheetData>";
    const QByteArray other = "<sheetData><row r=\"1\"><c r=\"A1\"><v>99</v></c></row></sheetData>";
    sheettest::writeZip(path, sheettest::basicWorkbook({table, other}));
    TwoBooks b;
    b.exported->Close(false);
    sheet::Workbook* exported = b.app.Open(path);
    const import::StagingCopyOutcome o = import::copyExportToStaging({b.accountSet, exported, StagingKind::Balance, true});
    ASSERT_TRUE(o.copied) << qPrintable(o.message);
    sheet::Worksheet* staged = b.accountSet->findSheet(import::kStagedBalanceSheet);
    ASSERT_TRUE(staged);
    EXPECT_EQ(rowOf(*staged, 2, 1, 7), QStringList({"1001", "库存现金", "1234.56", "1234.56", "7.1", "99", "1142.66"}));
    for (int c = 1; c <= 8; ++c) EXPECT_FALSE(staged->Cells(2, c).HasFormula()) << c;
    EXPECT_EQ(staged->valueAt(2, 3), sheet::CellValue::number(1234.56));
    EXPECT_EQ(staged->valueAt(2, 6), sheet::CellValue::number(99));
}

// A journal kept one sheet a month: the later sheets sharing the first one's heading rows are
// copied on under it, their dates still dates; a sheet of another heading is named as left,
// an empty one passed over.
TEST(CopyExportToStaging, AJournalKeptOneSheetAMonthIsTakenWhole) {
    TwoBooks b;
    const QStringList header{"日期", "凭证号", "摘要", "科目编码", "科目名称", "借方", "贷方"};
    const char* months[] = {"1月", "2月", "3月"};
    for (int m = 0; m < 3; ++m) {
        sheet::Worksheet* ws = m == 0 ? b.exported->Sheets(1) : b.exported->addSheet(QString::fromUtf8(months[m]));
        ws->setName(QString::fromUtf8(months[m]));
        putRows(*ws, 1, {header, {"", QStringLiteral("#%1").arg(m + 1), "存现", QStringLiteral("100%1").arg(m + 1), "现金", "#5"},
                         {"", "", "", "1002", "银行存款", "", "#5"}});
        ws->Cells(2, 1).setDate(vb::DateSerial(2025, m + 1, 5));
    }
    putRows(*b.exported->addSheet(QStringLiteral("说明")), 1, {{"本账套按月导出", "", "", "", "共三个月"}});
    b.exported->addSheet(QStringLiteral("Sheet5"));
    const import::StagingCopyOutcome o = b.copy(StagingKind::Journal, b.exported);
    ASSERT_TRUE(o.copied) << qPrintable(o.message);
    EXPECT_TRUE(o.message.startsWith(import::stagingMessage(StagingKind::Journal, StagingMessage::Copied)));
    EXPECT_TRUE(o.message.contains(QStringLiteral("标题行与“1月”相同的另 2 张工作表 “2月”、“3月” 的 4 行已一并接在其后复制"))) << qPrintable(o.message);
    EXPECT_TRUE(o.message.contains(QStringLiteral("另有 1 张工作表 “说明” 的标题行与“1月”不同，没有复制"))) << qPrintable(o.message);
    EXPECT_FALSE(o.message.contains(QStringLiteral("Sheet5"))) << qPrintable(o.message);
    const sheet::Worksheet& staged = *b.accountSet->findSheet(import::kStagedJournalSheet);
    EXPECT_EQ(column(staged, 4, 1, 7), QStringList({"科目编码", "1001", "1002", "1002", "1002", "1003", "1002"}));
    EXPECT_EQ(column(staged, 2, 2, 6), QStringList({"1", "", "2", "", "3"}));
    EXPECT_TRUE(sheet::Range(const_cast<sheet::Worksheet*>(&staged), {6, 1, 6, 1}).IsDate());
    EXPECT_EQ(b.app.WorkbooksCount(), 1);
}
