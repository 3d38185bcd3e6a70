#include "workbook/statements/lines.h"

#include "app/core/cells.h"
#include "workbook/readers/cells.h"

namespace statements {

using common::Amount;
using sheet::CellValue;

namespace {

Amount amountAt(const sheet::Block& rows, int r, int c) {
    double d = 0;
    readers::cellNumber(rows(r, c), &d);
    return Amount::of(d);
}

QString textOf(const CellValue& v) { return v.isText() ? v.asText() : app::cellText(v); }

} // namespace

int inventorySubLine(const QString& name) {
    auto any = [&](std::initializer_list<const char*> words) {
        for (const char* w : words)
            if (name.contains(QString::fromUtf8(w))) return true;
        return false;
    };
    if (any({"原材料", "材料采购", "在途物资", "材料成本差异", "低值易耗品", "辅助材料"})) return 10;
    if (any({"在产品", "委托加工物资", "生产成本", "制造费用", "劳务成本", "研发支出", "工程施工", "机械作业", "开发成本", "在制品"}))
        return 11;
    if (any({"周转材料"})) return 13;
    return 12;
}

std::optional<double> templateLine(const CellValue& v) {
    if (v.isNumber()) return v.asNumber();
    if (!v.isText() || v.asText().trimmed().isEmpty()) return std::nullopt;
    double d = 0;
    if (readers::cellNumber(v, &d)) return d;
    return std::nullopt;
}

LineSums sumLines(const sheet::Block& rows, const LineOptions& o) {
    LineSums out;
    std::array<std::int32_t, 4> lines = o.resultLines;
    const int lineColumn = balanceRowColumn(o.format);
    Amount restrictedOpening, restrictedClosing;
    auto add = [&](double line, Amount opening, Amount closing) {
        LineAmounts& l = out.lines[line];
        l.opening += opening;
        l.closing += closing;
    };
    for (int r = 1; r <= rows.rows(); ++r) {
        const CellValue& key = rows(r, 1);
        if (!key.isText() || key.asText().isEmpty()) break;
        const QString code = key.asText();
        const QString category = textOf(rows(r, 12));
        const Amount opening = amountAt(rows, r, 3) - amountAt(rows, r, 4);
        const Amount closing = amountAt(rows, r, 9) - amountAt(rows, r, 10);
        if (code.size() == 5) {
            const CellValue& cell = rows(r, lineColumn);
            if (app::isBlank(cell)) {
                out.stopped = true;
                out.message = missingLineMessage(o.format, code);
                return out;
            }
            double own = 0;
            if (!readers::cellNumber(cell, &own)) {
                out.stopped = true;
                out.message = badLineMessage(o.format, code, textOf(cell));
                return out;
            }
            double target = own;
            switch (routeOf(o.format, category)) {
            case Route::OwnLine: break;
            case Route::SurplusToResult:
                lines[0] = lines[3];
                target = lines[0];
                break;
            case Route::ResultLine: target = lines[std::size_t(resultSlot(o.format))]; break;
            }
            add(target, opening, closing);
            if (o.inventorySubLines && routeOf(o.format, category) == Route::OwnLine && own == 9)
                add(inventorySubLine(textOf(rows(r, 2))), opening, closing);
        }
        // restricted leaves: no longer code below them
        if (o.restrictedLine && category == QStringLiteral("损益类（限定性）")) {
            const CellValue& next = rows(r + 1 <= rows.rows() ? r + 1 : r, 1);
            const qsizetype nextLength = r + 1 <= rows.rows() && next.isText() ? next.asText().size() : 0;
            if (code.size() >= nextLength) {
                restrictedOpening += opening;
                restrictedClosing += closing;
            }
        }
    }
    if (o.restrictedLine) {
        add(lines[0], -restrictedOpening, -restrictedClosing);
        add(*o.restrictedLine, restrictedOpening, restrictedClosing);
    }
    return out;
}

} // namespace statements
