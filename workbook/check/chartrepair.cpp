// 格式修复1: the format repair of 科目设置表 and the levels of 项目核算表. Cells are written
// only where their value or look changes, so a chart in good shape keeps every value.

#include "workbook/check/chart.h"
#include "workbook/check/structure.h"

#include "sheetlayout/codestructure.h"
#include "platform/sheet/lookedits.h"
#include "platform/sheet/model.h"
#include "platform/ui/core/errortrap.h"
#include "platform/vb/vb.h"
#include "sheetlayout/cells.h"
#include "sheetlayout/layout.h"
#include "sheetlayout/readers/cells.h"

#include <QStringList>
#include <algorithm>
#include <optional>

namespace check {

namespace {

using sheet::CellValue;
using sheet::Worksheet;

constexpr int A = 1, B = 2, C = 3, P = 16, Q = 17, U = 21, AC = 29;
// The codes listed by name in the message on codes kept as text.
constexpr int kListedCodes = 20;

using readers::allDigits;
constexpr auto blank = layout::isBlank;
// A code of 0: the number 0, or a text of zeros.
bool isZero(const CellValue& v) {
    if (v.isNumber()) return v.asNumber() == 0;
    const QString t = v.isText() ? v.asText().trimmed() : QString();
    return allDigits(t) && t.count(QLatin1Char('0')) == t.size();
}
QString codeText(const CellValue& v) { return readers::codeText(v).trimmed(); }

// The last row with anything in it, then up to the last row whose A shows text; 2 when no
// row from 3 on does.
int lastCodeRow(Worksheet& ws) {
    const std::optional<int> last = layout::lastFilledRow(ws);
    if (!last) return 2;
    for (int r = *last; r >= 3; --r)
        if (!ws.Cells(r, A).Text().isEmpty()) return r;
    return 2;
}

void showAndActivate(Worksheet& ws) {
    if (ws.Visible() != sheet::xlSheetVisible) ws.setVisible(sheet::xlSheetVisible);
    ws.Activate();
}

void writeIfChanged(Worksheet& ws, int r, int c, const CellValue& now, const CellValue& before) {
    if (now.type() == before.type() && now.asNumber() == before.asNumber() && now.asText() == before.asText()) return;
    if (now.isEmpty()) ws.Cells(r, c).ClearContents();
    else ws.Cells(r, c).setValue(now);
}

CellValue levelOfLength(const QMap<int, int>& levels, int length) {
    const auto it = levels.constFind(length);
    return it == levels.constEnd() ? CellValue() : CellValue::number(it.value());
}

class ChartRepair {
public:
    ChartRepair(StepContext& ctx, Worksheet& chart, Worksheet* items)
        : ctx_(ctx), ws_(chart), items_(items), levels_(storedCodeStructure(ctx.workbook()).levelNumber) {}

    void run() {
        for (const QString& error : {QStringLiteral("#REF!"), QStringLiteral("#NUM!")})
            ws_.Cells(1, 1).Replace(error, QString(), sheet::xlPart, sheet::xlByRows, false);
        showAndActivate(ws_);
        const int last = lastCodeRow(ws_);
        ctx_.application().ScreenUpdating = false;
        for (int r = last; r >= 3; --r) repairRow(r);
        resizeTable(last);
        drawBorders(last);
        ws_.RangeOf(ws_.Cells(3, A), ws_.Cells(last + 5, A)).setHorizontalAlignment(sheet::xlHAlignLeft);
        ws_.RangeOf(ws_.Cells(3, B), ws_.Cells(last + 5, B)).setHorizontalAlignment(sheet::xlHAlignCenter);
        ws_.RangeOf(ws_.Cells(3, P), ws_.Cells(last + 5, Q)).setNumberFormatLocal(QStringLiteral("#,##0.00_ "));
        ws_.Cells(last + 1, A).Select();
        if (items_) itemLevels();
        layout::readCodeStructure(ctx_.workbook(), ctx_.result().codeStructure.emplace());
        levelsAgain();
        ws_.Activate();
        if (!keptAsText_.isEmpty()) listTextCodes();
    }

private:
    void repairRow(int r) {
        const CellValue a = ws_.Cells(r, A).Value();
        if (!blank(a) && !isZero(a)) {
            const QString code = codeText(a);
            int length = int(code.size());
            if (a.isError()) {
                keepAsText(r, sheet::errorText(a.asError()));
                length = 0;
            } else if (readers::numberCode(code)) {
                writeIfChanged(ws_, r, A, CellValue::number(code.toDouble()), a);
            } else {
                // digits would be lost, or it is no number: the trimmed text stays
                if (a.isText()) writeIfChanged(ws_, r, A, CellValue::text(code), a);
                keepAsText(r, code);
            }
            const CellValue level = length ? levelOfLength(levels_, length) : CellValue();
            writeIfChanged(ws_, r, B, level, ws_.Cells(r, B).Value());
            const CellValue name = ws_.Cells(r, C).Value();
            if (name.isText()) writeIfChanged(ws_, r, C, CellValue::text(vb::Trim(name.asText())), name);
            if (level.isNumber()) {
                const int indent = int(level.asNumber()) - 1;
                const sheet::Range cell = ws_.Cells(r, C);
                if (cell.IndentLevel() != indent) cell.setIndentLevel(indent);
            }
        } else if (blank(ws_.Cells(r, C).Value()) && openingsEmpty(r)) {
            // a row without code, name and openings
            ws_.Rows(r).Delete();
            return;
        }
        for (int c : {P, Q}) {
            const CellValue v = ws_.Cells(r, c).Value();
            if (v.isText() && (v.asText() == QLatin1String(" ") || v.asText() == QLatin1String("  "))) ws_.Cells(r, c).ClearContents();
        }
    }

    bool openingsEmpty(int r) {
        for (int c = P; c <= U; ++c) {
            const CellValue v = ws_.Cells(r, c).Value();
            if (!blank(v) && !(v.isText() && v.asText().trimmed().isEmpty())) return false;
        }
        return true;
    }

    void keepAsText(int r, const QString& code) {
        keptAsText_ << QStringLiteral("    第 %1 行：%2").arg(r).arg(layout::shortText(code));
    }

    // The table over the chart (the one holding B5): the header and the rows down to five
    // below the last code. A sheet without one keeps none.
    void resizeTable(int last) {
        std::vector<sheet::TableInfo>& tables = ws_.ListObjects();
        for (std::size_t i = 0; i < tables.size(); ++i) {
            const sheet::Area& a = tables[i].ref;
            if (a.r1 <= 5 && a.r2 >= 5 && a.c1 <= B && a.c2 >= B) {
                ui::tryStep([&] { ws_.resizeTable(int(i), ws_.RangeOf(ws_.Cells(2, A), ws_.Cells(last + 5, AC))); });
                return;
            }
        }
    }

    void drawBorders(int last) {
        const sheet::Range all = ws_.RangeOf(ws_.Cells(2, A), ws_.Cells(last + 5, AC));
        for (int i = sheet::xlDiagonalDown; i <= sheet::xlInsideHorizontal; ++i) all.Borders(i).setLineStyle(sheet::xlLineStyleNone);
        for (int i = sheet::xlEdgeLeft; i <= sheet::xlInsideHorizontal; ++i) {
            sheet::Border b = all.Borders(i);
            b.setLineStyle(sheet::xlContinuous);
            b.setColor(-26317);   // the top byte is ignored: red 51, green 153, blue 255
            b.setWeight(sheet::xlThin);
        }
        all.Borders().setTintAndShade(0);
    }

    // 项目核算表: an item's level from its code, one category digit then three per level.
    void itemLevels() {
        showAndActivate(*items_);
        const int last = lastCodeRow(*items_);
        for (int r = last; r >= 3; --r) {
            const CellValue a = items_->Cells(r, A).Value();
            if (blank(a)) continue;
            const CellValue level = CellValue::number((double(readers::codeText(a).size()) + 2) / 3);
            writeIfChanged(*items_, r, B, level, items_->Cells(r, B).Value());
        }
    }

    // The levels once more, with the structure as reloaded.
    void levelsAgain() {
        for (int r = 3; r <= 6000; ++r) {
            const CellValue a = ws_.Cells(r, A).Value();
            if (blank(a)) break;
            const CellValue level =
                a.isError() ? CellValue() : levelOfLength(ctx_.levelNumber(), int(readers::codeText(a).size()));
            writeIfChanged(ws_, r, B, level, ws_.Cells(r, B).Value());
        }
    }

    void listTextCodes() {
        QStringList shown = keptAsText_.mid(0, kListedCodes);
        std::reverse(shown.begin(), shown.end());
        QString text = QStringLiteral("提示：科目设置表 中以下科目编码不是15位以内、不以0开头的数字，格式修复没有把它们转换为数值，已按文本保留，请检查：") +
                       vb::vbCrLf() + shown.join(vb::vbCrLf());
        if (keptAsText_.size() > kListedCodes)
            text += vb::vbCrLf() + QStringLiteral("    …… 共 %1 行").arg(keptAsText_.size());
        ctx_.inform(text);
    }

    StepContext& ctx_;
    Worksheet& ws_;
    Worksheet* items_;
    const QMap<int, int> levels_;   // the structure as stored when the repair starts
    QStringList keptAsText_;   // bottom-up, as the pass meets them
};

} // namespace

void chartRepair(StepContext& ctx) {
    sheet::Workbook& wb = ctx.workbook();
    Worksheet* chart = wb.findSheet(layout::kChartSheet);
    if (!chart) ctx.fail(missingChartText());
    Worksheet* items = wb.findSheet(layout::kItemSheet);
    // nothing is changed unless both sheets can be written
    if (chart->ProtectContents()) ctx.fail(lockedSheetText(layout::kChartSheet));
    if (items && items->ProtectContents()) ctx.fail(lockedSheetText(layout::kItemSheet));
    QString failure;
    // formats set as they stood leave the sheets to be copied as stored
    sheet::LookEdits chartLooks(*chart);
    std::optional<sheet::LookEdits> itemLooks;
    if (items) itemLooks.emplace(*items);
    try {
        ChartRepair(ctx, *chart, items).run();
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    }
    if (!failure.isEmpty())
        ctx.fail(QStringLiteral("错误提示：  科目设置表 格式修复 中途停止：%1").arg(failure) + vb::vbCrLf() + unsavedChangesText());
}

} // namespace check
