#include "workbook/balances/sources.h"

#include "workbook/balances/keys.h"

#include "app/layout.h"
#include "platform/ui/errortrap.h"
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

sheet::Worksheet& requireSheet(sheet::Workbook& wb, const QString& name) {
    sheet::Worksheet* ws = wb.findSheet(name);
    if (!ws) throw sheet::SheetError(QStringLiteral("账套文件中找不到工作表“%1”，请检查账套文件或升级数据文件。").arg(name));
    return *ws;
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

QString duplicateItemMessage(int row) {
    return QStringLiteral("    提示：  发现【项目核算表】中已录入的辅助核算项目代码 第 ") + QString::number(row) +
           QStringLiteral(" 行，与之前行的代码有重复，请检查修改后重新运行本计算过程！ ") + vb::vbCrLf() +
           QStringLiteral("    本计算过程将终止，并会在点击确定之后转到excel文件的【项目核算表】中存在重复代码的出错位置。");
}

void pointAtItemRow(sheet::Workbook& wb, int row) {
    ui::tryStep([&] {
        sheet::Worksheet* ws = wb.findSheet(app::layout::kItemSheet);
        if (!ws) return;
        if (ws->Visible() != sheet::xlSheetVisible) ws->setVisible(sheet::xlSheetVisible);
        ws->Activate();
        ws->Cells(row, 1).Select();
    });
}

} // namespace balances::detail
