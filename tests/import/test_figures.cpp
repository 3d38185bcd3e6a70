// 开始导入 as the window runs it (the program's pause question and tidy-up) on a blank account
// set, with a balance table and a journal as real exports bring them: item codes in the
// journal's names that are account codes too, a row of both a debit and a credit, a voucher out
// by a cent, an account the balance table lacks, accounts whose preset side the name rules
// would turn. Every account's January opening, debits, credits and closing in the imported set
// are compared with the source's.

#include "monthreport.h"

#include "app/core/appstate.h"
#include "app/core/attach.h"
#include "import/fullimport.h"
#include "import/importnotes.h"
#include "import/messages.h"
#include "import/preparebalance.h"
#include "import/state.h"
#include "import/ui/runcommands.h"
#include "platform/sheet/model.h"
#include "platform/ui/core/dialogs.h"
#include "platform/ui/form.h"
#include "stagedsheet.h"
#include "import/tidyup.h"
#include "sheetlayout/cells.h"
#include "sheetlayout/codestructure.h"
#include "sheetlayout/layout.h"
#include "templates/charts.h"
#include "workbook/vouchers/closing.h"
#include "workbook/vouchers/inserter.h"
#include "workbook/vouchers/numbering.h"

#include <QDir>
#include <gtest/gtest.h>

using importtest::Row;

namespace {

// One account of the source balance table: its net opening (debit − credit) in cents.
struct SourceAccount {
    const char* code;
    const char* name;
    qint64 opening;
};

const std::vector<SourceAccount> kChart = {
    {"1001", "库存现金", 500000},
    {"1002", "银行存款", 49100050},
    {"100201", "工商银行", 49100050},
    {"1122", "应收账款", 0},
    {"1125", "坏账准备", -30000},
    {"1407", "商品进销差价", -120000},
    {"2221", "应交税费", 8655893},
    {"222101", "应交增值税", 8655893},
    {"22210101", "进项税额", 8655893},
    {"3001", "实收资本", -60000000},
    {"3104", "利润分配", 1894057},
    {"5001", "主营业务收入", 0},
    {"5602", "管理费用", 0},
    {"560201", "办公费", 0},
};

struct JournalRow {
    const char* date;
    const char* number;
    const char* code;
    const char* name;
    qint64 debit, credit;   // cents; 0 leaves the cell empty
};

// 560201's row of both sides, 记-4 out by a cent, 560299 not in the chart.
std::vector<JournalRow> journal(bool itemCodes) {
    const char* sale = itemCodes ? "主营业务收入-[1002]客户甲" : "主营业务收入-客户甲";
    const char* due = itemCodes ? "应收账款-[3001]客户乙" : "应收账款-客户乙";
    return {
        {"2025-01-05", "1", "100201", "银行存款-工商银行", 100000, 0},
        {"2025-01-05", "1", "5001", sale, 0, 100000},
        {"2025-01-06", "2", "1122", due, 50000, 0},
        {"2025-01-06", "2", "5001", "主营业务收入-客户乙", 0, 50000},
        {"2025-01-09", "3", "560201", "管理费用-办公费", 289231, 63215},
        {"2025-01-09", "3", "100201", "银行存款-工商银行", 0, 226016},
        {"2025-01-12", "4", "1001", "库存现金", 10000, 0},
        {"2025-01-12", "4", "100201", "银行存款-工商银行", 0, 9999},
        {"2025-01-15", "5", "560299", "管理费用-其他", 5000, 0},
        {"2025-01-15", "5", "1001", "库存现金", 0, 5000},
    };
}

QString money(qint64 cents) { return cents ? QString::number(double(cents) / 100.0, 'f', 2) : QString(); }


std::vector<Row> journalRows(const std::vector<JournalRow>& lines) {
    std::vector<Row> rows{{"日期", "凭证号", "摘要", "科目编码", "科目名称", "借方", "贷方"}};
    for (const JournalRow& l : lines) rows.push_back({QStringLiteral("'") + l.date, l.number, "摘要", l.code, l.name, money(l.debit), money(l.credit)});
    return rows;
}

struct Figures {
    qint64 opening = 0, debit = 0, credit = 0, closing = 0;   // nets: debit − credit
    bool operator==(const Figures&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Figures& f) {
    return os << "opening " << f.opening << " debit " << f.debit << " credit " << f.credit << " closing " << f.closing;
}

// The source's figures of every account it names: the opening from the balance table, the
// month's sums from the journal, an account taking its sub-accounts' lines.
std::map<QString, Figures> sourceFigures(const std::vector<JournalRow>& lines) {
    std::map<QString, Figures> out;
    for (const SourceAccount& a : kChart) out[QString::fromUtf8(a.code)].opening = a.opening;
    for (const JournalRow& l : lines) out[QString::fromUtf8(l.code)];
    for (auto& [code, f] : out) {
        for (const JournalRow& l : lines)
            if (QString::fromUtf8(l.code).startsWith(code)) {
                f.debit += l.debit;
                f.credit += l.credit;
            }
        f.closing = f.opening + f.debit - f.credit;
    }
    return out;
}

// The balance table as the other program exports it: the month's sums beside the openings,
// and the closings (the journal's 560299 has no row of its own).
std::vector<Row> balanceRows(const std::vector<JournalRow>& lines) {
    const std::map<QString, Figures> figures = sourceFigures(lines);
    auto side = [](qint64 net, bool debit) { return debit ? (net > 0 ? money(net) : QString()) : (net < 0 ? money(-net) : QString()); };
    std::vector<Row> rows{{"科目编码", "科目名称", "期初借方", "期初贷方", "本期借方", "本期贷方", "期末借方", "期末贷方"}};
    for (const SourceAccount& a : kChart) {
        const Figures& f = figures.at(QString::fromUtf8(a.code));
        rows.push_back({a.code, a.name, side(f.opening, true), side(f.opening, false), money(f.debit), money(f.credit), side(f.closing, true),
                        side(f.closing, false)});
    }
    return rows;
}

std::map<QString, Figures> importedFigures(sheet::Workbook& wb) {
    const balances::BalanceReport r = zt::test::monthReport(wb, 1);
    EXPECT_TRUE(r.ok());
    std::map<QString, Figures> out;
    for (const balances::BalanceRow& row : r.rows) {
        if (row.kind != balances::RowKind::Account) continue;
        const balances::BalanceFigures& f = row.figures;
        out[row.code] = {f.openingDebit.cents() - f.openingCredit.cents(), f.periodDebit.cents(), f.periodCredit.cents(),
                         f.closingDebit.cents() - f.closingCredit.cents()};
    }
    return out;
}

int chartRow(const sheet::Worksheet& chart, const QString& code) {
    for (int r = layout::kFirstDataRow; r <= 200; ++r)
        if (layout::cellText(chart.valueAt(r, layout::ccCode)) == code) return r;
    return 0;
}

struct Imported {
    sheet::Workbook* wb = nullptr;
    import::RunOutcome outcome;
    QStringList messages;
    int pauses = 0;
};

// 开始导入 on a fresh blank set of `blank` staged with the two tables, every question answered 是.
Imported runImport(const std::vector<Row>& balance, const std::vector<Row>& journal,
                   const QString& blank = QStringLiteral("01reruzirizedudo2010.xlsm")) {
    sheet::Application& xl = app::spreadsheetApplication();
    while (xl.WorkbooksCount() > 0) xl.closeWorkbook(xl.Workbooks(1));
    app::resetState();
    import::resetState();
    Imported out;
    out.wb = xl.Open(QDir(qEnvironmentVariable("ZT_BIN_DIR")).filePath(QStringLiteral("templates/") + blank));
    importtest::fillRows(*out.wb->Sheets(import::text::kStagedBalanceSheet), balance);
    importtest::fillRows(*out.wb->Sheets(import::text::kStagedJournalSheet), journal);
    app::attachWorkbook(out.wb);
    ui::ScriptedAnswerer answers;
    out.outcome = importui::startImport(import::fullImportParts({[] { return 0.5; }, import::importTidyUp()}));
    out.messages = answers.messages();
    for (const ui::ShownDialog& d : answers.shown()) out.pauses += d.title == import::kPauseTitle;
    return out;
}

Imported runImport(const std::vector<JournalRow>& lines) { return runImport(balanceRows(lines), journalRows(lines)); }

} // namespace

// The item codes [1002] and [3001] in the journal's names are the customers', beside the names
// 客户甲 and 客户乙: the accounts 1002 银行存款 and 3001 实收资本, which share the codes, are not
// marked as item detail, there is no pause, and every account is imported as before.
TEST(ImportFigures, EveryAccountsFiguresAreTheSourcesMarkedRowsOrNot) {
    for (const bool itemCodes : {false, true}) {
        SCOPED_TRACE(itemCodes ? "item codes in the names" : "plain names");
        const std::vector<JournalRow> lines = journal(itemCodes);
        const Imported got = runImport(lines);
        ASSERT_TRUE(got.outcome.completed) << qPrintable(got.outcome.stoppedAt) << qPrintable(got.messages.join(QLatin1Char('\n')));
        EXPECT_EQ(got.pauses, 0);
        const std::map<QString, Figures> expected = sourceFigures(lines);
        const std::map<QString, Figures> imported = importedFigures(*got.wb);
        for (const auto& [code, f] : expected) {
            const auto it = imported.find(code);
            ASSERT_NE(it, imported.end()) << qPrintable(code);
            EXPECT_EQ(it->second, f) << qPrintable(code);
        }
        EXPECT_EQ(imported.size(), expected.size());
        // the bank's lines carry its name under 银行存款, which the chart holds
        const sheet::Worksheet& vouchers = *got.wb->Sheets(layout::kVoucherSheet);
        EXPECT_EQ(vouchers.valueAt(3, layout::vcName).asText(), QStringLiteral("银行存款-工商银行"));
        const sheet::Worksheet& chart = *got.wb->Sheets(layout::kChartSheet);
        const int bank = chartRow(chart, QStringLiteral("1002"));
        ASSERT_GT(bank, 0);
        EXPECT_EQ(chart.valueAt(bank, layout::ccName).asText(), QStringLiteral("银行存款"));
    }
}

// The journal's row of both sides is two lines of 记-3, the debit first; the completion message
// tells of it, of 记-4 out by a cent (headed by the data check's word on it) and of 560299, which the
// category refresh added.
TEST(ImportFigures, TheCompletionMessageListsWhatTheUserShouldCheck) {
    const Imported got = runImport(journal(false));
    ASSERT_TRUE(got.outcome.completed) << qPrintable(got.messages.join(QLatin1Char('\n')));
    const QString& done = got.outcome.message;
    EXPECT_EQ(got.messages.last(), done);
    // 记-4 out by a cent is a voucher the data check refuses: it heads the message as the check names it
    EXPECT_TRUE(done.startsWith(QStringLiteral("导入结束，但导入后的账套通不过数据检查：\n    凭证表 第 10 行 所在的凭证组可能借贷不平。"))) << qPrintable(done);
    EXPECT_FALSE(done.contains(import::text::kImportDone)) << qPrintable(done);
    EXPECT_TRUE(done.contains(QStringLiteral("有 1 行同时有借方和贷方金额，每行已拆为同一凭证的两行（先借方，后贷方）：第 6 行。"))) << qPrintable(done);
    EXPECT_TRUE(done.contains(QStringLiteral("有 1 张凭证借贷不平"))) << qPrintable(done);
    EXPECT_TRUE(done.contains(QStringLiteral("2025-01-12 记-4（序时账导入用第 8 行起）：借方 100.00，贷方 99.99，差额 0.01（借方大于贷方）"))) << qPrintable(done);
    EXPECT_TRUE(done.contains(QStringLiteral("1 个科目已添加到科目设置表"))) << qPrintable(done);
    EXPECT_TRUE(done.contains(QStringLiteral("\n    560299 "))) << qPrintable(done);
    EXPECT_FALSE(got.wb->findSheet(import::kNotesSheet));   // short lists: the message holds them

    const sheet::Worksheet& vouchers = *got.wb->Sheets(layout::kVoucherSheet);
    // rows 7 and 8 of 凭证表: 560201's debit, then its credit
    EXPECT_EQ(vouchers.valueAt(7, layout::vcNumber).asText(), QStringLiteral("记-3"));
    EXPECT_EQ(vouchers.valueAt(8, layout::vcNumber).asText(), QStringLiteral("记-3"));
    EXPECT_EQ(vouchers.valueAt(7, layout::vcDebit).asNumber(), 2892.31);
    EXPECT_TRUE(vouchers.valueAt(7, layout::vcCredit).isEmpty());
    EXPECT_TRUE(vouchers.valueAt(8, layout::vcDebit).isEmpty());
    EXPECT_EQ(vouchers.valueAt(8, layout::vcCredit).asNumber(), 632.15);
}

// A line left out of the journal, the balance table stating the whole journal's figures: the
// window's last message names the account that differs instead of 导入完成, and the run is no
// failure (the set is imported, for the user to look).
TEST(ImportFigures, TheWindowNamesTheAccountsThatDifferFromTheExport) {
    std::vector<JournalRow> lines = journal(false);
    const std::vector<Row> balance = balanceRows(lines);
    lines.erase(lines.begin() + 2);   // 1122's debit of 记-2
    const Imported got = runImport(balance, journalRows(lines));
    ASSERT_TRUE(got.outcome.completed) << qPrintable(got.messages.join(QLatin1Char('\n')));
    EXPECT_TRUE(got.outcome.differsFromExport);
    const QString& shown = got.messages.last();
    EXPECT_EQ(shown, got.outcome.message);
    EXPECT_TRUE(shown.startsWith(QStringLiteral("导入结束，但导入后的余额与余额表不符：按序时账 2025 年 1 月末核对，余额表的 14 个科目中有 1 个不同")))
        << qPrintable(shown);
    EXPECT_TRUE(shown.contains(QStringLiteral("\n    1122 应收账款：期末余额 借 500.00，导入后 平；本期借方 500.00，导入后 0.00\n"))) << qPrintable(shown);
    EXPECT_EQ(app::state().flags.g_stepFailed, 0);
}

// An account the preset chart holds under the same name keeps the preset's side, whatever the
// name rules say; the others follow the name rules.
TEST(ImportFigures, PresetAccountsKeepThePresetSide) {
    const Imported got = runImport(journal(false));
    ASSERT_TRUE(got.outcome.completed) << qPrintable(got.messages.join(QLatin1Char('\n')));
    const sheet::Worksheet& chart = *got.wb->Sheets(layout::kChartSheet);
    struct Case {
        const char* code;
        const char* side;
    };
    // 1125 and 22210101 stand on the debit side in the small-enterprise preset, 1407 on the
    // credit side; 1001 and 2221 agree with the rules anyway
    for (const Case& c : {Case{"1125", "借"}, Case{"1407", "贷"}, Case{"22210101", "借"}, Case{"1001", "借"}, Case{"2221", "贷"}}) {
        const int row = chartRow(chart, QString::fromUtf8(c.code));
        ASSERT_GT(row, 0) << c.code;
        EXPECT_EQ(chart.valueAt(row, layout::ccDirection).asText(), QString::fromUtf8(c.side)) << c.code;
    }
}

// A balance table of plain codes (1002, 100201) with a journal whose code cells write the
// dotted code with the name after it, glued or after a tab or a full-width blank: every line
// lands on 100201, as one after an ASCII blank does.
TEST(ImportFigures, ADottedJournalCodeWithItsNameKeepsItsAccount) {
    const std::vector<Row> balance{{"科目编码", "科目名称", "期初借方", "期初贷方", "本期借方", "本期贷方", "期末借方", "期末贷方"},
                                   {"1001", "库存现金", "100"},
                                   {"1002", "银行存款", "100"},
                                   {"100201", "工商银行", "100"}};
    const std::vector<Row> journal{{"日期", "凭证号", "摘要", "科目编码", "科目名称", "借方", "贷方"},
                                   {"'2025-01-10", "1", "x", "1002.01工商银行", "银行存款-工商银行", "1", ""},
                                   {"", "", "", "1002.01\t工商银行", "银行存款-工商银行", "2", ""},
                                   {"", "", "", QStringLiteral("1002.01\u3000工商银行"), "银行存款-工商银行", "4", ""},
                                   {"", "", "", "1002.01 工商银行", "银行存款-工商银行", "8", ""},
                                   {"", "", "", "1001", "库存现金", "", "15"}};
    const Imported got = runImport(balance, journal);
    ASSERT_TRUE(got.outcome.completed) << qPrintable(got.messages.join(QLatin1Char('\n')));
    const std::map<QString, Figures> imported = importedFigures(*got.wb);
    EXPECT_EQ(imported.at(QStringLiteral("100201")).debit, 1500);
    EXPECT_EQ(imported.at(QStringLiteral("1002")).debit, 1500);   // its child's, none of its own
    const sheet::Worksheet& vouchers = *got.wb->Sheets(layout::kVoucherSheet);
    for (int r = 3; r <= 6; ++r) EXPECT_EQ(layout::cellText(vouchers.valueAt(r, layout::vcCode)).toStdString(), "100201") << r;
}

// The tidy-up commands run on the set the run is given, not on the program's attached one:
// with no account set attached at all, the whole import comes out as through the window, and
// each step leaves its own result on the run while the caller's column map stays as it was.
TEST(ImportFigures, TheTidyUpWorksOnTheGivenSetWithoutTheProgramState) {
    const std::vector<JournalRow> lines = journal(false);
    const Imported window = runImport(lines);
    ASSERT_TRUE(window.outcome.completed);
    const std::map<QString, Figures> throughWindow = importedFigures(*window.wb);

    sheet::Application xl;
    app::resetState();
    import::resetState();
    sheet::Workbook* wb = xl.Open(QDir(qEnvironmentVariable("ZT_BIN_DIR")).filePath(QStringLiteral("templates/01reruzirizedudo2010.xlsm")));
    importtest::fillRows(*wb->Sheets(import::text::kStagedBalanceSheet), balanceRows(lines));
    importtest::fillRows(*wb->Sheets(import::text::kStagedJournalSheet), journalRows(lines));
    ASSERT_EQ(app::state().link.g_workbook, nullptr);
    ui::ScriptedAnswerer answers;
    import::ImportColumnMap map;
    map.jnlDateCol = 9;   // left by an earlier 测试: the run works on its own copy
    import::ImportRun run(wb, map, ui::facadeTalk());
    const import::RunOutcome out = import::runImportSteps(
        import::importSteps(import::fullImportParts({[] { return 0.5; }, import::importTidyUp()})), run);
    ASSERT_TRUE(out.completed) << qPrintable(out.stoppedAt) << qPrintable(answers.messages().join(QLatin1Char('\n')));
    EXPECT_EQ(out.message, window.outcome.message);
    EXPECT_EQ(importedFigures(*wb), throughWindow);
    EXPECT_EQ(wb->Sheets(layout::kVoucherSheet)->valueAt(3, layout::vcName).asText(), QStringLiteral("银行存款-工商银行"));
    // the typed results of the tidying and the preparation, and the recogniser's map
    ASSERT_TRUE(run.tidied.has_value());
    ASSERT_TRUE(run.prepared.has_value());
    EXPECT_EQ(run.prepared->balCodeCol, 1);
    EXPECT_GT(run.prepared->balLastRow, run.prepared->balHeaderRow);
    EXPECT_EQ(map.jnlDateCol, 9);
    EXPECT_GT(run.columns.jnlDateCol, 0);
    EXPECT_FALSE(run.failed);
    EXPECT_EQ(app::state().flags.g_stepFailed, 0);
}

// Every first-level account of each system's preset chart, named as the preset names it, comes
// in with the preset's category and side, whatever the name lists would say (4403 机械作业 is
// a cost account, the government's 4001 财政拨款收入 an income one), and a lower level beneath
// with its first level's (the government's 300101 under 3001 累计盈余 is 净资产类, a category
// the first digit does not know). The month's closing then leaves 4403 where its line put it:
// only profit-and-loss accounts are closed.
TEST(ImportFigures, PresetFirstLevelAccountsKeepThePresetsCategoryAndSide) {
    struct System {
        int code;
        const char* blank;
    };
    // lower levels the presets lack, with the category and side they come in with
    struct Lower {
        int system;
        const char *code, *name, *category, *side;
    };
    const Lower lower[] = {
        {20, "300101", "本年转入", "净资产类", "贷"},
        {20, "310101", "职工福利基金", "净资产类", "贷"},
        {0, "160201", "房屋", "资产类", "贷"},             // under 累计折旧: its side, not the digit's
        {0, "160101", "减值准备", "资产类", "贷"},         // an allowance under an asset
        {0, "440301", "挖掘机", "成本类", "借"},
    };
    for (const System& s : {System{0, "01reruzirizedudo2010.xlsm"}, System{10, "11moshushujubiao2010.xlsm"},
                            System{20, "21moshushujubiao2010.xlsm"}, System{30, "31moshushujubiao2010.xlsm"}}) {
        SCOPED_TRACE(s.code);
        std::vector<Row> balance{{"科目编码", "科目名称", "期初借方", "期初贷方", "本期借方", "本期贷方", "期末借方", "期末贷方"}};
        std::vector<tpl::ChartRow> firstLevel;
        for (const tpl::ChartRow& r : tpl::presetChart(s.code))
            if (r[1] == QStringLiteral("1")) {
                firstLevel.push_back(r);
                balance.push_back({r[0], r[2], "0"});
                for (const Lower& l : lower)
                    if (l.system == s.code && QString::fromUtf8(l.code).startsWith(r[0])) balance.push_back({l.code, l.name, "0"});
            }
        ASSERT_GT(firstLevel.size(), 20u);
        const QString a = firstLevel[0][0], b = firstLevel[1][0];
        std::vector<Row> journal{{"日期", "凭证号", "摘要", "科目编码", "科目名称", "借方", "贷方"}};
        if (s.code == 0)
            journal.insert(journal.end(), {{"'2025-01-10", "1", "机械作业", "4403", "机械作业", "1000", ""},
                                           {"'2025-01-10", "1", "机械作业", "1002", "银行存款", "", "1000"},
                                           {"'2025-01-20", "2", "销售", "1002", "银行存款", "500", ""},
                                           {"'2025-01-20", "2", "销售", "5001", "主营业务收入", "", "500"}});
        else
            journal.insert(journal.end(), {{"'2025-01-10", "1", "转存", a, firstLevel[0][2], "100", ""},
                                           {"'2025-01-10", "1", "转存", b, firstLevel[1][2], "", "100"}});
        const Imported got = runImport(balance, journal, QString::fromUtf8(s.blank));
        ASSERT_TRUE(got.outcome.completed) << qPrintable(got.outcome.stoppedAt) << qPrintable(got.messages.join(QLatin1Char('\n')));
        const sheet::Worksheet& chart = *got.wb->Sheets(layout::kChartSheet);
        for (const tpl::ChartRow& r : firstLevel) {
            const int row = chartRow(chart, r[0]);
            ASSERT_GT(row, 0) << qPrintable(r[0]);
            EXPECT_EQ(chart.valueAt(row, layout::ccCategory).asText().toStdString(), r[3].toStdString()) << qPrintable(r[0] + r[2]);
            EXPECT_EQ(chart.valueAt(row, layout::ccDirection).asText().toStdString(), r[4].toStdString()) << qPrintable(r[0] + r[2]);
        }
        for (const Lower& l : lower) {
            if (l.system != s.code) continue;
            const int row = chartRow(chart, QString::fromUtf8(l.code));
            ASSERT_GT(row, 0) << l.code;
            EXPECT_EQ(chart.valueAt(row, layout::ccCategory).asText().toStdString(), std::string(l.category)) << l.code;
            EXPECT_EQ(chart.valueAt(row, layout::ccDirection).asText().toStdString(), std::string(l.side)) << l.code;
        }
        if (s.code != 0) continue;

        // January closed: 5001's credit goes to 本年利润, 4403's debit stays
        sheet::Workbook& wb = *got.wb;
        vouchers::closing::MonthRequest m;
        m.yearText = QStringLiteral("2025");
        m.monthText = QStringLiteral("1");
        m.word = vouchers::numbering::configuredWord(wb);
        accounting::CodeStructure cs;
        layout::readCodeStructure(wb, cs);
        m.balances.levelDigits = cs.levelDigits;
        m.balances.levelNumber = cs.levelNumber;
        m.systemCode = 0;
        m.lastVoucherRow = vouchers::VoucherRows::firstGapRow(*wb.Sheets(layout::kVoucherSheet));
        ui::ScriptedAnswerer answers;
        const vouchers::closing::Outcome closed = vouchers::closing::closeMonth(wb, m);
        ASSERT_TRUE(closed.written) << (closed.stop ? qPrintable(closed.stop->message) : "");
        const std::map<QString, Figures> after = importedFigures(wb);
        EXPECT_EQ(after.at(QStringLiteral("4403")).closing, 100000);
        EXPECT_EQ(after.at(QStringLiteral("5001")).closing, 0);
        EXPECT_EQ(after.at(QStringLiteral("3103")).closing, -50000);
    }
}

// A chart numbered otherwise than the preset (the enterprise standard's 4001 实收资本, 5101 制造费用
// where the small-enterprise preset has 4001 生产成本, 5101 公允价值变动损益) takes nothing of the
// preset for those first-level codes: the names decide, as for codes the preset lacks. A
// lower-level code of the preset keeps the preset's side under any name: other programs export
// 22210101 as 进项税, which 应交税费 would put on the credit side.
TEST(ImportFigures, APresetCodeUnderAnotherNameGoesByItsNameAtTheFirstLevelOnly) {
    struct Case {
        const char *code, *name, *category, *side;
    };
    const Case cases[] = {
        {"1001", "库存现金", "资产类", "借"},          {"1231", "坏账准备", "资产类", "贷"},
        {"4001", "实收资本", "权益类", "贷"},          {"4101", "盈余公积", "权益类", "贷"},
        {"5001", "生产成本", "成本类", "借"},          {"5101", "制造费用", "成本类", "借"},
        {"6001", "主营业务收入", "损益类", "贷"},      {"6602", "管理费用", "损益类", "借"},
        {"2221", "应交税费", "负债类", "贷"},          {"222101", "应交增值税", "负债类", "贷"},
        {"22210101", "进项税", "负债类", "借"},        {"22210105", "销项税", "负债类", "贷"},
        // the same lower code in another chart for an account of the other flow
        {"5603", "财务费用", "损益类", "借"},          {"560301", "利息费用", "损益类", "借"},
    };
    std::vector<Row> balance{{"科目编码", "科目名称", "期初借方", "期初贷方", "本期借方", "本期贷方", "期末借方", "期末贷方"}};
    for (const Case& c : cases) balance.push_back({c.code, c.name, "0"});
    const std::vector<Row> journal{{"日期", "凭证号", "摘要", "科目编码", "科目名称", "借方", "贷方"},
                                   {"'2025-01-10", "1", "x", "6602", "管理费用", "1", ""},
                                   {"'2025-01-10", "1", "x", "1001", "库存现金", "", "1"}};
    const Imported got = runImport(balance, journal);
    ASSERT_TRUE(got.outcome.completed) << qPrintable(got.messages.join(QLatin1Char('\n')));
    const sheet::Worksheet& chart = *got.wb->Sheets(layout::kChartSheet);
    for (const Case& c : cases) {
        const int row = chartRow(chart, QString::fromUtf8(c.code));
        ASSERT_GT(row, 0) << c.code;
        EXPECT_EQ(chart.valueAt(row, layout::ccCategory).asText().toStdString(), std::string(c.category)) << c.code;
        EXPECT_EQ(chart.valueAt(row, layout::ccDirection).asText().toStdString(), std::string(c.side)) << c.code;
    }
}

// A stop over a cell of 余额表导入用 names it where the user's sheet had it, not only where the
// tidying and the preparation moved it: they delete blank top rows, rows without amounts and a
// currency column that only says 人民币, and insert 级次 and 是否辅助核算代码. The window keeps
// their changes after the stop, so the message names the cell as the user now sees it too,
// and the cell it names there holds what the message quotes.
TEST(ImportFigures, AStopNamesTheCellAsTheUsersSheetHasIt) {
    struct Case {
        const char* what;
        int blankTop;       // empty rows above the header
        bool currency;      // a 币别 column of 人民币 after the names
        QString bad;        // the cell given "abc", as the user's sheet has it; empty: none
        int repeatRow;      // the row repeating the code of the row above; 0: none
        const char* said;
        bool dotted = false;   // 1001, then 1001.01 … under it: the renumbering's stops
        QString now = {};      // where the sheet holds "abc" after the stop
    };
    const Case cases[] = {
        {"opening cell", 0, false, QStringLiteral("C10"), 0, "工作表“余额表导入用”的 C10（整理后为 E9） 单元格的内容“abc”不是数字", false,
         QStringLiteral("E9")},
        {"below a deleted row", 0, false, QStringLiteral("C40"), 0, "工作表“余额表导入用”的 C40（整理后为 E39） 单元格", false,
         QStringLiteral("E39")},
        {"a repeated code", 0, false, QString(), 41, "的第 40 行（整理后为第 39 行）和第 41 行（整理后为第 40 行）重复出现"},
        {"blank rows on top", 2, false, QStringLiteral("C12"), 0, "工作表“余额表导入用”的 C12（整理后为 E9） 单元格", false, QStringLiteral("E9")},
        {"a currency column", 0, true, QStringLiteral("D10"), 0, "工作表“余额表导入用”的 D10（整理后为 E9） 单元格", false, QStringLiteral("E9")},
        {"a repeated dotted code", 0, false, QString(), 41, "【余额表导入用】第 40 行（整理后为第 39 行）和第 41 行（整理后为第 40 行）的科目代码都是 1001.38",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<Row> balance(std::size_t(c.blankTop));
        Row header{"科目编码", "科目名称", "期初借方", "期初贷方", "本期借方", "本期贷方", "期末借方", "期末贷方"};
        if (c.currency) header.insert(2, QStringLiteral("币别"));
        balance.push_back(header);
        const int first = c.blankTop + 2;
        for (int r = first; r < first + 48; ++r) {
            const int n = r - first - (r == c.repeatRow ? 1 : 0);
            const QString code = !c.dotted ? QString::number(1001 + n) : n == 0 ? QStringLiteral("1001")
                                                                              : QStringLiteral("1001.%1").arg(n, 2, 10, QLatin1Char('0'));
            Row row{code, QStringLiteral("科目%1").arg(n)};
            if (c.currency) row << QStringLiteral("人民币");
            // the fourth account has no amount: the tidying deletes its row
            if (r != first + 3) row << QStringLiteral("100") << QString() << QStringLiteral("1") << QString() << QStringLiteral("101");
            balance.push_back(row);
        }
        if (!c.bad.isEmpty()) {
            const int col = c.bad.at(0).unicode() - 'A';
            const int r = c.bad.mid(1).toInt();
            balance[std::size_t(r - 1)][col] = QStringLiteral("abc");
        }
        const std::vector<Row> journal{{"日期", "凭证号", "摘要", "科目编码", "科目名称", "借方", "贷方"},
                                       {"'2025-01-10", "1", "x", "1001", "科目0", "1", ""},
                                       {"'2025-01-10", "1", "x", "1002", "科目1", "", "1"}};
        const Imported got = runImport(balance, journal);
        EXPECT_FALSE(got.outcome.completed);
        EXPECT_TRUE(got.messages.join(QLatin1Char('\n')).contains(QString::fromUtf8(c.said))) << qPrintable(got.messages.join(QLatin1Char('\n')));
        if (!c.now.isEmpty()) {
            const sheet::Worksheet& staged = *got.wb->Sheets(import::text::kStagedBalanceSheet);
            EXPECT_EQ(staged.valueAt(c.now.mid(1).toInt(), c.now.at(0).unicode() - 'A' + 1).asText(), QStringLiteral("abc")) << qPrintable(c.now);
        }
    }
}
