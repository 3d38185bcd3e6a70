// The balance-table import on a small-enterprise account set built in memory: the chart,
// openings, structure, village system, outline, fills, account list and report lines it
// writes, the refusals that leave the set as it was, and the boxes read as the window has them.

#include "app/core/attach.h"
#include "import/balancesheet.h"
#include "import/chartwrite.h"
#include "platform/sheet/model.h"
#include "platform/ui/core/dialogs.h"
#include "platform/vb/vb.h"
#include "workbook/check/frame.h"
#include "templates/generator.h"
#include "sheetlayout/layout.h"
#include "sheetlayout/settingsrows.h"

#include <gtest/gtest.h>

#include <QVariant>

using namespace import;
using sheet::CellValue;

namespace {

CellValue cell(const QVariant& v) {
    if (v.isNull()) return CellValue();
    if (v.typeId() == QMetaType::QString) return CellValue::text(v.toString());
    return CellValue::number(v.toDouble());
}

struct ImportBook : ::testing::Test {
    sheet::Application* app = &app::spreadsheetApplication();
    sheet::Workbook* wb = tpl::buildAccountSet(*app, 0);
    QStringList questions;
    QStringList told;
    QStringList captions;

    ~ImportBook() override {
        if (app::isOpen(*app, wb)) wb->Close(false);
        app->DisplayAlerts = app->ScreenUpdating = app->EnableEvents = true;
    }

    sheet::Worksheet& sheet(const QString& name) {
        if (sheet::Worksheet* ws = wb->findSheet(name)) return *ws;
        return *wb->addSheet(name, nullptr, wb->Sheets(wb->SheetCount()));
    }
    // Rows of the balance table from row 2 under a header row.
    void table(const std::vector<std::vector<QVariant>>& rows, const QString& name = QStringLiteral("余额表")) {
        sheet::Worksheet& ws = sheet(name);
        ws.Cells(1, 1).setValue(CellValue::text(QStringLiteral("科目编码")));
        for (std::size_t i = 0; i < rows.size(); ++i)
            for (std::size_t c = 0; c < rows[i].size(); ++c)
                if (!rows[i][c].isNull()) ws.Cells(int(i) + 2, int(c) + 1).setValue(cell(rows[i][c]));
    }
    BalanceSheetChoice choice(int rows, BalanceMode mode = BalanceMode::TwoColumns) {
        BalanceSheetChoice c;
        c.sheetName = QStringLiteral("余额表");
        c.codeColumn = 1;
        c.nameColumn = 2;
        c.mode = mode;
        c.debitColumn = 3;
        c.creditColumn = 4;
        c.directionColumn = 3;
        c.balanceColumn = 4;
        c.firstRow = 2;
        c.lastRow = rows + 1;
        return c;
    }
    BalanceSheetResult run(const BalanceSheetChoice& c, bool yes = true) {
        BalanceSheetRequest rq;
        rq.workbook = wb;
        rq.choice = c;
        rq.accountingSystem = 0;
        // the question is 是/否 titled 提示; the format repair's notices OK only, system-modal
        rq.talk.show = [this, yes](const QString& text, int flags, const QString& title) {
            if ((flags & 7) == ui::vbYesNo) {
                EXPECT_EQ(flags, int(ui::vbYesNo));
                EXPECT_EQ(title, QStringLiteral("提示"));
                questions << text;
                return yes ? int(ui::vbYes) : int(ui::vbNo);
            }
            EXPECT_EQ(flags, ui::vbOKOnly | ui::vbSystemModal);
            told << text;
            return int(ui::vbOK);
        };
        rq.talk.progress = [this](const QString& caption) { captions << caption; };
        return importBalanceSheet(rq);
    }
    QString str(const QString& s, int r, int c) {
        const CellValue v = wb->Sheets(s)->Cells(r, c).Value2();
        return v.isNumber() ? vb::numberToString(v.asNumber()) : v.asText();
    }
    QString chart(int r, int c) { return str(layout::kChartSheet, r, c); }
    // 科目设置表 A:Q and the settings, to see that a refusal changed nothing.
    QString snapshot() {
        sheet::Worksheet& ws = *wb->Sheets(layout::kChartSheet);
        const sheet::Block b = ws.RangeOf(ws.Cells(1, 1), ws.Cells(ws.UsedRange().area().r2, layout::ccColumnCount)).Values();
        QString out;
        for (int r = 1; r <= b.rows(); ++r)
            for (int c = 1; c <= b.cols(); ++c) out += b(r, c).asText() + QString::number(b(r, c).asNumber()) + '|';
        for (int n : {51, 52, 63}) out += layout::settings::settingText(*wb, n) + '|';
        out += str(layout::kLookupSheet, 2, 1) + QString::number(wb->Sheets(layout::kChartSheet)->UsedRange().area().r2);
        return out;
    }
};

int outline(sheet::Worksheet& ws, int r) {
    const sheet::Row* row = ws.cells.row(r);
    return row ? row->outline : 0;
}

} // namespace

TEST_F(ImportBook, WritesChartOpeningsListAndLook) {
    table({{"1001", "库存现金", 500, QVariant()},
           {"1002", "银行存款", 1200.5, QVariant()},
           {"1002.01", "银行存款-工商银行", 1000, QVariant()},
           {"1002.02", "银行存款-建设银行", 200.5, QVariant()},
           {"1122", "应收账款", QVariant(), QVariant()},
           {"1122.01", "应收账款-乙公司", QVariant(), QVariant()},
           {"1602", "累计折旧", QVariant(), 300},
           {"2202", "应付账款", 0, 0},
           {"2202.01", "应付账款-甲公司", 0, 0},
           {"4001", "实收资本", QVariant(), 1400.5},
           {"6602", "管理费用", QVariant(), QVariant()},
           {"6602.01", "管理费用-办公费", QVariant(), QVariant()},
           {"6603", "财务费用", QVariant(), QVariant()},
           {"6603.01", "财务费用-利息收入", QVariant(), QVariant()},
           {"合计", QVariant(), 1700.5, 1700.5}});
    const BalanceSheetResult r = run(choice(15));
    ASSERT_EQ(r.outcome, BalanceSheetResult::Completed) << qPrintable(r.message);
    EXPECT_EQ(r.message, QStringLiteral("导入完成"));
    EXPECT_EQ(r.accounts, 14);
    EXPECT_EQ(r.structure, QStringLiteral("422222"));
    EXPECT_EQ(layout::settings::settingText(*wb, layout::settings::CodeStructure), QStringLiteral("422222"));
    // codes, levels, names (full-name prefixes cut), categories, sides, openings
    const std::vector<QStringList> expected = {
        {"1001", "1", "库存现金", "资产类", "借", "500", ""},
        {"1002", "1", "银行存款", "资产类", "借", "1200.5", ""},
        {"100201", "2", "工商银行", "资产类", "借", "1000", ""},
        {"100202", "2", "建设银行", "资产类", "借", "200.5", ""},
        {"1122", "1", "应收账款", "资产类", "借", "", ""},
        {"112201", "2", "乙公司", "资产类", "借", "", ""},
        {"1602", "1", "累计折旧", "资产类", "贷", "", "300"},
        {"2202", "1", "应付账款", "负债类", "贷", "", ""},
        {"220201", "2", "甲公司", "负债类", "贷", "", ""},
        {"4001", "1", "实收资本", "权益类", "贷", "", "1400.5"},
        {"6602", "1", "管理费用", "损益类", "借", "", ""},
        {"660201", "2", "办公费", "损益类", "借", "", ""},
        {"6603", "1", "财务费用", "损益类", "借", "", ""},
        {"660301", "2", "利息收入", "损益类", "贷", "", ""},
    };
    for (int i = 0; i < int(expected.size()); ++i) {
        const int row = i + 3;
        const QStringList got{chart(row, 1), chart(row, 2), chart(row, 3).trimmed(), chart(row, 4), chart(row, 5),
                              chart(row, layout::ccOpenDebit), chart(row, layout::ccOpenCredit)};
        EXPECT_EQ(got, expected[std::size_t(i)]) << row;
    }
    // nothing of the template's chart below
    EXPECT_EQ(chart(17, 1), QString());
    EXPECT_EQ(wb->Sheets(layout::kChartSheet)->UsedRange().area().r2 < 40, true);
    // outline, fills, indents, late headers
    sheet::Worksheet& ws = *wb->Sheets(layout::kChartSheet);
    EXPECT_EQ(outline(ws, 4), 0);
    EXPECT_EQ(outline(ws, 5), 1);
    EXPECT_EQ(outline(ws, 6), 1);
    EXPECT_EQ(outline(ws, 7), 0);
    EXPECT_EQ(ws.Cells(3, 1).Interior().ThemeColor(), 9);
    EXPECT_EQ(ws.Cells(5, 3).IndentLevel(), 1);
    EXPECT_EQ(chart(2, layout::ccUsedNote), layout::chartLateHeaders().at(0));
    // the account list with full names
    EXPECT_EQ(str(layout::kLookupSheet, 4, 3), QStringLiteral("银行存款-工商银行"));
    EXPECT_EQ(str(layout::kLookupSheet, 7, 3), QStringLiteral("应收账款-乙公司"));
    EXPECT_EQ(str(layout::kLookupSheet, 16, 1), QString());
    // report lines set for the level-1 accounts
    EXPECT_FALSE(chart(3, layout::ccReportLine1).isEmpty());
    EXPECT_EQ(questions.size(), 1);
    EXPECT_FALSE(questions[0].contains(QStringLiteral("已经录入过凭证")));
}

TEST_F(ImportBook, VillageNamesSwitchTheSystem) {
    std::vector<std::vector<QVariant>> rows;
    const QStringList codes{"1101", "1111", "2101", "3001", "3111", "3131", "5001"};
    for (int i = 0; i < 7; ++i) rows.push_back({codes[i], villageNames()[i]});
    table(rows);
    const BalanceSheetResult r = run(choice(7, BalanceMode::None));
    // the village template chart is not part of the small-enterprise set: the report lines
    // stop the run, after the system switched
    EXPECT_EQ(r.accountingSystem, 30);
    EXPECT_EQ(layout::settings::settingText(*wb, layout::settings::AccountingSystem), QStringLiteral("30"));
    EXPECT_EQ(layout::settings::settingText(*wb, layout::settings::ChartSystem), QStringLiteral("30"));
}

TEST_F(ImportBook, RefusalsLeaveTheSetAsItWas) {
    table({{"1001", "库存现金", 100}, {"1002", "银行存款", 100}, {"10010", "错位", 1}, {"1001", "库存现金"}});
    const QString before = snapshot();
    struct Case {
        const char* what;
        BalanceSheetChoice choice;
        const char* says;
    };
    BalanceSheetChoice missing = choice(2), own = choice(2), stray = choice(3), twice = choice(4), none = choice(2),
                       emptyName = choice(2);
    missing.sheetName = QStringLiteral("已删除");
    own.sheetName = layout::kVoucherSheet;
    none.firstRow = none.lastRow = 40;
    emptyName.sheetName.clear();
    const std::vector<Case> cases = {
        {"missing sheet", missing, "已删除"},
        {"the set's own sheet", own, "凭证表"},
        {"a code of no level", stray, "10010"},
        {"a code twice", twice, "第 2 行和第 5 行"},
        {"no entry", none, "没有找到任何科目代码"},
        {"no sheet taken", emptyName, "刷新"},
    };
    for (const Case& c : cases) {
        const BalanceSheetResult r = run(c.choice);
        EXPECT_EQ(r.outcome, BalanceSheetResult::Refused) << c.what;
        EXPECT_TRUE(r.message.contains(QString::fromUtf8(c.says))) << c.what << ": " << qPrintable(r.message);
        EXPECT_EQ(snapshot(), before) << c.what;
    }
    const BalanceSheetResult no = run(choice(2), false);
    EXPECT_EQ(no.outcome, BalanceSheetResult::Declined);
    EXPECT_EQ(snapshot(), before);
}

TEST_F(ImportBook, QuestionWarnsOfEnteredVouchers) {
    table({{"1001", "库存现金"}});
    wb->Sheets(layout::kVoucherSheet)->Cells(3, layout::vcSummary).setValue(CellValue::text(QStringLiteral("摘要")));
    run(choice(1), false);
    ASSERT_EQ(questions.size(), 1);
    EXPECT_TRUE(questions[0].contains(QStringLiteral("已经录入过凭证")));
}

TEST_F(ImportBook, TheQuestionAndTheWriteOutsStepsGoThroughTheRequestsTalk) {
    table({{"1001", "库存现金", 100}, {"1002", "银行存款", 50}});
    ui::ScriptedAnswerer answers;   // nothing reaches the facade
    const BalanceSheetResult r = run(choice(2));
    EXPECT_EQ(r.outcome, BalanceSheetResult::Completed) << qPrintable(r.message);
    EXPECT_EQ(questions, QStringList{balanceImportQuestion(false)});
    EXPECT_TRUE(captions.contains(QStringLiteral("正在写入科目设置表")));
    EXPECT_EQ(captions.constLast(), QStringLiteral("正在重设报表行次"));
    EXPECT_TRUE(answers.shown().empty());
    // a No writes nothing and says nothing
    captions.clear();
    questions.clear();
    const BalanceSheetResult declined = run(choice(2), false);
    EXPECT_EQ(declined.outcome, BalanceSheetResult::Declined);
    EXPECT_EQ(questions.size(), 1);
    EXPECT_TRUE(captions.isEmpty());
}

TEST_F(ImportBook, LongChartGroupedThroughAndShortListAfterLongOne) {
    // an old list of 6,500 rows, then a chart whose parent stands in row 2500
    sheet::Worksheet& list = *wb->Sheets(layout::kLookupSheet);
    sheet::Block old(6500, 1);
    for (int r = 1; r <= 6500; ++r) old(r, 1) = CellValue::number(r);
    list.RangeOf(list.Cells(2, 1), list.Cells(6501, 1)).setValues(old);
    std::vector<std::vector<QVariant>> rows;
    for (int i = 0; i < 2497; ++i) rows.push_back({QString::number(1001 + i), QStringLiteral("科目")});
    rows.push_back({"3601", "父"});
    for (int i = 1; i <= 5; ++i) rows.push_back({QString::number(360100 + i), QStringLiteral("子")});
    table(rows);
    const BalanceSheetResult r = run(choice(int(rows.size()), BalanceMode::None));
    ASSERT_EQ(r.outcome, BalanceSheetResult::Completed) << qPrintable(r.message);
    sheet::Worksheet& ws = *wb->Sheets(layout::kChartSheet);
    EXPECT_EQ(chart(2500, 1), QStringLiteral("3601"));
    for (int row = 2501; row <= 2505; ++row) EXPECT_EQ(outline(ws, row), 1) << row;
    EXPECT_EQ(str(layout::kLookupSheet, 2504, 1), QStringLiteral("360105"));
    EXPECT_EQ(str(layout::kLookupSheet, 2505, 1), QString());
    EXPECT_EQ(str(layout::kLookupSheet, 6400, 1), QString());
}

TEST(ImportChoice, BoxesReadAsTheWindowHasThem) {
    auto boxes = [] {
        BalanceSheetBoxes b;
        b.sheetName = QStringLiteral("余额表");
        b.code = QStringLiteral("A 列");
        b.name = QStringLiteral("B 列");
        b.debit = b.credit = b.direction = b.balance = kNotChosen;
        b.firstRow = QStringLiteral("2");
        b.lastRow = QStringLiteral("20");
        return b;
    };
    struct Case {
        const char* what;
        std::function<void(BalanceSheetBoxes&)> set;
        const char* stop;   // empty: read
    };
    const std::vector<Case> cases = {
        {"code not chosen", [](auto& b) { b.code = kNotChosen; }, "请先选择科目代码列位置，再使用此功能。"},
        {"name not chosen", [](auto& b) { b.name = kNotChosen; }, "请先选择科目名称列位置，再使用此功能。"},
        {"debit not chosen", [](auto& b) { b.option = 1; }, "请先选择借方余额列位置，再使用此功能。"},
        {"credit not chosen", [](auto& b) { b.option = 1; b.debit = "C 列"; }, "请先选择贷方余额列位置，再使用此功能。"},
        {"side not chosen", [](auto& b) { b.option = 2; }, "请先选择 余额方向 列位置，再使用此功能。"},
        {"balance not chosen", [](auto& b) { b.option = 2; b.direction = "E 列"; }, "请先选择 余额 列位置，再使用此功能。"},
        {"no option: balance boxes not read", [](auto&) {}, ""},
        {"start empty", [](auto& b) { b.firstRow.clear(); }, "请先输入数据开始行位置，再使用此功能。"},
        {"end empty", [](auto& b) { b.lastRow.clear(); }, "请先输入数据结束行位置，再使用此功能。"},
        {"start no number", [](auto& b) { b.firstRow = "x"; }, "数据开始行位置输入为非数据，请重新输入。"},
        {"end no number", [](auto& b) { b.lastRow = "x"; }, "数据结束行位置输入为非数据，请重新输入。"},
        {"end before start", [](auto& b) { b.lastRow = "1"; }, "在开始行位置 2 之前"},
        {"row beyond the sheet", [](auto& b) { b.lastRow = "1048577"; }, "1048577"},
        {"box not starting with a letter", [](auto& b) { b.code = "1"; }, "1、余额表科目代码列位置"},
        {"code box emptied", [](auto& b) { b.code.clear(); }, "科目代码列位置为空"},
    };
    for (const Case& c : cases) {
        BalanceSheetBoxes b = boxes();
        c.set(b);
        const ChoiceResult r = readChoice(b);
        if (QByteArray(c.stop).isEmpty()) {
            EXPECT_TRUE(r.stop.isEmpty()) << c.what << qPrintable(r.stop);
        } else {
            EXPECT_TRUE(r.stop.contains(QString::fromUtf8(c.stop))) << c.what << ": " << qPrintable(r.stop);
        }
    }
    // "AB 列" names AB, not A; rows rounded half to even; emptied balance boxes name no column
    BalanceSheetBoxes b = boxes();
    b.code = QStringLiteral("AB 列");
    b.option = 2;
    b.direction = QString();
    b.balance = QStringLiteral("d");
    b.firstRow = QStringLiteral("2.5");
    b.lastRow = QStringLiteral("1048576");
    const ChoiceResult r = readChoice(b);
    ASSERT_TRUE(r.stop.isEmpty()) << qPrintable(r.stop);
    EXPECT_EQ(r.choice.codeColumn, 28);
    EXPECT_EQ(r.choice.mode, BalanceMode::DirectionColumn);
    EXPECT_EQ(r.choice.directionColumn, 0);
    EXPECT_EQ(r.choice.balanceColumn, 4);
    EXPECT_EQ(r.choice.firstRow, 2);
    EXPECT_EQ(r.choice.lastRow, 1048576);
}

TEST_F(ImportBook, AFailingRepairEndsTheRunWithoutCompletion) {
    table({{"1001", "库存现金", 100}, {"1002", "银行存款", 50}});
    // the format repair of 科目设置表 reports a fault of the data it found
    const check::StepBody before = check::registerStep(check::StepId::ChartRepair, [](check::StepContext& c) {
        c.stop(QStringLiteral("科目设置表第 4 行有问题"));
    });
    // a stop may be told in a box: answered here, where the program links the real ones
    ui::ScriptedAnswerer answers;
    const BalanceSheetResult r = run(choice(2));
    check::registerStep(check::StepId::ChartRepair, before);
    EXPECT_EQ(r.outcome, BalanceSheetResult::Stopped);
    EXPECT_NE(r.message, QStringLiteral("导入完成"));
    EXPECT_TRUE(r.message.contains(QStringLiteral("格式修复1")) && r.message.contains(QStringLiteral("第 4 行"))) << qPrintable(r.message);
    EXPECT_TRUE(r.written());
}

TEST_F(ImportBook, TheFormatRepairsNoticesReachTheImportsTeller) {
    table({{"1001", "库存现金", 100}, {"1002", "银行存款", 50}});
    const check::StepBody before = check::registerStep(check::StepId::ChartRepair, [](check::StepContext& c) {
        c.inform(QStringLiteral("提示：科目设置表 中以下科目编码已按文本保留"));
    });
    ui::ScriptedAnswerer answers;
    const BalanceSheetResult r = run(choice(2));
    check::registerStep(check::StepId::ChartRepair, before);
    EXPECT_EQ(r.outcome, BalanceSheetResult::Completed) << qPrintable(r.message);
    // the repair runs after the chart's write and again after the report lines: told each time
    ASSERT_FALSE(told.isEmpty());
    EXPECT_TRUE(told.constFirst().contains(QStringLiteral("按文本保留")));
    EXPECT_TRUE(answers.messages().filter(QStringLiteral("按文本保留")).isEmpty());
}

TEST_F(ImportBook, AVillageSetIsNotExamined) {
    std::vector<std::vector<QVariant>> rows;
    const QStringList codes{"1101", "1111", "2101", "3001", "3111", "3131", "5001"};
    for (int i = 0; i < 7; ++i) rows.push_back({codes[i], villageNames()[i]});
    table(rows);
    layout::settings::setSetting(*wb, layout::settings::ChartSystem, 30.0);
    layout::settings::setSetting(*wb, layout::settings::AccountingSystem, QStringLiteral("0"));
    run(choice(7, BalanceMode::None));
    EXPECT_EQ(layout::settings::settingText(*wb, layout::settings::AccountingSystem), QStringLiteral("0"));
}
