// The audit papers end to end: every family that has paper procedures, run through the paper
// button's handler on the sample account set (January to March 2025) and on the audit fixture
// book, each with one seed. Whatever families are built take part: every check-table line is a
// line of its account's ledger of the audit year with its counter account, two runs with one
// seed give equal papers, and the papers pass the package check (and LibreOffice's
// recalculation, where it is installed). The equity and expense papers are checked against
// 科目余额表 cell by cell.
#include "fixture.h"
#include "programreset.h"

#include "app/core/appstate.h"
#include "app/core/attach.h"
#include "app/core/codestructure.h"
#include "app/core/hooks.h"
#include "audit/frame.h"
#include "audit/hooks.h"
#include "audit/papers_expenses.h"
#include "audit/procedures.h"
#include "audit/record.h"
#include "audit/state.h"
#include "audit/ui/handlers.h"
#include "platform/ui/core/dialogs.h"
#include "support/package_check.h"
#include "workbook/balances/ui/tablecommands.h"
#include "sheetlayout/cells.h"
#include "workbook/ledgers/counteraccounts.h"
#include "workbook/ledgers/output.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <optional>
#include <vector>
#include <cmath>

using namespace zt::test::audit;

namespace {

QString text(const sheet::CellValue& v) { return layout::cellText(v); }
QString text(sheet::Worksheet& ws, int r, int c) { return text(ws.Cells(r, c).Value()); }
double number(sheet::Worksheet& ws, const QString& cell) {
    const sheet::CellValue v = ws.RangeA1(cell).Value();
    return v.isNumber() ? v.asNumber() : vb::Val(text(v));
}
QString cents(double v) { return QString::number(std::round(std::fabs(v) * 100) / 100, 'f', 2); }

// The books and their cut-offs: the sample and the fixture book at 2025年3月31日, the sample at
// the end of February and the fixture book at the end of June 2024, the middle of a year whose
// later months hold lines.
enum class Book { Sample, Fixture, SampleFebruary, FixtureJune };

// The audit year and the cut-off's month of the book last attached.
struct CutOff {
    int year = 2025, month = 3;
};
CutOff attached;

// The account set attached as the program attaches it, with its 科目余额表 of January to the
// cut-off's month (the fixture book brings its own of March 2025), and the project record.
sheet::Workbook* attach(Book which, const zt::test::ScratchDir& dir) {
    resetProgram();
    QString path = QDir(qEnvironmentVariable("ZT_BIN_DIR")).filePath(QStringLiteral("templates/示例账套.xlsx"));
    if (which == Book::Fixture || which == Book::FixtureJune) {
        path = dir.file(QStringLiteral("fixture.xlsx"));
        if (!QFileInfo::exists(path)) {
            QString out;
            EXPECT_EQ(zt::test::runTool(QStringLiteral("booktool"), {QStringLiteral("generate-audit"), QStringLiteral(ZT_AUDIT_DATA), path}, &out), 0)
                << out.toStdString();
        }
    }
    sheet::Application& xl = app::spreadsheetApplication();
    sheet::Workbook* wb = xl.Open(path);
    ledgers::registerCounterAccountProcedure(xl);
    app::attachWorkbook(wb);
    app::AttachSpreadsheet();
    app::LoadCodeStructure(*wb);
    const int year = which == Book::FixtureJune ? 2024 : 2025;
    const int month = which == Book::FixtureJune ? 6 : which == Book::SampleFebruary ? 2 : 3;
    if (which != Book::Fixture) {
        app::AppState& st = app::state();
        st.period.g_reportYear = year;
        st.period.g_reportStartMonth = 1;
        st.period.g_reportEndMonth = month;
        st.flags.g_showAuxDetail = 1;
        balances::runAccountBalanceTable(st);
    }
    attached = {year, month};
    audit::state().g_auditInfo = completeRecord();
    audit::state().g_auditInfo[audit::afCutOffDate] =
        vb::Variant(QStringLiteral("%1年%2月%3日").arg(year).arg(month).arg(QDate(year, month, 1).daysInMonth()));
    return wb;
}

bool built(const audit::Family& f) {
    for (const audit::Member& m : f.members)
        if (m.procedure) return true;
    return false;
}

// Every visible sheet's used cells, as text, for the comparison of two runs.
QStringList cells(sheet::Workbook& papers) {
    QStringList out;
    for (int i = 1; i <= papers.SheetCount(); ++i) {
        sheet::Worksheet& ws = *papers.Sheets(i);
        if (ws.Visible() != sheet::xlSheetVisible) continue;
        const sheet::Block b = ws.UsedRange().Values();
        for (int r = 1; r <= b.rows(); ++r)
            for (int c = 1; c <= b.cols(); ++c)
                if (!b(r, c).isEmpty()) out << QStringLiteral("%1!%2,%3=%4").arg(ws.Name()).arg(r).arg(c).arg(text(b(r, c)));
    }
    return out;
}

struct PaperRunResult {
    audit::RunOutcome outcome;
    QStringList messages;
    QString saved;
};

PaperRunResult runFamily(const audit::Family& f, const zt::test::ScratchDir& dir, const QString& name) {
    ui::ScriptedAnswerer answers;
    audit::state().sampling = audit::Sampling();
    PaperRunResult r;
    r.outcome = auditui::runPaperFamily(app::state(), f, {{}, {}, 7, dir.path()});
    r.messages = answers.messages();
    if (r.outcome.papers) {
        r.saved = dir.file(name);
        r.outcome.papers->SaveAs(r.saved);
    }
    return r;
}

// The ledger lines (month, voucher, side, amount, counter account) of the account in snapshot
// row `row`, over the audit year up to the cut-off's month.
QSet<QString> ledgerLinesOf(const audit::RunOutcome& o, sheet::Workbook& book, int row) {
    audit::AuditLedgerRequest q;
    const ledgers::LedgerBuildRequest base = auditui::ledgerBase(app::state());
    q.code = o.run.snapshot.code(row);
    q.name = o.run.snapshot.name(row).trimmed();
    q.auditYear = attached.year;
    q.endMonth = attached.month;
    q.firstLevelLength = base.firstLevelLength;
    q.nextLevelDigits = base.nextLevelDigits;
    q.unitName = base.unitName;
    q.firstVoucherYear = base.firstVoucherYear;
    q.lastVoucherYear = base.lastVoucherYear;
    q.lastVoucherMonth = base.lastVoucherMonth;
    q.application = &app::spreadsheetApplication();
    QSet<QString> out;
    if (!audit::RequestAuditLedger(book, q).written) return out;
    sheet::Worksheet& ledger = *book.findSheet(ledgers::kDetailSheet);
    for (int r = 6; r <= ledger.UsedRange().area().r2; ++r) {
        if (text(ledger, r, 3).isEmpty()) continue;
        const double debit = number(ledger, QStringLiteral("E%1").arg(r)), credit = number(ledger, QStringLiteral("F%1").arg(r));
        const bool isDebit = debit != 0;
        out << QStringLiteral("%1|%2|%3|%4|%5").arg(text(ledger, r, 1), text(ledger, r, 3), isDebit ? QStringLiteral("借") : QStringLiteral("贷"),
                                                     cents(isDebit ? debit : credit), text(ledger, r, 9));
    }
    book.deleteSheetIfExists(ledgers::kDetailSheet);
    return out;
}

// The check tables' lines against the audit-year ledgers with their counter accounts. A table
// may hold the lines of more than its heading's account (the bank's copy of the cash table,
// one copy per inventory account, the cost lines under the depreciation), so a line must be a
// line of the heading account's ledger or of another level-1 account's.
void expectCheckLinesInLedgers(const audit::RunOutcome& o, sheet::Workbook& book) {
    std::optional<QSet<QString>> everyLedger;
    for (int i = 1; i <= o.papers->SheetCount(); ++i) {
        sheet::Worksheet& ws = *o.papers->Sheets(i);
        if (ws.Visible() != sheet::xlSheetVisible || text(ws, 9, 1) != QStringLiteral("检查情况：从明细账中抽取的凭证")) continue;
        const QString item = text(ws, 4, 1).mid(3);
        QStringList lines;
        for (int r = 12; !text(ws, r, 2).isEmpty() && r < 400; ++r)
            lines << QStringLiteral("%1|%2|%3|%4|%5").arg(text(ws, r, 1), text(ws, r, 2), text(ws, r, 4), cents(number(ws, QStringLiteral("F%1").arg(r))),
                                                            text(ws, r, 5));
        if (lines.isEmpty() || !o.run.accountRow.Exists(item)) continue;
        const QSet<QString> own = ledgerLinesOf(o, book, o.run.accountRow.value(item));
        for (const QString& l : lines) {
            if (own.contains(l)) continue;
            if (!everyLedger) {
                everyLedger.emplace();
                for (int row = 6; row <= o.run.snapshot.rowCount; ++row)
                    if (o.run.snapshot.levelOne(row)) *everyLedger += ledgerLinesOf(o, book, row);
            }
            EXPECT_TRUE(everyLedger->contains(l)) << ws.Name().toStdString() << ": " << l.toStdString();
        }
    }
}

// The equity papers against 科目余额表: each listed row's name and closing balance, the lead's
// unaudited figure the account's closing balance.
void expectEquityFromBalances(const audit::RunOutcome& o, sheet::Workbook& book) {
    sheet::Worksheet& balances = *book.Sheets(QStringLiteral("科目余额表"));
    const audit::BalanceSnapshot& s = o.run.snapshot;
    const std::pair<const char*, const char*> members[] = {{"实收资本", "QA"}, {"资本公积", "QB"}, {"盈余公积", "QC"}};
    for (const auto& [key, x] : members) {
        const QString lead = QString::fromUtf8(x);
        sheet::Worksheet& x1 = *o.papers->Sheets(lead + QStringLiteral("1"));
        sheet::Worksheet& x2 = *o.papers->Sheets(lead + QStringLiteral("2"));
        if (!o.run.accountRow.Exists(QString::fromUtf8(key))) {
            EXPECT_NE(o.papers->Sheets(lead)->Visible(), sheet::xlSheetVisible) << x;
            continue;
        }
        const int r0 = o.run.accountRow.value(QString::fromUtf8(key));
        std::vector<audit::ScheduleRow> rows = audit::scheduleRows(s.values, r0, s.rowCount);
        if (rows.empty()) rows.push_back({r0, 1});
        const int x2First = lead == QStringLiteral("QB") ? 17 : 10;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const int br = rows[i].snapshotRow;
            EXPECT_EQ(x1.Cells(11 + int(i), 1).Value(), balances.Cells(br, 2).Value()) << x;
            EXPECT_EQ(x1.Cells(11 + int(i), 2).Value(), balances.Cells(br, 10).Value()) << x;
            for (const auto& [c, bc] : {std::pair{2, 2}, {3, 4}, {4, 8}, {5, 7}, {6, 10}})
                EXPECT_EQ(x2.Cells(x2First + int(i), c).Value(), balances.Cells(br, bc).Value()) << x << " column " << c;
        }
        EXPECT_NEAR(number(*o.papers->Sheets(lead), QStringLiteral("B10")), s.amount(r0, layout::btClosingCredit).toDouble(), 0.005) << x;
    }
    // 未分配利润 as the balance sheet shows it: 本年利润 and 利润分配 (or 未分配利润), credit − debit
    ASSERT_TRUE(o.run.accountRow.Exists(QStringLiteral("未分配利润")));
    common::Amount line, opening;
    for (int r = layout::kBalanceTableFirstRow; r <= s.rowCount; ++r)
        if (s.levelOne(r) && (s.name(r).contains(QStringLiteral("本年利润")) || s.name(r).contains(QStringLiteral("利润分配")))) {
            line += s.amount(r, layout::btClosingCredit) - s.amount(r, layout::btClosingDebit);
            opening += s.amount(r, layout::btOpeningCredit) - s.amount(r, layout::btOpeningDebit);
        }
    o.papers->Calculate();
    EXPECT_EQ(o.papers->Sheets(QStringLiteral("QD"))->Visible(), sheet::xlSheetVisible);
    EXPECT_NEAR(number(*o.papers->Sheets(QStringLiteral("QD")), QStringLiteral("B10")), line.toDouble(), 0.005);
    EXPECT_NEAR(number(*o.papers->Sheets(QStringLiteral("QD1")), QStringLiteral("B10")), opening.toDouble(), 0.005);
}

// What the cover lists and the last message say of the papers the run did not make: a member's
// papers are named as not made, on the cover and in the message, exactly when its lead stays
// hidden.
void expectUnmadeNamed(const audit::Family& f, const audit::RunOutcome& o, const QString& message) {
    EXPECT_TRUE(message.startsWith(f.completionMessage)) << message.toStdString();
    sheet::Worksheet& bi = *o.papers->Sheets(QStringLiteral("BI"));
    for (const audit::Member& m : f.members) {
        const QString lead = m.papers.value(0);
        const bool hidden = o.papers->Sheets(lead)->Visible() != sheet::xlSheetVisible;
        EXPECT_EQ(message.contains(QStringLiteral("\r\n") + m.key + QStringLiteral("（") + lead + QStringLiteral("、")), hidden) << lead.toStdString();
        for (int r = 14; !text(bi, r, 1).isEmpty(); ++r) {
            if (!m.owns(text(bi, r, 1))) continue;
            EXPECT_EQ(text(bi, r, 2).contains(QStringLiteral("（未生成：")), hidden) << text(bi, r, 1).toStdString();
        }
    }
}

// The expense papers against 科目余额表: the listed names bare, each year's total its year-to-date
// debit, the summary the analysis's totals, the lead the account's year-to-date debit.
void expectExpensesFromBalances(const audit::RunOutcome& o) {
    const audit::BalanceSnapshot& s = o.run.snapshot;
    for (const auto& [key, x] : {std::pair{"销售费用", "SD"}, {"管理费用", "SE"}}) {
        const QString lead = QString::fromUtf8(x);
        if (!o.run.accountRow.Exists(QString::fromUtf8(key))) continue;
        const int r0 = o.run.accountRow.value(QString::fromUtf8(key));
        sheet::Worksheet& x1 = *o.papers->Sheets(lead + QStringLiteral("1"));
        sheet::Worksheet& x2 = *o.papers->Sheets(lead + QStringLiteral("2"));
        const std::vector<int> listed = audit::directSubAccountRows(s, r0, 2);
        double sum = 0;
        for (std::size_t i = 0; i < listed.size(); ++i) {
            const int r = 10 + int(i);
            EXPECT_EQ(text(x2, r, 1), s.name(listed[i]).trimmed()) << x;
            EXPECT_NEAR(number(x2, QStringLiteral("N%1").arg(r)), s.amount(listed[i], layout::btYearDebit).toDouble(), 0.005) << x << r;
            EXPECT_EQ(text(x1, r + 1, 1), text(x2, r, 1));
            EXPECT_NEAR(number(x1, QStringLiteral("B%1").arg(r + 1)), number(x2, QStringLiteral("N%1").arg(r)), 0.005);
            sum += number(x2, QStringLiteral("N%1").arg(r));
        }
        EXPECT_NEAR(sum, s.amount(r0, layout::btYearDebit).toDouble(), 0.005) << x;
        EXPECT_NEAR(number(*o.papers->Sheets(lead), QStringLiteral("B10")), s.amount(r0, layout::btYearDebit).toDouble(), 0.005) << x;
    }
}

class AllFamilies : public ::testing::TestWithParam<Book> {};

TEST_P(AllFamilies, PapersAgreeWithTheBooksAndRepeatForOneSeed) {
    zt::test::ScratchDir dir;
    // each first run's leads as the papers show them, for LibreOffice to recalculate at the end
    struct Lead {
        QString file, sheet;
        double shown;
    };
    std::vector<Lead> leads;
    QStringList saved;
    int ran = 0;
    for (const audit::Family& f : audit::families()) {
        if (!built(f)) continue;
        SCOPED_TRACE(f.id.toStdString());
        ++ran;
        sheet::Workbook* book = attach(GetParam(), dir);
        const PaperRunResult first = runFamily(f, dir, f.id + QStringLiteral("-1.xlsx"));
        ASSERT_TRUE(first.outcome.completed) << first.outcome.message.toStdString();
        expectUnmadeNamed(f, first.outcome, first.messages.last());
        const QStringList firstCells = cells(*first.outcome.papers);
        expectCheckLinesInLedgers(first.outcome, *book);
        if (f.id == QStringLiteral("04")) expectEquityFromBalances(first.outcome, *book);
        if (f.id == QStringLiteral("06")) expectExpensesFromBalances(first.outcome);
        const zt::test::CheckedFaults faults = zt::test::sortFaults(zt::test::checkPackage(first.saved));
        EXPECT_TRUE(faults.failing.isEmpty()) << faults.failing.join(QLatin1Char('\n')).toStdString();
        // read now: the second run replaces the first run's papers
        saved << first.saved;
        for (int i = 1; i <= first.outcome.papers->SheetCount(); ++i) {
            sheet::Worksheet& ws = *first.outcome.papers->Sheets(i);
            if (ws.Visible() == sheet::xlSheetVisible && text(ws, 8, 2) == QStringLiteral("期末未审数"))
                leads.push_back({QFileInfo(first.saved).fileName(), ws.Name(), number(ws, QStringLiteral("B10"))});
        }
        // the same seed on the same books: the same papers
        book = attach(GetParam(), dir);
        const PaperRunResult second = runFamily(f, dir, f.id + QStringLiteral("-2.xlsx"));
        ASSERT_TRUE(second.outcome.completed);
        EXPECT_EQ(cells(*second.outcome.papers), firstCells);
    }
    EXPECT_GE(ran, 2);   // at least the equity and expense families
    if (zt::test::haveLibreOffice()) {
        // LibreOffice recalculates the leads to the figures the papers show (every family's
        // papers in one run: a start of LibreOffice costs more than a conversion)
        QString log;
        const QString converted = dir.file(QStringLiteral("lo"));
        ASSERT_TRUE(zt::test::runLibreOffice(dir.path(), QStringList{QStringLiteral("--convert-to"), QStringLiteral("xlsx"), QStringLiteral("--outdir"), converted} + saved, &log))
            << log.toStdString();
        EXPECT_FALSE(leads.empty());
        sheet::Application reader;
        QHash<QString, sheet::Workbook*> opened;
        for (const Lead& l : leads) {
            sheet::Workbook*& lo = opened[l.file];
            if (!lo) lo = reader.Open(QDir(converted).filePath(l.file));
            EXPECT_NEAR(number(*lo->Sheets(l.sheet), QStringLiteral("B10")), l.shown, 0.005) << l.file.toStdString() << " " << l.sheet.toStdString();
        }
    }
    resetProgram();
}

INSTANTIATE_TEST_SUITE_P(Books, AllFamilies, ::testing::Values(Book::Sample, Book::Fixture, Book::SampleFebruary, Book::FixtureJune),
                         [](const auto& info) {
                             switch (info.param) {
                             case Book::Sample: return std::string("Sample");
                             case Book::Fixture: return std::string("Fixture");
                             case Book::SampleFebruary: return std::string("SampleFebruary");
                             case Book::FixtureJune: return std::string("FixtureJune");
                             }
                             return std::string();
                         });

// The sample's figures as the papers must show them.
TEST(SamplePapers, EquityAndExpenseFigures) {
    zt::test::ScratchDir dir;
    attach(Book::Sample, dir);
    const PaperRunResult equity = runFamily(*audit::familyById(QStringLiteral("04")), dir, QStringLiteral("04.xlsx"));
    ASSERT_TRUE(equity.outcome.completed);
    sheet::Workbook& e = *equity.outcome.papers;
    for (const auto& [lead, amount] : {std::pair{"QA", 1000000.0}, {"QC", 28600.0}}) {
        const QString x = QString::fromUtf8(lead);
        EXPECT_EQ(text(*e.Sheets(x + QStringLiteral("2")), 10, 2).trimmed(), x == QStringLiteral("QA") ? QStringLiteral("实收资本") : QStringLiteral("盈余公积"));
        EXPECT_DOUBLE_EQ(number(*e.Sheets(x + QStringLiteral("2")), QStringLiteral("F10")), amount);
        EXPECT_DOUBLE_EQ(number(*e.Sheets(x + QStringLiteral("1")), QStringLiteral("B11")), amount);
        EXPECT_DOUBLE_EQ(number(*e.Sheets(x), QStringLiteral("B10")), amount);
        // no movement in the year: no sample
        EXPECT_EQ(text(*e.Sheets(x + QStringLiteral("3")), 12, 1), QString());
    }
    // no 资本公积: QB stays hidden and is named; 未分配利润 is a sub-account of 利润分配 and the
    // year's profit still stands in 本年利润, which the balance sheet's line adds
    EXPECT_NE(e.Sheets(QStringLiteral("QB"))->Visible(), sheet::xlSheetVisible);
    EXPECT_EQ(equity.messages.last(),
              QStringLiteral("生成权益类底稿完成\r\n\r\n未生成的底稿：\r\n资本公积（QB、QB1、QB2、QB3）：科目余额表中没有资本公积一级科目"));
    sheet::Worksheet& qd1 = *e.Sheets(QStringLiteral("QD1"));
    EXPECT_EQ(e.Sheets(QStringLiteral("QD"))->Visible(), sheet::xlSheetVisible);
    EXPECT_EQ(text(qd1, 12, 1).trimmed(), QStringLiteral("未分配利润"));
    EXPECT_EQ(text(qd1, 13, 1).trimmed(), QStringLiteral("本年利润"));
    EXPECT_DOUBLE_EQ(number(qd1, QStringLiteral("B10")), 96421.82);
    e.Calculate();
    EXPECT_NEAR(number(*e.Sheets(QStringLiteral("QD")), QStringLiteral("B10")), 96421.82 + 47535.51, 0.005);

    attach(Book::Sample, dir);
    const PaperRunResult expenses = runFamily(*audit::familyById(QStringLiteral("06")), dir, QStringLiteral("06.xlsx"));
    ASSERT_TRUE(expenses.outcome.completed);
    sheet::Workbook& x = *expenses.outcome.papers;
    sheet::Worksheet& sd2 = *x.Sheets(QStringLiteral("SD2"));
    const std::pair<const char*, double> selling[] = {{"职工薪酬", 48556}, {"广告费和业务宣传费", 8000}, {"折旧费", 9975}};
    double sum = 0;
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(text(sd2, 10 + i, 1), QString::fromUtf8(selling[i].first));
        EXPECT_DOUBLE_EQ(number(sd2, QStringLiteral("N%1").arg(10 + i)), selling[i].second);
        EXPECT_DOUBLE_EQ(number(*x.Sheets(QStringLiteral("SD1")), QStringLiteral("B%1").arg(11 + i)), selling[i].second);
        sum += number(sd2, QStringLiteral("N%1").arg(10 + i));
    }
    EXPECT_DOUBLE_EQ(sum, 66531);
    EXPECT_EQ(text(sd2, 13, 1), QString());
    sheet::Worksheet& se2 = *x.Sheets(QStringLiteral("SE2"));
    QStringList admin;
    for (int r = 10; r <= 16; ++r) admin << text(se2, r, 1);
    EXPECT_EQ(admin, (QStringList{QStringLiteral("职工薪酬"), QStringLiteral("办公费"), QStringLiteral("差旅费"), QStringLiteral("水电费"),
                                  QStringLiteral("业务招待费"), QStringLiteral("固定资产折旧"), QStringLiteral("其他费用")}));
    EXPECT_NEAR(number(se2, QStringLiteral("N28")), 101692.34, 0.005);
    // January's 办公费 and March's 差旅费 from the analysis ledger
    EXPECT_DOUBLE_EQ(number(se2, QStringLiteral("B11")), 1230);
    EXPECT_DOUBLE_EQ(number(se2, QStringLiteral("D12")), 1950);
    EXPECT_EQ(text(*x.Sheets(QStringLiteral("SE4")), 20, 1), QStringLiteral("截止日期：2025年3月31日"));
    EXPECT_TRUE(text(*x.Sheets(QStringLiteral("SD4")), 29, 1).startsWith(QStringLiteral("§1、样本选取方法：抽取资产负债表日2025年3月31日")));
    EXPECT_FALSE(text(*x.Sheets(QStringLiteral("SE3")), 12, 2).isEmpty());
    // the ledger options the run leaves: the debit analysis mode stays
    EXPECT_EQ(app::state().ledger.g_multiColumnMode, 1);
    EXPECT_EQ(app::state().ledger.g_ledgerFormat, 1);
    EXPECT_EQ(app::state().link.g_workbook->findSheet(ledgers::kDetailSheet), nullptr);
    resetProgram();
}

// A cut-off before the year's end: the papers read the year up to its month, as the balance
// table they are made from does. The sample under 2025年2月28日 with its February table:
// 管理费用's lead is the table's 66,846.56 of January and February, and no later month holds an
// analysis figure. The fixture book under 2024年6月30日 with its June table: FA2 lists the loans
// of February and June, not the repayment of December, and the lead is June's balance.
TEST(SamplePapers, ACutOffBeforeTheYearsEndReadsTheYearUpToIt) {
    zt::test::ScratchDir dir;
    attach(Book::SampleFebruary, dir);
    const PaperRunResult expenses = runFamily(*audit::familyById(QStringLiteral("06")), dir, QStringLiteral("06.xlsx"));
    ASSERT_TRUE(expenses.outcome.completed) << expenses.outcome.message.toStdString();
    sheet::Workbook& x = *expenses.outcome.papers;
    x.Calculate();
    EXPECT_NEAR(number(*x.Sheets(QStringLiteral("SE")), QStringLiteral("B10")), 66846.56, 0.005);
    for (const char* analysis : {"SD2", "SE2"}) {
        sheet::Worksheet& ws = *x.Sheets(QString::fromUtf8(analysis));
        for (int r = 10; !text(ws, r, 1).isEmpty() && text(ws, r, 1) != QStringLiteral("合计"); ++r)
            for (int c = 4; c <= 13; ++c) EXPECT_EQ(text(ws, r, c), QString()) << analysis << " " << r << "," << c;
    }

    attach(Book::FixtureJune, dir);
    const PaperRunResult liabilities = runFamily(*audit::familyById(QStringLiteral("03")), dir, QStringLiteral("03.xlsx"));
    ASSERT_TRUE(liabilities.outcome.completed) << liabilities.outcome.message.toStdString();
    sheet::Workbook& l = *liabilities.outcome.papers;
    l.Calculate();
    sheet::Worksheet& fa2 = *l.Sheets(QStringLiteral("FA2"));
    // date, borrowed, repaid (A11 reads 借款利息 once the interest is summed)
    QStringList listed;
    for (int r = 11; !text(fa2, r, 2).isEmpty(); ++r) listed << text(fa2, r, 2) + QLatin1Char('|') + text(fa2, r, 8) + QLatin1Char('|') + text(fa2, r, 10);
    EXPECT_EQ(listed, (QStringList{QStringLiteral("2024-02-5|200000|"), QStringLiteral("2024-06-5|100000|")}));
    const audit::BalanceSnapshot& s = liabilities.outcome.run.snapshot;
    const int loans = liabilities.outcome.run.accountRow.value(QStringLiteral("短期借款"));
    EXPECT_NEAR(s.amount(loans, layout::btClosingCredit).toDouble(), 300000, 0.005);
    EXPECT_NEAR(number(*l.Sheets(QStringLiteral("FA")), QStringLiteral("B10")), 300000, 0.005);
    resetProgram();
}

// The sample (January to March 2025) with its 科目余额表 of January to `month` and `cutOff` in
// the project record.
void attachSample(int month, const QString& cutOff, const zt::test::ScratchDir& dir) {
    attach(Book::SampleFebruary, dir);
    if (month != 2) {
        app::state().period.g_reportEndMonth = month;
        balances::runAccountBalanceTable(app::state());
    }
    attached = {2025, month};
    audit::state().g_auditInfo[audit::afCutOffDate] = vb::Variant(cutOff);
}

// The papers are of the month 科目余额表 is of: a cut-off of another month answered 是 (the
// window's answer) and a cut-off of a year alone on that year's December table read to the
// table's month; a year alone beside a table of another month is refused, naming both.
// 管理费用 of the sample: 66,846.56 to February, 101,692.34 to March and so to December.
TEST(SamplePapers, ThePapersAreOfTheBalanceTablesMonth) {
    const struct {
        int tableMonth;
        const char* cutOff;
        double admin;   // SE B10; 0: refused
    } cases[] = {
        {2, "2025年12月31日", 66846.56}, {2, "20251231", 66846.56}, {12, "2025年", 101692.34}, {12, "2025年度", 101692.34},
        {12, "2025", 101692.34},         {2, "2025年", 0},          {2, "2025年度", 0},          {12, "2026年", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.tableMonth) + " " + c.cutOff);
        zt::test::ScratchDir dir;
        const QString cutOff = QString::fromUtf8(c.cutOff);
        attachSample(c.tableMonth, cutOff, dir);
        const PaperRunResult r = runFamily(*audit::familyById(QStringLiteral("06")), dir, QStringLiteral("06.xlsx"));
        if (c.admin == 0) {
            EXPECT_FALSE(r.outcome.completed);
            EXPECT_EQ(r.outcome.papers, nullptr);
            EXPECT_EQ(r.messages, QStringList{audit::yearAloneCutOffMessage(cutOff, audit::YearMonth{2025, c.tableMonth})});
            EXPECT_TRUE(r.messages.value(0).contains(QStringLiteral("财务报表截止日“%1”").arg(cutOff))) << r.messages.value(0).toStdString();
            EXPECT_TRUE(r.messages.value(0).contains(QStringLiteral("截至 2025年%1月").arg(c.tableMonth))) << r.messages.value(0).toStdString();
            continue;
        }
        ASSERT_TRUE(r.outcome.completed) << r.outcome.message.toStdString();
        EXPECT_EQ(r.outcome.run.auditYear(), 2025);
        EXPECT_EQ(r.outcome.run.auditEndMonth(), c.tableMonth);
        sheet::Workbook& x = *r.outcome.papers;
        x.Calculate();
        EXPECT_NEAR(number(*x.Sheets(QStringLiteral("SE")), QStringLiteral("B10")), c.admin, 0.005);
        // no analysis figure after the table's month, no sampled line either
        sheet::Worksheet& se2 = *x.Sheets(QStringLiteral("SE2"));
        for (int row = 10; !text(se2, row, 1).isEmpty() && text(se2, row, 1) != QStringLiteral("合计"); ++row)
            for (int col = 2 + c.tableMonth; col <= 13; ++col) EXPECT_EQ(text(se2, row, col), QString()) << row << "," << col;
        sheet::Worksheet& se3 = *x.Sheets(QStringLiteral("SE3"));
        int sampled = 0;
        for (int row = 12; !text(se3, row, 2).isEmpty() && row < 400; ++row, ++sampled)
            EXPECT_LE(text(se3, row, 1), QStringLiteral("2025-%1").arg(std::min(c.tableMonth, 3), 2, 10, QLatin1Char('0'))) << row;
        EXPECT_GT(sampled, 0);
    }
    resetProgram();
}

TEST(BooktoolPapers, EquityAndExpensesOfTheFixtureBook) {
    zt::test::ScratchDir dir;
    QString out;
    const QString book = dir.file(QStringLiteral("book.xlsx"));
    ASSERT_EQ(zt::test::runTool(QStringLiteral("booktool"), {QStringLiteral("generate-audit"), QStringLiteral(ZT_AUDIT_DATA), book}, &out), 0) << out.toStdString();
    ASSERT_EQ(audit::saveRecord(dir.path(), completeRecord(), QString()), QString());
    const QString record = audit::recordPath(dir.path());
    for (const char* family : {"04", "06"}) {
        const QString papers = dir.file(QString::fromLatin1(family) + QStringLiteral(".xlsx"));
        ASSERT_EQ(zt::test::runTool(QStringLiteral("booktool"), {QStringLiteral("audit-papers"), book, QString::fromLatin1(family), papers,
                                                                QStringLiteral("--record"), record, QStringLiteral("--seed"), QStringLiteral("7")}, &out),
                  0)
            << out.toStdString();
    }
    sheet::Application app;
    sheet::Workbook* equity = app.Open(dir.file(QStringLiteral("04.xlsx")));
    // the fixture's capital (the opening, the increase from profit and the contributions in
    // kind) and the increase with its counter account in the check table
    EXPECT_DOUBLE_EQ(number(*equity->Sheets(QStringLiteral("QA")), QStringLiteral("B10")), 1535600);
    sheet::Worksheet& qa3 = *equity->Sheets(QStringLiteral("QA3"));
    int increase = 0;
    for (int r = 12; r < 60 && !increase; ++r)
        if (text(qa3, r, 2) == QStringLiteral("记-501")) increase = r;
    ASSERT_GT(increase, 0);
    EXPECT_EQ(text(qa3, increase, 5), QStringLiteral("利润分配"));
    EXPECT_EQ(equity->Sheets(QStringLiteral("QB"))->Visible(), sheet::xlSheetVisible);
    EXPECT_DOUBLE_EQ(number(*equity->Sheets(QStringLiteral("QB2")), QStringLiteral("D17")), 10000);
    sheet::Workbook* expenses = app.Open(dir.file(QStringLiteral("06.xlsx")));
    EXPECT_NEAR(number(*expenses->Sheets(QStringLiteral("SE2")), QStringLiteral("N28")), 101692.34, 0.005);
    EXPECT_EQ(text(*expenses->Sheets(QStringLiteral("SD4")), 16, 1), QStringLiteral("截止日期：2025年3月31日"));
}

} // namespace
