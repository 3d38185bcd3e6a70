/*
 * Serves the preset charts of accounts by workbook system code, as raw rows, as a lookup by
 * account code, or with some columns emptied. presetChart translates the code, parses the stored
 * preset and is the source for the other two forms. fullNames and chartTemplateSheet are plain
 * helpers that derive names from rows or from a code.
 */
#include "templates/charts.h"

#include "common/accountingsystem.h"
#include "database/store/presets.h"
#include "platform/vb/vb.h"

#include <stdexcept>

namespace tpl {

namespace {
// The presets are kept under the database's coding; other codes pass as they are, to be refused.
int storeSystem(int system) {
    const std::optional<common::AccountingSystem> s = common::systemOfWorkbookCode(system);
    return s ? common::storeCode(*s) : system;
}
}

std::vector<ChartRow> presetChart(int system) {
    const int s = storeSystem(system);
    if (!store::isKnownSystem(s)) throw std::invalid_argument("unknown accounting system");
    return store::parsePreset(store::chartPreset(s), store::chartRowCount(s), 29, QStringLiteral("预置科目表"));
}

// Unlike presetChart this does not refuse an unknown code but falls back to small enterprise. Each
// static sits in its own case, so a chart is parsed only when its system is first asked for, and
// the reference stays valid afterwards.
const accounting::PresetChart& presetAccounts(int system) {
    auto build = [](int code) {
        accounting::PresetChart chart;
        for (const ChartRow& row : presetChart(code))
            chart.insert(row.value(0).trimmed(), {row.value(2).trimmed(), {row.value(3).trimmed(), row.value(4).trimmed()}});
        return chart;
    };
    // each built once, on first use
    switch (common::workbookSystemOrSmallEnterprise(system)) {
    case common::AccountingSystem::NonProfit: { static const accounting::PresetChart c = build(10); return c; }
    case common::AccountingSystem::Government: { static const accounting::PresetChart c = build(20); return c; }
    case common::AccountingSystem::VillageCollective: { static const accounting::PresetChart c = build(30); return c; }
    case common::AccountingSystem::SmallEnterprise: break;
    }
    static const accounting::PresetChart small = build(0);
    return small;
}

std::vector<ChartRow> chartWithoutReportLines() {
    std::vector<ChartRow> rows = presetChart(0);
    // Indexes count from 0, so 21 to 27 are columns V to AB; index 26, column AA, keeps its preset
    // value.
    for (ChartRow& r : rows)
        for (int c = 21; c <= 27; ++c)
            if (c != 26) r[c].clear();
    return rows;
}

QStringList fullNames(const std::vector<ChartRow>& chart) {
    QStringList out;
    QStringList path;   // names of the current ancestors, index = level - 1
    for (const ChartRow& r : chart) {
        const int level = static_cast<int>(vb::Val(r[1]));
        // A row without a usable level gives its bare name and leaves the current ancestors as
        // they are.
        if (level < 1) { out << r[2]; continue; }
        while (path.size() >= level) path.removeLast();
        while (path.size() < level - 1) path << QString();
        // The path was first cut back to the parents of this level. After levels 1, 2, 3 a row of
        // level 2 keeps only the first name before adding its own; a skipped level is padded with
        // an empty name, so level 1 "A" followed by level 3 "C" gives "A--C".
        path << r[2];
        out << path.join(QLatin1Char('-'));
    }
    return out;
}

QString chartTemplateSheet(int system) {
    const bool small = common::systemOfWorkbookCode(system) == common::AccountingSystem::SmallEnterprise;
    // Small enterprise is written "01", not "0"; other codes, even unknown ones, are appended as
    // they are.
    return QStringLiteral("科目设置表模板%1").arg(small ? QStringLiteral("01") : QString::number(system));
}

} // namespace tpl
