#include "workbook/statements/lines.h"

#include "app/core/cells.h"
#include "workbook/readers/cells.h"

namespace statements {

using common::Amount;
using sheet::CellValue;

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

LineSums sumLines(const balances::BalanceReport& report, const LineOptions& o) {
    LineSums out;
    std::array<std::int32_t, 4> lines = report.result.unrestrictedLines;
    // the restricted transfer only when the run found 限定性净资产
    const bool restricted =
        o.format == Format::New && (o.restrictedWithoutAccount || !report.result.restrictedCode.isEmpty());
    const std::size_t lineIndex = std::size_t(reportLineIndex(o.format));
    Amount restrictedOpening, restrictedClosing;
    auto add = [&](double line, Amount opening, Amount closing) {
        LineAmounts& l = out.lines[line];
        l.opening += opening;
        l.closing += closing;
    };
    const std::vector<balances::BalanceRow>& rows = report.rows;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const balances::BalanceRow& row = rows[r];
        const QString& code = row.key;
        const balances::BalanceFigures& f = row.figures;
        const Amount opening = f.openingDebit - f.openingCredit;
        const Amount closing = f.closingDebit - f.closingCredit;
        if (code.size() == 5) {
            const balances::ReportLine& cell = row.lines[lineIndex];
            if (!cell.given) {
                out.stopped = true;
                out.missingLine = true;
                out.stopKey = code;
                out.message = missingLineMessage(o.format, code);
                return out;
            }
            if (!cell.number) {
                out.stopped = true;
                out.stopKey = code;
                out.message = badLineMessage(o.format, code, cell.text);
                return out;
            }
            const double own = *cell.number;
            double target = own;
            switch (routeOf(o.format, row.category)) {
            case Route::OwnLine: break;
            case Route::SurplusToResult:
                lines[0] = lines[3];
                target = lines[0];
                break;
            case Route::ResultLine: target = lines[std::size_t(resultSlot(o.format))]; break;
            }
            add(target, opening, closing);
            if (o.inventorySubLines && routeOf(o.format, row.category) == Route::OwnLine && own == 9)
                add(inventorySubLine(row.name), opening, closing);
        }
        // restricted leaves: no longer code below them
        if (restricted && row.category == QStringLiteral("损益类（限定性）")) {
            const qsizetype nextLength = r + 1 < rows.size() ? rows[r + 1].key.size() : 0;
            if (code.size() >= nextLength) {
                restrictedOpening += opening;
                restrictedClosing += closing;
            }
        }
    }
    if (restricted) {
        add(lines[0], -restrictedOpening, -restrictedClosing);
        add(report.result.restrictedLine, restrictedOpening, restrictedClosing);
    }
    return out;
}

} // namespace statements
