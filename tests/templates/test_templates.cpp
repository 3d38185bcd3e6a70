// The account-set templates pass the layout checks the system applies to an account set.
#include "generated.h"

#include "templates/charts.h"
#include "templates/sheets.h"
#include "templates/tablepart.h"

#include "database/store/presets.h"
#include "platform/sheet/model.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QSet>
#include <map>
#include <memory>

using namespace sheet;

namespace {

struct Opened {
    Application app;
    Workbook* wb = nullptr;
};

// One opened copy per system, read back from the generated file.
Opened& opened(int system) {
    static std::map<int, std::unique_ptr<Opened>> books;
    auto& slot = books[system];
    if (!slot) {
        slot = std::make_unique<Opened>();
        slot->wb = slot->app.Open(zt::test::generatedFile(tpl::templateFileName(system)));
    }
    return *slot;
}

QString text(Worksheet* ws, int r, int c) { return ws->Cells(r, c).Value2().asText(); }
double number(Worksheet* ws, int r, int c) { return ws->Cells(r, c).Value2().asNumber(); }
QString cellString(Worksheet* ws, int r, int c) {
    const CellValue v = ws->Cells(r, c).Value2();
    if (v.isNumber()) return QString::number(v.asNumber(), 'g', 17);
    return v.asText();
}

// Levels of the code structure "422222".
int levelOf(const QString& code) {
    const int n = int(code.size());
    if (n == 4) return 1;
    if (n >= 6 && n <= 14 && n % 2 == 0) return (n - 4) / 2 + 1;
    return 0;
}

class EachSystem : public ::testing::TestWithParam<int> {};

// 凭证表 row 1: the title in A1 and the one unit line where the settings page writes it.
TEST_P(EachSystem, VoucherTitleAndUnitLineWhereTheSettingsWriteThem) {
    Worksheet* v = opened(GetParam()).wb->Sheets(layout::kVoucherSheet);
    EXPECT_EQ(text(v, 1, 1), layout::kVoucherTitle);
    EXPECT_EQ(v->Cells(1, layout::kVoucherUnitColumn).Formula(), layout::voucherUnitFormula());
}

TEST_P(EachSystem, SheetsInOrderWithTheirVisibility) {
    Workbook* wb = opened(GetParam()).wb;
    const auto specs = tpl::accountSetSheets(GetParam());
    ASSERT_EQ(wb->SheetCount(), int(specs.size()));
    for (int i = 0; i < wb->SheetCount(); ++i) {
        EXPECT_EQ(wb->Sheets(i + 1)->Name(), specs[std::size_t(i)].name);
        EXPECT_EQ(wb->Sheets(i + 1)->Visible() == xlSheetVisible, specs[std::size_t(i)].visible) << specs[std::size_t(i)].name.toStdString();
    }
    // an account set standing on 首页 after opening counts as one whose macros did not run
    EXPECT_EQ(wb->ActiveSheet()->Name(), QStringLiteral("凭证表"));
}

TEST_P(EachSystem, SheetNamesTheDataCheckLooksForAreThere) {
    const int system = GetParam();
    Workbook* wb = opened(system).wb;
    QString joined;
    for (int i = 1; i <= wb->SheetCount(); ++i) joined += wb->Sheets(i)->Name();
    QStringList required = {"kemushaixuan", "首页", "账套基础信息表", "图表数据", "凭证表", "科目设置表", "项目核算表",
                            "项目核算科目期初余额表", "固定资产表", "备忘录", "费用分摊表", "余额表导入用", "序时账导入用",
                            "凭证表模板", "项目核算表模板", "项目核算科目期初余额表模板", "备忘录模板", "科目设置表模板51"};
    for (int s : tpl::kSystems) required << tpl::chartTemplateSheet(s);
    for (const QString& name : required) EXPECT_TRUE(joined.contains(name)) << name.toStdString();
    // The balance-table templates come with every account set.
    for (const char* t : {"科目余额表模板", "科目余额表模板02", "科目余额表模板03", "科目汇总表模板"})
        EXPECT_TRUE(joined.contains(QString::fromUtf8(t))) << t;
}

TEST_P(EachSystem, VoucherSheetHeadersFormatsBandAndTable) {
    Worksheet* ws = opened(GetParam()).wb->Sheets(QStringLiteral("凭证表"));
    const QStringList expected = {"年-月-日", "凭证号", "摘 要", "科目代码", "科目名称", "本币借方", "本币贷方", "外币借方", "外币贷方",
                                  "数量借方", "数量贷方", "单价", "核算项目", "核算项目2\r\n（暂不用）", "核算项目3\r\n（暂不用）",
                                  "附件张数", "现金流量", "附件图片", "结账标志\r\n（暂不用）", "列1\r\n（暂不用）", "格式标识"};
    for (int c = 1; c <= 21; ++c) EXPECT_EQ(text(ws, 2, c), expected[c - 1]) << c;
    EXPECT_EQ(number(ws, 3, 21), 1.0);
    EXPECT_EQ(ws->Cells(4, 21).Formula(), QStringLiteral("=IF(OR(MONTH(A4)<>MONTH(A3),B4<>B3)=TRUE,U3*-1,U3)"));
    for (int c : {6, 7, 8, 9, 12}) EXPECT_EQ(ws->Cells(3, c).NumberFormat(), QStringLiteral("#,##0.00_ ")) << c;
    for (int c : {10, 11}) EXPECT_TRUE(ws->Cells(3, c).NumberFormat().contains(QStringLiteral("#,##0.0000"))) << c;
    EXPECT_TRUE(ws->Cells(3, 1).NumberFormat().contains(QStringLiteral("yyyy")));
    EXPECT_TRUE(ws->Cells(1, 4).Formula().contains(QStringLiteral("账套基础信息表!$C$3")));
    ASSERT_EQ(ws->ListObjects().size(), 1u);
    const TableInfo& t = ws->ListObjects()[0];
    EXPECT_EQ(t.ref.r1, 2);
    EXPECT_EQ(t.ref.c1, 1);
    EXPECT_EQ(t.ref.c2, 21);
    EXPECT_GE(t.ref.r2, 3);
    EXPECT_EQ(t.columns.size(), 21);
}

// The blank 凭证表 an initialisation copies from 凭证表模板 keeps the voucher table.
TEST_P(EachSystem, VoucherTemplateCarriesTheVoucherTable) {
    Workbook* wb = opened(GetParam()).wb;
    Worksheet* ws = wb->Sheets(QStringLiteral("凭证表模板"));
    ASSERT_EQ(ws->ListObjects().size(), 1u);
    const TableInfo& t = ws->ListObjects()[0];
    EXPECT_EQ(formatArea(t.ref, false, false), "A2:U4");
    EXPECT_EQ(t.columns, wb->Sheets(QStringLiteral("凭证表"))->ListObjects().at(0).columns);
    EXPECT_NE(t.name, wb->Sheets(QStringLiteral("凭证表"))->ListObjects().at(0).name);
}

TEST_P(EachSystem, ChartHeadersAndNameOfTheAccountSheet) {
    const int system = GetParam();
    Workbook* wb = opened(system).wb;
    Worksheet* ws = wb->Sheets(QStringLiteral("科目设置表"));
    EXPECT_TRUE(text(ws, 2, 1).startsWith(QStringLiteral("科目编码")));
    EXPECT_TRUE(text(ws, 2, 26).contains(QStringLiteral("归属报表项目3")));
    EXPECT_TRUE(text(ws, 2, 27).contains(QStringLiteral("科目说明")));
    EXPECT_EQ(text(ws, 2, 28), QStringLiteral("归属报表项目4（对应利润表04）"));
    EXPECT_EQ(text(ws, 2, 29), QStringLiteral("科目说明2"));
    EXPECT_EQ(text(ws, 2, 22), system == 10 ? QStringLiteral("归属报表项目行次") : QStringLiteral("归属报表项目1"));
    // the system under its official name
    const char* names[] = {"小企业会计准则", "民间非营利组织会计制度", "政府会计制度", "村集体经济组织会计制度"};
    EXPECT_EQ(text(ws, 1, 1), QStringLiteral("科目设置表（%1）").arg(QString::fromUtf8(names[system / 10])));
    EXPECT_FALSE(text(wb->Sheets(QStringLiteral("账套基础信息表")), 53, 4).contains(QStringLiteral("非盈利")));
    const DefinedName* n = wb->findName(QStringLiteral("kemushezhibiao"), ws);
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->scope, ws);
    EXPECT_EQ(QString(n->refersTo).remove(QLatin1Char('\'')), QStringLiteral("科目设置表!$A$2:$O$5000"));
}

// Every chart sheet of every template: unique codes, levels by "422222", parents present and
// ahead of their children, category and direction as the preset gives them.
TEST_P(EachSystem, ChartSheetsFollowTheCodeStructureAndThePresets) {
    Workbook* wb = opened(GetParam()).wb;
    std::vector<std::pair<QString, int>> charts = {{QStringLiteral("科目设置表"), GetParam()}, {QStringLiteral("科目设置表模板51"), 0}};
    for (int s : tpl::kSystems) charts.emplace_back(tpl::chartTemplateSheet(s), s);
    for (const auto& [name, system] : charts) {
        SCOPED_TRACE(name.toStdString());
        Worksheet* ws = wb->Sheets(name);
        const std::vector<tpl::ChartRow> preset = tpl::presetChart(system);
        QSet<QString> seen;
        int r = 3;
        for (; !cellString(ws, r, 1).isEmpty(); ++r) {
            const QString code = cellString(ws, r, 1);
            EXPECT_FALSE(seen.contains(code)) << code.toStdString();
            EXPECT_EQ(int(number(ws, r, 2)), levelOf(code)) << code.toStdString();
            if (levelOf(code) > 1) { EXPECT_TRUE(seen.contains(code.left(code.size() - 2))) << code.toStdString(); }
            seen.insert(code);
            const tpl::ChartRow& p = preset[std::size_t(r - 3)];
            EXPECT_EQ(code, p[0]);
            EXPECT_EQ(text(ws, r, 3), p[2]);
            EXPECT_EQ(text(ws, r, 4), p[3]) << code.toStdString();
            EXPECT_EQ(text(ws, r, 5), p[4]) << code.toStdString();
            const bool level1 = code.size() == 4;
            if (name.endsWith(QLatin1String("51"))) {
                for (int c : {22, 24, 26, 28}) EXPECT_TRUE(cellString(ws, r, c).isEmpty()) << code.toStdString();
            } else {
                EXPECT_EQ(cellString(ws, r, 22), p[21]) << code.toStdString();
                if (level1) { EXPECT_FALSE(cellString(ws, r, 22).isEmpty()) << code.toStdString(); }
                if (level1 && system == 0) { EXPECT_FALSE(cellString(ws, r, 24).isEmpty() || cellString(ws, r, 26).isEmpty()) << code.toStdString(); }
            }
        }
        EXPECT_EQ(r - 3, int(preset.size()));
    }
}

TEST_P(EachSystem, SettingsRowsAsAFreshAccountSet) {
    const int system = GetParam();
    Worksheet* ws = opened(system).wb->Sheets(QStringLiteral("账套基础信息表"));
    const auto rows = store::parsePreset(store::jichuxinxibiao(), 100, 3, QStringLiteral("settings"));
    for (int n = 1; n <= 100; ++n) {
        EXPECT_EQ(number(ws, n + 2, 1), n);
        if (n != 96) { EXPECT_EQ(text(ws, n + 2, 2), rows[std::size_t(n - 1)][0]) << n; }
        EXPECT_EQ(text(ws, n + 2, 4), rows[std::size_t(n - 1)][2]) << n;
    }
    EXPECT_EQ(text(ws, 65, 2), QStringLiteral("科目代码结构"));
    EXPECT_EQ(text(ws, 54, 2), QStringLiteral("选择的科目设置表类别 会计制度"));
    for (int n : {8, 30, 50, 69, 88}) EXPECT_TRUE(text(ws, n + 2, 2).endsWith(QStringLiteral("："))) << n;
    EXPECT_TRUE(ws->Cells(98, 2).IsDate());
    EXPECT_EQ(ws->Cells(98, 2).Text(), QStringLiteral("2019/8/8"));
    for (int r = 3; r <= 150; ++r) {
        const CellValue v = ws->Cells(r, 3).Value2();
        if (r == 20) { EXPECT_EQ(v.asText(), QStringLiteral("记-")); }
        else if (r == 27) { EXPECT_EQ(v.asNumber(), -1.0); }
        else if ((r == 53 || r == 54) && system != 0) { EXPECT_EQ(v.asNumber(), double(system)); }
        else { EXPECT_TRUE(v.isEmpty()) << "C" << r; }
    }
}

TEST_P(EachSystem, LookupListFromThePresetChart) {
    const int system = GetParam();
    Worksheet* ws = opened(system).wb->Sheets(QStringLiteral("kemushaixuan"));
    const auto chart = tpl::presetChart(system);
    const QStringList full = tpl::fullNames(chart);
    for (std::size_t i = 0; i < chart.size(); ++i) {
        const int r = 2 + int(i);
        EXPECT_EQ(cellString(ws, r, 1), chart[i][0]);
        EXPECT_EQ(text(ws, r, 2), chart[i][2]);
        EXPECT_EQ(text(ws, r, 3), full[int(i)]);
        EXPECT_EQ(text(ws, r, 4), chart[i][0] + QLatin1Char('\t') + full[int(i)]);
    }
    EXPECT_TRUE(cellString(ws, 2 + int(chart.size()), 1).isEmpty());
}

TEST_P(EachSystem, FixedAssetRegister) {
    Worksheet* ws = opened(GetParam()).wb->Sheets(QStringLiteral("固定资产表"));
    EXPECT_TRUE(ws->ProtectContents());
    EXPECT_EQ(ws->protection().legacyHash, legacyPasswordHash(QStringLiteral("plivorad")));
    EXPECT_TRUE(ws->Cells(2, 12).NumberFormat().contains(QStringLiteral("yyyy")));
    EXPECT_EQ(text(ws, 3, 11), QStringLiteral("折旧借方科目"));
    EXPECT_EQ(text(ws, 3, 15), QStringLiteral("本期折旧额"));
    EXPECT_EQ(text(ws, 3, 21), QStringLiteral("折旧贷方科目"));
    int total = 0;
    for (int r = 5; r <= 100 && !total; ++r)
        if (text(ws, r, 2) == QStringLiteral("合计")) total = r;
    ASSERT_GE(total, 10);   // the row commands rewrite the totals from row 10 on
    for (int r = 4; r < total; ++r) {
        EXPECT_TRUE(text(ws, r, 2).isEmpty());
        for (int c = 14; c <= 18; ++c) EXPECT_TRUE(ws->Cells(r, c).HasFormula()) << r << "," << c;
    }
    for (const char* col : {"J", "N", "O", "P", "Q", "R"}) {
        const int c = columnNumber(QString::fromLatin1(col));
        const QString letter = QString::fromLatin1(col);
        EXPECT_EQ(ws->Cells(total, c).Formula(), "=SUM(" + letter + "4:" + letter + QString::number(total - 1) + ")");
    }
    EXPECT_TRUE(ws->Cells(total, 12).Value2().isEmpty());
    EXPECT_TRUE(ws->Cells(total, 13).Value2().isEmpty());
}

TEST_P(EachSystem, ExpenseAllocationBlock) {
    Worksheet* ws = opened(GetParam()).wb->Sheets(QStringLiteral("费用分摊表"));
    EXPECT_EQ(text(ws, 3, 7), QStringLiteral("1月"));
    EXPECT_EQ(text(ws, 3, 18), QStringLiteral("12月"));
    EXPECT_EQ(number(ws, 4, 1), 1.0);
    EXPECT_EQ(text(ws, 20, 2), QStringLiteral("合计"));
    EXPECT_EQ(ws->Cells(20, 18).Formula(), QStringLiteral("=SUM(R4:R19)"));
}

TEST_P(EachSystem, ItemSheetsCarryThePresetItems) {
    Workbook* wb = opened(GetParam()).wb;
    for (const char* name : {"项目核算表", "项目核算表模板"}) {
        Worksheet* ws = wb->Sheets(QString::fromUtf8(name));
        EXPECT_EQ(text(ws, 2, 4), QStringLiteral("是否既是客户又是供应商"));
        EXPECT_EQ(cellString(ws, 3, 1), QStringLiteral("1"));
        EXPECT_EQ(text(ws, 3, 3), QStringLiteral("客户核算  "));
        EXPECT_EQ(cellString(ws, 42, 1), QStringLiteral("9002001"));
    }
    Worksheet* o = wb->Sheets(QStringLiteral("项目核算科目期初余额表"));
    EXPECT_EQ(text(o, 2, 6), QStringLiteral("辅助核算项目明细代码"));
    EXPECT_EQ(text(o, 2, 9), QStringLiteral("期初余额贷"));
}

INSTANTIATE_TEST_SUITE_P(Templates, EachSystem, ::testing::Values(0, 10, 20, 30));

TEST(TemplateFiles, NamesOfTheNewAccountSetWindow) {
    EXPECT_EQ(tpl::templateFileName(0), QStringLiteral("01reruzirizedudo2010.xlsm"));
    EXPECT_EQ(tpl::templateFileName(10), QStringLiteral("11moshushujubiao2010.xlsm"));
    EXPECT_EQ(tpl::templateFileName(20), QStringLiteral("21moshushujubiao2010.xlsm"));
    EXPECT_EQ(tpl::templateFileName(30), QStringLiteral("31moshushujubiao2010.xlsm"));
    EXPECT_TRUE(tpl::templateFileName(1).isEmpty());
    for (int s : tpl::kSystems) EXPECT_TRUE(QFile::exists(zt::test::generatedFile(tpl::templateFileName(s))));
}

TEST(TemplateFiles, AddingATableToAMissingSheetFailsAndLeavesTheFile) {
    zt::test::ScratchDir dir;
    const QString path = dir.file("t.xlsx");
    QFile::copy(zt::test::generatedFile(tpl::templateFileName(0)), path);
    const QByteArray before = [&] { QFile f(path); f.open(QIODevice::ReadOnly); return f.readAll(); }();
    EXPECT_THROW(tpl::addTablePart(path, QStringLiteral("没有的表"), QStringLiteral("t"), QStringLiteral("A1:B2"), {"a", "b"}),
                 std::runtime_error);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
}

} // namespace
