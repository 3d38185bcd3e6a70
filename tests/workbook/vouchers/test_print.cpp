// The print-format vouchers: the block plan, voucher runs and widening, the preview and the
// one-click print on small account sets (selections, voucher kinds, paper styles), and the
// database print from its typed request.

#include "printbook.h"
#include "support/test_env.h"

#include "app/core/appstate.h"
#include "app/core/attach.h"
#include "database/vouchers/printdb.h"
#include "platform/sheet/model.h"
#include "platform/ui/core/dialogs.h"
#include "sheetlayout/layout.h"
#include "sheetlayout/settingsrows.h"
#include "sheetlayout/voucherprint.h"
#include "workbook/vouchers/print.h"
#include "workbook/vouchers/printblocks.h"
#include "workbook/vouchers/ui/printrun.h"
#include "platform/sheetwindow/sheetprint.h"

#include <gtest/gtest.h>

using namespace printtest;
using sheet::CellValue;
namespace L = layout;
namespace P = vouchers::print;
namespace S = layout::settings;

namespace {

QString blocksText(const std::vector<P::BlockPlan>& plan) {
    QStringList parts;
    for (const P::BlockPlan& b : plan)
        parts << QStringLiteral("%1/%2:%3-%4>%5").arg(b.number).arg(b.of).arg(b.firstLine).arg(b.lastLine).arg(b.totalsThrough);
    return parts.join(QLatin1Char(' '));
}

} // namespace

// Blocks of a voucher: "- i/n", the lines each block holds, and which totals rows carry
// running totals (0: the template's own sum of the block's lines).
TEST(PrintBlocks, PlanByLinesAndBlockSize) {
    const struct { int lines, L; const char* plan; } cases[] = {
        {1, 5, "1/1:1-1>0"},
        {5, 5, "1/1:1-5>0"},
        {6, 5, "1/2:1-5>0 2/2:6-6>6"},
        {7, 5, "1/2:1-5>0 2/2:6-7>7"},
        {10, 5, "1/2:1-5>5 2/2:6-10>10"},
        {12, 5, "1/3:1-5>5 2/3:6-10>10 3/3:11-12>12"},
        {8, 8, "1/1:1-8>0"},
        {9, 8, "1/2:1-8>0 2/2:9-9>9"},
        {17, 8, "1/3:1-8>8 2/3:9-16>16 3/3:17-17>17"},
        {0, 5, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(blocksText(P::planVoucher(c.lines, c.L)), QString::fromUtf8(c.plan)) << c.lines << " lines, L=" << c.L;
}

// Voucher runs break at an empty A or B; widening stops at the voucher's ends.
TEST(PrintBlocks, RunsAndWidening) {
    PrintBook b;
    b.vouchersFrom(3, 3, 2);                                  // rows 3-8: 记-1 .. 记-3
    b.line(9, {QStringLiteral("2025-03-09"), QString()});     // no voucher number
    b.vouchersFrom(10, 1, 3, 7);                              // rows 10-12: 记-7
    // the same number in another month is another voucher
    b.line(13, {QStringLiteral("2025-04-01"), QStringLiteral("记-7")});
    const P::VoucherRows t = P::readVoucherRows(*b.vouchers, 3, 13);
    const P::VoucherRuns runs = P::voucherRuns(t, 3, 13);
    QStringList counts;
    for (int r = 3; r <= 13; ++r) counts << QString::number(runs.countOf(r));
    EXPECT_EQ(counts.join(QLatin1Char(',')), QStringLiteral("2,2,2,2,2,2,0,3,3,3,1"));
    EXPECT_NE(runs.idOf(12), runs.idOf(13));
    const struct { int first, last; int wFirst, wLast; } cases[] = {
        {4, 4, 3, 4}, {4, 7, 3, 8}, {11, 11, 10, 12}, {12, 13, 10, 13}, {8, 10, 7, 12},
    };
    for (const auto& c : cases) {
        const P::RowSpan s = P::widenToVouchers(runs, c.first, c.last, 13);
        EXPECT_EQ(s.first, c.wFirst) << c.first << "-" << c.last;
        EXPECT_EQ(s.last, c.wLast) << c.first << "-" << c.last;
    }
    // read in windows: a voucher reaching the window's edge is read further
    P::VoucherRows rows;
    P::VoucherRuns wruns;
    const P::RowSpan s = P::widenSelection(*b.vouchers, 11, 11, 13, &rows, &wruns);
    EXPECT_EQ(s.first, 10);
    EXPECT_EQ(s.last, 12);
    {
        // a voucher far longer than one read
        PrintBook big;
        big.vouchersFrom(3, 1, 1200);
        big.vouchersFrom(1203, 1, 2, 2);
        const P::RowSpan w = P::widenSelection(*big.vouchers, 700, 700, 1204, &rows, &wruns);
        EXPECT_EQ(w.first, 3);
        EXPECT_EQ(w.last, 1202);
        EXPECT_EQ(wruns.countOf(700), 1200);
    }
    EXPECT_TRUE(P::checkPrintRows(t, 3, 8).isEmpty());
    EXPECT_TRUE(P::checkPrintRows(t, 8, 10).contains(QStringLiteral("B9"))) << P::checkPrintRows(t, 8, 10).toStdString();
}

// The last line with a foreign amount or a quantity decides; a zero counts, a quantity wins
// within a line.
TEST(PrintBlocks, VoucherKind) {
    auto line = [](const char* what) {
        P::PrintLine l;
        const QString w = QString::fromLatin1(what);
        if (w.contains(QLatin1Char('F'))) l.foreignCredit = CellValue::number(w.contains(QLatin1Char('0')) ? 0 : 5);
        if (w.contains(QLatin1Char('Q'))) l.quantityDebit = CellValue::number(2);
        return l;
    };
    const struct { std::vector<const char*> lines; P::Kind kind; } cases[] = {
        {{"", ""}, P::Kind::Plain},
        {{"F", ""}, P::Kind::Foreign},
        {{"F0", ""}, P::Kind::Foreign},
        {{"", "Q"}, P::Kind::Quantity},
        {{"F", "Q"}, P::Kind::Quantity},
        {{"Q", "F"}, P::Kind::Foreign},
        {{"FQ", ""}, P::Kind::Quantity},
    };
    for (const auto& c : cases) {
        P::PrintVoucher v;
        for (const char* l : c.lines) v.lines.push_back(line(l));
        EXPECT_EQ(P::voucherKind(v), c.kind) << c.lines.size() << " " << c.lines[0] << "/" << c.lines[1];
    }
}

TEST(PrintBlocks, PaperStyles) {
    const struct { CellValue c22; const char* templ; int R, L; bool breaks; } cases[] = {
        {CellValue(), "凭证打印模板", 15, 5, false},
        {CellValue::number(1), "凭证打印模板", 15, 5, false},
        {CellValue::number(2), "凭证打印模板02", 15, 5, false},
        {CellValue::number(3), "凭证打印模板03", 18, 8, false},
        {CellValue::number(4), "凭证打印模板04", 15, 5, false},
        {CellValue::number(5), "凭证打印模板05", 15, 5, false},
        {CellValue::number(6), "凭证打印模板06", 18, 8, false},
        {CellValue::number(7), "凭证打印模板", 15, 5, true},
        {CellValue::text(QStringLiteral("6")), "凭证打印模板06", 18, 8, false},
        {CellValue::number(0), "凭证打印模板", 15, 5, false},
        {CellValue::number(8), "凭证打印模板", 15, 5, false},
        {CellValue::number(2.5), "凭证打印模板", 15, 5, false},
        {CellValue::text(QStringLiteral("A4")), "凭证打印模板", 15, 5, false},
    };
    for (const auto& c : cases) {
        const vouchers::PaperStyle p = vouchers::paperStyle(c.c22);
        EXPECT_EQ(p.templateName, QString::fromUtf8(c.templ));
        EXPECT_EQ(p.blockRows, c.R);
        EXPECT_EQ(p.lineRows, c.L);
        EXPECT_EQ(p.breakEveryBlock, c.breaks);
        EXPECT_FALSE(vouchers::paperStyle(c.c22, true).breakEveryBlock);
    }
}

// ---- the preview ----------------------------------------------------------------------------

// Selections: whole vouchers come out, the selection rows stay widened.
TEST(PrintPreview, SelectionsWidenToWholeVouchers) {
    const struct { int first, last; int wFirst, wLast; int blocks; } cases[] = {
        {7, 7, 6, 8, 1},        // one cell of 记-2
        {4, 9, 3, 11, 3},       // parts of three vouchers
        {1, 4, 3, 5, 1},        // from the title row: starts at row 3
        {9, 40, 9, 17, 3},      // past the last row
    };
    for (const auto& c : cases) {
        PrintBook b;
        b.vouchersFrom(3, 5, 3);      // rows 3-17
        b.select(c.first, c.last);
        ASSERT_TRUE(vouchers::runPrintPreview(app::state())) << b.answers.lastMessage().toStdString();
        const app::AppState& as = app::state();
        EXPECT_EQ(as.link.g_selFirstRow, c.wFirst) << c.first;
        EXPECT_EQ(as.link.g_selLastRow, c.wLast) << c.first;
        sheet::Worksheet* out = b.printSheet();
        ASSERT_NE(out, nullptr);
        EXPECT_EQ(out->PageSetup().PrintArea(), QStringLiteral("$A$1:$F$%1").arg(c.blocks * 15));
        EXPECT_EQ(out->UsedRange().area().r2, c.blocks * 15) << "template rows below the blocks are deleted";
        EXPECT_EQ(b.wb->ActiveSheet(), out);
        EXPECT_EQ(b.wb->indexOf(out) + 1, b.wb->indexOf(b.vouchers)) << "凭证打印 stands before 凭证表";
    }
}

// The layout of a block, the signature line with an empty signatory, and the brand mark.
TEST(PrintPreview, BlockCells) {
    PrintBook b;
    b.setting(S::SignReviewer, QVariant());
    b.line(3, {QStringLiteral("2024-03-05"), QStringLiteral("记-5"), QStringLiteral("收到货款"), 1002, QStringLiteral("银行存款"),
               1200.5, QVariant(), {}, {}, {}, {}, {}, 3});
    b.line(4, {QStringLiteral("2024-03-05"), QStringLiteral("记-5"), QStringLiteral("收到货款"), 5001, QStringLiteral("主营业务收入"),
               QVariant(), 1200.5});
    b.select(3, 3);
    ASSERT_TRUE(vouchers::runPrintPreview(app::state()));
    EXPECT_EQ(b.text(1, 1), QStringLiteral("记 账 凭 证"));
    EXPECT_EQ(b.text(2, 6), L::kBrandMark);
    EXPECT_EQ(b.text(3, 3), QStringLiteral("2024年 3月 5日"));
    EXPECT_EQ(b.text(4, 1), QStringLiteral("核算单位：  江城测试有限公司"));
    EXPECT_EQ(b.text(4, 6), QStringLiteral("凭证号： 记-5 - 1/1"));
    EXPECT_EQ(b.text(6, 1), QStringLiteral("收到货款"));
    EXPECT_EQ(b.text(6, 2), QStringLiteral("银行存款"));
    EXPECT_EQ(b.text(6, 5), QStringLiteral("1,200.50"));
    EXPECT_EQ(b.text(7, 6), QStringLiteral("1,200.50"));
    EXPECT_EQ(b.text(11, 1), QStringLiteral("附单据数   3   张 "));
    EXPECT_EQ(b.text(11, 5), QStringLiteral("1,200.50")) << "the template's own sum";
    EXPECT_EQ(b.text(12, 1), QStringLiteral("  财务主管：陈主管     记账：刘记账     复核：") + QString(6, QLatin1Char(' ')) +
                                 QStringLiteral("     出纳：赵出纳     制单：孙制单"));
    EXPECT_EQ(b.text(15, 8), vouchers::hintText()) << "under 200 used rows the hint stands in H15";
    EXPECT_TRUE(b.printSheet()->PageSetup().manualHPageBreaks().empty());
}

// Long vouchers: the running totals, the blocks' numbers and the lines' rows.
TEST(PrintPreview, LongVoucherTotals) {
    PrintBook b;
    for (int j = 0; j < 12; ++j)
        b.line(3 + j, {QStringLiteral("2025-01-31"), QStringLiteral("记-28"), QStringLiteral("结转"), 1001, QStringLiteral("库存现金"),
                       double(j + 1), double(2 * (j + 1))});
    b.select(8, 8);
    ASSERT_TRUE(vouchers::runPrintPreview(app::state()));
    EXPECT_EQ(b.text(4, 6), QStringLiteral("凭证号： 记-28 - 1/3"));
    EXPECT_EQ(b.text(34, 6), QStringLiteral("凭证号： 记-28 - 3/3"));
    EXPECT_EQ(b.text(36, 5), QStringLiteral("11.00")) << "line 11 in the first line row of block 3";
    // totals through lines 5, 10 and 12
    EXPECT_EQ(b.text(11, 5), QStringLiteral("15.00"));
    EXPECT_EQ(b.text(26, 6), QStringLiteral("110.00"));
    EXPECT_EQ(b.text(41, 5), QStringLiteral("78.00"));
    EXPECT_EQ(b.text(41, 6), QStringLiteral("156.00"));
}

TEST(PrintPreview, ForeignAndQuantityKinds) {
    PrintBook b;
    // rows 3-4 foreign currency, 5-6 quantity (the second line's account has no unit), 7-8 a
    // foreign line followed by a quantity line, 9-10 zero foreign amounts, 11-12 plain
    b.line(3, {QStringLiteral("2025-02-01"), QStringLiteral("记-1"), QStringLiteral("美元户"), 1002, QStringLiteral("银行存款-美元"), 7100.0,
               {}, 1000.0});
    b.line(4, {QStringLiteral("2025-02-01"), QStringLiteral("记-1"), QStringLiteral("美元户"), 5001, QStringLiteral("主营业务收入"), {},
               7100.0, {}, 1000.0});
    b.line(5, {QStringLiteral("2025-02-02"), QStringLiteral("记-2"), QStringLiteral("入库"), 140501, QStringLiteral("库存商品-办公用纸"),
               550.0, {}, {}, {}, 100.0, {}, 5.5});
    b.line(6, {QStringLiteral("2025-02-02"), QStringLiteral("记-2"), QStringLiteral("入库"), 140502, QStringLiteral("库存商品-墨盒"), {},
               550.0, {}, {}, {}, 10.0, 55.0});
    b.line(7, {QStringLiteral("2025-02-03"), QStringLiteral("记-3"), QStringLiteral("混合"), 1002, QStringLiteral("银行存款"), 10.0, {}, 1.0});
    b.line(8, {QStringLiteral("2025-02-03"), QStringLiteral("记-3"), QStringLiteral("混合"), 140501, QStringLiteral("库存商品-办公用纸"), {},
               10.0, {}, {}, {}, 2.0, 5.0});
    b.line(9, {QStringLiteral("2025-02-04"), QStringLiteral("记-4"), QStringLiteral("零"), 1002, QStringLiteral("银行存款"), 1.0, {}, 0.0});
    b.line(10, {QStringLiteral("2025-02-04"), QStringLiteral("记-4"), QStringLiteral("零"), 5001, QStringLiteral("主营业务收入"), {}, 1.0});
    b.vouchersFrom(11, 1, 2, 5);
    b.select(3, 12);
    ASSERT_TRUE(vouchers::runPrintPreview(app::state()));
    sheet::Worksheet* ws = b.printSheet();
    // 记-1: foreign currency
    EXPECT_EQ(b.text(5, 4), QStringLiteral("外币"));
    EXPECT_EQ(ws->Cells(6, 4).Value().asNumber(), 1000.0);
    EXPECT_EQ(ws->Cells(7, 4).Value().asNumber(), 1000.0);
    EXPECT_EQ(ws->Cells(11, 4).FormulaR1C1(), QStringLiteral("=SUM(R[-5]C:R[-1]C)"));
    EXPECT_EQ(ws->Cells(6, 2).MergeArea().Address(), QStringLiteral("$B$6:$C$6"));
    EXPECT_NE(ws->Cells(7, 4).Style(), QStringLiteral("Normal")) << "the Comma style";
    // the style changes the number format only: the block's ruling, font and alignment stay
    EXPECT_EQ(ws->Cells(7, 4).VerticalAlignment(), sheet::xlVAlignCenter);
    EXPECT_EQ(ws->Cells(7, 4).Font().Size(), ws->Cells(7, 5).Font().Size());
    EXPECT_EQ(ws->Cells(7, 4).Borders(sheet::xlEdgeBottom).Weight(), sheet::xlHairline);
    EXPECT_EQ(ws->Cells(21, 4).VerticalAlignment(), sheet::xlVAlignCenter);
    EXPECT_EQ(ws->RangeA1(QStringLiteral("B6:D11")).Borders(sheet::xlInsideVertical).Weight(), sheet::xlHairline);
    // 记-2: quantity; a missing unit leaves nothing between quantity and asterisk
    EXPECT_EQ(b.text(20, 4), QStringLiteral("数量*单价"));
    EXPECT_EQ(b.text(21, 4), QStringLiteral("100件*5.5"));
    EXPECT_EQ(b.text(22, 4), QStringLiteral("10*55"));
    EXPECT_EQ(ws->Cells(21, 4).HorizontalAlignment(), sheet::xlHAlignCenter);
    // 记-3: the last line decides, quantity; the foreign line shows no amount
    EXPECT_EQ(b.text(35, 4), QStringLiteral("数量*单价"));
    EXPECT_EQ(b.text(36, 4), QString());
    EXPECT_EQ(b.text(37, 4), QStringLiteral("2件*5"));
    // 记-4: foreign by its zero amount, column D empty
    EXPECT_EQ(b.text(50, 4), QStringLiteral("外币"));
    EXPECT_EQ(b.text(51, 4), QString());
    // 记-5: plain again, account names across B:D
    EXPECT_EQ(b.text(65, 2), QStringLiteral("会计科目"));
    EXPECT_EQ(ws->Cells(66, 2).MergeArea().Address(), QStringLiteral("$B$66:$D$66"));
    // the reworked blocks make a valid file (checked with every package the tests save)
    zt::test::ScratchDir dir;
    b.wb->SaveAs(dir.file(QStringLiteral("kinds.xlsx")));
}

// Paper styles: template, block size, page breaks; the brand mark with C17.
TEST(PrintPreview, PaperStylesAndBrandMark) {
    const struct { QVariant c22; int R; bool breaks; QVariant c17; bool mark; } cases[] = {
        {QVariant(), 15, false, QVariant(), true},
        {3, 18, false, 0, true},
        {6, 18, false, QStringLiteral("1"), false},
        {7, 15, true, 1, false},
        {QStringLiteral("打印"), 15, false, 2, true},
    };
    for (const auto& c : cases) {
        PrintBook b;
        b.vouchersFrom(3, 2, 9);     // two vouchers of 9 lines
        b.setting(S::PaperStyle, c.c22);
        b.setting(S::HideBrandMark, c.c17);
        b.select(3, 20);
        ASSERT_TRUE(vouchers::runPrintPreview(app::state()));
        sheet::Worksheet* ws = b.printSheet();
        EXPECT_EQ(ws->PageSetup().PrintArea(), QStringLiteral("$A$1:$F$%1").arg(4 * c.R));
        EXPECT_EQ(b.text(c.R - 3, 1).left(7), QStringLiteral("  财务主管：")) << "signatures in row R-3";
        EXPECT_EQ(b.text(c.R + 4, 6), QStringLiteral("凭证号： 记-1 - 2/2"));
        EXPECT_EQ(b.text(3 * c.R + 4, 6), QStringLiteral("凭证号： 记-2 - 2/2"));
        const std::vector<int> breaks = ws->PageSetup().manualHPageBreaks();
        // the break after the last block goes with the template rows deleted below it
        if (c.breaks) EXPECT_EQ(breaks, (std::vector<int>{16, 31, 46}));
        else EXPECT_TRUE(breaks.empty());
        EXPECT_EQ(!ws->RangeA1(QStringLiteral("A1:F100")).Find(L::kBrandMark).has_value(), !c.mark) << c.c17.toString().toStdString();
    }
}

// Large amounts and four-character signers on paper, in every paper style, by the preview and
// the one-click print: an amount up to 9,999,999,999.99 prints whole in its line and in 合计
// (in a smaller font where its column is narrow, never as ####), and the signature line ends
// with the maker's whole name inside the voucher.
TEST(PrintPaper, LargeAmountsAndLongNamesPrintWhole) {
    const QStringList signers = {QStringLiteral("司马相如"), QStringLiteral("欧阳明月"), QStringLiteral("诸葛孔明"),
                                 QStringLiteral("东方不败"), QStringLiteral("上官婉儿")};
    const QString sale = QStringLiteral("主营业务收入");
    const struct { int style; bool now; int blocks; QStringList amounts; } cases[] = {
        // 记-3's first block of five lines sums them in the template's 合计; its second
        // block carries the running totals
        {1, false, 5, {QStringLiteral("6,172,839,450.60")}},
        {2, false, 5, {}},
        {3, false, 4, {}},
        {4, false, 5, {}},
        {5, false, 5, {}},
        {6, false, 4, {}},
        {7, false, 5, {}},
        {1, true, 5, {}},
        {7, true, 5, {}},
    };
    zt::test::ScratchDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "style " << c.style << (c.now ? " one-click" : " preview"));
        PrintBook b;
        for (int i = 0; i < signers.size(); ++i) b.setting(S::SignSupervisor + i, signers[i]);
        b.setting(S::PaperStyle, c.style);
        const QString d = QStringLiteral("2025-03-05");
        b.line(3, {d, QStringLiteral("记-1"), QStringLiteral("收到投资"), 1002, QStringLiteral("银行存款"), 1000000.01});
        b.line(4, {d, QStringLiteral("记-1"), QStringLiteral("收到投资"), 5001, sale, {}, 1000000.01});
        b.line(5, {d, QStringLiteral("记-2"), QStringLiteral("大额"), 1002, QStringLiteral("银行存款"), 9999999999.99});
        b.line(6, {d, QStringLiteral("记-2"), QStringLiteral("大额"), 5001, sale, {}, 9999999999.99});
        for (int r = 7; r <= 12; ++r) b.line(r, {d, QStringLiteral("记-3"), QStringLiteral("分笔"), 1002, QStringLiteral("银行存款"), 1234567890.12});
        b.line(13, {d, QStringLiteral("记-3"), QStringLiteral("分笔"), 5001, sale, {}, 7407407340.72});
        b.line(14, {d, QStringLiteral("记-4"), QStringLiteral("外币"), 1002, QStringLiteral("银行存款"), 9876543.21, {}, 1234567.89});
        b.line(15, {d, QStringLiteral("记-4"), QStringLiteral("外币"), 5001, sale, {}, 9876543.21, {}, 1234567.89});
        b.select(3, 15);
        const QString pdf = dir.file(QStringLiteral("style%1-%2.pdf").arg(c.style).arg(c.now));
        if (c.now) {
            b.wb->Parent()->printProvider = [&](sheet::Worksheet* ws, int) { sheetwindow::printSheetToPdf(ws, pdf); };
            ASSERT_TRUE(vouchers::runPrintNow(app::state())) << b.answers.lastMessage().toStdString();
        } else {
            b.answers.pushMessage(ui::vbOK);
            ASSERT_TRUE(vouchers::runPrintPreview(app::state())) << b.answers.lastMessage().toStdString();
            sheetwindow::printSheetToPdf(b.printSheet(), pdf);
        }
        const std::optional<QString> text = zt::test::pdfText(pdf, false);
        if (!text) GTEST_SKIP() << "pdftotext is not installed";
        EXPECT_FALSE(text->contains(QLatin1Char('#'))) << text->toStdString();
        QStringList amounts = {QStringLiteral("1,000,000.01"), QStringLiteral("9,999,999,999.99"), QStringLiteral("1,234,567,890.12"),
                               QStringLiteral("7,407,407,340.72"), QStringLiteral("9,876,543.21")};
        if (!c.now) amounts << QStringLiteral("1,234,567.89");   // the one-click print shows no foreign amounts
        for (const QString& a : amounts + c.amounts) EXPECT_TRUE(text->contains(a)) << a.toStdString() << "\n" << text->toStdString();
        // 1,000,000.01 in its line and in 合计, on both sides
        EXPECT_EQ(text->count(QStringLiteral("1,000,000.01")), 4) << text->toStdString();
        for (const QString& name : signers) EXPECT_EQ(text->count(name), c.blocks) << name.toStdString();
        EXPECT_EQ(text->count(QStringLiteral("制单：上官婉儿")), c.blocks) << text->toStdString();
        // on paper the maker's name ends within the voucher: no further right than what column F
        // holds on the page (the voucher number, the amounts), where the table's edge clips it
        const std::vector<zt::test::PdfWord> words = *zt::test::pdfWords(pdf);
        int signatures = 0;
        for (const zt::test::PdfWord& maker : words) {
            if (!maker.text.contains(QStringLiteral("上官婉儿"))) continue;
            ++signatures;
            double edge = 0;
            for (const zt::test::PdfWord& w : words)
                if (w.page == maker.page && std::abs(w.yMin - maker.yMin) > 2) edge = std::max(edge, w.xMax);
            EXPECT_LE(maker.xMax, edge + 1) << "page " << maker.page;
        }
        EXPECT_EQ(signatures, c.blocks);
    }
}

// Checks stop before anything changes; the old 凭证打印 stays.
TEST(PrintPreview, StopsLeaveTheOldSheet) {
    PrintBook b;
    int end = b.vouchersFrom(3, 2, 2);    // rows 3-6
    b.select(3, 3);
    ASSERT_TRUE(vouchers::runPrintPreview(app::state()));
    b.printSheet()->Cells(1, 8).setValue(CellValue::text(QStringLiteral("旧表")));
    // an empty voucher number inside the selection names B8
    b.line(end, {QStringLiteral("2025-03-20"), QString()});
    b.vouchersFrom(end + 1, 1, 2, 9);
    b.select(3, end + 2);
    EXPECT_FALSE(vouchers::runPrintPreview(app::state()));
    EXPECT_TRUE(b.answers.lastMessage().contains(QStringLiteral("B7"))) << b.answers.lastMessage().toStdString();
    // an amount that is no number
    b.line(end, {QStringLiteral("2025-03-20"), QStringLiteral("记-8"), QStringLiteral("x"), 1001, QStringLiteral("库存现金"),
                 QStringLiteral("一百")});
    EXPECT_FALSE(vouchers::runPrintPreview(app::state()));
    EXPECT_TRUE(b.answers.lastMessage().contains(QStringLiteral("F7"))) << b.answers.lastMessage().toStdString();
    // a selection on an empty row, then a missing template
    b.select(40, 40);
    EXPECT_FALSE(vouchers::runPrintPreview(app::state()));
    EXPECT_EQ(b.answers.lastMessage(), vouchers::noSelectionMessage());
    b.select(3, 3);
    b.setting(S::PaperStyle, 4);
    b.wb->Sheets(QStringLiteral("凭证打印模板04"))->Delete();
    EXPECT_FALSE(vouchers::runPrintPreview(app::state()));
    EXPECT_EQ(b.answers.lastMessage(), vouchers::missingTemplateMessage(QStringLiteral("凭证打印模板04")));
    EXPECT_EQ(b.printSheet()->Cells(1, 8).Text(), QStringLiteral("旧表"));
    const sheet::Application& xl = *b.wb->Parent();
    EXPECT_TRUE(xl.DisplayAlerts && xl.ScreenUpdating && xl.EnableEvents);
}

TEST(PrintPreview, EmptyVoucherSheet) {
    PrintBook b;
    b.select(3, 3);
    EXPECT_FALSE(vouchers::runPrintPreview(app::state()));
    EXPECT_EQ(b.answers.lastMessage(), vouchers::noVouchersMessage());
    EXPECT_EQ(b.printSheet(), nullptr);
}

// The 200-row advice: exactly 200 rows run without it; 201 ask, and Cancel leaves the
// unfilled copy; OK fills every block, past the template's 288 blocks as well.
TEST(PrintPreview, AdviceAbove200Rows) {
    {
        PrintBook b;
        b.vouchersFrom(3, 100, 2);      // rows 3-202
        b.select(3, 202);
        ASSERT_TRUE(vouchers::runPrintPreview(app::state()));
        EXPECT_TRUE(b.answers.messages().isEmpty());
        EXPECT_TRUE(b.text(15, 8).isEmpty()) << "200 used rows or more: no hint";
    }
    {
        PrintBook b;
        b.vouchersFrom(3, 201, 1);      // rows 3-203
        b.select(3, 203);
        b.answers.pushMessage(ui::vbCancel);
        ASSERT_TRUE(vouchers::runPrintPreview(app::state()));
        EXPECT_EQ(b.answers.lastMessage(), vouchers::adviceMessage());
        EXPECT_EQ(b.text(4, 6), QStringLiteral("凭证号："));
        EXPECT_EQ(b.printSheet()->UsedRange().area().r2, L::kPrintTemplateLastRow);
        const sheet::Application& xl = *b.wb->Parent();
        EXPECT_TRUE(xl.DisplayAlerts && xl.ScreenUpdating && xl.EnableEvents);
    }
    {
        PrintBook b;
        b.vouchersFrom(3, 300, 1);
        b.select(3, 302);
        b.answers.pushMessage(ui::vbOK);
        ASSERT_TRUE(vouchers::runPrintPreview(app::state()));
        EXPECT_EQ(b.text(299 * 15 + 4, 6), QStringLiteral("凭证号： 记-300 - 1/1"));
        EXPECT_EQ(b.text(299 * 15 + 1, 1), QStringLiteral("记 账 凭 证"));
        EXPECT_EQ(b.printSheet()->Cells(299 * 15 + 11, 5).Formula(), QStringLiteral("=SUM(E4491:E4495)"));
        EXPECT_EQ(b.printSheet()->Cells(299 * 15 + 6, 2).MergeArea().Address(), QStringLiteral("$B$4491:$D$4491"));
        EXPECT_EQ(b.printSheet()->PageSetup().PrintArea(), QStringLiteral("$A$1:$F$4500"));
    }
}

// ---- the one-click print --------------------------------------------------------------------

TEST(PrintNow, PrintsOnceAndLeavesTheVoucherSheet) {
    PrintBook b;
    const int end = b.vouchersFrom(3, 150, 1);     // 150 blocks: past row 2160
    b.bands(end - 1);
    b.vouchers->Cells(5, 22).setValue(CellValue::text(QStringLiteral("备注")));
    std::vector<std::pair<QString, int>> printed;
    b.wb->Parent()->printProvider = [&](sheet::Worksheet* ws, int copies) { printed.emplace_back(ws->Name(), copies); };
    b.setting(S::PaperStyle, 7);
    b.select(3, end - 1);
    ASSERT_TRUE(vouchers::runPrintNow(app::state())) << b.answers.lastMessage().toStdString();
    EXPECT_EQ(printed, (std::vector<std::pair<QString, int>>{{L::kPrintSheet, 1}}));
    EXPECT_TRUE(b.answers.messages().isEmpty());
    sheet::Worksheet* out = b.printSheet();
    EXPECT_EQ(out->PageSetup().PrintArea(), QStringLiteral("$A$1:$F$2250"));
    EXPECT_TRUE(out->PageSetup().manualHPageBreaks().empty()) << "style 7 prints like style 1";
    EXPECT_EQ(b.text(149 * 15 + 4, 6), QStringLiteral("凭证号： 记-150 - 1/1"));
    EXPECT_EQ(b.text(3, 3), QStringLiteral("2025  年  3  月  2  日"));
    EXPECT_EQ(b.wb->ActiveSheet(), b.vouchers);
    // 凭证表 untouched: the band formulas and column V as they were
    EXPECT_EQ(b.vouchers->Cells(10, L::vcFormatFlag).Formula(), L::voucherBandFormula(10));
    EXPECT_EQ(b.vouchers->Cells(5, 22).Text(), QStringLiteral("备注"));
    EXPECT_TRUE(b.vouchers->Cells(6, 22).Text().isEmpty());
}

TEST(PrintNow, PlainLayoutAndRefusals) {
    PrintBook b;
    b.line(3, {QStringLiteral("2025-02-01"), QStringLiteral("记-1"), QStringLiteral("美元户"), 1002, QStringLiteral("银行存款-美元"), 7100.0,
               {}, 1000.0});
    b.line(4, {QStringLiteral("2025-02-01"), QStringLiteral("记-1"), QStringLiteral("美元户"), 5001, QStringLiteral("主营业务收入"), {},
               7100.0, {}, 1000.0});
    b.wb->Parent()->printProvider = [](sheet::Worksheet*, int) {};
    b.select(4, 4);
    ASSERT_TRUE(vouchers::runPrintNow(app::state()));
    EXPECT_EQ(b.text(5, 4), QString()) << "no 外币 column in the one-click print";
    EXPECT_EQ(b.printSheet()->Cells(6, 2).MergeArea().Address(), QStringLiteral("$B$6:$D$6"));
    b.printSheet()->Cells(1, 8).setValue(CellValue::text(QStringLiteral("旧表")));
    // from the title rows: refused, the old sheet stays
    b.select(1, 4);
    EXPECT_FALSE(vouchers::runPrintNow(app::state()));
    EXPECT_EQ(b.answers.lastMessage(), vouchers::emptySelectionMessage());
    EXPECT_EQ(b.printSheet()->Cells(1, 8).Text(), QStringLiteral("旧表"));
    // exactly 200 rows print
    b.vouchersFrom(5, 198, 1, 2);   // rows 5-202
    b.select(3, 202);
    EXPECT_TRUE(vouchers::runPrintNow(app::state()));
    b.printSheet()->Cells(1, 8).setValue(CellValue::text(QStringLiteral("旧表")));
    // 201 rows: refused, the old sheet stays
    b.vouchersFrom(203, 1, 1, 200);
    b.select(3, 203);
    EXPECT_FALSE(vouchers::runPrintNow(app::state()));
    EXPECT_EQ(b.answers.lastMessage(), vouchers::refusalMessage());
    EXPECT_EQ(b.answers.shown().back().title, vouchers::runTitle());
    EXPECT_EQ(b.printSheet()->Cells(1, 8).Text(), QStringLiteral("旧表"));
}

TEST(PrintNow, NoPrinterNamesTheCause) {
    PrintBook b;
    b.vouchersFrom(3, 1, 2);
    b.select(3, 3);
    ASSERT_TRUE(vouchers::runPrintNow(app::state()));
    EXPECT_TRUE(b.answers.lastMessage().contains(QStringLiteral("没有可用的打印机"))) << b.answers.lastMessage().toStdString();
    ASSERT_NE(b.printSheet(), nullptr) << "凭证打印 stays for the preview";
    EXPECT_EQ(b.text(4, 6), QStringLiteral("凭证号： 记-1 - 1/1"));
}

// ---- the database print ---------------------------------------------------------------------

namespace {

dbvouchers::PrintVoucherLines voucherOf(const QString& number, const std::vector<std::pair<double, double>>& amounts) {
    dbvouchers::PrintVoucherLines v;
    v.date = vb::DateSerial(2025, 4, 8);
    v.number = number;
    for (const auto& [debit, credit] : amounts) {
        dbvouchers::PrintVoucherLine l;
        l.summary = QStringLiteral("a");
        l.accountCode = QStringLiteral("1001");
        l.accountName = QStringLiteral("库存现金");
        if (debit != 0) l.debit = common::Amount::of(debit);
        if (credit != 0) l.credit = common::Amount::of(credit);
        v.lines.push_back(l);
    }
    return v;
}

} // namespace

TEST(DatabasePrint, LineCountsFromLineNumbers) {
    EXPECT_EQ(dbvouchers::lineCountsFromLineNumbers({1, 2, 3, 1, 2}), (std::vector<int>{3, 3, 3, 2, 2}));
    EXPECT_EQ(dbvouchers::lineCountsFromLineNumbers({2, 3, 1}), (std::vector<int>{3, 3, 1}));
    EXPECT_EQ(dbvouchers::lineCountsFromLineNumbers({}), std::vector<int>{});
}

// A request that cannot be printed stops with a message before anything changes, with the
// switches on again.
TEST(DatabasePrint, RequestChecks) {
    PrintBook b;
    dbvouchers::DatabasePrintRequest rq;
    rq.unitName = QStringLiteral("数据库单位");
    rq.paperStyle = 7;
    rq.mdbPath = QStringLiteral("/nonexistent/none.mdb");
    EXPECT_FALSE(dbvouchers::generateDatabasePrint(*b.wb, rq));
    EXPECT_TRUE(b.answers.lastMessage().contains(QStringLiteral("没有要打印的凭证行"))) << b.answers.lastMessage().toStdString();
    // a voucher without lines among others
    rq.vouchers = {voucherOf(QStringLiteral("记-1"), {{5, 0}, {0, 5}}), voucherOf(QStringLiteral("记-2"), {})};
    b.answers.clear();
    EXPECT_FALSE(dbvouchers::generateDatabasePrint(*b.wb, rq));
    EXPECT_TRUE(b.answers.lastMessage().contains(QStringLiteral("没有要打印的凭证行"))) << b.answers.lastMessage().toStdString();
    EXPECT_EQ(b.printSheet(), nullptr);
    // the units come from the account set: a missing database is named
    rq.vouchers.pop_back();
    b.answers.clear();
    EXPECT_FALSE(dbvouchers::generateDatabasePrint(*b.wb, rq));
    EXPECT_TRUE(b.answers.lastMessage().contains(QStringLiteral("计量单位"))) << b.answers.lastMessage().toStdString();
    EXPECT_EQ(b.printSheet(), nullptr);
    const sheet::Application& xl = *b.wb->Parent();
    EXPECT_TRUE(xl.DisplayAlerts && xl.ScreenUpdating && xl.EnableEvents);
}

// A unit of 19 characters, a summary of 60 and an account's full name of 45 on paper, in
// every paper style, by the preview, the one-click print and the database print: each is
// drawn whole inside its cell (the unit in the heading, the summary and the name in their
// line), smaller where it must be; the clipped lines of a wrapped text kept their words in the
// PDF, outside the cell.
TEST(PrintPaper, LongUnitSummaryAndAccountNameInsideTheirCells) {
    const QString unit = QStringLiteral("北京远方科技发展有限责任公司第一分公司");
    const QString summary =
        QStringLiteral("计提本月职工薪酬并结转至管理费用、销售费用及制造费用科目，附工资分配表与社保公积金计算明细共三页经财务主管审核签字后入账");
    const QString account = QStringLiteral("营业外支出-自然灾害及不可抗力因素造成的财产损失-北京市朝阳区第三仓库洪水损毁存货专项核算");
    ASSERT_EQ(unit.size(), 19);
    ASSERT_EQ(summary.size(), 60);
    ASSERT_EQ(account.size(), 45);
    enum Path { Preview, OneClick, Database };
    std::vector<std::pair<int, Path>> cases;
    for (int style = 1; style <= 7; ++style)
        for (Path path : {Preview, Database}) cases.push_back({style, path});
    cases.push_back({1, OneClick});
    cases.push_back({5, OneClick});
    zt::test::ScratchDir dir;
    const QString mdb = dir.file(QStringLiteral("units.mdb"));
    QString out;
    ASSERT_EQ(zt::test::runTool(QStringLiteral("dbtool"), {QStringLiteral("new"), mdb, QStringLiteral("1")}, &out), 0) << out.toStdString();
    for (const auto& [style, path] : cases) {
        SCOPED_TRACE(testing::Message() << "style " << style << (path == Preview ? " preview" : path == OneClick ? " one-click" : " database"));
        PrintBook b;
        b.setting(S::UnitName, unit);
        b.setting(S::PaperStyle, style);
        const QString d = QStringLiteral("2025-03-05");
        b.line(3, {d, QStringLiteral("记-1"), summary, 5711, account, 1500.5});
        b.line(4, {d, QStringLiteral("记-1"), QStringLiteral("短摘要"), 1002, QStringLiteral("银行存款"), {}, 1500.5});
        b.select(3, 4);
        const QString pdf = dir.file(QStringLiteral("long%1-%2.pdf").arg(style).arg(int(path)));
        if (path == OneClick) {
            b.wb->Parent()->printProvider = [&](sheet::Worksheet* ws, int) { sheetwindow::printSheetToPdf(ws, pdf); };
            ASSERT_TRUE(vouchers::runPrintNow(app::state())) << b.answers.lastMessage().toStdString();
        } else if (path == Preview) {
            b.answers.pushMessage(ui::vbOK);
            ASSERT_TRUE(vouchers::runPrintPreview(app::state())) << b.answers.lastMessage().toStdString();
        } else {
            dbvouchers::DatabasePrintRequest rq;
            rq.unitName = unit;
            rq.paperStyle = style;
            rq.mdbPath = mdb;
            rq.vouchers = {voucherOf(QStringLiteral("记-1"), {{1500.5, 0}, {0, 1500.5}})};
            rq.vouchers[0].lines[0].summary = summary;
            rq.vouchers[0].lines[0].accountName = account;
            rq.vouchers[0].lines[1].summary = QStringLiteral("短摘要");
            rq.vouchers[0].lines[1].accountName = QStringLiteral("银行存款");
            ASSERT_TRUE(dbvouchers::generateDatabasePrint(*b.wb, rq)) << b.answers.lastMessage().toStdString();
        }
        if (path != OneClick) sheetwindow::printSheetToPdf(b.printSheet(), pdf);
        const std::optional<std::vector<zt::test::PdfWord>> words = zt::test::pdfWords(pdf);
        if (!words) GTEST_SKIP() << "pdftotext is not installed";
        const struct { int row, col; QString text; } cells[] = {
            {L::pbUnitRow, L::pcSummary, QStringLiteral("核算单位：") + unit},
            {L::pbFirstLineRow, L::pcSummary, summary},
            {L::pbFirstLineRow, L::pcAccount, account},
            {L::pbFirstLineRow + 1, L::pcSummary, QStringLiteral("短摘要")},
            {L::pbFirstLineRow + 1, L::pcAccount, QStringLiteral("银行存款")},
        };
        for (const auto& cell : cells) {
            const sheetwindow::PrintedCell at = sheetwindow::printedCell(b.printSheet(), cell.row, cell.col);
            ASSERT_EQ(at.page, 1);
            const QRectF& r = at.points;
            EXPECT_EQ(zt::test::pdfTextInside(*words, 1, r.left(), r.top(), r.right(), r.bottom()).toStdString(), cell.text.toStdString())
                << "row " << cell.row << " column " << cell.col;
        }
    }
}

// Type one can read on every voucher of the seven styles, by the preview and the database
// print: a unit of 40 characters in the heading, a summary and an account's full name of 60
// characters each on one line and of 40 on the next, every one drawn whole inside its cell at
// 6 pt or more. A long line's row takes its room from the blank rows ending its block, so the
// blocks still end where the pages do.
TEST(PrintPaper, LongTextsPrintAtSixPointsOrMore) {
    const QString unit = QStringLiteral("北京远方科技发展有限责任公司第一分公司城市综合服务合作中心东区营业部第三管理处室");
    const QString summary60 =
        QStringLiteral("计提本月职工薪酬并结转至管理费用、销售费用及制造费用科目，附工资分配表与社保公积金计算明细共三页经财务主管审核签字后入账");
    const QString summary40 = summary60.left(40);
    const QString account60 = QStringLiteral("营业外支出-自然灾害及不可抗力因素造成的财产损失-北京市朝阳区第三仓库洪水损毁存货专项核算第三批次清理及残值处置与保险理");
    const QString account40 = account60.left(40);
    ASSERT_EQ(unit.size(), 40);
    ASSERT_EQ(account60.size(), 60);
    struct TextLine { QString summary; int code; QString account; std::optional<double> debit, credit; };
    struct TextVoucher { QString number; std::vector<TextLine> lines; };
    const QString shortSummary = QStringLiteral("短摘要");
    // the second voucher's lines are short: its block keeps the template's heights; every
    // line of the third is long, more than one block's spare rows can give at 6 pt, so its
    // lines go on over more blocks
    std::vector<TextLine> allLong;
    for (int k = 0; k < 6; ++k)
        allLong.push_back({QString::number(k + 1) + summary60.mid(1), 5711, QString::number(k + 1) + account60.mid(1),
                           k < 5 ? std::optional<double>(10.0 * (k + 1)) : std::nullopt, k < 5 ? std::nullopt : std::optional<double>(150.0)});
    const std::vector<TextVoucher> vouchers = {
        {QStringLiteral("记-1"),
         {{summary60, 5711, account60, 1500.5, {}}, {summary40, 5711, account40, 20.0, {}},
          {shortSummary, 1002, QStringLiteral("银行存款"), {}, 1520.5}}},
        {QStringLiteral("记-2"),
         {{shortSummary, 1002, QStringLiteral("银行存款"), 10.0, {}}, {shortSummary, 1001, QStringLiteral("库存现金"), {}, 10.0}}},
        {QStringLiteral("记-3"), allLong},
    };
    enum Path { Preview, Database };
    zt::test::ScratchDir dir;
    const QString mdb = dir.file(QStringLiteral("units.mdb"));
    QString out;
    ASSERT_EQ(zt::test::runTool(QStringLiteral("dbtool"), {QStringLiteral("new"), mdb, QStringLiteral("1")}, &out), 0) << out.toStdString();
    double smallest = 100;
    for (int style = 1; style <= 7; ++style)
        for (Path path : {Preview, Database}) {
            SCOPED_TRACE(testing::Message() << "style " << style << (path == Preview ? " preview" : " database"));
            PrintBook b;
            b.setting(S::UnitName, unit);
            b.setting(S::PaperStyle, style);
            const QString d = QStringLiteral("2025-03-05");
            dbvouchers::DatabasePrintRequest rq;
            int row = 3;
            for (const auto& v : vouchers) {
                std::vector<std::pair<double, double>> amounts;
                for (const TextLine& l : v.lines) {
                    b.line(row++, {d, v.number, l.summary, l.code, l.account, l.debit ? QVariant(*l.debit) : QVariant(),
                                   l.credit ? QVariant(*l.credit) : QVariant()});
                    amounts.push_back({l.debit.value_or(0), l.credit.value_or(0)});
                }
                rq.vouchers.push_back(voucherOf(v.number, amounts));
                for (std::size_t k = 0; k < v.lines.size(); ++k) {
                    rq.vouchers.back().lines[k].summary = v.lines[k].summary;
                    rq.vouchers.back().lines[k].accountName = v.lines[k].account;
                }
            }
            b.select(3, row - 1);
            if (path == Preview) {
                b.answers.pushMessage(ui::vbOK);
                ASSERT_TRUE(vouchers::runPrintPreview(app::state())) << b.answers.lastMessage().toStdString();
            } else {
                rq.unitName = unit;
                rq.paperStyle = style;
                rq.mdbPath = mdb;
                ASSERT_TRUE(dbvouchers::generateDatabasePrint(*b.wb, rq)) << b.answers.lastMessage().toStdString();
            }
            sheet::Worksheet* ws = b.printSheet();
            const QString pdf = dir.file(QStringLiteral("six%1-%2.pdf").arg(style).arg(int(path)));
            sheetwindow::printSheetToPdf(ws, pdf);
            const std::optional<std::vector<zt::test::PdfWord>> words = zt::test::pdfWords(pdf);
            if (!words) GTEST_SKIP() << "pdftotext is not installed";
            const struct { int row, col; QString text; } cells[] = {
                {L::pbUnitRow, L::pcSummary, QStringLiteral("核算单位：") + unit},
                {L::pbFirstLineRow, L::pcSummary, summary60},
                {L::pbFirstLineRow, L::pcAccount, account60},
                {L::pbFirstLineRow + 1, L::pcSummary, summary40},
                {L::pbFirstLineRow + 1, L::pcAccount, account40},
            };
            for (const auto& cell : cells) {
                const sheetwindow::PrintedCell at = sheetwindow::printedCell(ws, cell.row, cell.col);
                ASSERT_EQ(at.page, 1);
                const QRectF& r = at.points;
                EXPECT_EQ(zt::test::pdfTextInside(*words, 1, r.left(), r.top(), r.right(), r.bottom()).toStdString(), cell.text.toStdString())
                    << "row " << cell.row << " column " << cell.col;
                for (const zt::test::PdfWord& w : zt::test::pdfWordsTouching(*words, 1, r.left(), r.top(), r.right(), r.bottom())) {
                    const double points = zt::test::pdfWordPoints(*words, w);
                    smallest = std::min(smallest, points);
                    EXPECT_GE(points, 6.0) << "row " << cell.row << " column " << cell.col << " " << w.text.toStdString();
                }
            }
            // the block keeps its height: the second voucher's, whose lines are short
            const P::PaperStyle& paper = P::paperStyle(style);
            double block = 0, templ = 0;
            for (int r = 1; r <= paper.blockRows; ++r) block += ws->Rows(r).RowHeight();
            for (int r = paper.blockRows + 1; r <= 2 * paper.blockRows; ++r) templ += ws->Rows(r).RowHeight();
            EXPECT_NEAR(block, templ, 0.01);
            // every block after, the long voucher's too: its height kept, each text it prints
            // whole in its cell at 6 pt or more, and every line of the long voucher printed once
            int longLines = 0;
            for (int base = 2 * paper.blockRows; !ws->Cells(base + L::pbUnitRow, L::pcSummary).Text().isEmpty(); base += paper.blockRows) {
                double height = 0;
                for (int r = base + 1; r <= base + paper.blockRows; ++r) height += ws->Rows(r).RowHeight();
                EXPECT_NEAR(height, templ, 0.01) << "block from row " << base + 1;
                for (int r = base + L::pbFirstLineRow; r < base + L::pbFirstLineRow + paper.lineRows; ++r)
                    for (int col : {int(L::pcSummary), int(L::pcAccount)}) {
                        const QString text = ws->Cells(r, col).Text();
                        if (text.isEmpty()) continue;
                        if (col == L::pcSummary) longLines += text.endsWith(summary60.mid(1)) ? 1 : 0;
                        const sheetwindow::PrintedCell at = sheetwindow::printedCell(ws, r, col);
                        const QRectF& box = at.points;
                        EXPECT_EQ(zt::test::pdfTextInside(*words, at.page, box.left(), box.top(), box.right(), box.bottom()).toStdString(),
                                  text.toStdString()) << "row " << r << " column " << col;
                        for (const zt::test::PdfWord& w : zt::test::pdfWordsTouching(*words, at.page, box.left(), box.top(), box.right(), box.bottom())) {
                            const double points = zt::test::pdfWordPoints(*words, w);
                            smallest = std::min(smallest, points);
                            EXPECT_GE(points, 6.0) << "row " << r << " column " << col << " " << w.text.toStdString();
                        }
                    }
            }
            EXPECT_EQ(longLines, int(allLong.size()));
        }
    RecordProperty("smallest_points", QString::number(smallest, 'f', 2).toStdString());
}
