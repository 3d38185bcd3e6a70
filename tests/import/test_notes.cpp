// What an import lists for the user once it is done: the vouchers whose sides differ (a
// voucher being the run of lines of one month and number), the rows split in two and the
// accounts added; the message counts each list and shows its first entries, the sheet holds
// them whole.

#include "import/importnotes.h"
#include "import/messages.h"
#include "platform/sheet/model.h"

#include <gtest/gtest.h>

namespace {

import::JournalLine line(int row, int month, int day, const char* number, std::optional<double> debit, std::optional<double> credit) {
    import::JournalLine l;
    // Two lines may carry the same row: that is how a staged row with both sides looks after it is
    // split.
    l.row = row;
    l.date = vb::DateSerial(2024, month, day);
    l.number = QString::fromUtf8(number);
    // The code is the same on every line, so only date, number and amounts can set the vouchers of
    // a case apart.
    l.code = QStringLiteral("1001");
    // An empty optional is a side the line does not have, which is how the cases write {}.
    l.debit = debit;
    l.credit = credit;
    return l;
}

// Flattens each voucher to one string, such as "2024-01-09 记-29 r2 1,000.00/999.99", so a failed
// comparison prints the vouchers themselves. The r part is the row of the voucher's first line.
QStringList shown(const std::vector<import::UnbalancedVoucher>& vs) {
    QStringList out;
    for (const import::UnbalancedVoucher& v : vs)
        out << QStringLiteral("%1 %2 r%3 %4/%5").arg(vb::Format(v.date, QStringLiteral("yyyy-mm-dd")), v.number).arg(v.firstRow).arg(v.debit.standardText(), v.credit.standardText());
    return out;
}

} // namespace

// Each case gives the journal lines in sheet order and the vouchers expected back, in order of
// their first lines. An empty list means that everything balances.
TEST(ImportNotes, UnbalancedVouchersByMonthAndNumber) {
    struct Case {
        const char* what;
        std::vector<import::JournalLine> lines;
        QStringList unbalanced;
    };
    // The first case needs sums exact to the cent: as doubles, 0.1 + 0.2 is not equal to 0.3. Its
    // last line is also a day later, so a change of day within the month does not end a voucher.
    // In the case of lines apart, the numbers run 1, 2, 1, 2; grouping by number alone would pair
    // them off and report nothing. In the split case both lines of row 2 count: 7 against 2 + 5.
    const std::vector<Case> cases = {
        {"balanced to the cent", {line(2, 1, 5, "记-1", 0.1, {}), line(3, 1, 5, "记-1", 0.2, {}), line(4, 1, 6, "记-1", {}, 0.3)}, {}},
        {"out by a cent", {line(2, 1, 9, "记-29", 1000, {}), line(3, 1, 9, "记-29", {}, 999.99)}, {"2024-01-09 记-29 r2 1,000.00/999.99"}},
        {"the same number in another month is another voucher",
         {line(2, 1, 31, "记-1", 5, {}), line(3, 2, 1, "记-1", {}, 5)},
         {"2024-01-31 记-1 r2 5.00/0.00", "2024-02-01 记-1 r3 0.00/5.00"}},
        {"a voucher's lines apart are two vouchers",
         {line(2, 1, 5, "记-1", 5, {}), line(3, 1, 5, "记-2", {}, 5), line(4, 1, 5, "记-1", {}, 5), line(5, 1, 5, "记-2", 5, {})},
         {"2024-01-05 记-1 r2 5.00/0.00", "2024-01-05 记-2 r3 0.00/5.00", "2024-01-05 记-1 r4 0.00/5.00", "2024-01-05 记-2 r5 5.00/0.00"}},
        {"a split row still balances its voucher", {line(2, 1, 9, "记-3", 7, {}), line(2, 1, 9, "记-3", {}, 2), line(3, 1, 9, "记-3", {}, 5)}, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(shown(import::unbalancedVouchers(c.lines)), c.unbalanced) << c.what;
}

TEST(ImportNotes, TheMessageCountsEachListAndShowsItsFirstEntries) {
    import::ImportNotes n;
    // With nothing to report, the message is exactly the plain completion text, with no heading or
    // blank line added.
    EXPECT_EQ(import::completionMessage(n, false), import::text::kImportDone);
    EXPECT_FALSE(import::needsNotesSheet(n));

    n.splitRows = {12, 40};
    // 100000 and 99999 cents are 1,000.00 and 999.99, which gives the difference of 0.01 expected
    // below.
    n.unbalanced.push_back({vb::DateSerial(2024, 1, 9), QStringLiteral("记-29"), 31, common::Amount::fromCents(100000), common::Amount::fromCents(99999)});
    n.added.push_back({QStringLiteral("560299"), QStringLiteral("其他")});
    const QString shortOne = import::completionMessage(n, false);
    EXPECT_TRUE(shortOne.startsWith(import::text::kImportDone)) << qPrintable(shortOne);
    EXPECT_TRUE(shortOne.contains(QStringLiteral("有 2 行同时有借方和贷方金额，每行已拆为同一凭证的两行（先借方，后贷方）：第 12、40 行。"))) << qPrintable(shortOne);
    EXPECT_TRUE(shortOne.contains(QStringLiteral("有 1 张凭证借贷不平"))) << qPrintable(shortOne);
    EXPECT_TRUE(shortOne.contains(QStringLiteral("2024-01-09 记-29（序时账导入用第 31 行起）：借方 1,000.00，贷方 999.99，差额 0.01（借方大于贷方）"))) << qPrintable(shortOne);
    EXPECT_TRUE(shortOne.contains(QStringLiteral("1 个科目已添加到科目设置表"))) << qPrintable(shortOne);
    EXPECT_TRUE(shortOne.contains(QStringLiteral("560299 其他"))) << qPrintable(shortOne);
    // Lists this short are shown whole in the message, so it must not point to a sheet that
    // needsNotesSheet says is not needed.
    EXPECT_FALSE(shortOne.contains(import::kNotesSheet)) << qPrintable(shortOne);
    EXPECT_FALSE(import::needsNotesSheet(n));

    // one list past the few shown: counted, cut, and the sheet named
    for (int i = 0; i < 200; ++i)
        n.unbalanced.push_back({vb::DateSerial(2024, 2, 1), QStringLiteral("记-%1").arg(i), 100 + i, common::Amount::fromCents(1), {}});
    ASSERT_TRUE(import::needsNotesSheet(n));
    // The flag is true here because the message is to name the sheet as the place of the full
    // list.
    const QString longOne = import::completionMessage(n, true);
    EXPECT_TRUE(longOne.contains(QStringLiteral("有 201 张凭证借贷不平"))) << qPrintable(longOne);
    // Five entries are shown: 记-29, then 记-0 to 记-3, leaving 201 - 5 = 196 unlisted. The
    // full-width bracket in the search text keeps 记-3 from matching 记-30.
    EXPECT_TRUE(longOne.contains(QStringLiteral("记-3（"))) << qPrintable(longOne);
    EXPECT_FALSE(longOne.contains(QStringLiteral("记-4（"))) << qPrintable(longOne);
    EXPECT_TRUE(longOne.contains(QStringLiteral("另有 196 项未列出。"))) << qPrintable(longOne);
    EXPECT_TRUE(longOne.contains(QStringLiteral("完整清单见本账套的工作表【导入提示】。"))) << qPrintable(longOne);
    // The bound on line breaks keeps the message short however long the lists grow.
    EXPECT_LT(longOne.count(QLatin1Char('\n')), 25) << qPrintable(longOne);

    sheet::Application app;
    sheet::Workbook* wb = app.Add();
    sheet::Worksheet* first = wb->Sheets(1);
    import::writeNotesSheet(*wb, n);
    sheet::Worksheet* ws = wb->findSheet(import::kNotesSheet);
    ASSERT_NE(ws, nullptr);
    EXPECT_EQ(wb->Sheets(wb->SheetCount()), ws);
    // Writing the notes adds the sheet at the end but must leave the user on the sheet that was
    // active.
    EXPECT_EQ(wb->ActiveSheet(), first);
    // header, 2 split rows, 201 vouchers from row 4, 1 account
    EXPECT_EQ(ws->valueAt(1, 1).asText(), QStringLiteral("事项"));
    EXPECT_EQ(ws->valueAt(3, 2).asNumber(), 40);
    EXPECT_EQ(ws->valueAt(4, 4).asText(), QStringLiteral("记-29"));
    // The comparison is exact: 1000 - 999.99 worked out in doubles would miss 0.01 slightly.
    EXPECT_EQ(ws->valueAt(4, 9).asNumber(), 0.01);
    // The 201 vouchers fill rows 4 to 204, so the last one, made with i = 199, stands in row 204.
    EXPECT_EQ(ws->valueAt(204, 4).asText(), QStringLiteral("记-199"));
    EXPECT_EQ(ws->valueAt(205, 5).asText(), QStringLiteral("560299"));
    EXPECT_TRUE(ws->valueAt(206, 1).isEmpty());
    // written again, the sheet is replaced, not doubled
    import::writeNotesSheet(*wb, n);
    int named = 0;
    // Counting by prefix also catches a second copy whose name is the same with something added.
    for (int i = 1; i <= wb->SheetCount(); ++i) named += wb->Sheets(i)->Name().startsWith(import::kNotesSheet);
    EXPECT_EQ(named, 1);
}

// Item detail the export shows and the import does not bring in: the balance rows marked as
// auxiliary detail and the staged sheets' item columns, said in the message.
TEST(ImportNotes, TheMessageSaysWhereItemDetailWasLeftOut) {
    sheet::Application app;
    sheet::Workbook* wb = app.Add();
    sheet::Worksheet* journal = wb->Sheets(1);
    journal->setName(import::text::kStagedJournalSheet);
    const QStringList journalHeader{"日期", "凭证号", "摘要", "科目编码", "科目名称", "借方", "贷方", "辅助 项", "现金流量项目", "核算项目"};
    for (int c = 0; c < journalHeader.size(); ++c) journal->Cells(1, c + 1).setValue(sheet::CellValue::text(journalHeader[c]));
    journal->Cells(2, 1).setValue(sheet::CellValue::text(QStringLiteral("2025-01-05")));
    sheet::Worksheet* balance = wb->addSheet(import::text::kStagedBalanceSheet);
    // 是否辅助核算代码 is the mark column for detail rows, not an item column, although its name contains
    // 辅助核算.
    const QStringList balanceHeader{"科目编码", "级次", "是否辅助核算代码", "科目名称", "期初借方", "期初贷方", "期末借方", "期末贷方"};
    for (int c = 0; c < balanceHeader.size(); ++c) balance->Cells(1, c + 1).setValue(sheet::CellValue::text(balanceHeader[c]));
    EXPECT_EQ(import::itemColumns(*journal, false), QStringList({"序时账导入用 H 列“辅助项”", "序时账导入用 J 列“核算项目”"}));
    EXPECT_TRUE(import::itemColumns(*balance, true).isEmpty());

    import::ImportNotes n;
    // The row count is set by hand, as the balance sheet here has only a header; the columns come
    // from the journal sheet above.
    n.itemRows = 2;
    n.itemColumns = import::itemColumns(*journal, false);
    const QString m = import::completionMessage(n, false);
    EXPECT_TRUE(m.contains(QStringLiteral("辅助核算明细没有导入：余额表导入用中 2 行标为辅助核算明细（【是否辅助核算代码】列为“是”），已按科目导入；"
                                          "序时账导入用 H 列“辅助项”、序时账导入用 J 列“核算项目”没有读取。")))
        << qPrintable(m);
    EXPECT_TRUE(m.contains(QStringLiteral("项目核算表和凭证表的项目列保持为空"))) << qPrintable(m);
}
