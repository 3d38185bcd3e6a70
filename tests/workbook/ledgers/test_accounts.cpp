// The ledger list: the used-accounts rule, the list lines, the settings the tab reads, and
// the page opened through a stand-in page.

#include "standin_page.h"
#include "fixture.h"

#include "app/core/appstate.h"
#include "app/core/ledgerpage.h"
#include "platform/sheet/model.h"
#include "platform/ui/core/errortrap.h"
#include "sheetlayout/layout.h"
#include "sheetlayout/settingsrows.h"
#include "workbook/ledgers/accounts.h"
#include "workbook/ledgers/ui/handlers.h"

namespace ledgertest {
namespace {

using zt::test::num;
using zt::test::txt;

using Page = StandInPage;

// Keeps what stands before the first space of each line, so the tests compare codes without the
// padding, marks and names.
QStringList codes(const QStringList& lines) {
    QStringList out;
    for (const QString& l : lines) out << l.section(QLatin1Char(' '), 0, 0);
    return out;
}

class LedgerList : public LedgerTest {
protected:
    // A chart of two level-1 branches with levels in column B.
    void chart(LedgerBook& b) {
        // Tests address these accounts by row: 1122 is on row 3, 112201 on 4, 11220101 on 5,
        // 112202 on 6, 1405 on 7, 140501 on 8 and 6602 on 9.
        const std::tuple<const char*, int, const char*> rows[] = {
            {"1122", 1, "应收账款"}, {"112201", 2, "甲"}, {"11220101", 3, "货款"}, {"112202", 2, "乙"},
            {"1405", 1, "库存商品"}, {"140501", 2, "纸"}, {"6602", 1, "管理费用"}};
        // This counter has to keep step with the rows that account() fills, so the chart must be
        // empty when the helper is called; otherwise the levels land beside the wrong codes.
        int r = 3;
        for (const auto& [code, level, name] : rows) {
            b.account(Account(QString::fromUtf8(code), QString::fromUtf8(name)));
            b.chartCell(r++, 2, num(level));
        }
    }
    // Reads both sheets at the time of the call, so a case must finish its edits first. The last
    // row is held at 3 or more, which leaves a valid range when there are no vouchers.
    QStringList used(LedgerBook& b) {
        const readers::SheetColumns c(b.sheet(layout::kChartSheet), ledgers::listChartColumns());
        const readers::SheetColumns v(b.sheet(layout::kVoucherSheet), {layout::vcCode});
        return codes(ledgers::accountLines(c, v, std::max(3, b.lastVoucherRow()), true));
    }
};

TEST_F(LedgerList, UsedAccountsRule) {
    struct Case {
        const char* name;
        std::function<void(LedgerBook&)> setUp;
        QStringList want;
    };
    // An account counts as used through a voucher code or an opening cell that is filled, even
    // with 0. Use passes upward only: 11220101 brings in 112201 and 1122, but a posting to 1405
    // does not bring in 140501.
    const Case cases[] = {
        {"nothing used", [](LedgerBook&) {}, {}},
        {"a leaf lists its ancestors", [](LedgerBook& b) { b.voucher(2024, 1, 1, QStringLiteral("11220101"), 1, 0); },
         {"1122", "112201", "11220101"}},
        {"an opening typed as 0 counts", [](LedgerBook& b) { b.chartCell(9, 17, num(0)); }, {"6602"}},
        {"a code typed as text counts", [](LedgerBook& b) { b.voucherCell(3, 1, num(45292)); b.voucherCell(3, 4, txt(QStringLiteral("140501"))); },
         {"1405", "140501"}},
        {"a parent posted to directly, nothing below", [](LedgerBook& b) { b.voucher(2024, 1, 1, QStringLiteral("1405"), 1, 0); },
         {"1405"}},
        {"a voucher code 0 ends the scan", [](LedgerBook& b) {
             // The two lines land on rows 3 and 4, and the code on row 3 is then replaced by 0.
             // Row 4 still holds 6602, so the empty result shows that the scan stopped before
             // reaching it.
             b.voucher(2024, 1, 1, QStringLiteral("6602"), 0, 0);
             b.voucher(2024, 1, 1, QStringLiteral("6602"), 0, 0);
             b.voucherCell(3, 4, num(0));
         }, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from reset state and a new book, so no posting or opening carries over
        // into the next.
        zt::test::resetAll();
        LedgerBook b;
        chart(b);
        c.setUp(b);
        EXPECT_EQ(used(b), c.want);
    }
}

TEST_F(LedgerList, LinesAndStops) {
    LedgerBook b;
    chart(b);
    // Row 8 is 140501; this cell is what gives its line the ≡ mark expected below, which the line
    // of 1122 lacks.
    b.chartCell(8, 11, txt(QStringLiteral("是")));
    const readers::SheetColumns c(b.sheet(layout::kChartSheet), ledgers::listChartColumns());
    const readers::SheetColumns v(b.sheet(layout::kVoucherSheet), {layout::vcCode});
    const QStringList all = ledgers::accountLines(c, v, 3, false);
    ASSERT_EQ(all.size(), 7);
    EXPECT_EQ(all[0], QStringLiteral("1122          应收账款"));
    EXPECT_EQ(all[5], QStringLiteral("140501    ≡    纸"));
    // An empty code mid-chart ends the list.
    b.chartCell(6, 1, sheet::CellValue());
    // Row 6 held 112202, so only the codes on rows 3 to 5 remain in the list. The reader is made
    // anew after the edit instead of reusing the one from before it.
    EXPECT_EQ(ledgers::accountLines(readers::SheetColumns(b.sheet(layout::kChartSheet), ledgers::listChartColumns()), v, 3, false).size(), 3);
    // A voucher code with a letter stops, naming its row; so does a level that does not read.
    b.voucher(2024, 1, 1, QStringLiteral("1001A"), 1, 0);
    const readers::SheetColumns bad(b.sheet(layout::kVoucherSheet), {layout::vcCode});
    try {
        ledgers::accountLines(c, bad, 3, true);
        // Reached only if nothing was thrown; without it a missing stop would let the test pass
        // unnoticed.
        ADD_FAILURE();
    } catch (const ui::CommandStop& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("凭证表 第 3 行"))) << e.message().toStdString();
    }
    // Puts a readable code back on row 3, so that the level on row 9 is the only thing left to
    // stop on. Row 9 lies below the code emptied on row 6, so levels are expected to be read even
    // past the end of the list.
    b.voucherCell(3, 4, num(6602));
    b.chartCell(9, 2, txt(QStringLiteral("一级")));
    try {
        ledgers::accountLines(readers::SheetColumns(b.sheet(layout::kChartSheet), ledgers::listChartColumns()), v, 3, true);
        ADD_FAILURE();
    } catch (const ui::CommandStop& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("科目设置表 第 9 行"))) << e.message().toStdString();
    }
}

// The search lists the typed code first, then the codes that begin with it, then those that
// merely hold it; item lines keep the sheet's order.
TEST_F(LedgerList, SearchPutsTheTypedCodeFirst) {
    LedgerBook b;
    chart(b);
    // Added last, on row 10, below 112202, which also contains 2202. Sheet order and search order
    // therefore differ: the account search must move 2202 to the front, while the item search must
    // leave it behind 112202.
    b.account(Account(QStringLiteral("2202"), QStringLiteral("应付账款")));
    const readers::SheetColumns c(b.sheet(layout::kChartSheet), ledgers::listChartColumns());
    EXPECT_EQ(codes(ledgers::searchLines(c, QStringLiteral("2202"), false)), (QStringList{"2202", "112202"}));
    EXPECT_EQ(codes(ledgers::searchLines(c, QStringLiteral("1122"), false)), (QStringList{"1122", "112201", "11220101", "112202"}));
    EXPECT_EQ(codes(ledgers::searchLines(c, QStringLiteral("2202"), true)), (QStringList{"112202", "2202"}));
}

TEST(LedgerSettings, YearsFormatAndSwitch) {
    using sheet::CellValue;
    // c33 and c34 are the two setting cells; start, end and caption are what they must give when
    // the vouchers span 2023 to 2025. An empty cell takes the voucher year on its side, a year
    // typed as text is read as a number, and equal years shorten the caption to one.
    struct Years { CellValue c33, c34; int start, end; const char* caption; };
    const Years years[] = {
        {CellValue(), CellValue(), 2023, 2025, "年度： 2023-2025"},
        {num(2024), num(2024), 2024, 2024, "年度： 2024"},
        {num(2024), CellValue(), 2024, 2025, "年度： 2024-2025"},   // C34 empty: the last voucher year
        {txt(QStringLiteral("2024")), num(2025), 2024, 2025, "年度： 2024-2025"},
    };
    for (const Years& y : years) {
        const ledgers::YearRange r = ledgers::ledgerYears(y.c33, y.c34, 2023, 2025);
        EXPECT_EQ(r.start, y.start);
        EXPECT_EQ(r.end, y.end);
        EXPECT_EQ(ledgers::yearsCaption(r.start, r.end), QString::fromUtf8(y.caption));
    }
    // Text that is no number and a fractional year both stop, and the message must name the cell
    // at fault. The other cell holds a valid 2024 each time, so the stop can come from one cell
    // only.
    for (const auto& [c33, c34, cell] : {std::tuple{txt(QStringLiteral("今年")), num(2024), "C33"}, std::tuple{num(2024), num(24.5), "C34"}}) {
        try {
            ledgers::ledgerYears(c33, c34, 2023, 2025);
            ADD_FAILURE();
        } catch (const ui::CommandStop& e) {
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(cell)));
        }
    }
    // An empty cell and a number outside 1 to 4, such as 7, both fall back to format 1.
    const std::pair<CellValue, int> formats[] = {{CellValue(), 1}, {num(2), 2}, {num(3), 3}, {num(4), 4}, {num(7), 1}};
    for (const auto& [c35, want] : formats) EXPECT_EQ(ledgers::ledgerFormatOf(c35), want);
    // Only 1 switches the filter on, whether stored as number or text; an empty cell means all
    // accounts are listed.
    EXPECT_TRUE(ledgers::usedAccountsOnly(num(1)));
    EXPECT_TRUE(ledgers::usedAccountsOnly(txt(QStringLiteral("1"))));
    EXPECT_FALSE(ledgers::usedAccountsOnly(num(2)));
    EXPECT_FALSE(ledgers::usedAccountsOnly(CellValue()));
    EXPECT_EQ(ledgers::usedMarks(true), QStringLiteral("              //"));
    EXPECT_EQ(ledgers::usedMarks(false), QStringLiteral("             ////"));
}

TEST_F(LedgerList, OpeningThePage) {
    struct Case { int vouchers; bool hint; };
    // Vouchers start on row 3, so 297 of them end on row 299 and 298 on row 300. The hint appears
    // for the first and not for the second, which fixes the limit at 300.
    for (const Case& c : {Case{297, true}, Case{298, false}}) {   // last rows 299 and 300
        SCOPED_TRACE(c.vouchers);
        zt::test::resetAll();
        LedgerBook b;
        chart(b);
        // All lines post to 6602, so with the used-accounts filter on the list must hold exactly
        // one line, however many vouchers there are.
        for (int i = 0; i < c.vouchers; ++i) b.voucher(2024, 1, 1, QStringLiteral("6602"), 1, 0);
        namespace S = layout::settings;
        S::setSetting(*b.wb, S::UsedAccountsOnly, 1.0);
        S::setSetting(*b.wb, S::LedgerFormat, 4.0);
        // Set to something other than 1 on purpose: the checks for 1 and for the caption 无 below
        // then prove that opening the page resets it.
        app::state().ledger.g_auxMode = 2;
        Page page;
        ledgersui::openLedgerPage(app::state(), page);
        EXPECT_EQ(page.list, QStringList{QStringLiteral("6602          管理费用")});
        EXPECT_EQ(page.shown, 1);
        EXPECT_EQ(page.hints, c.hint ? 1 : 0);
        using L = app::LedgerPage::OptionLabel;
        EXPECT_EQ(page.captions[L::Years], QStringLiteral("年度： 2024"));
        EXPECT_EQ(page.captions[L::Format], QStringLiteral("格式： 多栏式"));
        EXPECT_EQ(page.captions[L::Type], QStringLiteral("类型： 明细账"));
        EXPECT_EQ(page.captions[L::AuxMode], QStringLiteral("辅助核算： 无"));
        EXPECT_EQ(page.captions[L::UsedMarks], QStringLiteral("              //"));
        EXPECT_EQ(app::state().ledger.g_auxMode, 1);
        EXPECT_EQ(app::state().ledger.g_multiColumnMode, 1);
    }
}

} // namespace
} // namespace ledgertest
