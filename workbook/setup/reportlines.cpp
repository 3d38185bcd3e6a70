/*
 * Recomputes the four report-line columns of the account chart. resetReportLines asks for consent,
 * finds the preset chart of the accounting system, reads both sheets and writes the result;
 * decideReportLines does the deciding on copies and leaves the sheets alone. A level-1 account is
 * tried by exact name against the preset and then, except under system 30, by the ordered keyword
 * rules. Detail accounts depend on the last level-1 name met above them, so the chart has to be
 * walked from top to bottom.
 */
#include "workbook/setup/reportlines.h"

#include "platform/ui/core/errortrap.h"
#include "platform/vb/vb.h"
#include "sheetlayout/cells.h"
#include "sheetlayout/layout.h"
#include "sheetlayout/readers/cells.h"
#include "sheetlayout/readers/sheets.h"
#include "workbook/setup/hooks.h"
#include "workbook/setup/init.h"

#include <QHash>
#include <array>
#include <optional>

namespace setup {

using sheet::CellValue;

const QString kReportLinesQuestion = QStringLiteral("   提示： 当前操作将会删除 当前的excel数据文件中 科目设置表 中的所有行次列的 报表公式设置，") + QStringLiteral("\r\n\r\n") + QStringLiteral("    并重新将当前现有的科目恢复默认行次设置值， 无特殊情况请勿使用本功能！！ ") +
                                     QStringLiteral("\r\n\r\n\r\n") + QStringLiteral("    本功能一般使用于： 1、当大部分的科目为批量复制粘贴编辑过时，报表行次列已经完全失去与科目的对应关系，需要重新设置报表行次时； ") + QStringLiteral("2、根据其他财务软件导出的科目余额表自动导入数据到本软件科目设置表时。") +
                                     QStringLiteral("\r\n\r\n") + QStringLiteral("    如需继续重设报表行次，请选择是，如需中断退出，请选择否，");

namespace {

// The position in this array is the index k used for the rule tables, the preset cells and the
// edits alike, so the order must stay the same in all of them.
constexpr int kLineColumns[4] = {layout::ccReportLine1, layout::ccReportLine2, layout::ccReportLine3, layout::ccReportLine4};
constexpr int kKeep = -1;

// A keyword rule of level-1 accounts: any of the words; V, X, Z, AB (kKeep: unchanged).
struct Rule {
    std::vector<const char*> words;
    std::array<int, 4> lines;
};

// Rule 2 (no name test: the code's first four characters at most 1009) stands between the
// first and the second keyword rule.
const std::vector<Rule>& levelOneRules() {
    // The first matching rule wins, so narrower words must stand above wider ones. "固定资产减值准备" has
    // to precede "固定资产", and "递延所得税" has to precede both "递延" and "所得税"; otherwise a deferred tax
    // account would get 16, 15, 31, 20 instead of 30, 32, 28.
    static const std::vector<Rule> rules = {
        {{"现金", "货币资金", "支付宝", "微信"}, {1, 1, 1, kKeep}},
        {{}, {1, 1, 1, kKeep}},
        {{"短期投资", "交易性金融资产", "可供出售金融资产", "衍生", "套期"}, {2, 2, 2, kKeep}},
        {{"坏账准备", "坏帐准备"}, {4, 6, 4, kKeep}},
        {{"发出商品", "农产品", "低值易耗品", "开发成本", "开发间接费", "间接费用", "物资采购", "开发产品", "在制品", "委托加工材料",
          "产成品", "包装物", "存货跌价准备"},
         {9, 10, 9, kKeep}},
        {{"持有至到期投资"}, {15, 16, 17, kKeep}},
        {{"长期股权投资"}, {17, 16, 17, kKeep}},
        {{"长期债券投资"}, {15, 17, 16, kKeep}},
        {{"其他流动资产", "委托贷款", "拨付所属资金"}, {12, 13, 14, kKeep}},
        {{"递延税", "递延所得税"}, {30, 32, 28, kKeep}},
        {{"递延"}, {29, 34, 28, kKeep}},
        {{"长期应收款"}, {16, 32, 28, kKeep}},
        {{"商誉"}, {27, 32, 28, kKeep}},
        {{"投资性房地产"}, {18, 19, 18, kKeep}},
        // the 原制度 form has its own line for the impairment (报表公式2 line 22)
        {{"固定资产减值准备"}, {19, 22, 18, kKeep}},
        {{"固定资产"}, {19, 19, 18, kKeep}},
        {{"无形资产减值准备"}, {25, 30, 25, kKeep}},
        {{"无形资产"}, {25, 30, 25, kKeep}},
        {{"应付工资"}, {38, 40, 35, kKeep}},
        {{"上级拨入"}, {42, 45, 39, kKeep}},
        {{"应付福利费"}, {38, 41, 35, kKeep}},
        {{"应交税金", "应缴税金"}, {39, 43, 36, kKeep}},
        {{"其他应交款"}, {39, 44, 36, kKeep}},
        {{"应付股利"}, {41, 42, 38, kKeep}},
        {{"预提费用", "预计负债"}, {44, 46, 40, kKeep}},
        {{"代理业务负债"}, {44, 49, 40, kKeep}},
        {{"应付债券"}, {47, 52, 45, kKeep}},
        {{"未确认融资费用", "未实现融资费用", "未实现融资收益"}, {48, 53, 43, kKeep}},
        {{"专项应付款"}, {49, 54, 45, kKeep}},
        {{"代管基金"}, {52, 55, 45, kKeep}},
        {{"实收资本", "股本", "库存股"}, {59, 62, 48, kKeep}},
        {{"本年利润"}, {63, 68, 51, kKeep}},
        {{"税金及附加"}, {3, 3, 3, 3}},
        {{"产品销售收入", "主营业务收入", "营业收入"}, {1, 1, 1, 1}},
        {{"产品销售成本", "经营成本", "投资成本", "主营业务成本", "营业成本"}, {2, 2, 2, 2}},
        {{"补贴收入"}, {12, 11, 22, 17}},
        {{"其他收益"}, {12, 12, 22, 10}},
        {{"其他业务支出", "其它业务支出"}, {2, 5, 2, 2}},
        {{"营业费用"}, {4, 6, 11, 4}},
        {{"资产减值损失"}, {7, 13, 24, 14}},
        {{"所得税"}, {16, 15, 31, 20}},
        {{"往来"}, {42, 45, 39, kKeep}},
    };
    return rules;
}

// Detail rules: the level-1 parent's exact name, any of the words, the Z line.
struct DetailRule {
    const char* parent;
    std::vector<const char*> words;
    int z;
};
const std::vector<DetailRule>& detailRules() {
    static const std::vector<DetailRule> rules = {
        {"税金及附加", {"消费税"}, 4},
        {"税金及附加", {"城市维护建设税"}, 5},
        {"税金及附加", {"资源税"}, 6},
        {"税金及附加", {"土地增值税"}, 7},
        {"税金及附加", {"城镇土地使用税"}, 8},
        {"税金及附加", {"房产税", "车船税", "印花税", "车船使用税"}, 9},
        {"税金及附加", {"教育费附加", "矿产资源补偿费", "排污费"}, 10},
        {"销售费用", {"商品维修费"}, 12},
        {"销售费用", {"广告费和业务宣传费"}, 13},
        {"管理费用", {"开办费"}, 15},
        {"管理费用", {"业务招待费"}, 16},
        {"管理费用", {"研究费用"}, 17},
        {"财务费用", {"利息费用", "利息收入", "利息支出"}, 19},
    };
    return rules;
}

// An empty word list gives false, which is why the rule without words needs its own test in
// decideReportLines.
bool containsAny(const QString& name, const std::vector<const char*>& words) {
    for (const char* w : words)
        if (name.contains(QString::fromUtf8(w))) return true;
    return false;
}

CellValue lineValue(int n) { return CellValue::number(n); }

} // namespace

ReportLines decideReportLines(const readers::SheetColumns& chart, const readers::SheetColumns& preset, int systemCode,
                              const QString& presetName) {
    // the preset's level-1 names, exactly as written, with their four line cells
    QHash<QString, std::pair<int, std::array<CellValue, 4>>> names;
    for (int r = layout::kFirstDataRow; r <= preset.rows(); ++r) {
        if (layout::isBlank(preset.at(r, layout::ccCode))) break;
        if (leadingNumber(preset.at(r, layout::ccLevel)) != 1) continue;
        const QString name = layout::cellText(preset.at(r, layout::ccName));
        // A name found twice would leave it open which row's lines apply, so the command stops
        // here, before any edit has been built.
        if (const auto it = names.constFind(name); it != names.constEnd())
            throw ui::CommandStop(QStringLiteral("提示：%1 中一级科目名称“%2”出现了两次（第 %3 行和第 %4 行），无法重设报表行次，"
                                                 "科目设置表未作任何改变。")
                                      .arg(presetName, name)
                                      .arg(it->first)
                                      .arg(r));
        // The cells are copied as they are, not as numbers, so an empty or textual line in the
        // preset reaches the chart unchanged.
        std::array<CellValue, 4> lines;
        for (int k = 0; k < 4; ++k) lines[std::size_t(k)] = preset.at(r, kLineColumns[k]);
        names.insert(name, {r, lines});
    }

    ReportLines out;
    out.edits.resize(4);
    // Ends on the first row lacking a code or a name, or on the last chart row if there is none.
    // With accounts in rows 3 to 8 and row 9 empty, stop is 9; that row is part of the edits but
    // keeps its values, since the second walk breaks on it. With no rows to read it stays at 2 and
    // the edits are empty.
    int stop = layout::kFirstDataRow - 1;   // the last row written back
    for (int r = layout::kFirstDataRow; r <= chart.rows(); ++r) {
        stop = r;
        if (layout::isBlank(chart.at(r, layout::ccCode)) || layout::isBlank(chart.at(r, layout::ccName))) break;
    }
    for (int k = 0; k < 4; ++k) {
        ColumnEdit& e = out.edits[std::size_t(k)];
        e.column = kLineColumns[k];
        for (int r = layout::kFirstDataRow; r <= stop; ++r) e.before.push_back(chart.at(r, kLineColumns[k]));
        e.after = e.before;
    }
    // Index 0 of each edit is sheet row 3, so row 5 of the chart is changed at index 2.
    auto set = [&](int r, int k, const CellValue& v) { out.edits[std::size_t(k)].after[std::size_t(r - layout::kFirstDataRow)] = v; };
    auto setLines = [&](int r, const std::array<int, 4>& lines) {
        for (int k = 0; k < 4; ++k)
            if (lines[std::size_t(k)] != kKeep) set(r, k, lineValue(lines[std::size_t(k)]));
    };
    // Clears V, X and Z but leaves AB as it was, and raises the flag that changes the closing
    // message.
    auto emptyLines = [&](int r) {
        for (int k = 0; k < 3; ++k) set(r, k, CellValue());
        out.unmatched = true;
    };

    QString parent;
    for (int r = layout::kFirstDataRow; r <= stop; ++r) {
        if (layout::isBlank(chart.at(r, layout::ccCode)) || layout::isBlank(chart.at(r, layout::ccName))) break;
        const double level = leadingNumber(chart.at(r, layout::ccLevel));
        const QString name = layout::cellText(chart.at(r, layout::ccName));
        // The parent is set before any matching, so detail rows below can use it even when the
        // level-1 account itself matches nothing.
        if (level == 1) {
            parent = name;
            if (const auto it = names.constFind(name); it != names.constEnd()) {
                const std::array<CellValue, 4>& lines = it->second;
                for (int k = 0; k < 3; ++k) set(r, k, lines[std::size_t(k)]);
                // An empty preset cell clears V, X or Z, but an empty AB does not overwrite what
                // the account already has there.
                if (!layout::isBlank(lines[3])) set(r, 3, lines[3]);
                continue;
            }
            // Under this system the keyword rules are not used: apart from the preset names, only
            // a name containing both "成本" and "劳务" gets lines, and any other level-1 account is
            // emptied and flagged.
            if (systemCode == 30) {
                if (name.contains(QStringLiteral("成本")) && name.contains(QStringLiteral("劳务"))) setLines(r, {6, 2, 2, kKeep});
                else emptyLines(r);
                continue;
            }
            // Only the first four characters count, so 100201 is compared as 1002 and passes the
            // limit of 1009, while 1012 goes on to the later keyword rules.
            const double head = vb::Val(readers::codeText(chart.at(r, layout::ccCode)).left(4));
            bool matched = false;
            const std::vector<Rule>& rules = levelOneRules();
            for (std::size_t i = 0; i < rules.size() && !matched; ++i) {
                // The loop condition ends the search at the first match. The rule without words is
                // tested by code, after the cash words have had their turn.
                matched = rules[i].words.empty() ? head <= 1009 : containsAny(name, rules[i].words);
                if (matched) setLines(r, rules[i].lines);
            }
            if (!matched) emptyLines(r);
        } else if (level > 1) {
            for (const DetailRule& d : detailRules()) {
                // Under "税金及附加", an account whose name contains "房产税" gets 9 in Z and loses its V
                // and X lines. A detail account that matches no rule keeps all four cells.
                if (parent != QString::fromUtf8(d.parent) || !containsAny(name, d.words)) continue;
                set(r, 0, CellValue());
                set(r, 1, CellValue());
                set(r, 2, lineValue(d.z));
                break;
            }
        }
    }
    return out;
}

bool resetReportLines(sheet::Workbook* wb, int system, const ui::Talk& talk) {
    // a silent talk (the import's) asks nothing and goes on
    if (talk.show && !talk.ask(kReportLinesQuestion, ui::vbYesNo, QStringLiteral("操作提示!"))) return false;
    bool unmatched = false;
    const bool done = ui::runCommand([&] {
        if (!wb) throw ui::CommandStop(QStringLiteral("提示：没有打开的账套文件。"));
        sheet::Worksheet* chart = &requiredSheet(*wb, layout::kChartSheet);
        chart->Activate();
        const QString presetName = chartTemplateOf(system);
        if (presetName.isEmpty())
            throw ui::CommandStop(QStringLiteral("提示：账套基础信息表 C53 的会计制度代码 %1 无效（只能是空、10、20 或 30），"
                                                 "没有对应的预设科目表，科目设置表未作任何改变。")
                                      .arg(system));
        sheet::Worksheet* presetSheet = wb->findSheet(presetName);
        if (!presetSheet)
            throw ui::CommandStop(QStringLiteral("提示：当前账套文件中找不到预设科目表【%1】，无法重设报表行次，科目设置表未作任何改变。"
                                                 "请先用数据检查修复或升级账套文件。")
                                      .arg(presetName));
        // Both sheets are read with the same list, which has to cover each column that
        // decideReportLines looks at.
        const std::vector<int> columns = {layout::ccCode, layout::ccLevel, layout::ccName, layout::ccReportLine1,
                                          layout::ccReportLine2, layout::ccReportLine3, layout::ccReportLine4};
        const readers::SheetColumns preset(*presetSheet, columns);
        const readers::SheetColumns accounts(*chart, columns);
        const ReportLines lines = decideReportLines(accounts, preset, system, presetName);
        // The sheet is written only once the whole decision has succeeded, so a repeated preset
        // name stops the command with the chart still unchanged.
        writeChanged(*chart, layout::kFirstDataRow, lines.edits);
        unmatched = lines.unmatched;
    });
    // The flag was carried out of the command body so that the message can ask the user to set the
    // remaining level-1 accounts by hand; the return value is true in that case as well.
    if (done)
        talk.tell(unmatched ? QStringLiteral("更新完成！如果有部分一级科目无法自动设置默认报表行次值，请联系软件客服或手动设置。") : QStringLiteral("重设所有一级或二级科目的报表行次完成。"),
                  ui::vbOKOnly | ui::vbSystemModal);
    return done;
}

} // namespace setup
