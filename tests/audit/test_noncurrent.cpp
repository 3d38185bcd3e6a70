// The non-current-asset paper procedures on a paper run built here: the papers template of
// the build, a 科目余额表 written from a balance report and 明细账 written by a stand-in ledger
// builder from each account's lines.

#include "fixture.h"

#include "audit/papers_asset_lists.h"
#include "audit/papers_construction_in_progress.h"
#include "audit/papers_construction_materials.h"
#include "audit/papers_fixed_assets.h"
#include "audit/papers_intangible_assets.h"
#include "audit/papersteps.h"
#include "platform/sheet/model.h"
#include "platform/sheet/sheeterror.h"

#include <gtest/gtest.h>
#include <map>
#include <optional>

using namespace zt::test::audit;
using sheet::CellValue;

namespace {

struct Line {
    int month;
    QString number;
    std::optional<double> dr, cr;
    QString summary = QStringLiteral("摘要");
};

// Builds n debit lines with distinct vouchers and amounts, spread over the months in turn. With n
// = 40 and base = 1000 the thirteenth line (i = 12) is in month 1 again, has voucher 记-13 and
// amount 1012.
std::vector<Line> debits(int n, double base, const QString& summary) {
    std::vector<Line> l;
    for (int i = 0; i < n; ++i) l.push_back({1 + i % 12, QStringLiteral("记-%1").arg(i + 1), base + i, std::nullopt, summary});
    return l;
}
// The credit counterpart of `debits`. Its vouchers start at 记-100, so up to 99 debit lines can
// share a ledger with it without a voucher number occurring twice.
std::vector<Line> credits(int n, double base, const QString& summary) {
    std::vector<Line> l;
    for (int i = 0; i < n; ++i) l.push_back({1 + i % 12, QStringLiteral("记-%1").arg(100 + i), std::nullopt, base + i, summary});
    return l;
}

// 明细账 as the builder writes the three-column ledger of 2025 (title rows, captions, the
// opening row, each month's lines with its totals).
void writeLedger(sheet::Worksheet& ws, std::vector<Line> lines) {
    // Totals are written when the month changes, so lines of one month must stand together. The
    // sort is stable and keeps their given order within the month. `lines` is a copy, so the
    // caller's list stays as it was.
    std::stable_sort(lines.begin(), lines.end(), [](const Line& a, const Line& b) { return a.month < b.month; });
    auto put = [&](int r, int c, const CellValue& v) { ws.Cells(r, c).setValue(v); };
    auto t = [](const char* s) { return CellValue::text(QString::fromUtf8(s)); };
    auto month = [](int m) { return CellValue::text(QStringLiteral("2025-%1").arg(m, 2, 10, QLatin1Char('0'))); };
    put(1, 1, t("明细账"));
    put(3, 1, t("科目名称："));
    put(4, 1, t("2025年"));
    const char* captions[] = {"凭证号", "摘要", "借方", "贷方", "借或贷", "余额", "对方科目"};
    for (int c = 3; c <= 9; ++c) put(4, c, t(captions[c - 3]));
    put(5, 1, t("月"));
    put(6, 1, month(1));
    // The opening row has a month but no voucher number, like the total rows below, which lets a
    // reader tell these rows from voucher lines. An account without lines gets nothing under this
    // row.
    put(6, 4, t("                    期初余额"));
    int r = 7;
    double dr = 0, cr = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const Line& l = lines[i];
        put(r, 1, month(l.month));
        put(r, 2, CellValue::number(5));
        put(r, 3, CellValue::text(l.number));
        put(r, 4, CellValue::text(l.summary));
        if (l.dr) put(r, 5, CellValue::number(*l.dr));
        if (l.cr) put(r, 6, CellValue::number(*l.cr));
        dr += l.dr.value_or(0);
        cr += l.cr.value_or(0);
        put(r, 7, t("借"));
        ++r;
        // A month ends at the last line or where the next line has another month; the first test
        // also keeps `lines[i + 1]` inside the list. Months 1, 1, 2 give two total rows after the
        // second line and two after the third.
        if (i + 1 == lines.size() || lines[i + 1].month != l.month) {
            for (const char* label : {"                    本月合计", "                    本年累计"}) {
                put(r, 1, month(l.month));
                put(r, 4, t(label));
                put(r, 5, CellValue::number(dr));
                put(r, 6, CellValue::number(cr));
                ++r;
            }
        }
    }
    // Text format keeps a month such as 2025-01 as it is written; a general cell could take it for
    // a date.
    ws.RangeA1(QStringLiteral("A:A")).setNumberFormat(QStringLiteral("@"));
}

using Amounts = std::array<double, 8>;   // opening D C, period D C, year D C, closing D C
// An account and its eight balances, zero where not given. The names are bare pointers, so a
// caller that builds them at run time must keep the strings alive for as long as the account is
// used.
struct Account {
    const char* code;
    const char* name;
    Amounts amounts{};
};

balances::BalanceReport report(const std::vector<Account>& accounts) {
    balances::BalanceReport r;
    for (const Account& a : accounts) {
        const QString code = QString::fromUtf8(a.code);
        // The level follows from the length of the code: four digits give 1, six give 2, eight
        // give 3. The code is written with a leading blank, yet `rowOf` finds it by the plain code
        // in the snapshot.
        r.rows.push_back(zt::test::rep::row({QStringLiteral(" ") + code, QString::fromUtf8(a.name), int(code.size() - 4) / 2 + 1,
                                   QStringLiteral("借"), a.amounts}));
    }
    return r;
}

// The environment must name the build's output directory in ZT_BIN_DIR; the papers template is
// opened from there.
QString templatePath() { return QDir(qEnvironmentVariable("ZT_BIN_DIR")).filePath(QStringLiteral("templates/02digao.xlsx")); }

// A paper run with its own application, account workbook and template copy. `app` is declared
// first because the two workbook pointers are initialised from it. The ledger builder set in
// `start` captures `this`, so the object must stay where it is while its run is used.
struct Papers {
    sheet::Application app;
    sheet::Workbook* book = app.Add();
    sheet::Workbook* papers = app.Open(templatePath());
    std::map<QString, std::vector<Line>> ledgers;   // by account code
    // The ledger requests in the order they came, repeats included. The tests use this to tell
    // which steps sampled and which were passed over.
    QStringList asked;
    std::vector<int> askedYears;
    audit::PaperRun run;

    // The run over these accounts with the member `key` entered at the row of `code`.
    audit::PaperRun& start(const std::vector<Account>& accounts, const QString& key, const QString& code) {
        // The order matters: the sheet is written, then read into the snapshot, and `rowOf` below
        // searches that snapshot.
        writeBalanceSheet(*book, report(accounts));
        run.snapshot = audit::readBalanceSnapshot(*book->Sheets(QStringLiteral("科目余额表")));
        run.application = &app;
        run.accountWorkbook = book;
        run.papers = papers;
        run.info = completeRecord();
        // A fixed seed makes the samples repeatable, so a failing test fails the same way again.
        run.random = audit::RandomSource(7);
        // Stands in for the real ledger builder. It notes the request, replaces the ledger sheet
        // and reports success. An account with no entry in `ledgers` gets a ledger without lines,
        // because the map lookup creates an empty list.
        run.buildLedger = [this](sheet::Workbook& wb, const ledgers::LedgerBuildRequest& r) {
            const QString c = r.accountCode;
            asked << c;
            askedYears.push_back(r.startYear);
            // The earlier ledger is deleted first, since a workbook cannot hold two sheets of the
            // same name and several steps ask for ledgers in turn.
            if (sheet::Worksheet* old = wb.findSheet(QStringLiteral("明细账"))) wb.deleteSheet(old);
            writeLedger(*wb.addSheet(QStringLiteral("明细账")), ledgers[c]);
            ledgers::LedgerBuild b;
            b.written = true;
            return b;
        };
        // Only the member's own row is entered. Related rows, such as that of the accumulated
        // depreciation, have to be found by the procedure under test.
        run.accountRow.Add(key, rowOf(code));
        return run;
    }
    // Searches from row 6, where the accounts begin, and gives 0 when the code is missing.
    int rowOf(const QString& code) const {
        for (int r = 6; r <= run.snapshot.rowCount; ++r)
            if (run.snapshot.code(r) == code) return r;
        return 0;
    }
    sheet::Worksheet& ws(const char* name) { return *papers->Sheets(QString::fromUtf8(name)); }
    QString text(const char* sheetName, const char* a1) {
        // Balance table names are indented with the full-width space U+3000, so it is removed
        // before texts are compared.
        return ws(sheetName).RangeA1(QString::fromUtf8(a1)).Text().remove(QChar(0x3000)).trimmed();
    }
    CellValue value(const char* sheetName, const char* a1) { return ws(sheetName).RangeA1(QString::fromUtf8(a1)).Value(); }
    double number(const char* sheetName, const char* a1) {
        const CellValue v = value(sheetName, a1);
        // A cell that is not a number reads as 0. Where a blank must be told from a written zero,
        // the tests use `value` and `isEmpty` instead.
        return v.isNumber() ? v.asNumber() : 0;
    }
    bool visible(const char* name) { return ws(name).Visible() == sheet::xlSheetVisible; }
    // The filled lines of a check table from row 12.
    int checkLines(const char* name) {
        int n = 0;
        while (!ws(name).Cells(12 + n, 2).Text().isEmpty()) ++n;
        return n;
    }
    QStringList column(const char* name, int c, int first, int last) {
        QStringList out;
        // names as the balance table indents them
        for (int r = first; r <= last; ++r) out << ws(name).Cells(r, c).Text().remove(QChar(0x3000)).trimmed();
        return out;
    }
};

// ---- fixed assets

TEST(FixedAssetPapers, LedgersAndSamplesFollowWhichAccountMoved) {
    struct Case {
        const char* what;
        Amounts cost, depreciation;
        QStringList asked;
        bool additions, disposals;
        QStringList summaries;   // ZO9's lines
    };
    // Opening equals closing and the year has no movement. For the cost account the figures are
    // debits, for the depreciation account credits.
    const Amounts still = {1000, 0, 0, 0, 0, 0, 1000, 0}, stillDep = {0, 400, 0, 0, 0, 0, 0, 400};
    // `asked` shows the steps taken. "Cost only" asks for 1601 twice, for the additions and for
    // ZO9. "Both" asks three times, for additions, disposals and ZO9, and then for 1602. In the
    // last case opening and closing are both 1000, so ZO9 draws nothing although the additions and
    // disposals are still sampled.
    const Case cases[] = {
        {"nothing moved", still, stillDep, {}, false, false, {}},
        {"depreciation only", still, {0, 400, 0, 300, 0, 300, 0, 700}, {"1602"}, false, false, {"计提折旧"}},
        {"cost only", {1000, 0, 500, 0, 500, 0, 1500, 0}, stillDep, {"1601", "1601"}, true, false, {"购入设备"}},
        {"both, the cost lines below the depreciation's", {1000, 0, 500, 200, 500, 200, 1300, 0}, {0, 400, 0, 300, 0, 300, 0, 700},
         {"1601", "1601", "1601", "1602"}, true, true, {"购入设备", "计提折旧", "出售设备"}},
        // a year's debit that nets to no change still samples the additions, not the depreciation
        {"debits and credits cancel", {1000, 0, 500, 500, 500, 500, 1000, 0}, stillDep, {"1601", "1601"}, true, true, {}},
    };
    for (const Case& c : cases) {
        Papers p;
        p.ledgers[QStringLiteral("1601")] = {{2, QStringLiteral("记-9"), 500, std::nullopt, QStringLiteral("购入设备")}};
        // A disposal line exists just where the cost account has a credit in the year, so the
        // ledger agrees with the balance table.
        if (c.cost[5] != 0) p.ledgers[QStringLiteral("1601")].push_back({3, QStringLiteral("记-4"), std::nullopt, c.cost[5], QStringLiteral("出售设备")});
        p.ledgers[QStringLiteral("1602")] = {{1, QStringLiteral("记-3"), std::nullopt, 300, QStringLiteral("计提折旧")}};
        audit::PaperRun& run = p.start({{"1601", "固定资产", c.cost}, {"1602", "累计折旧", c.depreciation}}, QStringLiteral("固定资产"), QStringLiteral("1601"));
        audit::fillPapersFixedAssets(run);
        EXPECT_EQ(p.asked, c.asked) << c.what;
        EXPECT_EQ(p.visible("ZO4"), c.additions) << c.what;
        EXPECT_EQ(p.visible("ZO5"), c.disposals) << c.what;
        for (const char* s : {"ZO", "ZO1", "ZO2", "ZO3", "ZO7", "ZO8", "ZO9"}) EXPECT_TRUE(p.visible(s)) << s;
        EXPECT_FALSE(p.visible("ZO6"));
        QStringList summaries = p.column("ZO9", 3, 12, 11 + p.checkLines("ZO9"));
        QStringList expected = c.summaries;
        // The order of the sampled lines is not part of this check, so both lists are sorted
        // before they are compared.
        summaries.sort();
        expected.sort();
        EXPECT_EQ(summaries, expected) << c.what;
        // Row 10 takes the cost from the debit side: opening, year debit, year credit and closing,
        // which are amounts 0, 4, 5 and 6. Row 16 below takes the depreciation's credits, amounts
        // 1, 5 and 7.
        EXPECT_EQ(p.number("ZO2", "B10"), c.cost[0]) << c.what;
        EXPECT_EQ(p.number("ZO2", "C10"), c.cost[4]) << c.what;
        EXPECT_EQ(p.number("ZO2", "D10"), c.cost[5]) << c.what;
        EXPECT_EQ(p.number("ZO2", "E10"), c.cost[6]) << c.what;
        // credits increase the depreciation
        EXPECT_EQ(p.number("ZO2", "B16"), c.depreciation[1]) << c.what;
        EXPECT_EQ(p.number("ZO2", "C16"), c.depreciation[5]) << c.what;
        EXPECT_EQ(p.number("ZO2", "E16"), c.depreciation[7]) << c.what;
        // `start` entered only the fixed assets, so this key must have been added by the procedure
        // itself.
        EXPECT_EQ(run.accountRow.value(QStringLiteral("累计折旧")), p.rowOf(QStringLiteral("1602")));
        // The flags that leave out one side while additions or disposals are sampled must be back
        // at zero, or the next paper would lose that side.
        EXPECT_EQ(run.sampling.g_sampleSkipFlags, (std::array<std::int32_t, 2>{0, 0}));
    }
}

TEST(FixedAssetPapers, AdditionsTakeDebitsAndDisposalsCreditsWithoutInserting) {
    Papers p;
    // Debits run from 1000 to 1039 and credits from 5000 to 5039, with one credit of 9000. The
    // ranges do not meet, so an amount alone tells which side a sampled line came from.
    std::vector<Line> lines = debits(40, 1000, QStringLiteral("购入"));
    for (const Line& l : credits(40, 5000, QStringLiteral("处置"))) lines.push_back(l);
    lines.push_back({5, QStringLiteral("记-12"), std::nullopt, 9000, QStringLiteral("出售厂房")});
    p.ledgers[QStringLiteral("1601")] = lines;
    audit::PaperRun& run = p.start({{"1601", "固定资产", {100000, 0, 0, 0, 50000, 90000, 60000, 0}}, {"1602", "累计折旧"}},
                                   QStringLiteral("固定资产"), QStringLiteral("1601"));
    audit::fillPapersFixedAssets(run);
    ASSERT_TRUE(p.visible("ZO4"));
    ASSERT_TRUE(p.visible("ZO5"));
    // the tables keep their rows: 11 additions over rows 11-21, 12 disposals over rows 11-22
    EXPECT_EQ(p.text("ZO4", "A22"), QStringLiteral("合计"));
    EXPECT_EQ(p.text("ZO5", "A23"), QStringLiteral("合计"));
    for (int r = 11; r <= 21; ++r) {
        sheet::Worksheet& zo4 = p.ws("ZO4");
        EXPECT_EQ(zo4.Cells(r, 1).Text(), QStringLiteral("购入")) << r;
        EXPECT_TRUE(zo4.Cells(r, 2).Text().startsWith(QStringLiteral("2025-"))) << r;
        EXPECT_EQ(zo4.Cells(r, 3).Text(), QStringLiteral("自购"));
        EXPECT_TRUE(zo4.Cells(r, 4).Value().isText());
        EXPECT_EQ(zo4.Cells(r, 5).Value().asNumber(), 1);
        const double amount = zo4.Cells(r, 6).Value().asNumber();
        // Any credit is at least 5000, so one that slipped into the additions fails this range.
        EXPECT_TRUE(amount >= 1000 && amount < 1040) << amount;
        EXPECT_TRUE(zo4.Cells(r, 7).Text().startsWith(QStringLiteral("记-"))) << r;
    }
    QStringList dates;
    for (int r = 11; r <= 22; ++r) {
        sheet::Worksheet& zo5 = p.ws("ZO5");
        EXPECT_FALSE(zo5.Cells(r, 1).Text().isEmpty()) << r;
        const double amount = zo5.Cells(r, 5).Value().asNumber();
        // The reverse check: a debit is at most 1039 and would fail here.
        EXPECT_GE(amount, 5000) << r;
        EXPECT_TRUE(zo5.Cells(r, 2).Value().isEmpty());
        dates << zo5.Cells(r, 4).Text();
    }
    // the largest disposal is always sampled: month and voucher number joined
    EXPECT_TRUE(dates.contains(QStringLiteral("2025-05/记-12"))) << dates.join(QLatin1Char(',')).toStdString();
    EXPECT_EQ(run.sampling.g_sampleThreshold, 150);
    EXPECT_EQ(run.sampling.g_sampleSkipFlags, (std::array<std::int32_t, 2>{0, 0}));

    // the next paper's sample takes both sides again
    Papers next;
    next.ledgers[QStringLiteral("1701")] = {{1, QStringLiteral("记-1"), 900, std::nullopt, QStringLiteral("购入软件")},
                                          {2, QStringLiteral("记-2"), std::nullopt, 800, QStringLiteral("转出软件")}};
    audit::PaperRun& r2 = next.start({{"1701", "无形资产", {0, 0, 0, 0, 900, 800, 100, 0}}}, QStringLiteral("无形资产"), QStringLiteral("1701"));
    // The second run inherits the sampling state the fixed asset run left behind. Its ledger has
    // one debit and one credit, and both must come through, so a side still switched off would
    // leave fewer than two lines.
    r2.sampling = run.sampling;
    audit::fillPapersIntangibleAssets(r2);
    EXPECT_EQ(next.checkLines("ZU5"), 2);
}

TEST(FixedAssetPapers, TheDepreciationAccountIsTheFirstAssetRowNamingDepreciation) {
    struct Case {
        std::vector<Account> accounts;
        const char* found;   // "" none
    };
    // The name only has to contain 累计折旧, and rows between are skipped: with 1622 and 1632 both
    // matching, the first wins. The sub-account 160101 is not taken, and neither is 2602, which
    // lies outside the asset codes.
    const Case cases[] = {
        {{{"1601", "固定资产"}, {"1602", "累计折旧"}}, "1602"},
        {{{"1601", "固定资产"}, {"1602", "固定资产累计折旧"}}, "1602"},
        {{{"1601", "固定资产"}, {"1604", "在建工程"}, {"1622", "生产性生物资产累计折旧"}, {"1632", "累计折旧"}}, "1622"},
        {{{"1601", "固定资产"}, {"160101", "房屋累计折旧"}, {"1604", "在建工程"}}, ""},
        {{{"1601", "固定资产"}, {"2001", "短期借款"}, {"2602", "累计折旧"}}, ""},
    };
    for (const Case& c : cases) {
        Papers p;
        audit::PaperRun& run = p.start(c.accounts, QStringLiteral("固定资产"), QStringLiteral("1601"));
        const int row = audit::depreciationRow(run.snapshot, run.accountRow.value(QStringLiteral("固定资产")));
        // Row 0 means none was found, so it is turned into an empty string rather than looked up
        // in the snapshot.
        EXPECT_EQ(row ? run.snapshot.code(row) : QString(), QString::fromUtf8(c.found));
    }
    // none: row 16 keeps the template, the depreciation step samples the cost ledger alone
    Papers p;
    p.ledgers[QStringLiteral("1601")] = {{2, QStringLiteral("记-9"), 500, std::nullopt, QStringLiteral("购入设备")}};
    audit::PaperRun& run = p.start({{"1601", "固定资产", {1000, 0, 500, 0, 500, 0, 1500, 0}}, {"2001", "短期借款"}},
                                   QStringLiteral("固定资产"), QStringLiteral("1601"));
    audit::fillPapersFixedAssets(run);
    EXPECT_FALSE(run.accountRow.Exists(QStringLiteral("累计折旧")));
    EXPECT_EQ(p.text("ZO2", "A16"), QStringLiteral("二、累计折旧合计"));
    EXPECT_TRUE(p.value("ZO2", "B16").isEmpty());
    // One request is for the additions and one for ZO9. There is no third, because there is no
    // depreciation account to ask for.
    EXPECT_EQ(p.asked, (QStringList{QStringLiteral("1601"), QStringLiteral("1601")}));
    EXPECT_EQ(p.column("ZO9", 3, 12, 12), QStringList{QStringLiteral("购入设备")});
}

TEST(FixedAssetPapers, AnAdditionsLedgerWithoutLinesPassesOverTheDisposals) {
    Papers p;
    // The balance shows 500 on each side, but no lines are given for 1601, so its ledger comes out
    // empty. The additions sheet is shown before that is known, and the disposals are then neither
    // shown nor asked for, in spite of the year's credit.
    audit::PaperRun& run = p.start({{"1601", "固定资产", {1000, 0, 0, 0, 500, 500, 1000, 0}}, {"1602", "累计折旧"}},
                                   QStringLiteral("固定资产"), QStringLiteral("1601"));
    audit::fillPapersFixedAssets(run);
    EXPECT_TRUE(p.visible("ZO4"));
    EXPECT_FALSE(p.visible("ZO5"));
    EXPECT_EQ(p.asked, QStringList{QStringLiteral("1601")});
    EXPECT_TRUE(p.text("ZO4", "A11").isEmpty());
}

// ---- intangible assets

TEST(IntangibleAssetPapers, BlocksBySubAccountCount) {
    struct Case {
        int subs;
        QString a10, a11;
        double e10, e11;
    };
    // The cost block has six rows for sub-accounts, 11 to 16. With none, or with seven, row 10
    // carries the account's own 900; with six, row 10 stays without figures and the sub-accounts
    // fill the rows below it.
    const Case cases[] = {
        {0, QStringLiteral("一、原价"), QString(), 900, 0},
        {6, QStringLiteral("一、原价"), QStringLiteral("软件1"), 0, 10},
        // more than the block holds: the account's own figures in its row
        {7, QStringLiteral("一、原价"), QString(), 900, 0},
    };
    for (const Case& c : cases) {
        std::vector<Account> accounts = {{"1701", "无形资产", {800, 0, 0, 0, 300, 200, 900, 0}}};
        static const char* codes[] = {"170101", "170102", "170103", "170104", "170105", "170106", "170107"};
        static const char* names[] = {"软件1", "软件2", "软件3", "软件4", "软件5", "软件6", "软件7"};
        // Closings are 10, 20, 30 and so on, so six sub-accounts add up to 210. That differs from
        // the account's 900 and shows which of the two a total was made from.
        for (int k = 0; k < c.subs; ++k) accounts.push_back({codes[k], names[k], {0, 0, 0, 0, 0, 0, 10.0 * (k + 1), 0}});
        Papers p;
        audit::fillPapersIntangibleAssets(p.start(accounts, QStringLiteral("无形资产"), QStringLiteral("1701")));
        EXPECT_EQ(p.text("ZU2", "A10"), c.a10) << c.subs;
        EXPECT_EQ(p.text("ZU2", "A11"), c.a11) << c.subs;
        EXPECT_EQ(p.number("ZU2", "E10"), c.e10) << c.subs;
        EXPECT_EQ(p.number("ZU2", "E11"), c.e11) << c.subs;
        if (c.subs == 0 || c.subs == 7) {
            EXPECT_EQ(p.number("ZU2", "B10"), 800);
        }
        if (c.subs == 6) {
            EXPECT_EQ(p.text("ZU2", "A16"), QStringLiteral("软件6"));
        }
        // the book value counts the account's row or its sub-accounts, once
        p.papers->Calculate();
        // With six sub-accounts the expected value is 900 - (900 - 210) = 210, otherwise 900. A
        // total that took both the account and its sub-accounts would give 1110.
        EXPECT_EQ(p.number("ZU2", "E24"), 900 - 0 - (c.subs == 6 ? 900 - 210 : 0)) << c.subs;
    }
}

TEST(IntangibleAssetPapers, TheAmortisationAccountAndItsBlock) {
    struct Case {
        std::vector<Account> accounts;
        const char* found;
    };
    // Credits only: an opening of 180 and 120 for the year give the closing of 300, and these land
    // in B17, C17 and E17.
    const Amounts amort = {0, 180, 0, 0, 0, 120, 0, 300};
    // The amortisation account may have a longer name and need not follow 1701 directly, but it
    // must be an asset account: 2702 bears the right name and is still passed over.
    const Case cases[] = {
        {{{"1701", "无形资产"}, {"1702", "累计摊销", amort}}, "1702"},
        {{{"1701", "无形资产"}, {"1801", "长期待摊费用"}, {"1802", "无形资产累计摊销", amort}}, "1802"},
        {{{"1701", "无形资产"}, {"2001", "短期借款"}, {"2702", "累计摊销", amort}}, ""},
    };
    for (const Case& c : cases) {
        Papers p;
        p.ledgers[QStringLiteral("1701")] = {{1, QStringLiteral("记-1"), 900, std::nullopt, QStringLiteral("购入软件")}};
        // A line is ready for the amortisation ledger too, so a procedure that sampled it would
        // show 摊销 in ZU5 and 1702 among the requests.
        p.ledgers[QStringLiteral("1702")] = {{1, QStringLiteral("记-5"), std::nullopt, 120, QStringLiteral("摊销")}};
        audit::PaperRun& run = p.start(c.accounts, QStringLiteral("无形资产"), QStringLiteral("1701"));
        audit::fillPapersIntangibleAssets(run);
        const bool found = *c.found != 0;
        EXPECT_EQ(run.accountRow.Exists(QStringLiteral("无形资产摊销")), found) << c.found;
        if (found) {
            EXPECT_EQ(run.snapshot.code(run.accountRow.value(QStringLiteral("无形资产摊销"))), QString::fromUtf8(c.found));
            EXPECT_EQ(p.number("ZU2", "B17"), 180);
            EXPECT_EQ(p.number("ZU2", "C17"), 120);
            EXPECT_EQ(p.number("ZU2", "E17"), 300);
        } else {
            // Without an amortisation account the row keeps its caption from the template and its
            // amounts stay blank, not zero.
            EXPECT_TRUE(p.value("ZU2", "E17").isEmpty());
        }
        EXPECT_EQ(p.text("ZU2", "A17"), QStringLiteral("二、累计摊销"));
        // only the intangible-asset ledger is sampled
        EXPECT_EQ(p.asked, QStringList{QStringLiteral("1701")});
        EXPECT_EQ(p.column("ZU5", 3, 12, 11 + p.checkLines("ZU5")), QStringList{QStringLiteral("购入软件")});
        EXPECT_EQ(run.sampling.g_sampleThreshold, 200);
    }
}

// ---- the three lists

TEST(AccountListPapers, ListsRowsGrowAndCountOnce) {
    struct Member {
        const audit::AccountListPapers* papers;
        const char* code;
        const char* name;
        const char* list;
        int first;       // the first list row
        int amount;      // the column of the closing balance
        int filled;      // the column its row-14 formula is filled down
    };
    // The three papers share one procedure and differ in their layout. ZX2 starts its list one row
    // higher, at row 10, and has its closing in column 8, which is also the column filled down.
    const Member members[] = {
        {&audit::assetDisposalPapers(), "1606", "固定资产清理", "ZR1", 11, 2, 7},
        {&audit::developmentCostPapers(), "1711", "开发支出", "ZV1", 11, 2, 7},
        {&audit::longTermPrepaidPapers(), "1801", "长期待摊费用", "ZX2", 10, 8, 8},
    };
    for (const Member& m : members) {
        // No sub-account, a list that exactly fills the ten template rows, and one more than fits,
        // which makes the table grow by a row.
        for (const int n : {0, 10, 11}) {
            const QString code = QString::fromUtf8(m.code);
            std::vector<Account> accounts = {{m.code, m.name, {0, 0, 0, 0, 0, 0, 1000, 0}}};
            // Owns the codes and names that the accounts point to. It is filled completely before
            // the pointers are taken and lives until the papers of this round have been checked.
            std::vector<QByteArray> keep;
            for (int k = 1; k <= n; ++k) {
                keep.push_back((code + QStringLiteral("%1").arg(k, 2, 10, QLatin1Char('0'))).toUtf8());
                keep.push_back(QStringLiteral("项目%1").arg(k).toUtf8());
            }
            for (int k = 0; k < n; ++k) accounts.push_back({keep[std::size_t(2 * k)].constData(), keep[std::size_t(2 * k + 1)].constData(), {0, 0, 0, 0, 0, 0, 100, 0}});
            Papers p;
            p.ledgers[code] = {{2, QStringLiteral("记-7"), 600, std::nullopt, QStringLiteral("发生")}};
            audit::fillAccountListPapers(p.start(accounts, m.papers->key, code), *m.papers);
            sheet::Worksheet& ws = p.ws(m.list);
            // The total follows the last list row and moves only past ten entries. For ZR1,
            // starting at row 11, ten entries put it on row 21 and eleven on row 22.
            const int rows = std::max(n, 10), total = m.first + rows;
            EXPECT_EQ(ws.Cells(total, 1).Text(), QStringLiteral("合计")) << m.list << " " << n;
            EXPECT_EQ(ws.Cells(m.first, 1).Text().remove(QChar(0x3000)).trimmed(), n == 0 ? QString::fromUtf8(m.name) : QStringLiteral("项目1")) << m.list << n;
            if (n > 0) {
            EXPECT_EQ(ws.Cells(m.first + n - 1, 1).Text().remove(QChar(0x3000)).trimmed(), QStringLiteral("项目%1").arg(n)) << m.list;
        }
            if (n == 11) {
            // ZX2's closing column is written over the filled formula
            EXPECT_TRUE(m.filled == m.amount ? ws.Cells(15, m.filled).Value().asNumber() == 100 : ws.Cells(15, m.filled).HasFormula())
                << m.list;
        }
            p.papers->Calculate();
            // Without sub-accounts the account is its own single entry of 1000. With them the
            // total is 100 for each, so eleven give 1100; the account's 1000 must not be added on
            // top.
            EXPECT_EQ(ws.Cells(total, m.amount).Value().asNumber(), n == 0 ? 1000 : 100.0 * n) << m.list << " " << n;
            EXPECT_EQ(p.checkLines(m.papers->checkTable.toUtf8().constData()), 1) << m.list;
            for (const QString& s : m.papers->sheets) EXPECT_TRUE(p.visible(s.toUtf8().constData())) << s.toStdString();
        }
        // a third-level row on its own line, counted once with its parent
        Papers p;
        const QString code = QString::fromUtf8(m.code);
        const QByteArray c1 = (code + QStringLiteral("01")).toUtf8(), c11 = (code + QStringLiteral("0101")).toUtf8(),
                         c2 = (code + QStringLiteral("02")).toUtf8();
        // The account's 700 is 400 of 上级 and 300 of 其他. The 400 of 下级 is already within its
        // parent, so a plain sum of the three rows would give 1100.
        audit::fillAccountListPapers(p.start({{m.code, m.name, {0, 0, 0, 0, 0, 0, 700, 0}},
                                              {c1.constData(), "上级", {0, 0, 0, 0, 0, 0, 400, 0}},
                                              {c11.constData(), "下级", {0, 0, 0, 0, 0, 0, 400, 0}},
                                              {c2.constData(), "其他", {0, 0, 0, 0, 0, 0, 300, 0}}},
                                             m.papers->key, code),
                                     *m.papers);
        sheet::Worksheet& ws = p.ws(m.list);
        EXPECT_EQ(ws.Cells(m.first + 1, 1).Text().remove(QChar(0x3000)).trimmed(), QStringLiteral("下级"));
        p.papers->Calculate();
        // Three entries fit the ten template rows, so the total is still at its first place, ten
        // rows below the start.
        EXPECT_EQ(ws.Cells(m.first + 10, m.amount).Value().asNumber(), 700) << m.list;
    }
}

// ---- construction in progress

std::vector<Account> projects(int n, int withDebits, int withCredits) {
    // The accounts keep bare pointers into these strings, so the list is static and outlives the
    // call. It may grow while pointers are in use, because a QByteArray keeps its bytes on the
    // heap and they do not move with it.
    static std::vector<QByteArray> keep;
    // The account's movements are the sums of its projects': 50 for each with debits, 30 for each
    // with credits. Its own closing is left at 0, so a total in the papers can come only from the
    // project rows.
    std::vector<Account> a = {{"1604", "在建工程", {1000, 0, 0, 0, withDebits ? 50.0 * withDebits : 0, withCredits ? 30.0 * withCredits : 0, 0, 0}}};
    for (int k = 1; k <= n; ++k) {
        keep.push_back(QStringLiteral("1604%1").arg(k, 2, 10, QLatin1Char('0')).toUtf8());
        keep.push_back(QStringLiteral("工程%1").arg(k).toUtf8());
        // The first projects are the ones that move. With `projects(21, 2, 0)` projects 1 and 2
        // close at 10 + 50 = 60 and the other nineteen at 10.
        a.push_back({keep[keep.size() - 2].constData(), keep.back().constData(),
                     {10, 0, 0, 0, k <= withDebits ? 50.0 : 0, k <= withCredits ? 30.0 : 0, 10.0 + (k <= withDebits ? 50 : 0) - (k <= withCredits ? 30 : 0), 0}});
    }
    return a;
}

TEST(ConstructionInProgressPapers, TablesGrowByAllProjectsAndListTheirOwn) {
    struct Case {
        const char* what;
        std::vector<Account> accounts;
        int zp2Total, zp3Total, zp4Total;   // the 合计 rows; 0 hidden
        int zp3Lines, zp4Lines;
    };
    // Lists start at row 11, and the template totals are on rows 32, 30 and 21 for ZP2, ZP3 and
    // ZP4. Each project beyond the rows above a total inserts one: 22 projects move ZP2 to 33 and
    // ZP4 by twelve to 33, even though one transfer is listed.
    const Case cases[] = {
        {"21 projects", projects(21, 2, 0), 32, 32, 0, 2, 0},
        {"22 projects", projects(22, 0, 1), 33, 0, 33, 0, 1},
        // the insertion counts all projects: 20 over the 19 rows of ZP3 insert one
        {"20 with additions", projects(20, 20, 0), 32, 31, 0, 20, 0},
        {"10 with 3 transfers", projects(10, 0, 3), 32, 0, 21, 0, 3},
    };
    for (const Case& c : cases) {
        Papers p;
        audit::fillPapersConstructionInProgress(p.start(c.accounts, QStringLiteral("在建工程"), QStringLiteral("1604")));
        // The project tables are filled from the balance table alone, so no ledger may be
        // requested.
        EXPECT_TRUE(p.asked.isEmpty());
        EXPECT_EQ(p.ws("ZP2").Cells(c.zp2Total, 1).Text(), QStringLiteral("合计")) << c.what;
        const int n = int(c.accounts.size()) - 1;
        EXPECT_EQ(p.ws("ZP2").Cells(10 + n, 1).Text().remove(QChar(0x3000)).trimmed(), QStringLiteral("工程%1").arg(n)) << c.what;
        // the closing formulas reach the inserted rows
        if (n > 21) {
            EXPECT_EQ(p.ws("ZP2").Cells(25, 15).Formula().isEmpty(), false);
            // Row 25 is checked because a formula filled into it must refer to its own row; one
            // copied as plain text would still name another.
            EXPECT_EQ(p.ws("ZP2").Cells(25, 18).Formula(), QStringLiteral("=O25+P25+Q25"));
        }
        EXPECT_EQ(p.visible("ZP3"), c.zp3Total != 0) << c.what;
        EXPECT_EQ(p.visible("ZP4"), c.zp4Total != 0) << c.what;
        if (c.zp3Total) {
            EXPECT_EQ(p.ws("ZP3").Cells(c.zp3Total, 1).Text(), QStringLiteral("合计")) << c.what;
            EXPECT_EQ(p.ws("ZP3").Cells(10 + c.zp3Lines, 3).Value().asNumber(), 50) << c.what;
            // The row after the last addition is blank only if it lies above the total. With
            // twenty additions it would be row 31, which is the total itself.
            if (11 + c.zp3Lines < c.zp3Total) {
                EXPECT_TRUE(p.ws("ZP3").Cells(11 + c.zp3Lines, 1).Text().isEmpty()) << c.what;
            }
        }
        if (c.zp4Total) {
            EXPECT_EQ(p.ws("ZP4").Cells(c.zp4Total, 1).Text(), QStringLiteral("合计")) << c.what;
            EXPECT_EQ(p.ws("ZP4").Cells(10 + c.zp4Lines, 3).Value().asNumber(), 30) << c.what;
            EXPECT_EQ(p.ws("ZP4").Cells(10 + c.zp4Lines, 2).Value().asNumber(), 10) << c.what;
            EXPECT_TRUE(p.ws("ZP4").Cells(11 + c.zp4Lines, 1).Text().isEmpty()) << c.what;
        }
        p.papers->Calculate();
        double closing = 0;
        // Starts at 1 to leave out the account's own row. For 21 projects with two debits the sum
        // is 21 × 10 + 2 × 50 = 310, and both the ZP2 total and the lead sheet must show it.
        for (std::size_t k = 1; k < c.accounts.size(); ++k) closing += c.accounts[k].amounts[6];
        EXPECT_DOUBLE_EQ(p.ws("ZP2").Cells(c.zp2Total, 15).Value().asNumber(), closing) << c.what;
        EXPECT_DOUBLE_EQ(p.ws("ZP").Cells(10, 2).Value().asNumber(), closing) << c.what;
    }
}

TEST(ConstructionInProgressPapers, WithoutProjectsTheAccountFillsRowEleven) {
    Papers p;
    // Without projects the account takes the place of a project, in ZP2 as well as in the
    // additions and transfers, since it has both a debit and a credit in the year.
    audit::fillPapersConstructionInProgress(
        p.start({{"1604", "在建工程", {1000, 0, 0, 0, 400, 300, 1100, 0}}}, QStringLiteral("在建工程"), QStringLiteral("1604")));
    EXPECT_EQ(p.text("ZP2", "A11"), QStringLiteral("在建工程"));
    EXPECT_EQ(p.number("ZP2", "G11"), 1000);
    EXPECT_EQ(p.number("ZP2", "I11"), 400);
    EXPECT_EQ(p.number("ZP2", "K11"), 300);
    EXPECT_EQ(p.number("ZP2", "O11"), 1100);
    EXPECT_EQ(p.text("ZP3", "A11"), QStringLiteral("在建工程"));
    EXPECT_EQ(p.number("ZP3", "B11"), 1000);
    EXPECT_EQ(p.number("ZP3", "C11"), 400);
    // transfers: the opening under 期初余额 and the credits under 本期转出, as on project rows
    EXPECT_EQ(p.text("ZP4", "A11"), QStringLiteral("在建工程"));
    EXPECT_EQ(p.number("ZP4", "B11"), 1000);
    EXPECT_EQ(p.number("ZP4", "C11"), 300);
}

TEST(ConstructionInProgressPapers, AParentAndItsSubProjectsEachOnARowCountedOnce) {
    Papers p;
    // The account's 800 is 600 of 仓库 and 200 of 办公楼. The two sub-projects repeat the 600 as 400
    // and 200, so adding all four rows would give 1400.
    audit::fillPapersConstructionInProgress(p.start({{"1604", "在建工程", {0, 0, 0, 0, 500, 0, 800, 0}},
                                                     {"160401", "仓库", {0, 0, 0, 0, 500, 0, 600, 0}},
                                                     {"16040101", "仓库土建", {0, 0, 0, 0, 300, 0, 400, 0}},
                                                     {"16040102", "仓库安装", {0, 0, 0, 0, 200, 0, 200, 0}},
                                                     {"160402", "办公楼", {0, 0, 0, 0, 0, 0, 200, 0}}},
                                                    QStringLiteral("在建工程"), QStringLiteral("1604")));
    EXPECT_EQ(p.column("ZP2", 1, 11, 14), (QStringList{QStringLiteral("仓库"), QStringLiteral("仓库土建"), QStringLiteral("仓库安装"), QStringLiteral("办公楼")}));
    // 办公楼 has no debit in the year and is not listed among the additions, while a parent and its
    // sub-projects each appear with their own.
    EXPECT_EQ(p.column("ZP3", 1, 11, 13), (QStringList{QStringLiteral("仓库"), QStringLiteral("仓库土建"), QStringLiteral("仓库安装")}));
    p.papers->Calculate();
    EXPECT_EQ(p.number("ZP2", "O32"), 800);
    // The debits of the three rows are 500, 300 and 200. Only the parent's 500 may count, not the
    // 1000 of a plain sum; row 30 is the total, as nothing was inserted.
    EXPECT_EQ(p.number("ZP3", "C30"), 500);
}

TEST(ConstructionInProgressPapers, AYearWithoutDebitsLeavesTheAdditionsHidden) {
    Papers p;
    std::vector<Account> a = projects(3, 0, 0);
    a[1].amounts[4] = 50;   // a project's own debit does not show the table
    audit::fillPapersConstructionInProgress(p.start(a, QStringLiteral("在建工程"), QStringLiteral("1604")));
    EXPECT_FALSE(p.visible("ZP3"));
    EXPECT_FALSE(p.visible("ZP4"));
    EXPECT_TRUE(p.visible("ZP1"));
}

TEST(ConstructionInProgressPapers, AMissingSheetNamesItself) {
    Papers p;
    p.papers->deleteSheet(p.papers->Sheets(QStringLiteral("ZP3")));
    // One project has a debit, and with it the account, so the procedure does reach for the
    // deleted ZP3.
    audit::PaperRun& run = p.start(projects(2, 1, 0), QStringLiteral("在建工程"), QStringLiteral("1604"));
    try {
        audit::fillPapersConstructionInProgress(run);
        FAIL() << "no failure";
    } catch (const sheet::SheetError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("ZP3"))) << e.message().toStdString();
    }
}

// ---- construction materials

TEST(ConstructionMaterialPapers, LeadCellCheckTableAndItsRowFormat) {
    // `copied` is the exact number of sampled lines, or -1 where the draw decides it and the test
    // asks just for more than fourteen.
    struct Case {
        std::vector<Line> lines;
        int copied;
    };
    // 40 lines a side sample more than the table's 14 rows; lines under the threshold sample none
    std::vector<Line> both = debits(40, 5000, QStringLiteral("购入物资"));
    for (const Line& l : credits(40, 5000, QStringLiteral("领用物资"))) both.push_back(l);
    // The second case has amounts of 100 to 102, far below the threshold of 3000 checked at the
    // end, so nothing is drawn and the table keeps its template rows.
    const Case cases[] = {{both, -1}, {debits(3, 100, QStringLiteral("零星")), 0}};
    for (const Case& c : cases) {
        Papers p;
        p.ledgers[QStringLiteral("1605")] = c.lines;
        audit::PaperRun& run = p.start({{"1605", "工程物资", {0, 0, 0, 0, 0, 0, 7000, 0}}}, QStringLiteral("工程物资"), QStringLiteral("1605"));
        run.info.fields[audit::afCutOffDate] = vb::Variant(QStringLiteral("2031年12月31日"));
        audit::fillPapersConstructionMaterials(run);
        EXPECT_EQ(p.number("ZQ1", "B11"), 7000);
        // no audit-year test: the ledger of a year without vouchers is asked all the same
        EXPECT_EQ(p.askedYears, std::vector<int>{2031});
        int sampled = 0;
        // Blocks count from 1. The sample may be larger than its filled part, so the count stops
        // at the first empty row or at the end of the block.
        const sheet::Block& sample = run.sampling.lastSample;
        while (sampled < sample.rows() && !sample(sampled + 1, 1).isEmpty()) ++sampled;
        if (c.copied < 0) {
            EXPECT_GT(sampled, 14);
        } else {
            EXPECT_EQ(sampled, c.copied);
        }
        EXPECT_EQ(p.checkLines("ZQ3"), sampled);
        EXPECT_NEAR(p.ws("ZQ3").Rows(12).RowHeight(), 26.4, 0.01);
        EXPECT_NEAR(p.ws("ZQ3").Columns(4).ColumnWidth(), 4.11, 0.01);
        // the surplus over 14 lines inserted above the totals
        EXPECT_EQ(p.ws("ZQ3").Cells(12 + std::max(sampled, 14), 1).Text(), QStringLiteral("借方合计"));
        EXPECT_EQ(p.ws("ZQ3").Cells(13 + std::max(sampled, 14), 1).Text(), QStringLiteral("贷方合计"));
        EXPECT_EQ(run.sampling.g_sampleThreshold, 3000);
        for (const char* s : {"ZQ", "ZQ1", "ZQ2", "ZQ3"}) EXPECT_TRUE(p.visible(s));
    }
}

} // namespace
