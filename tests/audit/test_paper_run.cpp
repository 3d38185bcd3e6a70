// The paper-generation run: which procedures it calls for which rows, the snapshot's row count
// and codes, the header stamped into every sheet, the stops before anything opens, and a
// failure inside the run that leaves no papers file behind.
#include "fixture.h"

#include "audit/families.h"
#include "audit/state.h"
#include "sheetlayout/cells.h"
#include "platform/sheet/address.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstring>

using namespace zt::test::audit;
using audit::Family;

namespace {

QStringList names(std::initializer_list<const char*> list) {
    QStringList out;
    for (const char* n : list) out << QString::fromUtf8(n);
    return out;
}

QStringList everythingIn(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

} // namespace

TEST(PaperRunScan, MembersCalledOnceInSheetOrderForTheirFirstRow) {
    struct Case {
        const char* family;
        QStringList accounts;
        std::vector<Call> expected;
    };
    const Case cases[] = {
        // two names of one member: only the first row is entered
        {"01", names({"库存现金", "应收账款", "应收帐款"}), {{QStringLiteral("货币资金"), 6}, {QStringLiteral("应收账款"), 7}}},
        // the disposal account standing first is only the disposal's
        {"02", names({"固定资产清理", "固定资产", "无形资产摊销", "无形资产"}),
         {{QStringLiteral("固定资产清理"), 6}, {QStringLiteral("固定资产"), 7}, {QStringLiteral("无形资产"), 9}}},
        // one name of two members: both, in table order, on the same row
        {"01", names({"应收票据及应收账款", "原材料", "库存商品"}),
         {{QStringLiteral("应收票据"), 6}, {QStringLiteral("应收账款"), 6}, {QStringLiteral("存货"), 7}}},
        // the order of the sheet, not of the table
        {"04", names({"未分配利润", "实收资本"}), {{QStringLiteral("未分配利润"), 6}, {QStringLiteral("实收资本"), 7}}},
        {"06", names({"营业费用", "管理费用", "财务费用"}), {{QStringLiteral("销售费用"), 6}, {QStringLiteral("管理费用"), 7}}},
        // a non-profit set keeps its inventory whole as 存货, before its provision
        {"01", names({"现金", "存货", "存货跌价准备"}), {{QStringLiteral("货币资金"), 6}, {QStringLiteral("存货"), 7}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.family);
        RunFixture fx;
        writeBalanceSheet(*fx.book, levelOne(c.accounts));
        const Family f = fx.family(QString::fromLatin1(c.family));
        const audit::RunOutcome o = audit::generatePapers(fx.request(f));
        ASSERT_TRUE(o.completed) << o.message.toStdString();
        EXPECT_EQ(fx.calls, c.expected);
    }
}

// The retained-profit member takes 未分配利润 wherever the chart keeps it: a level-1 account,
// a sub-account of 利润分配 (the small-enterprise chart), else 本年利润 alone; in a non-profit
// set 限定性净资产, never 非限定性净资产, whose name holds its words.
TEST(PaperRunScan, RetainedProfitWhereverTheChartKeepsIt) {
    struct Case {
        const char* what;
        std::vector<std::pair<const char*, const char*>> rows;   // code, name from row 6
        int entered;                                              // 0: not entered
    };
    const Case cases[] = {
        {"below 利润分配", {{"3001", "实收资本"}, {"3103", "本年利润"}, {"3104", "利润分配"}, {"310401", "未分配利润"}, {"310402", "应付利润"}}, 9},
        {"below 利润分配, not first",
         {{"3104", "利润分配"}, {"310401", "提取法定盈余公积"}, {"31040101", "本年提取"}, {"310402", "未分配利润"}, {"4001", "生产成本"}}, 9},
        {"level-1 before the stand-in", {{"3103", "本年利润"}, {"3110", "未分配利润"}}, 7},
        {"本年利润 standing in", {{"3001", "实收资本"}, {"3103", "本年利润"}, {"4001", "生产成本"}}, 7},
        {"利润分配 without it: the stand-in", {{"3103", "本年利润"}, {"3104", "利润分配"}, {"310401", "应付利润"}}, 6},
        {"a non-profit set: 限定性净资产 itself", {{"3101", "非限定性净资产"}, {"3102", "限定性净资产"}}, 7},
        {"a non-profit set without it", {{"3101", "非限定性净资产"}, {"4101", "捐赠收入"}}, 0},
        {"none at all", {{"3001", "实收资本"}, {"3104", "利润分配"}}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RunFixture fx;
        balances::BalanceReport r;
        for (const auto& [code, name] : c.rows)
            r.rows.push_back(zt::test::rep::row({QStringLiteral(" ") + QString::fromLatin1(code), QString::fromUtf8(name),
                                                 int(std::strlen(code) - 2) / 2, QStringLiteral("贷")}));
        writeBalanceSheet(*fx.book, r);
        const Family f = fx.family(QStringLiteral("04"), {QStringLiteral("未分配利润")});
        const audit::RunOutcome o = audit::generatePapers(fx.request(f));
        ASSERT_TRUE(o.completed) << o.message.toStdString();
        const std::vector<Call> expected = c.entered ? std::vector<Call>{{QStringLiteral("未分配利润"), c.entered}} : std::vector<Call>{};
        EXPECT_EQ(fx.calls, expected);
    }
}

// The papers the cover lists of a member whose account is missing say so on the cover and in
// the last message; those of the members found keep their names.
TEST(PaperRunScan, TheCoverAndTheMessageNameThePapersNotMade) {
    RunFixture fx;
    writeBalanceSheet(*fx.book, levelOne(names({"实收资本", "盈余公积", "本年利润"})));
    const Family f = fx.family(QStringLiteral("04"));
    const audit::RunOutcome o = audit::generatePapers(fx.request(f));
    ASSERT_TRUE(o.completed);
    EXPECT_EQ(o.message, QStringLiteral("生成权益类底稿完成\r\n\r\n未生成的底稿：\r\n资本公积（QB、QB1、QB2、QB3）：科目余额表中没有资本公积一级科目"));
    sheet::Worksheet& bi = *o.papers->Sheets(QStringLiteral("BI"));
    QStringList contents;
    for (int r = 14; !bi.Cells(r, 1).Text().isEmpty(); ++r) contents << bi.Cells(r, 1).Text() + QLatin1Char(' ') + bi.Cells(r, 2).Text();
    EXPECT_TRUE(contents.contains(QStringLiteral("QA 实收资本审定表")));
    EXPECT_TRUE(contents.contains(QStringLiteral("QD1 未分配利润明细表")));
    EXPECT_TRUE(contents.contains(QStringLiteral("QB2 资本公积变动表（未生成：科目余额表中没有资本公积一级科目）"))) << contents.join('\n').toStdString();
    EXPECT_EQ(contents.filter(QStringLiteral("未生成")).size(), 4);
}

// The equity accounts of 科目余额表 that hold a figure and that no paper covers are named after
// the completion message and on the cover below the contents, each with its opening and closing
// balance: neither a member's level-1 account (利润分配 for 利润分配—未分配利润) nor the stand-in
// 本年利润 is named, nor an account of no figure. An account is equity by 科目设置表's category
// where the chart holds it, else by its code.
TEST(PaperRunScan, EquityAccountsNoPaperCoversAreNamed) {
    using Figures = std::array<double, 8>;
    struct Row {
        const char* code;
        const char* name;
        Figures figures;
        const char* category = "";   // in 科目设置表; empty: not in the chart
    };
    struct Case {
        const char* what;
        std::vector<Row> rows;
        QStringList named;
    };
    const Case cases[] = {
        {"a non-profit set's unrestricted net assets",
         {{"3101", "非限定性净资产", {0, 120000, 0, 0, 30000, 80000, 0, 170000}},
          {"3102", "限定性净资产", {0, 500000, 0, 0, 250432.10, 300000, 0, 549567.90}}},
         {QStringLiteral("3101 非限定性净资产：期初余额 120,000.00，期末余额 170,000.00")}},
        {"a small enterprise: every account covered",
         {{"3001", "实收资本", {0, 100, 0, 0, 0, 0, 0, 100}},
          {"3103", "本年利润", {0, 0, 0, 50, 0, 50, 0, 50}},
          {"3104", "利润分配", {0, 10, 0, 0, 0, 0, 0, 10}},
          {"310401", "未分配利润", {0, 10, 0, 0, 0, 0, 0, 10}}},
         {}},
        {"no figure, no name; a debit balance below zero",
         {{"3001", "实收资本", {0, 100, 0, 0, 0, 0, 0, 100}}, {"3201", "其他权益", {}}, {"3301", "库存股", {20, 0, 0, 0, 0, 0, 20, 0}}},
         {QStringLiteral("3301 库存股：期初余额 -20.00，期末余额 -20.00")}},
        {"the chart's category over the code",
         {{"3001", "实收资本", {0, 100, 0, 0, 0, 0, 0, 100}, "权益类"},
          {"3990", "暂记款", {0, 5, 0, 0, 0, 0, 0, 5}, "负债类"},
          {"6803", "以前年度损益调整", {0, 0, 7, 0, 7, 0, 7, 0}, "权益类"},
          {"8001", "累计盈余", {0, 9, 0, 0, 0, 0, 0, 9}, "净资产类"}},
         {QStringLiteral("6803 以前年度损益调整：期初余额 0.00，期末余额 -7.00"), QStringLiteral("8001 累计盈余：期初余额 9.00，期末余额 9.00")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RunFixture fx;
        balances::BalanceReport r;
        bool chart = false;
        for (const Row& row : c.rows) {
            r.rows.push_back(zt::test::rep::row({QStringLiteral(" ") + QString::fromLatin1(row.code), QString::fromUtf8(row.name),
                                                 int(std::strlen(row.code) - 2) / 2, QStringLiteral("贷"), row.figures}));
            chart = chart || std::strlen(row.category) > 0;
        }
        writeBalanceSheet(*fx.book, r);
        if (chart) {
            sheet::Worksheet& ws = *fx.book->addSheet(QStringLiteral("科目设置表"));
            int at = 3;
            for (const Row& row : c.rows) {
                ws.Cells(at, 1).setValue(sheet::CellValue::text(QString::fromLatin1(row.code)));
                ws.Cells(at, 3).setValue(sheet::CellValue::text(QString::fromUtf8(row.name)));
                ws.Cells(at++, 4).setValue(sheet::CellValue::text(QString::fromUtf8(row.category)));
            }
        }
        const Family f = fx.family(QStringLiteral("04"));
        const audit::RunOutcome o = audit::generatePapers(fx.request(f));
        ASSERT_TRUE(o.completed) << o.message.toStdString();
        const QString heading = QStringLiteral("\r\n\r\n没有底稿覆盖的权益类科目：\r\n");
        if (c.named.isEmpty()) {
            EXPECT_FALSE(o.message.contains(QStringLiteral("没有底稿覆盖"))) << o.message.toStdString();
            continue;
        }
        EXPECT_TRUE(o.message.endsWith(heading + c.named.join(QStringLiteral("\r\n")))) << o.message.toStdString();
        // on the cover: a blank row after the contents, the heading, a row per account
        sheet::Worksheet& bi = *o.papers->Sheets(QStringLiteral("BI"));
        int end = 14;
        while (!bi.Cells(end, 1).Text().isEmpty()) ++end;
        EXPECT_EQ(bi.Cells(end + 1, 1).Text(), QStringLiteral("没有底稿覆盖的权益类科目"));
        for (int i = 0; i < c.named.size(); ++i) {
            const QString& line = c.named[i];
            const qsizetype blank = line.indexOf(QLatin1Char(' ')), colon = line.indexOf(QStringLiteral("："));
            EXPECT_EQ(bi.Cells(end + 2 + i, 1).Text(), line.left(blank));
            EXPECT_EQ(bi.Cells(end + 2 + i, 2).Text(),
                      line.mid(blank + 1, colon - blank - 1) + QStringLiteral("（没有底稿覆盖：") + line.mid(colon + 1) + QStringLiteral("）"));
        }
        EXPECT_EQ(bi.Cells(end + 2 + int(c.named.size()), 1).Text(), QString());
        EXPECT_EQ(bi.PageSetup().PrintArea(), QStringLiteral("$A$1:$F$%1").arg(end + 1 + c.named.size()));
    }
}

TEST(PaperRunScan, CodesTrimmedNumbersAndSubAccounts) {
    RunFixture fx;
    sheet::Worksheet& ws = writeBalanceSheet(*fx.book, levelOne(names({"银行存款", "短期投资", "应收账款", "其他应收款"})));
    ws.Cells(6, 1).setValue(sheet::CellValue::text(QStringLiteral(" 1001 ")));
    ws.Cells(7, 1).setValue(sheet::CellValue::number(1002));
    ws.Cells(8, 1).setValue(sheet::CellValue::text(QStringLiteral("112201")));   // a sub-account: passed over
    ws.Cells(9, 1).setValue(sheet::CellValue::text(QStringLiteral("\u30001221")));  // a full-width blank stays
    const Family f = fx.family(QStringLiteral("01"));
    const audit::RunOutcome o = audit::generatePapers(fx.request(f));
    ASSERT_TRUE(o.completed);
    EXPECT_EQ(fx.calls, (std::vector<Call>{{QStringLiteral("货币资金"), 6}}));
    const audit::BalanceSnapshot& s = o.run.snapshot;
    EXPECT_EQ(s.values(6, 1).asText(), QStringLiteral("1001"));
    EXPECT_EQ(s.values(7, 1).asText(), QStringLiteral("1002"));
    EXPECT_TRUE(s.values(7, 1).isText());
    EXPECT_EQ(s.paperAccounts, QStringLiteral("\u3000银行存款\u3000短期投资"));
    // amounts are kept as read
    EXPECT_DOUBLE_EQ(s.values(6, layout::btOpeningDebit).asNumber(), 1);
}

// A snapshot cell as an amount in cents (the one rounding of the system) and as the number a
// paper writes (as read); a value beyond any amount ends the run naming its cell.
TEST(BalanceSnapshotAmounts, CentsForComputingTheCellsOwnNumberForWriting) {
    audit::BalanceSnapshot s;
    s.values = sheet::Block(6, layout::btColumnCount);
    const struct {
        sheet::CellValue cell;
        qint64 cents;
        double written;
    } cases[] = {
        {sheet::CellValue(), 0, 0},
        {sheet::CellValue::number(1234.5), 123450, 1234.5},
        {sheet::CellValue::number(0.1 + 0.2), 30, 0.1 + 0.2},             // a sum's last bits stay in the cell
        {sheet::CellValue::number(0.004), 0, 0.004},                      // below a cent: no movement
        {sheet::CellValue::text(QStringLiteral("1000.25")), 100025, 1000.25},
        {sheet::CellValue::text(QStringLiteral("1,000.25")), 100, 1},                   // text reads as VB reads it
        {sheet::CellValue::text(QStringLiteral("-12")), -1200, -12},
        {sheet::CellValue::text(QStringLiteral("无")), 0, 0},
    };
    for (const auto& c : cases) {
        s.values(6, layout::btClosingDebit) = c.cell;
        EXPECT_EQ(s.amount(6, layout::btClosingDebit).cents(), c.cents) << layout::cellText(c.cell).toStdString();
        EXPECT_EQ(s.cellNumber(6, layout::btClosingDebit), c.written) << layout::cellText(c.cell).toStdString();
    }
    EXPECT_TRUE(s.amount(9, layout::btClosingDebit).isZero());   // past the used range
    s.values(6, layout::btClosingDebit) = sheet::CellValue::number(1e300);
    try {
        (void)s.amount(6, layout::btClosingDebit);
        ADD_FAILURE() << "no failure";
    } catch (const audit::PaperFailure& e) {
        EXPECT_TRUE(e.message().contains(sheet::columnName(layout::btClosingDebit) + QStringLiteral("6"))) << e.message().toStdString();
    }
}

TEST(PaperRunScan, RowCountEndsAtTheLastAccountFromRowTen) {
    struct Case {
        int accounts;
        int expectedCount;
    };
    // accounts to row 40 then the empty row and the total: 40; accounts in rows 6-9 only: the
    // search stops at row 10 and the count is every used row, total included
    for (const Case c : {Case{35, 40}, Case{4, 11}, Case{5, 10}}) {
        SCOPED_TRACE(c.accounts);
        RunFixture fx;
        QStringList accounts;
        for (int i = 0; i < c.accounts; ++i) accounts << QStringLiteral("科目%1").arg(i);
        balances::BalanceReport r = levelOne(accounts);
        writeBalanceSheet(*fx.book, r);
        const Family f = fx.family(QStringLiteral("01"));
        const audit::RunOutcome o = audit::generatePapers(fx.request(f));
        ASSERT_TRUE(o.completed);
        EXPECT_EQ(o.run.snapshot.rowCount, c.expectedCount);
    }
}

TEST(PaperRunScan, NoMemberStillStampsShowsTheSummariesAndCompletes) {
    RunFixture fx;
    writeBalanceSheet(*fx.book, levelOne(names({"库存现金"})));
    const Family f = fx.family(QStringLiteral("03"));
    const audit::RunOutcome o = audit::generatePapers(fx.request(f));
    ASSERT_TRUE(o.completed);
    EXPECT_TRUE(fx.calls.empty());
    // every paper of the family is named as not made, each member once
    const QStringList lines = o.message.split(QStringLiteral("\r\n"));
    EXPECT_EQ(lines.mid(0, 3), (QStringList{QStringLiteral("生成流动负债底稿完成"), QString(), QStringLiteral("未生成的底稿：")}));
    EXPECT_EQ(lines.size(), 3 + f.members.size());
    for (const audit::Member& m : f.members) EXPECT_EQ(lines.filter(m.key + QStringLiteral("（")).size(), 1) << m.key.toStdString();
    ASSERT_NE(o.papers, nullptr);
    EXPECT_EQ(o.papers->Sheets(QStringLiteral("CC1"))->Visible(), sheet::xlSheetVisible);
    EXPECT_EQ(o.papers->Sheets(QStringLiteral("CC2"))->Visible(), sheet::xlSheetVisible);
    EXPECT_EQ(o.papers->Sheets(QStringLiteral("BI"))->RangeA1(QStringLiteral("B6")).Text(), QStringLiteral("甲公司"));
    EXPECT_EQ(o.papers->Sheets(QStringLiteral("CC1"))->Cells(1, 1).Text(), QStringLiteral("明信会计师事务所"));
    // the papers stay open and active as the workbook of their file, written in the program
    // folder with what the run filled; the template they came from is gone with its work folder
    EXPECT_EQ(fx.app.ActiveWorkbook(), o.papers);
    EXPECT_EQ(QFileInfo(o.papersPath).fileName(), QStringLiteral("03实质性程序-流动负债20231231093005.xlsx"));
    EXPECT_EQ(o.papers->FullName(), o.papersPath);
    EXPECT_TRUE(o.papers->Saved());
    EXPECT_EQ(everythingIn(fx.folder.path()), QStringList{QFileInfo(o.papersPath).fileName()});
    {
        sheet::Application reader;
        sheet::Workbook* saved = reader.Open(o.papersPath);
        EXPECT_EQ(saved->Sheets(QStringLiteral("BI"))->RangeA1(QStringLiteral("B6")).Text(), QStringLiteral("甲公司"));
        EXPECT_EQ(saved->Sheets(QStringLiteral("CC1"))->Visible(), sheet::xlSheetVisible);
    }
    EXPECT_EQ(fx.progress, names({"正在打开 流动负债底稿", "正在整理底稿基础信息"}));
    EXPECT_EQ(fx.shown, 1);
    EXPECT_EQ(fx.hidden, 1);
    EXPECT_EQ(fx.windowHidden, 1);
    EXPECT_TRUE(fx.app.DisplayAlerts && fx.app.ScreenUpdating && fx.app.EnableEvents);
}

TEST(PaperRunScan, FamilyOneLeavesTheSummariesAloneAndTheUsersLedger) {
    RunFixture fx;
    writeBalanceSheet(*fx.book, levelOne(names({"银行存款"})));
    // the user's own 明细账 is none of the run's business: it stays as it was
    sheet::Worksheet* own = fx.book->addSheet(QStringLiteral("明细账"));
    own->Cells(6, 3).setValue(sheet::CellValue::text(QStringLiteral("记-1")));
    const Family f = fx.family(QStringLiteral("01"));
    const audit::RunOutcome o = audit::generatePapers(fx.request(f));
    ASSERT_TRUE(o.completed);
    EXPECT_EQ(fx.book->findSheet(QStringLiteral("明细账")), own);
    EXPECT_EQ(own->Cells(6, 3).Text(), QStringLiteral("记-1"));
    EXPECT_EQ(fx.book->ActiveSheet()->Name(), QStringLiteral("科目余额表"));
}

TEST(StampPapersHeader, FirmIntoEveryPaperHiddenOrNotAndTheCover) {
    sheet::Application app;
    sheet::Workbook* wb = app.Add();
    wb->Sheets(1)->setName(QStringLiteral("BI"));
    struct Sheet {
        const char* name;
        const char* a1;
        bool hidden;
        const char* expected;
    };
    const Sheet sheets[] = {{"ZA", "××会计师事务所", true, "明信会计师事务所"},
                            {"ZA1", "某某会计师事务所（特殊普通合伙）", false, "明信会计师事务所"},
                            {"ZA2", "会计师", true, "会计师"},
                            {"ZA3", "", true, ""}};
    for (const Sheet& s : sheets) {
        sheet::Worksheet* ws = wb->addSheet(QString::fromLatin1(s.name));
        if (*s.a1) ws->Cells(1, 1).setValue(sheet::CellValue::text(QString::fromUtf8(s.a1)));
        ws->setVisible(!s.hidden);
    }
    audit::AuditInfo info = completeRecord();
    info[audit::afFieldWorkFrom] = vb::Variant::date(vb::DateSerial(2025, 4, 1));
    audit::StampPapersHeader(*wb, info, QStringLiteral("甲公司"));
    for (const Sheet& s : sheets)
        EXPECT_EQ(wb->Sheets(QString::fromLatin1(s.name))->Cells(1, 1).Text(), QString::fromUtf8(s.expected)) << s.name;
    sheet::Worksheet& bi = *wb->Sheets(QStringLiteral("BI"));
    const std::pair<const char*, const char*> cells[] = {{"B5", "财务报表审计"}, {"B6", "甲公司"},      {"B7", "2025年3月31日"},
                                                         {"D6", "张三"},         {"D7", "2025年4月2日"}, {"F6", "李四"},
                                                         {"F7", "2025年4月3日"}, {"D10", "2025年4月5日"}};
    for (const auto& [cell, text] : cells) EXPECT_EQ(bi.RangeA1(QString::fromLatin1(cell)).Text(), QString::fromUtf8(text)) << cell;
    // a date the record held stays a date
    EXPECT_TRUE(bi.RangeA1(QStringLiteral("B10")).IsDate());
    EXPECT_THROW(audit::StampPapersHeader(*app.Add(), info, QString()), sheet::SheetError);
}

// A firm name longer than the line it is centred in wraps onto more lines, the line made
// tall enough for them; a short one stays as the template has it.
TEST(StampPapersHeader, ALongFirmNameWrapsInItsLine) {
    struct Case {
        QString firm;
        bool wraps;
    };
    const Case cases[] = {{QStringLiteral("明信会计师事务所"), false},
                          {QStringLiteral("北京明信华达联合会计师事务所（特殊普通合伙）江城分所审计二部第三项目组暨江城市东湖新技术开发区联合审计工作组"), true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.firm.toStdString());
        RunFixture fx;
        writeBalanceSheet(*fx.book, levelOne(names({"库存现金"})));
        const Family f = fx.family(QStringLiteral("01"));
        audit::RunRequest q = fx.request(f);
        q.info[audit::afFirmName] = vb::Variant(c.firm);
        const audit::RunOutcome o = audit::generatePapers(q);
        ASSERT_TRUE(o.completed) << o.message.toStdString();
        for (const char* name : {"BI", "ZA1"}) {
            sheet::Worksheet& ws = *o.papers->Sheets(QString::fromLatin1(name));
            EXPECT_EQ(ws.Cells(1, 1).Text(), c.firm);
            EXPECT_EQ(ws.Cells(1, 1).WrapText(), c.wraps) << name;
            // two lines of its 12 pt at the least
            if (c.wraps) {
                EXPECT_GE(ws.Cells(1, 1).RowHeight(), 2 * 12 * 1.2) << name;
            }
        }
    }
}

TEST(PaperRunStops, NothingOpensBeforeBothChecksPass) {
    // a sheet of another name or with a trailing blank is no balance table
    for (const char* sheetName : {"科目余额表模板", "科目余额表 "}) {
        RunFixture fx;
        fx.book->Sheets(1)->setName(QString::fromUtf8(sheetName));
        const Family f = fx.family(QStringLiteral("01"));
        audit::RunRequest q = fx.request(f);
        q.unitName.clear();   // the first check's message wins
        const audit::RunOutcome o = audit::generatePapers(q);
        EXPECT_FALSE(o.completed);
        EXPECT_EQ(o.message, audit::missingBalanceSheetMessage());
        EXPECT_EQ(fx.shown, 0);
        EXPECT_TRUE(fx.filesLeft().isEmpty());
    }
    // each of the fourteen fields empty
    for (int field = -1; field < audit::afFieldCount; ++field) {
        SCOPED_TRACE(field);
        RunFixture fx;
        writeBalanceSheet(*fx.book, levelOne(names({"库存现金"})));
        const Family f = fx.family(QStringLiteral("01"));
        audit::RunRequest q = fx.request(f);
        if (field < 0) q.unitName.clear();
        else q.info.fields[std::size_t(field)] = vb::Variant(QString());
        const audit::RunOutcome o = audit::generatePapers(q);
        EXPECT_EQ(o.message, audit::incompleteRecordMessage());
        EXPECT_EQ(fx.shown, 0);
        EXPECT_TRUE(fx.calls.empty());
        EXPECT_TRUE(fx.filesLeft().isEmpty());
    }
}

// The request of `f` over a 科目余额表 of one account whose E3 holds `period`, the record's
// cut-off `cutOff`.
namespace {
audit::RunRequest requestOver(RunFixture& fx, const Family& f, const char* period, const char* cutOff) {
    sheet::Worksheet& ws = writeBalanceSheet(*fx.book, levelOne(names({"库存现金"})));
    ws.RangeA1(QStringLiteral("E3")).setValue(sheet::CellValue::text(QString::fromUtf8(period)));
    audit::RunRequest q = fx.request(f);
    q.info[audit::afCutOffDate] = vb::Variant(QString::fromUtf8(cutOff));
    return q;
}
} // namespace

// Papers whose balances are of another month than the cut-off's, or whose cover would carry a
// name the audited set does not hold, are asked about first; 否 leaves nothing behind.
TEST(PaperRunStops, AnotherMonthOrAForeignUnitNameIsAskedAboutFirst) {
    struct Case {
        const char* period;                    // E3 of 科目余额表
        const char* cutOff;
        std::optional<QString> setUnitName;    // none: the caller did not read it
        bool answer;
        QString question;                      // empty: none asked
    };
    const QString periodQuestion = audit::periodMismatchQuestion({2024, 12}, QStringLiteral("2025年3月31日"));
    const QString unitQuestion = audit::foreignUnitNameQuestion(QStringLiteral("甲公司"));
    const Case cases[] = {
        {"期间： 2025年1月 — 2025年3月", "2025年3月31日", QStringLiteral("甲公司"), false, QString()},
        {"期间： 2024年1月 — 2024年12月", "2025年3月31日", std::nullopt, false, periodQuestion},
        {"期间： 2024年1月 — 2024年12月", "2025年3月31日", std::nullopt, true, periodQuestion},
        {"期间： 2025年1月 — 2025年2月", "2025-03-31", std::nullopt, false,
         audit::periodMismatchQuestion({2025, 2}, QStringLiteral("2025-03-31"))},
        {"期间： 2025年3月 — 2025年3月", "2025.3.31", std::nullopt, false, QString()},
        // a period or a cut-off that does not read is not compared
        {"", "2025年3月31日", std::nullopt, false, QString()},
        {"期间： 2024年1月 — 2024年12月", "截止日待定", std::nullopt, false, QString()},
        {"期间： 2025年1月 — 2025年3月", "2025年3月31日", QString(), false, unitQuestion},
        {"期间： 2025年1月 — 2025年3月", "2025年3月31日", QStringLiteral("  "), true, unitQuestion},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.period) + " " + c.cutOff);
        RunFixture fx;
        const Family f = fx.family(QStringLiteral("01"));
        audit::RunRequest q = requestOver(fx, f, c.period, c.cutOff);
        q.accountSetUnitName = c.setUnitName;
        QStringList asked;
        q.talk.show = [&](const QString& text, int flags, const QString& title) {
            EXPECT_EQ(flags, ui::vbYesNo | ui::vbQuestion);
            EXPECT_EQ(title, QStringLiteral("提示"));
            asked << text;
            return c.answer ? int(ui::vbYes) : int(ui::vbNo);
        };
        const audit::RunOutcome o = audit::generatePapers(q);
        EXPECT_EQ(asked, c.question.isEmpty() ? QStringList() : QStringList{c.question});
        const bool goesOn = c.question.isEmpty() || c.answer;
        EXPECT_EQ(o.completed, goesOn);
        EXPECT_EQ(fx.calls.size(), goesOn ? 1u : 0u);
        EXPECT_EQ(fx.shown, goesOn ? 1 : 0);
        if (!goesOn) {
            EXPECT_EQ(o.message, QString());
            EXPECT_TRUE(fx.filesLeft().isEmpty());
        } else {
            EXPECT_EQ(o.papers->Sheets(QStringLiteral("BI"))->RangeA1(QStringLiteral("B6")).Text(), QStringLiteral("甲公司"));
        }
    }
}

// A cut-off of a year alone is that year's end only beside a table of that December; beside a
// period that does not read it is refused as well, before anything is fetched.
TEST(PaperRunStops, AYearAloneBesideATableThatIsNoYearsEndIsRefused) {
    const struct {
        const char* period;
        const char* cutOff;
        bool refused;
    } cases[] = {
        {"期间： 2025年1月 — 2025年12月", " 2025年度 ", false}, {"期间： 2025年1月 — 2025年12月", "2025", false},
        {"", "2025年", true}, {"期间： 2024年1月 — 2024年12月", "2025年", true}, {"期间： 2025年1月 — 2025年11月", "2025", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.period) + " " + c.cutOff);
        RunFixture fx;
        const Family f = fx.family(QStringLiteral("01"));
        const audit::RunOutcome o = audit::generatePapers(requestOver(fx, f, c.period, c.cutOff));
        EXPECT_EQ(o.completed, !c.refused);
        if (!c.refused) continue;
        EXPECT_EQ(o.message, audit::yearAloneCutOffMessage(QString::fromUtf8(c.cutOff), audit::balancePeriodEnd(QString::fromUtf8(c.period))));
        EXPECT_TRUE(o.message.contains(QStringLiteral("财务报表截止日“%1”").arg(QString::fromUtf8(c.cutOff).trimmed()))) << o.message.toStdString();
        EXPECT_EQ(fx.shown, 0);
        EXPECT_TRUE(fx.calls.empty());
        EXPECT_TRUE(fx.filesLeft().isEmpty());
    }
}

TEST(PaperRunStops, FailedFetchNamesItsReasonAndHidesTheProgress) {
    RunFixture fx;
    writeBalanceSheet(*fx.book, levelOne(names({"库存现金"})));
    const Family f = fx.family(QStringLiteral("01"));
    audit::RunRequest q = fx.request(f);
    q.fetch = [](const QString&, const QString& folder, const QString& name) {
        net::FetchResult r;
        r.path = QDir(folder).filePath(name);
        r.message = QStringLiteral("连接超时");
        r.server = true;   // the download server was asked
        return r;
    };
    const audit::RunOutcome o = audit::generatePapers(q);
    EXPECT_FALSE(o.completed);
    EXPECT_EQ(o.message, audit::fetchFailedMessage() + QStringLiteral("\n连接超时"));
    EXPECT_EQ(fx.hidden, 1);
    EXPECT_EQ(fx.windowHidden, 0);
    EXPECT_FALSE(o.showWindowAgain);
    EXPECT_TRUE(fx.calls.empty());
    EXPECT_EQ(fx.app.WorkbooksCount(), 1);
}

TEST(PaperRunStops, ANameTakenMovesTheTimestampOn) {
    RunFixture fx;
    writeBalanceSheet(*fx.book, levelOne(names({"库存现金"})));
    const Family f = fx.family(QStringLiteral("01"));
    const audit::RunOutcome first = audit::generatePapers(fx.request(f));
    const audit::RunOutcome second = audit::generatePapers(fx.request(f));
    ASSERT_TRUE(first.completed && second.completed);
    EXPECT_EQ(QFileInfo(first.papersPath).fileName(), QStringLiteral("01实质性程序-流动资产20231231093005.xlsx"));
    EXPECT_EQ(QFileInfo(second.papersPath).fileName(), QStringLiteral("01实质性程序-流动资产20231231093006.xlsx"));
    EXPECT_NE(first.papers, second.papers);
}

// While the procedures fill the papers (where a kill may come), the program folder holds no
// papers file: the template was fetched into a hidden work folder, gone once it was read; the
// file comes once the run is done.
TEST(PaperRunStops, WhileTheRunWorksThePapersFileIsNotThereUnderItsName) {
    RunFixture fx;
    writeBalanceSheet(*fx.book, levelOne(names({"库存现金"})));
    Family f = fx.family(QStringLiteral("01"));
    QStringList during;
    f.members[0].procedure = [&](audit::PaperRun&) { during = everythingIn(fx.folder.path()); };
    const audit::RunOutcome o = audit::generatePapers(fx.request(f));
    ASSERT_TRUE(o.completed);
    EXPECT_TRUE(during.isEmpty()) << during.join(' ').toStdString();
    EXPECT_EQ(everythingIn(fx.folder.path()), QStringList{QFileInfo(o.papersPath).fileName()});
}

// A file that appeared under the papers' name while the run worked is not written over: the run
// completes, says the papers were not saved, and leaves them open for the user to save.
TEST(PaperRunStops, AFileThatAppearedUnderTheNameIsKeptAndThePapersStayOpen) {
    RunFixture fx;
    writeBalanceSheet(*fx.book, levelOne(names({"库存现金"})));
    Family f = fx.family(QStringLiteral("01"));
    f.members[0].procedure = [](audit::PaperRun& run) {
        QFile other(run.papers->FullName());
        ASSERT_TRUE(other.open(QIODevice::WriteOnly));
        other.write("other");
    };
    const audit::RunOutcome o = audit::generatePapers(fx.request(f));
    ASSERT_TRUE(o.completed);
    EXPECT_TRUE(o.message.startsWith(f.completionMessage)) << o.message.toStdString();
    EXPECT_TRUE(o.message.contains(QStringLiteral("\r\n\r\n保存底稿文件“") + QDir::toNativeSeparators(o.papersPath) + QStringLiteral("”没有成功：")))
        << o.message.toStdString();
    EXPECT_TRUE(o.message.endsWith(QStringLiteral("底稿仍然打开，请另行保存。"))) << o.message.toStdString();
    QFile other(o.papersPath);
    ASSERT_TRUE(other.open(QIODevice::ReadOnly));
    EXPECT_EQ(other.readAll(), QByteArray("other"));
    ASSERT_NE(o.papers, nullptr);
    EXPECT_FALSE(o.papers->Saved());
    EXPECT_EQ(fx.app.ActiveWorkbook(), o.papers);
    EXPECT_TRUE(fx.app.DisplayAlerts && fx.app.ScreenUpdating && fx.app.EnableEvents);
}

TEST(PaperRunStops, AFailingProcedureLeavesNoPapersAndTheAccountSetAsItWas) {
    struct Case {
        std::function<void(audit::PaperRun&)> fail;
        QString expected;
    };
    const Case cases[] = {
        {[](audit::PaperRun& run) { run.papers->Sheets(QStringLiteral("ZA9")); },
         QStringLiteral("生成流动资产底稿时出错：工作簿“%1”中没有名为“ZA9”的工作表")},
        {[](audit::PaperRun&) { throw audit::PaperFailure(QStringLiteral("工作表“ZA”的单元格B9无法写入")); },
         QStringLiteral("生成流动资产底稿时出错：工作表“ZA”的单元格B9无法写入")},
        // a stopped ledger build has shown its own message
        {[](audit::PaperRun&) { throw audit::PaperFailure(QString()); }, QString()},
    };
    for (const Case& c : cases) {
        RunFixture fx;
        writeBalanceSheet(*fx.book, levelOne(names({"库存现金", "应收账款"})));
        Family f = fx.family(QStringLiteral("01"));
        const int sheets = fx.book->SheetCount();
        f.members[0].procedure = [&c](audit::PaperRun& run) { c.fail(run); };
        const audit::RunOutcome o = audit::generatePapers(fx.request(f));
        EXPECT_FALSE(o.completed);
        EXPECT_EQ(o.message, c.expected.contains(QStringLiteral("%1")) ? c.expected.arg(QFileInfo(o.papersPath).fileName()) : c.expected);
        EXPECT_TRUE(o.showWindowAgain);
        EXPECT_EQ(o.papers, nullptr);
        EXPECT_TRUE(fx.filesLeft().isEmpty());
        EXPECT_EQ(fx.app.WorkbooksCount(), 1);
        EXPECT_EQ(fx.book->SheetCount(), sheets);   // the account set as it was
        EXPECT_TRUE(fx.calls.empty());   // the run stopped before the next member
        EXPECT_EQ(fx.hidden, 1);
        EXPECT_TRUE(fx.app.DisplayAlerts);
    }
}

TEST(PaperRunLedger, AStoppedLedgerTellsItsOwnMessageAndEndsTheRunSilently) {
    RunFixture fx;
    writeBalanceSheet(*fx.book, levelOne(names({"库存现金"})));
    Family f = fx.family(QStringLiteral("01"));
    QStringList told;
    std::vector<ledgers::LedgerBuildRequest> asked;
    f.members[0].procedure = [](audit::PaperRun& run) {
        ledgers::LedgerBuildRequest r = run.ledger;
        audit::setRequestAccount(r, run.account(run.accountRow.value(QStringLiteral("货币资金"))));
        r.startYear = r.endYear = run.auditYear();
        run.requestLedger(r);
    };
    audit::RunRequest q = fx.request(f);
    q.talk.show = [&](const QString& t, int flags, const QString&) {
        EXPECT_EQ(flags, ui::vbOKOnly | ui::vbSystemModal);
        told << t;
        return int(ui::vbOK);
    };
    q.buildLedger = [&](sheet::Workbook&, const ledgers::LedgerBuildRequest& r) {
        asked.push_back(r);
        ledgers::LedgerBuild b;
        b.stop = ui::Stop{QStringLiteral("科目1001在2025年没有凭证"), 0};
        return b;
    };
    const audit::RunOutcome o = audit::generatePapers(q);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].account, QStringLiteral("1001          库存现金"));
    EXPECT_EQ(asked[0].accountCode, QStringLiteral("1001"));   // the code as the snapshot holds it, not read back
    EXPECT_EQ(asked[0].startYear, 2025);
    EXPECT_EQ(told, QStringList{QStringLiteral("科目1001在2025年没有凭证")});
    EXPECT_FALSE(o.completed);
    EXPECT_TRUE(o.message.isEmpty());
    EXPECT_TRUE(o.showWindowAgain);
    ASSERT_TRUE(o.run.lastLedger.has_value());
    EXPECT_EQ(o.run.lastLedger->endYear, 2025);
    EXPECT_TRUE(fx.filesLeft().isEmpty());
}
