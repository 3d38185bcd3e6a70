// 开始导入 with both staging sheets on the blank template: the journal written after the chart,
// the tidy-up commands run in their order, and every stop of the
// journal leaving the account set's own sheets as they were, without "导入完成".

#include "import/fullimport.h"
#include "import/tidyup.h"
#include "import/messages.h"
#include "platform/sheet/address.h"
#include "platform/sheet/model.h"
#include "platform/ui/core/dialogs.h"
#include "sheetlayout/layout.h"
#include "reportlines.h"
#include "stagedsheet.h"

#include <gtest/gtest.h>

#include <QDir>

using importtest::Row;

namespace {

const std::vector<Row> kBalance{
    {"科目编码", "科目名称", "期初借方", "期初贷方", "本期借方", "本期贷方", "本年累计借方", "本年累计贷方", "期末借方", "期末贷方"},
    {"1001", "库存现金", "100", "", "20", "50", "20", "50", "70", ""},
    {"1002", "银行存款", "", "", "50", "", "50", "", "50", ""},
    {"4001", "实收资本", "", "100", "", "20", "", "20", "", "120"}};
const std::vector<Row> kJournal{{"日期", "凭证号", "摘要", "科目编码", "科目名称", "借方", "贷方"},
                                {"'2025-01-05", "1", "存现", "1002", "银行存款", "50", ""},
                                {"", "", "", "1001", "库存现金", "", "50"},
                                {"'2025-01-06", "2", "收款", "1001", "库存现金", "20", ""},
                                {"", "", "", "4001", "实收资本", "", "20"}};

struct Set {
    sheet::Application app;
    sheet::Workbook* wb = nullptr;
    import::ImportColumnMap map;

    explicit Set(const std::vector<Row>& journal) {
        wb = app.Open(QDir(qEnvironmentVariable("ZT_BIN_DIR")).filePath(QStringLiteral("templates/01reruzirizedudo2010.xlsm")));
        importtest::fillRows(*wb->Sheets(import::text::kStagedBalanceSheet), kBalance);
        importtest::fillRows(*wb->Sheets(import::text::kStagedJournalSheet), journal);
    }
    import::RunOutcome run(const std::vector<import::TidyCommand>& tidyUp, std::size_t voucherRoom = import::kVoucherRoom) {
        import::ImportRun r(wb, map, ui::facadeTalk());
        r.voucherRoom = voucherRoom;
        import::FullImportOptions options;
        options.tidyUp = tidyUp;
        const import::RunOutcome out = import::runImportSteps(import::importSteps(import::fullImportParts(options)), r);
        return out;
    }
    // Every cell of the set's own sheets.
    QStringList own() const {
        QStringList out;
        for (const char* name : {"科目设置表", "凭证表", "kemushaixuan", "账套基础信息表"}) out << cells(QString::fromUtf8(name));
        return out;
    }
    QStringList cells(const QString& name) const {
        QStringList out;
        const sheet::Worksheet* ws = wb->findSheet(name);
        if (!ws) return out;
        const sheet::Block b = const_cast<sheet::Worksheet*>(ws)->UsedRange().Values();
        for (int r = 1; r <= b.rows(); ++r)
            for (int c = 1; c <= b.cols(); ++c) out << QStringLiteral("%1!%2,%3=%4").arg(name).arg(r).arg(c).arg(b(r, c).asText() + QString::number(b(r, c).asNumber()));
        return out;
    }
};

struct Call {
    QString name;
    sheet::Workbook* workbook;
    int lastRow;
    int system;
    QString structure;
};

} // namespace

TEST(JournalPhase, TheLinesAreWrittenThenTheTidyUpRunsInOrder) {
    ui::ScriptedAnswerer answers;
    Set set(kJournal);
    std::vector<Call> calls;
    std::vector<import::TidyCommand> tidyUp;
    const QStringList order{"VoucherRepair", "RefreshAccountCategories", "ResetReportLines", "RefreshAccountNames", "ChartRepair"};
    for (const QString& name : order)
        tidyUp.push_back({name, [&, name](import::TidyRequest& rq) {
                              calls.push_back({name, rq.workbook, rq.lastVoucherRow, rq.accountingSystem, rq.codeStructure.text});
                              // the report lines as the import writes them, which the data check needs
                              return name != QStringLiteral("ResetReportLines") || importtest::reportLinesAlone().front().run(rq);
                          }});
    const import::RunOutcome out = set.run(tidyUp);
    ASSERT_TRUE(out.completed) << qPrintable(answers.messages().join(QLatin1Char('\n')));
    EXPECT_EQ(out.message, import::text::kImportDone);
    ASSERT_EQ(calls.size(), std::size_t(order.size()));
    for (std::size_t i = 0; i < calls.size(); ++i) {
        EXPECT_EQ(calls[i].name, order[qsizetype(i)]);
        // each command gets the set being imported and what the chart phase wrote into it
        EXPECT_EQ(calls[i].workbook, set.wb) << qPrintable(calls[i].name);
        EXPECT_EQ(calls[i].lastRow, 6) << qPrintable(calls[i].name);
        EXPECT_EQ(calls[i].system, 0) << qPrintable(calls[i].name);
        EXPECT_FALSE(calls[i].structure.isEmpty()) << qPrintable(calls[i].name);
    }
    sheet::Worksheet& vouchers = *set.wb->Sheets(QStringLiteral("凭证表"));
    EXPECT_EQ(set.wb->ActiveSheet(), &vouchers);
    EXPECT_EQ(set.wb->Sheets(QStringLiteral("项目核算表"))->Visible(), sheet::xlSheetHidden);
    EXPECT_TRUE(set.app.EnableEvents);
    bool isDate = false;
    EXPECT_EQ(vouchers.valueAt(3, 1, &isDate).asNumber(), vb::DateSerial(2025, 1, 5));
    EXPECT_TRUE(isDate);
    EXPECT_EQ(vouchers.valueAt(6, 2).asText(), QStringLiteral("记-2"));
    EXPECT_EQ(vouchers.valueAt(6, 4).asNumber(), 4001);
    EXPECT_EQ(vouchers.valueAt(6, 7).asNumber(), 20);
    EXPECT_TRUE(vouchers.valueAt(7, 4).isEmpty());
}

TEST(JournalPhase, AFaultOfATidyUpCommandEndsTheRunWithoutImportDone) {
    ui::ScriptedAnswerer answers;
    Set set(kJournal);
    QStringList ran;
    auto command = [&](const QString& name, bool ok) {
        return import::TidyCommand{name, [&ran, name, ok](import::TidyRequest&) {
                                       ran << name;
                                       return ok;
                                   }};
    };
    set.wb->setSaved(true);
    const import::RunOutcome out = set.run({command("first", true), command("faulty", false), command("never", true)});
    EXPECT_FALSE(out.completed);
    EXPECT_FALSE(set.wb->Saved());   // the chart and the lines were written
    EXPECT_EQ(out.stoppedAt, QStringLiteral("ImportChartAndJournal"));
    EXPECT_EQ(ran, QStringList({"first", "faulty"}));
    EXPECT_FALSE(answers.messages().contains(import::text::kImportDone));
}

// A journal that stops leaves the chart unwritten too.
TEST(JournalPhase, EachStopOfTheJournalLeavesTheSetsOwnSheets) {
    struct Case {
        const char* what;
        std::vector<Row> journal;
        bool dropSheet;
        QString says;
    };
    std::vector<Row> noSummary = kJournal;
    noSummary[0][2] = QStringLiteral("备注");
    std::vector<Row> badAmount = kJournal;
    badAmount[3][5] = QStringLiteral("abc");
    // the chart's codes give the structure 4-2-2-2-2-2: fourteen digits at most
    std::vector<Row> hugeAmount = kJournal;
    hugeAmount[4][6] = QStringLiteral("1e300");
    std::vector<Row> longCode = kJournal;
    longCode[2][3] = QStringLiteral("'100101010101010");
    std::vector<Row> betweenLevels = kJournal;
    betweenLevels[3][3] = QStringLiteral("'10010101011");
    std::vector<Row> noCodes = kJournal;
    noCodes[1][3] = noCodes[2][3] = QStringLiteral("abc");
    const std::vector<Case> cases = {
        {"no staged journal", kJournal, true, import::text::noStagedJournalSheet()},
        {"a column unrecognised", noSummary, false, import::text::journalNoSummary()},
        {"an incomplete date",
         {{"年", "月", "日", "凭证号", "摘要", "科目编码", "借方", "贷方"}, {"2025", "1", "5", "1", "a", "1001", "1", ""}, {"2025", "", "6", "2", "b", "1002", "", "1"}},
         false, QStringLiteral("错误提示： 发现 序时账导入用 工作表中第 3 行，年月日列有填写不完整情况，请补充完整后重新运行本过程。")},
        {"text in an amount", badAmount, false, QStringLiteral("序时账导入用 工作表 F4 单元格“abc”不是金额，导入已停止，账套未作任何改动。")},
        {"an amount no sum of the book holds", hugeAmount, false,
         QStringLiteral("序时账导入用 工作表 G5 单元格“1E+300”超出金额的范围，导入已停止，账套未作任何改动。")},
        {"a code longer than the structure holds", longCode, false,
         QStringLiteral("序时账导入用 工作表 D3 单元格“100101010101010”的科目代码 100101010101010 有 15 位，"
                        "长于科目代码结构 4-2-2-2-2-2 中最长的科目代码（14 位），导入已停止，账套未作任何改动。")},
        {"a code of a length between two levels'", betweenLevels, false,
         QStringLiteral("序时账导入用 工作表 D4 单元格“10010101011”的科目代码 10010101011 有 11 位，"
                        "不是科目代码结构 4-2-2-2-2-2 中任何一级科目代码的位数（4、6、8、10、12、14 位），导入已停止，账套未作任何改动。")},
        {"a voucher none of whose codes is a code", noCodes, false,
         QStringLiteral("序时账导入用 工作表 D2 单元格“abc”不是科目代码（科目代码由数字组成，各级之间可用小数点分隔；科目代码为空的行不导入），"
                        "导入已停止，账套未作任何改动。")},
    };
    for (const Case& c : cases) {
        ui::ScriptedAnswerer answers;
        Set set(c.journal);
        if (c.dropSheet) set.wb->Sheets(import::text::kStagedJournalSheet)->Delete();
        const QStringList before = set.own();
        set.wb->setSaved(true);
        bool tidied = false;
        const import::RunOutcome out = set.run({{QStringLiteral("any"), [&](import::TidyRequest&) { return tidied = true; }}});
        EXPECT_FALSE(out.completed) << c.what;
        EXPECT_TRUE(answers.messages().contains(c.says)) << c.what << ": " << qPrintable(answers.messages().join(QLatin1Char('\n')));
        EXPECT_FALSE(answers.messages().contains(import::text::kImportDone)) << c.what;
        EXPECT_FALSE(tidied) << c.what;
        EXPECT_EQ(set.own(), before) << c.what;
        EXPECT_TRUE(set.wb->Saved()) << c.what;
    }
}

// A journal as long as a sheet is longer than 凭证表 from row 3: refused before anything is
// written, the message naming the first row that would not fit.
TEST(JournalPhase, AJournalLongerThanTheVoucherTableIsRefusedNamingTheRow) {
    ui::ScriptedAnswerer answers;
    Set set(kJournal);
    sheet::Worksheet& journal = *set.wb->Sheets(import::text::kStagedJournalSheet);
    const int rows = sheet::kMaxRows - 1;   // every row below the header
    sheet::Block b(rows, 7);
    for (int r = 1; r <= rows; ++r) {
        b(r, 4) = sheet::CellValue::number(r % 2 ? 1001 : 1002);
        b(r, r % 2 ? 6 : 7) = sheet::CellValue::number(1);
    }
    b(1, 1) = sheet::CellValue::text(QStringLiteral("2025-01-05"));
    b(1, 2) = sheet::CellValue::number(1);
    b(1, 3) = sheet::CellValue::text(QStringLiteral("摘要"));
    journal.RangeOf(journal.Cells(2, 1), journal.Cells(sheet::kMaxRows, 7)).setValues(b);
    const QStringList before = set.own();
    const import::RunOutcome out = set.run({});
    EXPECT_FALSE(out.completed);
    EXPECT_EQ(answers.lastMessage(), import::text::journalTooLong(std::size_t(rows), import::kVoucherRoom, int(import::kVoucherRoom) + 2))
        << qPrintable(answers.messages().join(QLatin1Char('\n')));
    EXPECT_TRUE(answers.lastMessage().contains(QStringLiteral("转换出 1048575 行凭证行"))) << qPrintable(answers.lastMessage());
    EXPECT_TRUE(answers.lastMessage().contains(QStringLiteral("最多只能容纳 1048559 行"))) << qPrintable(answers.lastMessage());
    EXPECT_TRUE(answers.lastMessage().contains(QStringLiteral("第 1048561 行"))) << qPrintable(answers.lastMessage());
    EXPECT_EQ(set.own(), before);
}

// 凭证表 takes the lines from row 3 down to the fifteen rows its format repair works under the
// last (a journal of 1,048,573 lines stopped in that repair): a longer journal is refused before
// any step changes a sheet or asks anything, counting its lines as the journal phase makes them
// (a row of both sides two, a row of sums none). The rule on the count, in a room of five.
TEST(JournalPhase, AJournalLongerThanTheRoomIsRefusedBeforeAnyStep) {
    EXPECT_EQ(import::kVoucherRoom, std::size_t(1048559));
    EXPECT_EQ(int(import::kVoucherRoom) + layout::kFirstDataRow - 1 + layout::kVoucherRowsBelowLastLine, sheet::kMaxRows);
    std::vector<Row> journal = kJournal;   // four lines
    journal.insert(journal.begin() + 3, Row{"", "", "本日合计", "", "", "50", "50"});
    std::vector<Row> split = journal;
    split[1][6] = QStringLiteral("1");     // row 2 both sides: five lines
    struct Case {
        const char* what;
        std::vector<Row> journal;
        QString says;   // empty: fits, the run goes on to the end
    };
    const Case cases[] = {
        {"four lines in a room of five", journal, {}},
        {"five lines, a row of both sides split", split, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ui::ScriptedAnswerer answers;
        Set set(c.journal);
        const import::RunOutcome out = set.run({}, 5);
        EXPECT_TRUE(out.completed) << qPrintable(answers.messages().join(QLatin1Char('\n')));
    }
    for (std::size_t room : {std::size_t(3), std::size_t(4)}) {
        SCOPED_TRACE(room);
        ui::ScriptedAnswerer answers;
        Set set(split);
        const QStringList staged = set.cells(import::text::kStagedBalanceSheet), before = set.own();
        set.wb->setSaved(true);
        const import::RunOutcome out = set.run({}, room);
        EXPECT_FALSE(out.completed);
        EXPECT_EQ(out.stoppedAt, QStringLiteral("CheckImportable"));
        // lines 1-2 from row 2, 3 from row 3, 4 from row 5, 5 from row 6
        EXPECT_EQ(answers.messages(), QStringList{import::text::journalTooLong(5, room, room == 3 ? 5 : 6)});
        EXPECT_EQ(set.own(), before);
        EXPECT_EQ(set.cells(import::text::kStagedBalanceSheet), staged);
        EXPECT_TRUE(set.wb->Saved());
    }
}

// A journal of exactly the room fits through the format repair of 凭证表, which works on the
// fifteen rows under the last line (a journal of 1,048,573 lines stopped in it): a line at the
// last row the room allows, the rows above it left empty, is repaired without a fault. (One row
// lower stops the repair at its band column, beyond the sheet's last row; that case is left out,
// the repair over a million rows taking seconds.)
TEST(JournalPhase, TheFormatRepairTakesALineAtTheLastRowOfTheRoom) {
    const int last = layout::kFirstDataRow + int(import::kVoucherRoom) - 1;
    ASSERT_EQ(last, 1048561);
    sheet::Application app;
    sheet::Workbook* wb = app.Open(QDir(qEnvironmentVariable("ZT_BIN_DIR")).filePath(QStringLiteral("templates/01reruzirizedudo2010.xlsm")));
    sheet::Worksheet& vouchers = *wb->Sheets(layout::kVoucherSheet);
    for (const int r : {layout::kFirstDataRow, last}) {
        vouchers.Cells(r, layout::vcDate).setValue(sheet::CellValue::number(45667));
        vouchers.Cells(r, layout::vcNumber).setValue(sheet::CellValue::text(QStringLiteral("记-1")));
        vouchers.Cells(r, layout::vcCode).setValue(sheet::CellValue::number(1001));
        vouchers.Cells(r, r == last ? layout::vcCredit : layout::vcDebit).setValue(sheet::CellValue::number(1));
    }
    ui::ScriptedAnswerer answers;
    import::TidyRequest rq;
    rq.workbook = wb;
    rq.lastVoucherRow = last;
    rq.talk = ui::facadeTalk();
    const import::TidyCommand repair = import::importTidyUp().front();
    ASSERT_EQ(repair.name, QStringLiteral("VoucherRepair"));
    EXPECT_TRUE(repair.run(rq)) << qPrintable(answers.messages().join(QLatin1Char('\n')));
    EXPECT_TRUE(answers.messages().isEmpty()) << qPrintable(answers.messages().join(QLatin1Char('\n')));
    // the line kept, the table's band reaching it
    EXPECT_EQ(vouchers.valueAt(last, layout::vcCredit), sheet::CellValue::number(1));
    EXPECT_EQ(vouchers.Cells(last, layout::vcFormatFlag).Formula(), layout::voucherBandFormula(last));
}
