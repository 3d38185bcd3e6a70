#include "workbook/setup/categories.h"

#include "platform/sheet/model.h"
#include "platform/vb/vb.h"
#include "sheetlayout/cells.h"
#include "sheetlayout/codestructure.h"
#include "sheetlayout/layout.h"
#include "sheetlayout/readers/sheets.h"
#include "templates/charts.h"

#include <QHash>
#include <QSet>
#include <limits>
#include <vector>

namespace setup {

namespace {

// Switches alerts and events off and on again, also when the refresh ends early.
struct AlertsOff {
    sheet::Application* app;
    explicit AlertsOff(sheet::Application* a) : app(a) {
        if (app) app->DisplayAlerts = app->EnableEvents = false;
    }
    ~AlertsOff() {
        if (app) app->DisplayAlerts = app->EnableEvents = true;
    }
};

// The numeric value the insertion order compares; a code of more digits than a number holds
// sorts after every other.
double codeValue(const QString& code) {
    try {
        return vb::Val(code);
    } catch (const vb::VbError&) {
        return std::numeric_limits<double>::infinity();
    }
}

// A code as the chart holds it: its numeric value while a number keeps every digit (15), else
// its text, as a longer code would come back with other digits.
sheet::CellValue chartCode(const QString& code) {
    constexpr qsizetype kNumberDigits = 15;
    return code.size() > kNumberDigits ? sheet::CellValue::text(code) : sheet::CellValue::number(vb::Val(code));
}

QString cellString(sheet::Worksheet& ws, int r, int c) {
    const sheet::Range cell = ws.Cells(r, c);
    return layout::cellText(cell.Value(), cell.IsDate());
}

} // namespace

CategoryRefresh refreshCategories(sheet::Workbook& workbook, std::optional<accounting::CodeStructure>& structure, int accountingSystem) {
    CategoryRefresh result;
    const accounting::PresetChart& preset = tpl::presetAccounts(accountingSystem);
    sheet::Workbook* wb = &workbook;
    const AlertsOff off(wb->Parent());

    auto sheetOf = [&](const QString& name) -> sheet::Worksheet& {
        sheet::Worksheet* ws = wb->findSheet(name);
        if (!ws)
            throw sheet::SheetError(QStringLiteral("工作簿“%1”中找不到工作表“%2”，请检查账套文件是否完整。").arg(wb->Name(), name));
        return *ws;
    };
    sheet::Worksheet& chart = sheetOf(layout::kChartSheet);
    sheet::Worksheet& vouchers = sheetOf(layout::kVoucherSheet);
    const sheet::Block chartBlock = chart.UsedRange().Values();
    // 凭证表 read in place: a copy of a long voucher list would cost gigabytes
    const readers::SheetColumns voucherBlock(vouchers, {layout::vcDate, layout::vcNumber, layout::vcSummary, layout::vcCode,
                                                        layout::vcName, layout::vcDebit, layout::vcCredit},
                                             readers::SheetColumns::Reading::InPlace);

    // Phase 1: the names of the chart.
    QHash<QString, QString> names;
    for (int r = layout::kFirstDataRow; r <= chartBlock.rows(); ++r) {
        if (layout::isBlank(chartBlock(r, layout::ccCode))) break;
        const QString code = layout::cellText(chartBlock(r, layout::ccCode));
        if (names.contains(code)) {
            result.stop = QStringLiteral("错误提示：  程序在运行过程中发现以下错误，请检查确认后处理： 科目设置表中第  ") + QString::number(r)
                          + QStringLiteral("  行，科目代码 ") + code + QStringLiteral("有重复，请检查修改。");
            return result;
        }
        names.insert(code, chartBlock.cols() >= layout::ccName ? layout::cellText(chartBlock(r, layout::ccName)) : QString());
    }

    // Phase 2: the codes of the vouchers.
    layout::readCodeStructure(*wb, structure.emplace());
    const auto& levelDigits = structure->levelDigits;
    const auto& levelNumber = structure->levelNumber;
    const int firstLevelLength = levelDigits.isEmpty() ? 4 : levelDigits.firstKey();
    // Every line up to the last dated row: a row without a date is no end. An empty one is
    // passed over; a line without a date still brings its account and is named at the end.
    int lastDated = voucherBlock.rows();
    while (lastDated >= layout::kFirstDataRow && layout::isBlank(voucherBlock.at(lastDated, layout::vcDate))) --lastDated;
    QStringList undated;
    struct Line {
        int row;
        QString code, nameText;
    };
    std::vector<Line> lines;     // the first line of each code the chart lacks
    QSet<QString> seen;
    for (int b = layout::kFirstDataRow; b <= lastDated; ++b) {
        if (layout::isBlank(voucherBlock.at(b, layout::vcDate))) {
            bool line = false;
            for (int c = layout::vcNumber; c <= layout::vcCredit && !line; ++c) line = !layout::isBlank(voucherBlock.at(b, c));
            if (!line) continue;
            undated << QString::number(b);
        }
        const QString code = layout::cellText(voucherBlock.at(b, layout::vcCode));
        if (names.contains(code) || seen.contains(code)) continue;
        seen.insert(code);
        lines.push_back({b, code, layout::cellText(voucherBlock.at(b, layout::vcName))});
    }
    // A code longer than the structure's longest is no account code: it stops the refresh
    // before anything is written.
    const int longest = levelDigits.isEmpty() ? 0 : levelDigits.lastKey();
    for (const Line& l : lines) {
        if (longest == 0 || l.code.size() <= longest) continue;
        const QString shown = l.code.size() > 24 ? l.code.left(24) + QStringLiteral("…") : l.code;
        result.stop = QStringLiteral("错误提示：  程序在运行过程中发现以下错误，请检查确认后处理： 凭证表中第  %1  行 D 列，科目代码 %2 有 %3 位，"
                                     "而科目代码结构 %4 的科目代码最长 %5 位，请检查修改。")
                          .arg(l.row)
                          .arg(shown)
                          .arg(l.code.size())
                          .arg(structure->text)
                          .arg(longest);
        return result;
    }
    for (const Line& l : lines) {
        const int b = l.row;
        const QString& code = l.code;
        const QString& nameText = l.nameText;
        if (names.contains(code)) continue;
        for (int n = 4; n <= code.size(); n += 2) {
            if (!levelDigits.contains(n)) ++n;
            const QString prefix = code.left(n);
            if (names.contains(prefix)) continue;

            const int level = levelNumber.value(n, 0);
            QString name = nameText;
            for (const QChar sep : {QLatin1Char('-'), QLatin1Char('/'), QLatin1Char('\\')}) {
                if (!nameText.contains(sep)) continue;
                const QStringList parts = nameText.split(sep);
                if (level < 1 || level > parts.size())
                    throw sheet::SheetError(QStringLiteral("凭证表第 %1 行的科目名称“%2”中没有第 %3 级科目（%4）的名称，"
                                                           "请按“一级科目-二级科目-…”的形式填写科目名称。")
                                                .arg(b)
                                                .arg(nameText)
                                                .arg(level)
                                                .arg(prefix));
                name = parts[level - 1];
                break;
            }
            names.insert(prefix, name);

            // The place of the new account in code order.
            const double prefixValue = codeValue(prefix);
            int j = layout::kFirstDataRow;
            bool placed = false;
            for (; j <= 10000; ++j) {
                const QString a = cellString(chart, j, layout::ccCode);
                if (a.isEmpty()) { placed = true; break; }
                const double aValue = codeValue(a);
                if (a.size() == prefix.size() && prefixValue < aValue) { placed = true; break; }
                if (a.size() < prefix.size() && codeValue(prefix.left(a.size())) < aValue) { placed = true; break; }
            }
            if (!placed) continue;

            chart.Rows(j).Insert(sheet::xlShiftDown, sheet::xlFormatFromLeftOrAbove);
            chart.Cells(j, layout::ccCode).setValue(chartCode(prefix));
            chart.Cells(j, layout::ccLevel).setValue(double(level));
            chart.Cells(j, layout::ccName).setValue(sheet::CellValue::text(name));

            // Category and direction: a first-level account by its rules; a lower level its
            // first level's, as the chart has them (the first level stands above it, added first
            // if it was missing), by the rule the import gives its lower levels too.
            accounting::AccountKind k;
            const QString groupCode = prefix.left(firstLevelLength);
            if (prefix.size() <= firstLevelLength) {
                const QString rulesText = prefix == code ? nameText : name;
                k = accounting::firstLevelKind(prefix, name, preset, rulesText);
            } else {
                // up through the rows of its group to the first level
                int first = j - 1;
                QString above;
                while (first >= layout::kFirstDataRow && (above = cellString(chart, first, layout::ccCode)) != groupCode
                       && above.startsWith(groupCode))
                    --first;
                const accounting::AccountKind firstLevel =
                    above == groupCode
                        ? accounting::AccountKind{cellString(chart, first, layout::ccCategory), cellString(chart, first, layout::ccDirection)}
                        : accounting::firstLevelKind(groupCode, names.value(groupCode, name), preset);
                k = accounting::lowerLevelKind(firstLevel, prefix, name);
            }
            chart.Cells(j, layout::ccCategory).setValue(sheet::CellValue::text(k.category));
            chart.Cells(j, layout::ccDirection).setValue(sheet::CellValue::text(k.direction));
        }
    }
    result.done = QStringLiteral("更新完成!");
    if (!undated.isEmpty())
        result.done += QStringLiteral("\r\n提示：凭证表第 %1 行没有日期，已按其科目更新，请在凭证表中补充日期。").arg(undated.join(QStringLiteral("、")));
    return result;
}

} // namespace setup
