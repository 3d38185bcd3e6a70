#include "workbook/balances/sources.h"

#include "workbook/balances/keys.h"

#include "app/core/appstate.h"
#include "app/core/attach.h"
#include "app/core/cells.h"
#include "app/core/codestructure.h"
#include "workbook/layout/layout.h"
#include "platform/ui/core/dialogs.h"
#include "platform/ui/core/errortrap.h"
#include "platform/vb/vb.h"

namespace balances::detail {

SheetColumns::SheetColumns(sheet::Worksheet& ws, const std::vector<int>& columns) {
    const sheet::Range used = ws.UsedRange();
    rows_ = used.Row() + used.RowsCount() - 1;
    for (int c : columns) {
        slot_.insert(c, int(blocks_.size()));
        blocks_.push_back(ws.Cells(1, c).Resize(rows_, 1).Values());
    }
}

const sheet::CellValue& SheetColumns::at(int row, int column) const {
    static const sheet::CellValue kEmpty;
    const auto it = slot_.constFind(column);
    if (it == slot_.cend() || row < 1 || row > rows_) return kEmpty;
    return blocks_[std::size_t(*it)](row, 1);
}

bool SheetColumns::isDate(int row, int column) const {
    const auto it = slot_.constFind(column);
    if (it == slot_.cend() || row < 1 || row > rows_) return false;
    return blocks_[std::size_t(*it)].isDate(row, 1);
}

sheet::Workbook& attachWithCodeStructure() {
    app::AppState& as = app::state();
    app::AttachSpreadsheet();
    sheet::Workbook& wb = *as.link.g_workbook;
    if (as.params.g_dicLevelDigits.isEmpty()) app::LoadCodeStructure(wb);
    return wb;
}

sheet::Worksheet& requireSheet(sheet::Workbook& wb, const QString& name) {
    sheet::Worksheet* ws = wb.findSheet(name);
    if (!ws) throw sheet::SheetError(QStringLiteral("账套文件中找不到工作表“%1”，请检查账套文件或升级数据文件。").arg(name));
    return *ws;
}

SheetColumns optionalColumns(sheet::Workbook& wb, const QString& name, const std::vector<int>& columns) {
    SheetColumns out;
    ui::tryStep([&] {
        if (sheet::Worksheet* ws = wb.findSheet(name)) out = SheetColumns(*ws, columns);
    });
    return out;
}

bool stopWith(const QString& text) {
    ui::MsgBox(text, ui::vbOKOnly | ui::vbSystemModal);
    return false;
}

QString badOpeningMessage(int row, int column, const sheet::CellValue& v) {
    return QStringLiteral("科目设置表第 %1 行 %2 列的年初数“%3”不是有效的数字，请改正后重新计算。")
        .arg(row)
        .arg(sheet::columnName(column))
        .arg(codeText(v));
}

Rollup::Entry& Rollup::of(const sheet::CellValue& code) {
    auto build = [&](const QString& text) {
        Entry e;
        e.ok = rollupKeys(text, digits_, &e.levels) && keyText(code, &e.own);
        return e;
    };
    if (code.isNumber()) {
        auto it = numbers_.find(code.asNumber());
        if (it == numbers_.end()) it = numbers_.insert(code.asNumber(), build(codeText(code)));
        return *it;
    }
    if (code.isText()) {
        auto it = texts_.find(code.asText());
        if (it == texts_.end()) it = texts_.insert(code.asText(), build(code.asText()));
        return *it;
    }
    if (code.isEmpty()) {
        empty_.ok = true;   // an empty code adds nowhere
        return empty_;
    }
    bad_ = build(codeText(code));
    return bad_;
}

bool chartKey(const SheetColumns& chart, int row, const QHash<QString, int>& known, QString* key, bool* repeated) {
    const sheet::CellValue& code = chart.at(row, 1);
    if (app::isBlank(code)) return false;
    if (!keyText(code, key) || known.contains(*key)) {
        ui::MsgBox(duplicateCodeMessage(code), ui::vbOKOnly | ui::vbSystemModal);
        if (repeated) *repeated = true;
        return false;
    }
    return true;
}

LineDate voucherDate(const SheetColumns& vouchers, int row, int* year, int* month) {
    const sheet::CellValue& cell = vouchers.at(row, 1);
    if (app::isBlank(cell)) return LineDate::End;
    try {
        const vb::DateValue d = app::cellDate(cell, vouchers.isDate(row, 1), QString());
        *year = vb::Year(d);
        *month = vb::Month(d);
    } catch (const std::exception&) {
        return LineDate::Bad;
    }
    return LineDate::Read;
}

QString badCellMessage(const SheetColumns& vouchers, const BadCell& bad) {
    const sheet::CellValue& v = vouchers.at(bad.row, bad.column);
    const QString cell = sheet::columnName(bad.column) + QString::number(bad.row);
    const QStringList headers = layout::voucherHeaders();
    const QString header = bad.column >= 1 && bad.column <= headers.size() ? headers[bad.column - 1] : QString();
    QString what;
    double d = 0;
    if (bad.column == 1)
        what = QStringLiteral("不是有效的日期（例如 2 月没有 30 日）");
    else if (bad.column == 4)
        what = QStringLiteral("不是有效的科目代码");
    else if (bad.column == 13)
        what = QStringLiteral("不是有效的核算项目代码");
    else if (cellNumber(v, &d))
        what = QStringLiteral("超出可计算的范围（绝对值须小于 1 万亿）");
    else
        what = QStringLiteral("不是有效的数字");
    const QString content = v.isNumber() ? vb::numberToString(v.asNumber()) : app::cellText(v, vouchers.isDate(bad.row, bad.column));
    return QStringLiteral("提示：凭证表第 %1 行 %2 单元格（%3）的内容“%4”%5，计算已停止，原有的表格保持不变。请改正后重新计算。")
        .arg(bad.row)
        .arg(cell, header, content, what);
}

QString unknownAccountMessage(const SheetColumns& vouchers, int row) {
    const QString code = codeText(vouchers.at(row, 4));
    if (code.trimmed().isEmpty())
        return QStringLiteral("提示：凭证表第 %1 行有金额，但 D%1 单元格没有填写科目代码，计算已停止，原有的表格保持不变。"
                              "请补填科目代码后重新计算。")
            .arg(row);
    return QStringLiteral("提示：凭证表第 %1 行的科目代码“%2”（D%1 单元格）在科目设置表中不存在，计算已停止，原有的表格保持不变。"
                          "请先在科目设置表中增加该科目，或改正此行的科目代码后重新计算。")
        .arg(row)
        .arg(code);
}

bool itemTaken(const SheetColumns& items, int row, QChar cls) {
    if (items.at(row, 4).isText() && items.at(row, 4).asText() == QStringLiteral("是")) return true;
    const QString text = codeText(items.at(row, 1));
    if (text.isEmpty() || text.at(0) != cls) return false;
    if (row == items.rows()) return true;
    double level = 0, next = 0;
    cellNumber(items.at(row, 2), &level);
    cellNumber(items.at(row + 1, 2), &next);
    return level >= next;
}

bool itemOpening(const SheetColumns& openings, const sheet::CellValue& code, const sheet::CellValue& item, double* dr,
                 double* cr) {
    int matches = 0;
    for (int r = layout::kFirstDataRow; r <= openings.rows(); ++r) {
        if (app::isBlank(openings.at(r, 1))) break;
        if (openings.at(r, 1) != code || openings.at(r, 6) != item) continue;
        double d = 0, c = 0;
        if (++matches > 1 || !cellNumber(openings.at(r, 8), &d) || !cellNumber(openings.at(r, 9), &c)) return false;
        *dr = d;
        *cr = c;
    }
    return true;
}

bool voucherItemKey(const sheet::CellValue& item, const QString& unclassified, QString* key) {
    if (item.isEmpty() || (item.isText() && (item.asText().isEmpty() || item.asText() == QStringLiteral(" ")))) {
        *key = unclassified;
        return true;
    }
    return keyText(item, key);
}

QString duplicateItemMessage(int row) {
    return QStringLiteral("    提示：  发现【项目核算表】中已录入的辅助核算项目代码 第 ") + QString::number(row) +
           QStringLiteral(" 行，与之前行的代码有重复，请检查修改后重新运行本计算过程！ ") + vb::vbCrLf() +
           QStringLiteral("    本计算过程将终止，并会在点击确定之后转到excel文件的【项目核算表】中存在重复代码的出错位置。");
}

void pointAtItemRow(sheet::Workbook& wb, int row) {
    ui::tryStep([&] {
        sheet::Worksheet* ws = wb.findSheet(layout::kItemSheet);
        if (!ws) return;
        if (ws->Visible() != sheet::xlSheetVisible) ws->setVisible(sheet::xlSheetVisible);
        ws->Activate();
        ws->Cells(row, 1).Select();
    });
}

} // namespace balances::detail
