// 数据检查2 on small voucher sheets: one seeded fault per case, with the finding's kind and text
// and the cell it marks; the header tests, the last line against an injected today, the
// chart's codes, the normalisation of codes and amounts, and the closing vouchers of the
// small-enterprise and non-profit systems.

#include "voucherbook.h"

#include "app/core/appstate.h"
#include "platform/sheet/model.h"
#include "workbook/check/frame.h"
#include "workbook/check/runners.h"
#include "workbook/check/voucher.h"
#include "sheetlayout/layout.h"

#include <functional>
#include <tuple>

using namespace checktest;
using check::MessageKind;
using check::StepId;
using sheet::CellValue;

namespace {

const QString kDone = QStringLiteral("完成检查，如有其他问题提示，请按提示处理，没有问题提示说明未发现问题。");
const QString kContinue = QStringLiteral("\r\n\r\n    如需继续检查请选择是，如需中断检查对错误位置进行修改，请选择否，修改后请重新运行本检查功能以完成全部数据检查。");
const QString kLong = kContinue + QStringLiteral("\r\n\r\n    是否继续进行后续检查？");

QString line(int row, const QString& what) { return QStringLiteral("    发现 凭证表 中第 %1").arg(row) + what; }
QString stop(int row, const QString& what) { return QStringLiteral("  错误提示： 发现凭证表第 %1").arg(row) + what; }

struct Case {
    const char* name;
    std::function<void(sheet::Worksheet&)> seed;
    MessageKind kind;
    QString text;          // the first finding
    int row, col;          // the cell marked yellow (0: none)
};

struct VoucherCheck : CheckTest {
    std::unique_ptr<Book> book;
    void fresh(int system = 0) {
        book.reset();
        resetAll();
        rec.all.clear();
        answers.clear();
        book = std::make_unique<Book>(system);
        if (system == 10) nonProfitChart(*book);
        else voucherChart(*book);
    }
    void SetUp() override {
        CheckTest::SetUp();
        check::voucherCheckToday() = [] { return vb::DateSerial(2025, 6, 30); };
        fresh();
    }
    void TearDown() override {
        book.reset();
        check::voucherCheckToday() = [] { return vb::Today(); };
        CheckTest::TearDown();
    }
    sheet::Worksheet& v() const { return book->vouchers(); }
    void run() { step(StepId::VoucherCheck); }
    void runCases(const std::vector<Case>& cases) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            fresh();
            putLines(*book, twoVouchers());
            c.seed(v());
            run();
            const QStringList findings = rec.findings();
            ASSERT_FALSE(findings.isEmpty());
            EXPECT_EQ(findings.front(), c.text);
            ASSERT_FALSE(rec.all.empty());
            EXPECT_EQ(int(rec.all.front().kind), int(c.kind));
            if (c.row) {
                EXPECT_TRUE(yellow(v(), c.row, c.col));
            }
            // every run that reached its closing block ends with the completion message
            EXPECT_EQ(rec.texts(MessageKind::Completion), QStringList{kDone});
        }
    }
};

} // namespace

TEST_F(VoucherCheck, ASheetInShapeHasNoFindingAndKeepsItsValues) {
    putLines(*book, twoVouchers());
    const sheet::Block before = v().UsedRange().Values();
    run();
    EXPECT_TRUE(rec.findings().isEmpty()) << rec.findings().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(rec.texts(MessageKind::Completion), QStringList{kDone});
    const sheet::Block after = v().UsedRange().Values();
    for (int r = 1; r <= before.rows(); ++r)
        for (int c = 1; c <= before.cols(); ++c) EXPECT_TRUE(after(r, c) == before(r, c)) << r << "," << c;
    // batch mode keeps the completion back
    rec.all.clear();
    chain({StepId::VoucherCheck}, {});
    EXPECT_TRUE(rec.all.empty());
}

TEST_F(VoucherCheck, RequiredFieldsAndCodes) {
    runCases({
        {"A of the last line empty", [](sheet::Worksheet& ws) { ws.Cells(6, 1).ClearContents(); }, MessageKind::Prompt,
         line(6, QStringLiteral("行 A列【年-月-日】为空白，此处为必填项，请补充完整。  数据中间不可以留有空行，如有空行请全部删除后重新运行本检查过程。")) + kLong, 6, 1},
        {"B empty", [](sheet::Worksheet& ws) { ws.Cells(5, 2).ClearContents(); }, MessageKind::Prompt,
         line(5, QStringLiteral("行 B列【凭证号】为空白，此处为必填项，请补充完整。")) + kLong, 5, 2},
        {"C empty", [](sheet::Worksheet& ws) { ws.Cells(4, 3).ClearContents(); }, MessageKind::Prompt,
         line(4, QStringLiteral("行 C列【摘要】为空白，此处为必填项，请补充完整。")) + kLong, 4, 3},
        {"D empty", [](sheet::Worksheet& ws) { ws.Cells(4, 4).ClearContents(); }, MessageKind::Prompt,
         line(4, QStringLiteral("行 D列【科目编码】为空白，此处为必填项，请补充完整。")) + kLong, 4, 4},
        {"D no number", [](sheet::Worksheet& ws) { ws.Cells(4, 4).setValue(txt(QStringLiteral("银行"))); }, MessageKind::Stop,
         QStringLiteral("错误提示：\r\n\r\n            发现凭证表中，第 4行，第四列，科目代码  银行\r\n\r\n            录入有错误，不是数值型数据，请检查修改后重新运行本检查过程。"),
         4, 4},
        // a code as long as a cell holds is quoted by its start and length
        {"D of 32,767 digits", [](sheet::Worksheet& ws) { ws.Cells(4, 4).setValue(txt(QString(32767, u'1'))); }, MessageKind::Stop,
         QStringLiteral("错误提示：\r\n\r\n            发现凭证表中，第 4行，第四列，科目代码  ") + QString(40, u'1') +
             QStringLiteral("…（共 32767 个字符）\r\n\r\n            录入有错误，不是数值型数据，请检查修改后重新运行本检查过程。"),
         4, 4},
        {"D a parent account", [](sheet::Worksheet& ws) { ws.Cells(4, 4).setValue(1002.0); }, MessageKind::Prompt,
         line(4, QStringLiteral("行 D列【科目编码】为非末级科目或其他错误值，请重新录入。")) + kLong, 4, 4},
        {"D with a thousands separator", [](sheet::Worksheet& ws) { ws.Cells(4, 4).setValue(txt(QStringLiteral("100,201"))); },
         MessageKind::Prompt, line(4, QStringLiteral("行 D列【科目编码】为非末级科目或其他错误值，请重新录入。")) + kLong, 4, 4},
        {"E empty", [](sheet::Worksheet& ws) { ws.Cells(3, 5).ClearContents(); }, MessageKind::Prompt,
         line(3, QStringLiteral("行 E列【科目名称】为空白，此处为必填项，请补充完整。")) + kLong, 3, 5},
    });
}

TEST_F(VoucherCheck, AmountsAndNumericColumns) {
    const QString blank = QStringLiteral("行 F、G列【本币借方】【本币贷方】均为空白，此处其中一列为必填项，请补充完整。");
    auto amounts = [](const CellValue& f, const CellValue& g) {
        return [f, g](sheet::Worksheet& ws) {
            ws.Cells(5, 6).setValue(f);
            ws.Cells(5, 7).setValue(g);
        };
    };
    std::vector<Case> cases = {
        {"an error value in G", amounts(num(40), err(QStringLiteral("#N/A"))), MessageKind::Stop,
         stop(5, QStringLiteral(" 行，本币借方列或贷方列，录入了非数值字符，请检查处理后再重新使用本功能检查其他区域。")), 5, 7},
        {"0 and 0", amounts(num(0), num(0)), MessageKind::Prompt, line(5, blank) + kLong, 5, 6},
        {"0.004 rounds to nothing", amounts(num(0.004), CellValue()), MessageKind::Prompt, line(5, blank) + kLong, 5, 6},
        {"abc and nothing", amounts(txt(QStringLiteral("abc")), CellValue()), MessageKind::Prompt, line(5, blank) + kLong, 5, 6},
    };
    const char* columns[] = {"本币借方列", "本币贷方列", "外币借方列", "外币贷方列", "数量借方列", "数量贷方列",
                             "单价列",     "核算项目列", "【核算项目2】列", "【核算项目3】列", "附件张数列", "现金流量列"};
    for (int c = 6; c <= 17; ++c) {
        const QString col = QString::fromUtf8(columns[c - 6]);
        cases.push_back({"a word in one numeric column", [c](sheet::Worksheet& ws) {
                             if (c == 6) ws.Cells(5, 7).setValue(40.0);   // the other amount keeps the line
                             ws.Cells(5, c).setValue(txt(QStringLiteral("12,5元")));
                         },
                         MessageKind::Stop,
                         stop(5, QStringLiteral(" 行，") + col + QStringLiteral("，录入了非数值字符，请检查处理后再重新使用本功能检查其他区域。")), 5, c});
    }
    runCases(cases);

    // the text 12.5 passes, and "abc" with nothing beside it is asked about, then stopped at
    fresh();
    putLines(*book, twoVouchers());
    v().Cells(5, 10).setValue(txt(QStringLiteral("12.5")));
    v().Cells(5, 6).setValue(txt(QStringLiteral("abc")));
    v().Columns(6).setHidden(true);
    run();
    EXPECT_EQ(rec.findings(), QStringList({line(5, blank) + kLong,
                                           stop(5, QStringLiteral(" 行，本币借方列，录入了非数值字符，请检查处理后再重新使用本功能检查其他区域。"))}));
    EXPECT_FALSE(v().Columns(6).Hidden());
}

// Amounts typed as text are numeric as VB's IsNumeric takes them (exponents, "&H", accounting
// negatives and the currency sign included), and R2 reads their leading number as Val does. A
// leading number too large for a double cannot be evaluated: R2 counts as met, R3 names the
// cell, and the step goes on instead of ending in an overflow.
TEST_F(VoucherCheck, TypedAmountTextsAreNumericAsVbTakesThem) {
    const QString blank = line(5, QStringLiteral("行 F、G列【本币借方】【本币贷方】均为空白，此处其中一列为必填项，请补充完整。")) + kLong;
    auto notNumeric = [](const char* column) {
        return stop(5, QStringLiteral(" 行，") + QString::fromUtf8(column) + QStringLiteral("，录入了非数值字符，请检查处理后再重新使用本功能检查其他区域。"));
    };
    struct T {
        const char* typed;
        bool numeric;      // R3 passes
        bool valZero;      // R2: Val reads no amount (or none it can hold)
    } const cases[] = {
        {"1.5E+21", true, false}, {"1.5e21", true, false}, {"-1.5E+21", true, false}, {"1E+05", true, false},
        {"1.5D+3", true, false},  {"&H28", true, false},   {"1,000.50", true, false}, {" 12 ", true, false},
        {"1.5E+300", true, false}, {"¥12", true, true},    {"(12)", true, true},      {"12,5元", false, false},
        {"1.5E", false, false},   {"1.5E+", false, false}, {"abc", false, true},      {"1.5E+400", false, true},
    };
    for (const T& t : cases) {
        for (int column : {6, 8}) {
            SCOPED_TRACE(std::string(t.typed) + (column == 6 ? " in F" : " in H"));
            fresh();
            putLines(*book, twoVouchers());
            v().Cells(5, column).setValue(txt(QString::fromUtf8(t.typed)));
            if (column == 6) v().Cells(5, 7).ClearContents();   // the amount of the line
            run();
            QStringList expected;
            if (column == 6 && t.valZero) expected << blank;
            if (!t.numeric) expected << notNumeric(column == 6 ? "本币借方列" : "外币借方列");
            EXPECT_EQ(rec.findings(), expected);
            EXPECT_EQ(rec.texts(MessageKind::Failure), QStringList());
            EXPECT_EQ(rec.texts(MessageKind::Completion), QStringList{kDone});
        }
    }
}

TEST_F(VoucherCheck, AnAuxiliaryLineNeedsAnItemUnlessItsVoucherClosesTheYear) {
    const QString missing = stop(3, QStringLiteral(" 行，【核算项目】列，未录入核算项目代码，当前科目为辅助核算科目，请将辅助核算项目列填写完整。请检查处理后再重新使用本功能检查其他区域。"));
    for (bool closing : {false, true}) {
        SCOPED_TRACE(closing);
        fresh();
        putLines(*book, {{"2025-03-31", "记-9", "1122", 0, 100},
                         {"2025-03-31", "记-9", closing ? "3103" : "5001", 100, 0},
                         {"2025-03-31", "记-10", "1001", 10, 0},
                         {"2025-03-31", "记-10", "5001", 0, 10}});
        run();
        if (closing) {
            // only the closing voucher's own test speaks (an asset line beside 本年利润)
            EXPECT_FALSE(rec.findings().contains(missing));
            EXPECT_EQ(rec.count(MessageKind::Stop), 0);
        } else {
            EXPECT_EQ(rec.findings(), QStringList{missing});
            EXPECT_TRUE(yellow(v(), 3, 13));
        }
    }
}

// A line of an account that keeps items names one of its items: an item code not in 项目核算表,
// one of another category or a group adds to the account and to no item row. Each such line
// is a finding naming its row, the code and what it should be.
TEST_F(VoucherCheck, AnItemTheAccountDoesNotKeepIsAFinding) {
    book->cell(6, 7, txt(QStringLiteral("1客户")));
    int r = 3;
    for (auto [item, level, both] : {std::tuple{"1", 1, ""}, std::tuple{"1001", 2, ""}, std::tuple{"1150", 2, ""},
                                     std::tuple{"1150002", 3, ""}, std::tuple{"2", 1, ""}, std::tuple{"2001", 2, ""}, std::tuple{"2100", 2, "是"}}) {
        book->items().Cells(r, 1).setValue(code(QString::fromUtf8(item)));
        book->items().Cells(r, 2).setValue(num(level));
        book->items().Cells(r, 3).setValue(txt(QStringLiteral("项目")));
        if (*both) book->items().Cells(r, 4).setValue(txt(QString::fromUtf8(both)));
        ++r;
    }
    putLines(*book, {{"2025-03-31", "记-9", "1122", 100, 0},
                     {"2025-03-31", "记-9", "1122", 50, 0},
                     {"2025-03-31", "记-9", "1122", 20, 0},
                     {"2025-03-31", "记-9", "1122", 10, 0},
                     {"2025-03-31", "记-9", "1122", 5, 0},
                     {"2025-03-31", "记-9", "5001", 0, 185}});
    const char* items[] = {"1009", "2001", "1150", "1150002", "2100"};
    for (int k = 0; k < 5; ++k) v().Cells(3 + k, 13).setValue(code(QString::fromUtf8(items[k])));
    run();
    const QString should = QStringLiteral("，科目 1122 的核算项目应为项目核算表中以 1 开头的末级项目（或标为既是客户又是供应商的项目）的代码，或不填，请修改。");
    // the check walks the lines from the last up
    EXPECT_EQ(rec.findings(), (QStringList{line(5, QStringLiteral("行 M列核算项目“1150”有下级项目，不是末级项目") + should) + kLong,
                                           line(4, QStringLiteral("行 M列核算项目“2001”是第 2 类的项目") + should) + kLong,
                                           line(3, QStringLiteral("行 M列核算项目“1009”不在项目核算表中") + should) + kLong}));
    EXPECT_TRUE(yellow(v(), 3, 13));
    EXPECT_FALSE(yellow(v(), 6, 13));
}

// An item on a line of an account that keeps none (no category in 科目设置表, as a code
// replaced into such an account leaves it) adds to the account and to no item row, while the
// item's ledger counts it: a finding too. A line of it without an item is none.
TEST_F(VoucherCheck, AnItemOnAnAccountKeepingNoneIsAFinding) {
    book->items().Cells(3, 1).setValue(code(QStringLiteral("1001")));
    book->items().Cells(3, 2).setValue(num(1));
    book->items().Cells(3, 3).setValue(txt(QStringLiteral("项目")));
    putLines(*book, {{"2025-03-31", "记-9", "1001", 100, 0}, {"2025-03-31", "记-9", "1001", 50, 0}, {"2025-03-31", "记-9", "5001", 0, 150}});
    v().Cells(3, 13).setValue(code(QStringLiteral("1001")));
    run();
    EXPECT_EQ(rec.findings(), (QStringList{line(3, QStringLiteral("行 M列核算项目“1001”所在的科目 1001 不核算项目（科目设置表中没有它的辅助核算类别），"
                                                                  "此行的核算项目应不填，或先把科目 1001 设为辅助核算科目，请修改。")) +
                                           kLong}));
    EXPECT_TRUE(yellow(v(), 3, 13));
    EXPECT_FALSE(yellow(v(), 4, 13));
}

TEST_F(VoucherCheck, DatesInOrder) {
    const QString year = QStringLiteral("    发现凭证表第 4 行，日期中的年份小于上一行日期年份，请检查录入是否准确。") + kLong;
    const QString month = QStringLiteral("    发现凭证表第 4 行，日期中的月份小于上一行日期月份，请检查录入是否准确。") + kContinue;
    struct D { const char* above; const char* date; QStringList findings; } const cases[] = {
        {"2023-12-31", "2024-03-01", {}},
        {"2024-03-01", "2024-02-28", {month}},
        {"2024-01-01", "2023-12-31", {year}},
        {"2024-03-20", "2024-03-02", {}},
        {"2024年01月15日", "2024-03-02",
         {QStringLiteral("  错误提示： 发现凭证表第 3 行，日期列，录入了非数值字符，请检查处理后再重新使用本功能检查其他区域。")}},
        {"2024-3-1 星期五", "2024-03-02", {year, month}},   // no length test; a date the tests cannot read
    };
    for (const D& d : cases) {
        SCOPED_TRACE(d.above);
        fresh();
        putLines(*book, {{d.above, "记-1", "1001", 1, 0}, {d.date, "记-1", "5001", 0, 1}});
        if (QString::fromUtf8(d.above).contains(QStringLiteral("年")) || QString::fromUtf8(d.above).contains(QStringLiteral("星期")))
            v().Cells(3, 1).setValue(txt(QString::fromUtf8(d.above)));
        run();
        EXPECT_EQ(rec.findings(), d.findings);
    }
}

TEST_F(VoucherCheck, TheLastLineAgainstToday) {
    const QString later = QStringLiteral("可能的错误提示： 凭证表第 6 行，凭证日期列的年度值大于当年年度值，请确认是否有录入错误。");
    const QString month = QStringLiteral("可能的错误提示： 凭证表第 6 行，凭证日期列的年度值等于当年年度值，但月份值大于当前月份，请确认是否有录入错误。");
    struct T { const char* date; QStringList findings; } const cases[] = {
        {"2025-06-30", {}}, {"2025-07-01", {month}}, {"2026-01-01", {later}}, {"2024-12-31", {}}};
    for (const T& t : cases) {
        SCOPED_TRACE(t.date);
        fresh();
        std::vector<Ln> lines = twoVouchers();
        for (Ln& l : lines) l.date = QString::fromUtf8(t.date);
        putLines(*book, lines);
        run();
        EXPECT_EQ(rec.findings(), t.findings);
        for (const auto& m : rec.all)
            if (m.kind != MessageKind::Completion) {
                EXPECT_EQ(int(m.kind), int(MessageKind::Information));
            }
    }
}

TEST_F(VoucherCheck, HeaderRows) {
    putLines(*book, twoVouchers());
    v().Cells(2, 1).setValue(txt(QStringLiteral("列1")));
    v().Cells(2, 21).setValue(txt(QStringLiteral("列21")));
    run();
    EXPECT_EQ(rec.findings(),
              QStringList({QStringLiteral("错误提示：请检查是否在标题行之前插入或删除了行，如有请恢复原状。凭证表中标题行的正确位置应该是第二行，请检查是否正确。（标题行及之前位置禁止插入或删除行）"),
                           QStringLiteral("错误提示：请检查是否在列表中插入了列，如有请恢复原状。（凭证表禁止插入或删除列）")}));
    EXPECT_EQ(rec.count(MessageKind::Completion), 1);

    // the header slid down to row 3: one message, no completion
    fresh();
    const QStringList headers = layout::voucherHeaders();
    for (int c = 1; c <= headers.size(); ++c) v().Cells(3, c).setValue(txt(headers[c - 1]));
    putLines(*book, twoVouchers(), 4);
    run();
    ASSERT_EQ(rec.findings().size(), 1);
    EXPECT_TRUE(rec.findings().front().startsWith(QStringLiteral("错误提示：请检查【凭证表】第三行数据，是否在标题行（应为第二行）之上之下有重复插入了行，如有请恢复原状。\r\n\r\n凭证表中标题行的正确位置")));
    EXPECT_EQ(rec.count(MessageKind::Completion), 0);

    // no line at all: nothing is said
    fresh();
    run();
    EXPECT_TRUE(rec.all.empty());
}

TEST_F(VoucherCheck, TheChartsCodes) {
    // a non-numeric code: named by its chart row, marked there
    putLines(*book, twoVouchers());
    book->cell(5, 1, txt(QStringLiteral("1002A1")));
    run();
    EXPECT_EQ(rec.findings(), QStringList{QStringLiteral("错误提示：\r\n\r\n            发现科目设置表中，第 5行，第一列，科目代码  1002A1\r\n\r\n            录入有错误，不是数值型数据，请检查修改后重新运行本检查过程。")});
    EXPECT_TRUE(yellow(book->chart(), 5, 1));
    // one as long as a cell holds: its start and length
    fresh();
    putLines(*book, twoVouchers());
    book->cell(5, 1, txt(QString(32766, u'9') + u'A'));
    run();
    EXPECT_EQ(rec.findings(), QStringList{QStringLiteral("错误提示：\r\n\r\n            发现科目设置表中，第 5行，第一列，科目代码  ") + QString(40, u'9') +
                                          QStringLiteral("…（共 32767 个字符）\r\n\r\n            录入有错误，不是数值型数据，请检查修改后重新运行本检查过程。")});

    // a leaf twice, once as a number and once as text with a leading zero: one code
    fresh();
    putLines(*book, twoVouchers());
    book->cell(book->lastRow() + 1, 1, txt(QStringLiteral("01001")));
    book->cell(book->lastRow() + 1, 3, txt(QStringLiteral("现金二")));
    run();
    EXPECT_EQ(rec.findings(), QStringList{QStringLiteral("错误提示：\r\n\r\n发现科目设置表中, 科目代码：1001\r\n\r\n 在第 3 行和第 %1 行有重复错误，请检查处理后重新运行数据检查。").arg(book->lastRow() + 1)});
    EXPECT_TRUE(yellow(book->chart(), 3, 1) && yellow(book->chart(), book->lastRow() + 1, 1));
}

TEST_F(VoucherCheck, CodesAndAmountsAreTidiedAndTheTitleStays) {
    std::vector<Ln> lines = twoVouchers();
    lines.push_back({"2025-03-09", "记-3", "1001", 5, 0});
    lines.push_back({"2025-03-09", "记-3", "1001", 0, 5});
    putLines(*book, lines);
    v().Cells(1, 3).setValue(txt(QStringLiteral("本年凭证")));
    v().Cells(3, 4).setValue(txt(QStringLiteral("1001")));
    v().Cells(4, 4).setValue(txt(QStringLiteral("100,201")));
    v().Cells(7, 4).setValue(txt(QStringLiteral("01001")));
    v().Cells(8, 4).setValue(txt(QStringLiteral("1001000000000000001")));
    v().Cells(5, 6).setValue(txt(QStringLiteral("1,000")));
    v().Cells(6, 7).setValue(txt(QStringLiteral("40")));
    run();
    EXPECT_EQ(v().Cells(3, 4).Value(), num(1001));
    EXPECT_EQ(v().Cells(4, 4).Value(), num(100201));
    EXPECT_EQ(v().Cells(7, 4).Value(), txt(QStringLiteral("01001")));   // a leading zero stays text
    EXPECT_EQ(v().Cells(8, 4).Value(), txt(QStringLiteral("1001000000000000001")));
    EXPECT_EQ(v().Cells(5, 6).Value(), num(1000));
    EXPECT_EQ(v().Cells(1, 3).Value(), txt(QStringLiteral("本年凭证")));
    // the lines were tested as typed: "100,201" is no code of the chart, the 19 digits neither
    const QStringList findings = rec.findings();
    EXPECT_TRUE(findings.contains(line(4, QStringLiteral("行 D列【科目编码】为非末级科目或其他错误值，请重新录入。")) + kLong));
    EXPECT_TRUE(findings.contains(line(8, QStringLiteral("行 D列【科目编码】为非末级科目或其他错误值，请重新录入。")) + kLong));
    EXPECT_FALSE(findings.contains(line(7, QStringLiteral("行 D列【科目编码】为非末级科目或其他错误值，请重新录入。")) + kLong));
}

TEST_F(VoucherCheck, ClosingVouchersOfTheSmallEnterpriseSystem) {
    // 本年利润 with 主营业务收入 and 银行存款 (an asset): one prompt, at the asset's row
    putLines(*book, {{"2025-03-31", "记-1", "5001", 100, 0},
                     {"2025-03-31", "记-1", "3103", 0, 60},
                     {"2025-03-31", "记-1", "100201", 0, 40},
                     {"2025-03-31", "记-2", "5602", 0, 10},
                     {"2025-03-31", "记-2", "3103", 10, 0}});
    run();
    ASSERT_EQ(rec.findings().size(), 1);
    EXPECT_TRUE(rec.findings().front().startsWith(
        line(5, QStringLiteral("行所在的凭证可能为损益结转凭证，但凭证中出现了不属于损益结转类型的其他业务发生的凭证。\r\n\r\n    请仔细检查此凭证是否异。"))));
    EXPECT_TRUE(rec.findings().front().endsWith(QStringLiteral("\r\n\r\n    是否继续进行后续检查？")));
    EXPECT_TRUE(yellow(v(), 5, 5));
}

TEST_F(VoucherCheck, NetAssetVouchersOfTheNonProfitSystemTopmostIncluded) {
    struct N { const char* name; const char* second; bool reported; } const cases[] = {
        {"a 损益类 line beside an asset", "5101", true}, {"a 收入类 line only", "4101", false}};
    for (const N& n : cases) {
        SCOPED_TRACE(n.name);
        fresh(10);
        app::state().params.g_accountingSystem = 10;
        putLines(*book, {{"2025-03-31", "记-1", "3101", 0, 30},
                         {"2025-03-31", "记-1", n.second, 20, 0},
                         {"2025-03-31", "记-1", "1001", 10, 0}});
        run();
        if (n.reported) {
            ASSERT_EQ(rec.findings().size(), 1);
            EXPECT_TRUE(rec.findings().front().startsWith(
                line(3, QStringLiteral("行所在的凭证中包含 限定性净资产或非限定性净资产科目，本凭证中其他行同时包含了损益类科目。"))));
            EXPECT_TRUE(yellow(v(), 3, 5));
        } else {
            EXPECT_TRUE(rec.findings().isEmpty());
        }
    }
    // system 20 tests no closing voucher
    fresh(20);
    app::state().params.g_accountingSystem = 20;
    putLines(*book, {{"2025-03-31", "记-1", "3103", 0, 40}, {"2025-03-31", "记-1", "1001", 40, 0}});
    run();
    EXPECT_TRUE(rec.findings().isEmpty());
}

TEST_F(VoucherCheck, ANoEndsTheStepWithItsCompletionMessage) {
    putLines(*book, twoVouchers());
    v().Cells(5, 2).ClearContents();
    v().Cells(4, 3).ClearContents();
    answers.pushMessage(ui::vbNo);
    run();
    EXPECT_EQ(rec.findings().size(), 1);
    EXPECT_EQ(rec.texts(MessageKind::Completion), QStringList{kDone});
}

// A long sheet's lines are swept in chunks on several threads: the findings at the chunks'
// edges and in between come in the order of one walk from the last line up, a date typed as
// text is read as the walk reads it, and the closing vouchers follow.
TEST_F(VoucherCheck, FindingsAcrossTheChunksOfALongSheet) {
    putManyLines(*book, 70000);
    v().Cells(70000, 5).ClearContents();
    v().Cells(60000, 7).ClearContents();                  // a credit line with no amount left
    v().Cells(50000, 4).setValue(1002.0);                 // a parent account
    v().Cells(40000, 4).setValue(3103.0);                 // 记-19999 closes the year, with 1001 above
    v().Cells(40000, 5).setValue(txt(QStringLiteral("本年利润")));
    v().Cells(30000, 1).setDate(vb::DateSerial(2025, 2, 5));
    v().Cells(20000, 1).setValue(txt(QStringLiteral("2025-03-05")));
    v().Cells(16387, 3).ClearContents();
    v().Cells(16386, 2).ClearContents();
    run();
    const QStringList findings = rec.findings();
    ASSERT_EQ(findings.size(), 7);
    EXPECT_EQ(findings.mid(0, 6),
              (QStringList{line(70000, QStringLiteral("行 E列【科目名称】为空白，此处为必填项，请补充完整。")) + kLong,
                           line(60000, QStringLiteral("行 F、G列【本币借方】【本币贷方】均为空白，此处其中一列为必填项，请补充完整。")) + kLong,
                           line(50000, QStringLiteral("行 D列【科目编码】为非末级科目或其他错误值，请重新录入。")) + kLong,
                           QStringLiteral("    发现凭证表第 30000 行，日期中的月份小于上一行日期月份，请检查录入是否准确。") + kContinue,
                           line(16387, QStringLiteral("行 C列【摘要】为空白，此处为必填项，请补充完整。")) + kLong,
                           line(16386, QStringLiteral("行 B列【凭证号】为空白，此处为必填项，请补充完整。")) + kLong}));
    EXPECT_TRUE(findings[6].startsWith(line(39999, QStringLiteral("行所在的凭证可能为损益结转凭证")))) << findings[6].toStdString();
    for (const auto& [r, c] : {std::pair{70000, 5}, {60000, 6}, {50000, 4}, {30000, 1}, {16387, 3}, {16386, 2}, {39999, 5}})
        EXPECT_TRUE(yellow(v(), r, c)) << r << "," << c;
    EXPECT_EQ(rec.texts(MessageKind::Completion), QStringList{kDone});
}
