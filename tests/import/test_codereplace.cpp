// One account code replaced by another throughout 凭证表, with the names renewed, on small
// account sets built here.
#include "import/codereplace.h"

#include "platform/sheet/model.h"
#include "sheetlayout/layout.h"
#include "sheetlayout/settingsrows.h"

#include <QVariant>
#include <gtest/gtest.h>
#include <memory>

namespace {

using sheet::CellValue;

CellValue cell(const QVariant& v) {
    if (!v.isValid() || v.isNull()) return CellValue();
    if (v.typeId() == QMetaType::QString) return CellValue::text(v.toString());
    return CellValue::number(v.toDouble());
}

// wb only points at the workbook in use. A test that loops over cases gets a fresh account set by
// taking a new book from app, putting last back to 2 and calling SetUp again, in that order, since
// SetUp writes through wb.
struct Replace : ::testing::Test {
    std::unique_ptr<sheet::Application> app = std::make_unique<sheet::Application>();
    sheet::Workbook* wb = app->Add();
    // lines() raises this before it writes, so the value 2 puts the first voucher line in row 3.
    // run() hands it on as the last voucher row.
    int last = 2;   // last voucher row written

    sheet::Worksheet* sheet(const QString& name) {
        if (sheet::Worksheet* ws = wb->findSheet(name)) return ws;
        return wb->addSheet(name, nullptr, wb->Sheets(wb->SheetCount()));
    }
    void rows(const QString& name, int first, const std::vector<std::vector<QVariant>>& table) {
        sheet::Worksheet* ws = sheet(name);
        // Columns count from 1, hence c + 1. An invalid variant leaves its cell as it was.
        for (std::size_t i = 0; i < table.size(); ++i)
            for (std::size_t c = 0; c < table[i].size(); ++c)
                if (table[i][c].isValid()) ws->Cells(first + int(i), int(c) + 1).setValue(cell(table[i][c]));
    }
    void SetUp() override {
        sheet(layout::kSettingsSheet);
        sheet(layout::kVoucherSheet);
        // The columns are code, level and name. 1151 and 115101 are parent and child, which gives
        // the joined name the tests expect. The two 20-digit codes are text because they differ
        // only in the last digit, and neighbouring doubles of that size lie 2048 apart, so as
        // numbers they would be one code.
        rows(layout::kChartSheet, 3,
             {{1002, 1, "银行存款"}, {1151, 1, "预付账款"}, {115101, 2, "甲供应商"}, {"10020101010101010101", 1, "长码一"},
              {"10020101010101010102", 1, "长码二"}});
        rows(layout::kItemSheet, 3, {{1, 1, "客户"}, {1001, 2, "甲公司"}, {1001001, 3, "北京分部"}});
    }
    // Voucher lines from row 3: code (D), item (M); name "旧".
    void lines(const std::vector<std::vector<QVariant>>& table) {
        for (const auto& l : table) {
            ++last;
            rows(layout::kVoucherSheet, last, {{45292, "记-1", "摘要", l[0], "旧"}});
            // The item cell is filled only when the line gives a second value.
            if (l.size() > 1) sheet(layout::kVoucherSheet)->Cells(last, layout::vcItem).setValue(cell(l[1]));
        }
    }
    import::CodeReplaceResult run(const QString& oldCode, const QString& newCode) {
        return import::replaceAccountCode({wb, last, oldCode, newCode});
    }
    CellValue at(int r, int c) { return sheet(layout::kVoucherSheet)->Cells(r, c).Value2(); }
    // A cell that is not text gives an empty string, so an empty row can be compared with "".
    QString name(int r) { return at(r, layout::vcName).isText() ? at(r, layout::vcName).asText() : QString(); }
};

TEST_F(Replace, TwelveLinesTakeTheDetailCodeAndItsFullName) {
    std::vector<std::vector<QVariant>> table;
    // i = 2, 5, 8 and 11 put the code as text in rows 5, 8, 11 and 14. These must be matched like
    // the number cells and come out as the number 115101 too.
    for (int i = 0; i < 12; ++i) table.push_back({i % 3 == 2 ? QVariant(QStringLiteral("1151")) : QVariant(1151)});   // text twins too
    table.push_back({1002});
    table.push_back({1151, 1001001});
    lines(table);
    const import::CodeReplaceResult res = run(QStringLiteral("1151"), QStringLiteral("115101"));
    EXPECT_TRUE(res.stop.isEmpty()) << res.stop.toStdString();
    // Twelve plain lines and the one with an item in row 16 make 13; the 1002 in row 15 does not
    // count.
    EXPECT_EQ(res.replaced, 13);
    EXPECT_EQ(res.done, QStringLiteral("替换完成，共进行了 13处替换。"));
    EXPECT_TRUE(res.notes.isEmpty());
    for (int r = 3; r <= 14; ++r) {
        EXPECT_EQ(at(r, layout::vcCode), CellValue::number(115101)) << r;
        EXPECT_EQ(name(r), QStringLiteral("预付账款-甲供应商")) << r;
    }
    EXPECT_EQ(name(15), QStringLiteral("银行存款"));
    EXPECT_EQ(at(15, layout::vcCode), CellValue::number(1002));
    // The item 1001001 adds its path in brackets, from the level-2 name down; the level-1 name 客户
    // is left out.
    EXPECT_EQ(name(16), QStringLiteral("预付账款-甲供应商【甲公司-北京分部】"));
    EXPECT_EQ(at(3, 3), CellValue::text(QStringLiteral("摘要")));   // other columns untouched
}

// A code unused, an empty 凭证表, long codes, the same code on both sides.
TEST_F(Replace, CountsAndNames) {
    struct Case {
        const char* what;
        std::vector<std::vector<QVariant>> lines;
        QString oldCode, newCode;
        int replaced;
        std::vector<QString> names;      // from row 3
        std::vector<CellValue> codes;    // from row 3, when checked
    };
    const QString long1 = QStringLiteral("10020101010101010101"), long2 = QStringLiteral("10020101010101010102");
    // Names are renewed even when nothing is replaced, as the first case shows. In the 20-digit
    // case a comparison as doubles would match both lines and count 2 instead of 1. Equal codes on
    // both sides still count as a replacement, and " 01151 " finds 1151 once the blanks and the
    // leading zero are gone.
    const std::vector<Case> cases = {
        {"unused old code renews every name", {{1002}, {115101}}, "2241", "1002", 0, {"银行存款", "预付账款-甲供应商"}, {}},
        {"empty voucher table", {}, "1151", "115101", 0, {""}, {CellValue()}},
        {"20 digits, exact", {{long1}, {long2}}, long1, long2, 1, {"长码二", "长码二"}, {CellValue::text(long2), CellValue::text(long2)}},
        {"same code both sides", {{1151}}, "1151", "1151", 1, {"预付账款"}, {CellValue::number(1151)}},
        {"typed with blanks and zeros", {{1151}}, " 01151 ", "115101", 1, {"预付账款-甲供应商"}, {CellValue::number(115101)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        wb = app->Add();
        last = 2;
        SetUp();
        lines(c.lines);
        const import::CodeReplaceResult res = run(c.oldCode, c.newCode);
        ASSERT_TRUE(res.stop.isEmpty()) << res.stop.toStdString();
        EXPECT_EQ(res.replaced, c.replaced);
        // With no voucher lines last is 2, yet the result reports row 3, the first data row.
        EXPECT_EQ(res.lastVoucherRow, std::max(last, 3));
        for (std::size_t i = 0; i < c.names.size(); ++i) EXPECT_EQ(name(3 + int(i)), c.names[i]) << i;
        for (std::size_t i = 0; i < c.codes.size(); ++i) EXPECT_EQ(at(3 + int(i), layout::vcCode), c.codes[i]) << i;
    }
}

// The first five unmatched codes are told, the sixth ends the name refresh there; the codes
// are replaced in every line all the same.
TEST_F(Replace, SixthUnmatchedCodeEndsTheNames) {
    // 9001 to 9005 stand in rows 3 to 7 and 9006 in row 9. Row 8 is still named, since only five
    // codes have failed by then; rows 10 and 11 come after the sixth and keep "旧".
    lines({{9001}, {9002}, {9003}, {9004}, {9005}, {1002}, {9006}, {1151}, {1002}});
    const import::CodeReplaceResult res = run(QStringLiteral("1151"), QStringLiteral("115101"));
    ASSERT_TRUE(res.stop.isEmpty()) << res.stop.toStdString();
    QStringList want;
    for (int r = 3; r <= 7; ++r)
        want << QStringLiteral("提示：发现凭证表中，第 %1 行的科目代码可能有误，在科目设置表中未找到此代码，请检查后重新开始。").arg(r);
    want << QStringLiteral("无法自动补全的科目太多，暂时不再提示。");
    EXPECT_EQ(res.notes, want);
    EXPECT_EQ(name(8), QStringLiteral("银行存款"));
    EXPECT_EQ(name(10), QStringLiteral("旧"));
    EXPECT_EQ(name(11), QStringLiteral("旧"));
    // The replaced code stands in row 10, past the row where the names ended, so the end of the
    // refresh does not cut the replacement short.
    EXPECT_EQ(at(10, layout::vcCode), CellValue::number(115101));
    EXPECT_EQ(res.done, QStringLiteral("替换完成，共进行了 1处替换。"));
}

// Every refusal leaves 凭证表 as it was.
TEST_F(Replace, RefusalsWriteNothing) {
    struct Case {
        const char* what;
        QString oldCode, newCode;
        // Damages the account set before the run; left empty where the typed codes alone cause the
        // refusal.
        std::function<void(Replace&)> spoil;
        QString message;
    };
    // SetUp fills chart rows 3 to 7 and item rows 3 to 5, so the added duplicates land in rows 8
    // and 6. They are text beside number cells, and "01001" has a leading zero, yet both must
    // count as the same code.
    const std::vector<Case> cases = {
        {"old empty", "", "115101", {}, QStringLiteral("请在替换前的代码位置输入内容。")},
        {"new empty", "1151", "", {}, QStringLiteral("请在替换后的代码位置输入内容。")},
        {"letters in the old", "预付", "115101", {}, QStringLiteral("请在替换前的代码位置输入数值，请勿输入非数字字符。")},
        {"letters in the new", "1151", "1151a", {}, QStringLiteral("请在替换后的代码位置输入数值，请勿输入非数字字符。")},
        {"new code not in the chart", "1151", "115102", {},
         QStringLiteral("提示：科目设置表中没有替换后的科目代码 115102，凭证表未作任何修改。替换前将确保替换后的科目代码已经在科目设置表中增加完成。")},
        {"chart code twice", "1151", "115101", [](Replace& t) { t.rows(layout::kChartSheet, 8, {{"1002", 1, "又一个"}}); },
         QStringLiteral("科目设置表第 3 行和第 8 行的科目编码“1002”相同")},
        {"item code twice", "1151", "115101", [](Replace& t) { t.rows(layout::kItemSheet, 6, {{"01001", 2, "又一个"}}); },
         QStringLiteral("错误提示：  程序在运行过程中发现以下错误，请检查确认后处理： 项目核算表中第  6  行，核算项目代码 01001有重复，请检查修改。")},
        {"protected rows", "1151", "115101",
         [](Replace& t) {
             // The two settings give the protected rows 1 to 4. Of the voucher rows 3 to 5 only
             // row 5 lies outside, and the whole replacement is refused, not just rows 3 and 4.
             layout::settings::setSetting(*t.wb, 22, 1.0);
             layout::settings::setSetting(*t.wb, 24, 4.0);
         },
         QStringLiteral("凭证表第 1 至 4 行设置了数据保护，替换科目代码要修改的第 3 至 4 行在保护区域内")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        wb = app->Add();
        last = 2;
        SetUp();
        lines({{1151}, {1151}, {1151}});
        if (c.spoil) c.spoil(*this);
        const import::CodeReplaceResult res = run(c.oldCode, c.newCode);
        EXPECT_TRUE(res.stop.contains(c.message)) << res.stop.toStdString();
        EXPECT_TRUE(res.done.isEmpty());
        EXPECT_TRUE(res.notes.isEmpty());
        for (int r = 3; r <= 5; ++r) {
            EXPECT_EQ(at(r, layout::vcCode), CellValue::number(1151));
            EXPECT_EQ(name(r), QStringLiteral("旧"));
        }
    }
}

// Protection of rows the replacement leaves as they are does not stop it.
TEST_F(Replace, ProtectedRowsLeftAloneDoNotStopIt) {
    // Rows 3 and 4 already hold the name the refresh would give them, so there is nothing to
    // change inside the protected rows. Setting last to 4 makes lines() go on at row 5.
    rows(layout::kVoucherSheet, 3, {{45292, "记-1", "摘要", 1002, "银行存款"}, {45292, "记-1", "摘要", 1002, "银行存款"}});
    last = 4;
    lines({{1151}});
    layout::settings::setSetting(*wb, 22, 1.0);
    layout::settings::setSetting(*wb, 24, 4.0);
    const import::CodeReplaceResult res = run(QStringLiteral("1151"), QStringLiteral("115101"));
    ASSERT_TRUE(res.stop.isEmpty()) << res.stop.toStdString();
    // The code and the name of row 5; the unchanged cells of rows 3 and 4 are not counted as
    // written.
    EXPECT_EQ(res.cellsWritten, 2);
    EXPECT_EQ(name(5), QStringLiteral("预付账款-甲供应商"));
}

} // namespace
