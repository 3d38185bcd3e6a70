#include "workbook/ledgers/compare.h"

#include "platform/sheet/address.h"
#include "platform/vb/vb.h"

namespace ledgers {

using sheet::CellValue;

namespace {

QString shown(const CellValue& v) {
    if (v.isEmpty()) return QStringLiteral("（空）");
    if (v.isText()) return QLatin1Char('"') + v.asText() + QLatin1Char('"');
    if (v.isNumber()) return vb::numberToString(v.asNumber());
    if (v.isBoolean()) return v.asBoolean() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    return QStringLiteral("#错误");
}

QString cellName(int row, int col) { return sheet::columnName(col) + QString::number(row); }

} // namespace

std::optional<BuilderDifference> firstDifference(const ComputedLedger& a, const ComputedLedger& b) {
    BuilderDifference d;
    auto differ = [&](const QString& cell, const QString& x, const QString& y) {
        if (x == y) return false;
        d.cell = cell;
        d.current = x;
        d.other = y;
        return true;
    };
    if (a.stop || b.stop) {
        if (differ(QStringLiteral("停止"), a.stop ? a.stop->message : QStringLiteral("（生成）"),
                   b.stop ? b.stop->message : QStringLiteral("（生成）")))
            return d;
        return std::nullopt;
    }
    const LedgerSheet& x = a.sheet;
    const LedgerSheet& y = b.sheet;
    auto num = [](int n) { return QString::number(n); };
    if (differ(QStringLiteral("工作表"), x.sheetName, y.sheetName) || differ(kTitleCell, x.title, y.title) ||
        differ(kUnitCell, x.unit, y.unit) || differ(kAccountCell, x.account, y.account) ||
        differ(x.periodCell, x.period, y.period) || differ(QStringLiteral("期间单元格"), x.periodCell, y.periodCell) ||
        differ(kMeasureCell, x.measure, y.measure) || differ(kYearCell, x.year, y.year) ||
        differ(QStringLiteral("外币标题"), num(x.foreignCaptions), num(y.foreignCaptions)) ||
        differ(QStringLiteral("列数"), num(x.columns), num(y.columns)) ||
        differ(QStringLiteral("下级科目列数"), num(x.childColumns), num(y.childColumns)) ||
        differ(cellName(kHeadingRow, kFirstChildColumn), x.childCaption, y.childCaption))
        return d;
    for (qsizetype k = 0; k < std::max(x.childNames.size(), y.childNames.size()); ++k)
        if (differ(cellName(kCaptionRow, kFirstChildColumn + int(k)), x.childNames.value(k), y.childNames.value(k))) return d;
    const int rows = std::max(x.block.rows(), y.block.rows()), cols = std::max(x.block.cols(), y.block.cols());
    static const CellValue kNone;
    for (int r = 1; r <= rows; ++r)
        for (int c = 1; c <= cols; ++c) {
            const CellValue& u = r <= x.block.rows() && c <= x.block.cols() ? x.block(r, c) : kNone;
            const CellValue& v = r <= y.block.rows() && c <= y.block.cols() ? y.block(r, c) : kNone;
            if (u != v && differ(cellName(kFirstEntryRow + r - 1, c), shown(u), shown(v))) return d;
        }
    if (differ(QStringLiteral("行数"), num(x.block.rows()), num(y.block.rows())) ||
        differ(QStringLiteral("明细行数"), num(x.entries), num(y.entries)))
        return d;
    return std::nullopt;
}

BuilderComparison compareBuilders(sheet::Workbook& wb, const LedgerBuildRequest& base, const QStringList& accountLines,
                                  const LedgerPolicy& other) {
    BuilderComparison result;
    LedgerBlocks blocks;
    result.stop = stopOf([&] { blocks = readLedgerBlocks(wb, accountLines); });
    if (result.stop) return result;
    for (const QString& line : accountLines) {
        LedgerBuildRequest spec = base;
        spec.account = line;
        // the item is the caller's: no picker between the start and the build
        spec.requested = true;
        const LedgerStart start = startLedger(wb, spec, &blocks);
        const ComputedLedger mine = computeLedger(wb, spec, start);
        spec.policy = other;
        const ComputedLedger theirs = computeLedger(wb, spec, start);
        ++result.accounts;
        if (std::optional<BuilderDifference> d = firstDifference(mine, theirs)) {
            d->account = line;
            result.differences.push_back(std::move(*d));
        }
    }
    return result;
}

} // namespace ledgers
