// A voucher typed after later ones (a receipt found late) stands in every ledger at its date:
// the ledgers of a book with vouchers typed late equal those of the same book typed in date
// order, cell for cell, heading, month totals and year-to-date totals included.

#include "fixture.h"

#include "app/core/appstate.h"
#include "app/core/attach.h"
#include "platform/sheet/model.h"
#include "sheetlayout/layout.h"
#include "workbook/ledgers/ui/handlers.h"
#include "workbook/ledgers/builder.h"
#include "workbook/ledgers/counteraccounts.h"
#include "workbook/ledgers/policy.h"
#include "workbook/vouchers/ledgerpreview.h"

#include <algorithm>
#include <functional>
#include <iterator>
#include <memory>
#include <tuple>

namespace ledgertest {
namespace {

using zt::test::txt;

// A village collective's quarter: a dollar bank account, a material kept in tons, an account
// with items, an income account with two columns.
std::unique_ptr<LedgerBook> quarterBook(const std::vector<Line>& typed) {
    // The books of one test share the global state, so it is reset before each new book. Otherwise
    // the second book would start from what the first one left.
    zt::test::resetAll();
    auto b = std::make_unique<LedgerBook>();
    // The parents' openings are the sums of their children: 30000 + 20000 = 50000 for 1002, and
    // 8000 for 1211. The cement opens at 20 tons for 8000, which is 400 a ton, the price the lines
    // use too.
    b->accounts({Account(QStringLiteral("1002"), QStringLiteral("银行存款"), QStringLiteral("借"), 50000),
                 Account(QStringLiteral("100201"), QStringLiteral("人民币户"), QStringLiteral("借"), 30000),
                 Account(QStringLiteral("100202"), QStringLiteral("美元户"), QStringLiteral("借"), 20000),
                 Account(QStringLiteral("1131"), QStringLiteral("应收款"), QStringLiteral("借"), 0, 0, QStringLiteral("3")),
                 Account(QStringLiteral("1211"), QStringLiteral("库存物资"), QStringLiteral("借"), 8000),
                 Account(QStringLiteral("121101"), QStringLiteral("水泥"), QStringLiteral("借"), 8000, 0, QString(), 0,
                         QStringLiteral("吨"), 20),
                 Account(QStringLiteral("5001"), QStringLiteral("经营收入"), QStringLiteral("贷")),
                 Account(QStringLiteral("500101"), QStringLiteral("发包收入"), QStringLiteral("贷")),
                 Account(QStringLiteral("500102"), QStringLiteral("服务收入"), QStringLiteral("贷")),
                 Account(QStringLiteral("5101"), QStringLiteral("经营支出"))});
    // rows of 科目设置表: 100202 the dollar account with its opening in dollars, 121101 in tons
    b->chartCell(5, layout::ccCurrency, txt(QStringLiteral("美元")));
    // The accounts start at row 3 of the table, so 100202, third in the list above, is row 5.
    // Adding an account before it would shift these fixed row numbers.
    b->chartCell(5, layout::ccOpenForeignDebit, zt::test::num(2900));
    // Row 7 is the parent 1211 and row 8 is 121101. Both are marked because everyLedger builds a
    // quantity ledger for each of them.
    for (int r : {7, 8}) b->chartCell(r, layout::ccQuantityFlag, txt(QStringLiteral("是")));
    b->item(QStringLiteral("3001"), 1, QStringLiteral("张三")).item(QStringLiteral("3002"), 1, QStringLiteral("李四"));
    b->itemOpening(QStringLiteral("1131"), QStringLiteral("3001"), 500, 0);
    // Lines go in exactly as given. This order is the one thing that differs between the two books
    // being compared.
    for (const Line& l : typed) b->line(l);
    return b;
}

Line at(int y, int m, int d, const char* code, std::optional<double> dr, std::optional<double> cr, const char* number,
        const char* summary) {
    return {y, m, d, QString::fromUtf8(code), dr, cr, QString::fromUtf8(number), QString::fromUtf8(summary)};
}
// Takes the line by value and returns the changed copy, so calls can be wrapped around at(). The
// foreign amount goes on the same side as the line's own amount: a debit of 6900 with 1000 dollars
// in fxDr.
Line foreign(Line l, std::optional<double> fxDr, std::optional<double> fxCr) {
    l.fxDr = fxDr;
    l.fxCr = fxCr;
    return l;
}
// Quantity times price equals the line's amount: 5 tons at 400 are 2000 received, 4 tons at 400
// are 1600 used.
Line tons(Line l, std::optional<double> qDr, std::optional<double> qCr, double price) {
    l.qDr = qDr;
    l.qCr = qCr;
    l.price = price;
    return l;
}
// Used for the lines of 1131, the account kept by items.
Line ofItem(Line l, const char* item) {
    l.item = QString::fromUtf8(item);
    return l;
}

// The quarter as typed in date order.
std::vector<Line> quarter() {
    // Fourteen lines in seven balanced vouchers. The numbers begin again at 记-1 each month, so a
    // voucher is identified only by its month and number together.
    return {
        at(2025, 1, 5, "100201", 5000, {}, "记-1", "发包款"), at(2025, 1, 5, "500101", {}, 5000, "记-1", "发包款"),
        tons(at(2025, 1, 10, "121101", 2000, {}, "记-2", "购水泥"), 5, {}, 400), at(2025, 1, 10, "100201", {}, 2000, "记-2", "购水泥"),
        foreign(at(2025, 1, 25, "100202", 6900, {}, "记-3", "美元服务费"), 1000, {}), at(2025, 1, 25, "500102", {}, 6900, "记-3", "美元服务费"),
        ofItem(at(2025, 2, 8, "1131", 3000, {}, "记-1", "应收发包款"), "3001"), at(2025, 2, 8, "500101", {}, 3000, "记-1", "应收发包款"),
        at(2025, 2, 20, "100201", 3000, {}, "记-2", "收回"), ofItem(at(2025, 2, 20, "1131", {}, 3000, "记-2", "收回"), "3002"),
        tons(at(2025, 3, 3, "121101", {}, 1600, "记-1", "领用水泥"), {}, 4, 400), at(2025, 3, 3, "5101", 1600, {}, "记-1", "领用水泥"),
        foreign(at(2025, 3, 15, "100202", {}, 3450, "记-2", "结汇"), {}, 500), at(2025, 3, 15, "100201", 3450, {}, "记-2", "结汇"),
    };
}

// Ledgers of the book by the handlers, as the 账簿 tab and booktool build them: each sheet's
// values from A1, by what was built.
struct Ledgers {
    // names and values run in parallel: entry k of one describes entry k of the other.
    QStringList names;
    std::vector<QStringList> values;
};

QStringList sheetValues(sheet::Workbook& wb, const QString& name) {
    QStringList out;
    sheet::Worksheet* ws = wb.findSheet(name);
    // A missing sheet gives an empty list and not a failure here. The test catches it by requiring
    // each list to have rows.
    if (!ws) return out;
    const sheet::Block b = ws->UsedRange().Values();
    for (int r = 1; r <= b.rows(); ++r) {
        QStringList row;
        for (int c = 1; c <= b.cols(); ++c) row << cell(b(r, c));
        // One string per row, cells parted by "|", so a mismatch shows the whole row and the first
        // column can be checked by its prefix.
        out << row.join(QLatin1Char('|'));
    }
    return out;
}

// Builds the ledgers one after another in a fixed order and copies each result as text at once,
// because the next build uses the same sheets again. The fixed order lets the results of two books
// be compared by position.
Ledgers everyLedger(LedgerBook& b) {
    Ledgers all;
    app::AppState& as = app::state();
    // Done once the book has its lines, and before the voucher years are first read from as.link
    // below.
    app::AttachSpreadsheet();
    // The range is set again before each build from the first and last voucher years, so no ledger
    // inherits a range from the one before.
    auto years = [&] {
        as.ledger.g_ledgerStartYear = as.link.g_firstVoucherYear;
        as.ledger.g_ledgerEndYear = as.link.g_lastVoucherYear;
    };
    auto keep = [&](const QString& name, const QString& sheetName) {
        all.names << name;
        all.values.push_back(sheetValues(*b.wb, sheetName));
    };
    auto ledger = [&](const QString& code, int format, int type, const ledgers::LedgerPolicy& policy, int mode = 1,
                      const QString& item = QString()) {
        app::LedgerRequest& o = as.ledger;
        // Assigned on every call, so mode 2 of the single item ledger does not carry over to the
        // ledgers built after it.
        o.g_auxMode = item.isEmpty() ? 1 : 2;
        o.g_ledgerFormat = o.g_shownLedgerFormat = format;
        o.g_multiColumnMode = mode;
        o.g_shownLedgerType = type;
        years();
        const QString line = code + QStringLiteral("          科目");
        if (!item.isEmpty()) {
            // An item ledger needs more than the account line: the request also carries the
            // account, the category index and the item code as a number, 3001 for "3001".
            o.g_ledgerRequested = -1;
            o.g_ledgerRequestAccount = line;
            o.g_auxCategory = 0;
            o.g_auxItemCode = item.toDouble();
            o.g_auxItemName = item;
        }
        // Holds each setting that varies, so the name tells which ledger differs when a comparison
        // fails.
        const QString name = QStringLiteral("%1 格式%2 类型%3 %4 %5 %6").arg(code).arg(format).arg(type).arg(policy.name).arg(mode).arg(item);
        EXPECT_TRUE(ledgersui::buildLedger(as, line, nullptr, policy)) << name.toStdString();
        const bool quantity = format == ledgers::QuantityAmount || format == ledgers::ForeignCurrency;
        // the counter accounts find each line's voucher again
        if (format == ledgers::ThreeColumn && type == 1) {
            EXPECT_TRUE(ledgers::fillCounterAccounts(*b.wb, *b.wb->findSheet(ledgers::kDetailSheet)).stop.isEmpty());
        }
        // Quantity and foreign currency ledgers are read from one sheet, the other formats from
        // another. Reading the wrong one would compare what an earlier build had left there.
        keep(name, quantity ? ledgers::kQuantitySheet : ledgers::kDetailSheet);
    };
    // Parents and children both, since a parent's ledger merges the lines of several accounts and
    // depends on the order in more places.
    const QStringList codes = {QStringLiteral("1002"), QStringLiteral("100201"), QStringLiteral("100202"), QStringLiteral("1131"),
                               QStringLiteral("1211"), QStringLiteral("121101"), QStringLiteral("5001"), QStringLiteral("500101"),
                               QStringLiteral("500102")};
    const ledgers::LedgerPolicy current = ledgers::currentPolicy();
    for (const QString& code : codes)
        for (int type : {1, 2}) ledger(code, ledgers::ThreeColumn, type, current);
    for (const char* code : {"1211", "121101"}) ledger(QString::fromUtf8(code), ledgers::QuantityAmount, 1, current);
    for (const char* code : {"1002", "100202"}) ledger(QString::fromUtf8(code), ledgers::ForeignCurrency, 1, current);
    for (const char* code : {"1002", "5001"})
        for (int mode : {1, 2, 3}) ledger(QString::fromUtf8(code), ledgers::MultiColumn, 1, current, mode);
    // The one ledger here of an account narrowed to a single item.
    ledger(QStringLiteral("1131"), ledgers::ThreeColumn, 1, current, 1, QStringLiteral("3001"));
    // The older policies get a smaller selection: three accounts in three columns, one quantity
    // ledger and one with multiple columns, five ledgers for each policy.
    for (const ledgers::LedgerPolicy& older : {ledgers::beifenPolicy(), ledgers::sanlanzhangPolicy()}) {
        for (const char* code : {"1002", "121101", "1131"}) ledger(QString::fromUtf8(code), ledgers::ThreeColumn, 1, older);
        ledger(QStringLiteral("121101"), ledgers::QuantityAmount, 1, older);
        ledger(QStringLiteral("5001"), ledgers::MultiColumn, 1, older, 3);
    }
    // the comprehensive item ledger, of one item and of the category
    for (const QString& itemLine : {QStringLiteral("3001          张三"), QStringLiteral("3")}) {
        // Sets the mode directly because these ledgers go through buildItemLedger and not through
        // the lambda above.
        as.ledger.g_auxMode = as.ledger.g_shownAuxMode = 3;
        years();
        EXPECT_TRUE(ledgersui::buildItemLedger(as, itemLine, nullptr)) << itemLine.toStdString();
        keep(QStringLiteral("项目 ") + itemLine, ledgers::kDetailSheet);
    }
    // the pickers' preview, detail and general
    for (const QString& code : codes)
        for (bool general : {false, true}) {
            vouchers::PreviewRequest rq;
            rq.code = code;
            rq.general = general;
            rq.firstVoucherYear = rq.startYear = as.link.g_firstVoucherYear;
            rq.lastVoucherYear = rq.endYear = as.link.g_lastVoucherYear;
            // The preview comes back as a value and writes no sheet that would have to be read, so
            // it bypasses keep().
            const vouchers::Preview p = vouchers::buildPreview(*b.wb, rq);
            all.names << QStringLiteral("预览 %1 %2").arg(code).arg(general);
            // Title and caption are put in front of the rows so that the heading is compared as
            // well.
            all.values.push_back(QStringList{p.title, p.caption} + p.rows);
        }
    return all;
}

TEST_F(LedgerTest, AVoucherTypedLateStandsAtItsDateInEveryLedger) {
    // Both vouchers fall between those of 10 and 25 January, so balances from 25 January on and
    // the totals of all three months depend on their being placed right. They balance: 500 dollars
    // for 3570, and 2 tons at 400 for 800.
    const std::vector<Line> lateOf18th = {
        foreign(at(2025, 1, 18, "100202", 3570, {}, "记-4", "补记美元收款"), 500, {}), at(2025, 1, 18, "500102", {}, 3570, "记-4", "补记美元收款"),
        tons(at(2025, 1, 18, "121101", 800, {}, "记-5", "补记购水泥"), 2, {}, 400), ofItem(at(2025, 1, 18, "1131", {}, 800, "记-5", "补记购水泥"), "3001")};
    auto inJanuary = [](const Line& l) { return l.m == 1; };
    struct Case {
        const char* name;
        std::vector<Line> typed;
    };
    const std::vector<Line> q = quarter();
    std::vector<Line> januaryLast;
    // Two passes over the same lines: first those outside January, then January's. Each pass keeps
    // the order of the lines it copies.
    std::copy_if(q.begin(), q.end(), std::back_inserter(januaryLast), std::not_fn(inJanuary));
    std::copy_if(q.begin(), q.end(), std::back_inserter(januaryLast), inJanuary);
    std::vector<Line> with18th = q;
    with18th.insert(with18th.end(), lateOf18th.begin(), lateOf18th.end());
    const Case cases[] = {
        // a receipt found late: two vouchers of 18 January typed below March's lines
        {"two vouchers of 18 January typed last", with18th},
        // the first month typed last: 凭证表 starts in February and ends in January
        {"January typed after March", januaryLast},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // the same lines in date order, a date's lines as they were typed
        auto earlier = [](const Line& a, const Line& b) { return std::tie(a.y, a.m, a.d) < std::tie(b.y, b.m, b.d); };
        // Guards the case itself: if the lines were already in date order, both books would be the
        // same and the comparison would prove nothing.
        ASSERT_FALSE(std::is_sorted(c.typed.begin(), c.typed.end(), earlier));
        std::vector<Line> ordered = c.typed;
        // The sort must be stable. The comparison looks at the date only, and lines of one date
        // have to keep their typed order or the two books would differ for another reason.
        std::stable_sort(ordered.begin(), ordered.end(), earlier);

        // The book is a temporary that is gone after this statement, so Ledgers holds copied text
        // only. The books cannot be built side by side, as both use the global state.
        const Ledgers late = everyLedger(*quarterBook(c.typed));
        const Ledgers inOrder = everyLedger(*quarterBook(ordered));
        // Ends the test on a difference, because the loop below uses one index for both lists.
        ASSERT_EQ(late.names, inOrder.names);
        // 18 three-column, 2 quantity, 2 foreign currency, 6 multi-column and 1 item ledger make
        // 29. The older policies add 10, the comprehensive item ledgers 2 and the previews 18: 59.
        // Change this number together with everyLedger.
        EXPECT_EQ(late.names.size(), 59);
        for (qsizetype k = 0; k < late.names.size(); ++k) {
            SCOPED_TRACE(late.names[k].toStdString());
            // Without this, two ledgers that are both missing would count as equal.
            EXPECT_GT(inOrder.values[std::size_t(k)].size(), 0);
            EXPECT_EQ(late.values[std::size_t(k)], inOrder.values[std::size_t(k)]);
        }
        // the bank's ledger runs from January's opening row to March under its heading
        const QStringList& bank = late.values.front();
        EXPECT_TRUE(bank.join(QLatin1Char('\n')).contains(QStringLiteral("期间： 2025年1月 至 2025年3月")))
            << bank.mid(0, 5).join(QLatin1Char('\n')).toStdString();
        // Index 5 is row 6, the first row under the headings. value() gives an empty string when
        // the list is shorter, so the check fails without reading past the end.
        EXPECT_TRUE(bank.value(5).startsWith(QStringLiteral("2025-01|"))) << bank.value(5).toStdString();
    }
}

} // namespace
} // namespace ledgertest
