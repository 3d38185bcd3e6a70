/*
 * Adds account balances up into the report lines of a balance sheet and builds the form's signs,
 * captions and messages. sumLines sends each level-1 row to the line its chart cell names or,
 * where routeOf says so, to the result account's line, keeping amounts as debit less credit.
 * balanceSheetLine then takes a line's sums and turns their sign by side and caption. A level-1
 * account without a numeric line ends the summing early, so stopped has to be checked before the
 * sums are used.
 */
#include "accounting/statement.h"

#include "platform/vb/vb.h"

#include <cstdint>

namespace accounting {

using common::Amount;

// The index into BalanceRow::lines; it must stay in step with chartColumn, which names the same
// cell in messages.
int reportLineIndex(Format f) {
    switch (f) {
    case Format::New: return 0;
    case Format::Old: return 1;
    case Format::SmallEnterprise: return 2;
    }
    return 0;
}

QString chartColumn(Format f) {
    switch (f) {
    case Format::New: return QStringLiteral("V");
    case Format::Old: return QStringLiteral("X");
    case Format::SmallEnterprise: return QStringLiteral("Z");
    }
    return QStringLiteral("V");
}

Route routeOf(Format f, const QString& category) {
    const QString pl = QStringLiteral("损益类");
    switch (f) {
    case Format::New:
        if (category == pl || category == QStringLiteral("损益类（限定性）")) return Route::ResultLine;
        for (const char* c : {"收入类", "费用类", "预算收入类", "预算支出类", "预算结余类"})
            if (category == QString::fromUtf8(c)) return Route::SurplusToResult;
        return Route::OwnLine;
    case Format::Old:
        // only the exact text: 损益类（限定性） keeps its own line here
        return category == pl ? Route::ResultLine : Route::OwnLine;
    case Format::SmallEnterprise:
        // A part match, unlike the other formats, so 损益类（限定性） goes to the result line here too.
        return category.contains(pl) ? Route::ResultLine : Route::OwnLine;
    }
    return Route::OwnLine;
}

int resultSlot(Format f) {
    switch (f) {
    case Format::New: return 0;
    case Format::Old: return 1;
    case Format::SmallEnterprise: return 2;
    }
    return 0;
}

QString runTitle() { return QStringLiteral("墨枢财务软件，运行提示！"); }

QString missingLineMessage(Format f, const QString& codeText) {
    const QString col = chartColumn(f);
    const QString second = QStringLiteral(" 在科目设置表中 %1 列 归属的报表项目行次 未填，必须先指定所有一级科目属于哪个报表项目，报表才能正确生成。").arg(col);
    // The old format's text writes its column without blanks around the letter, so it is kept
    // apart from the pattern of the others.
    const QString third = f == Format::Old
                              ? QStringLiteral("  2、填写方法：科目设置表 平时处于隐藏状态，点击本软件的设置标签时，科目设置表即自动转为显示状态，在此表的X列填入科目的对应所属报表项目行次。")
                              : QStringLiteral("  2、填写方法：科目设置表 平时处于隐藏状态，点击本软件的设置标签时，科目设置表即自动转为显示状态，在此表的 %1 列填入科目的对应所属报表项目行次。").arg(col);
    return QStringLiteral("  1、发现科目： ") + codeText + second + vb::vbCrLf() + third;
}

QString badLineMessage(Format f, const QString& codeText, const QString& content) {
    // The three texts go in with one arg call, so a %1 inside the cell's content is not replaced
    // in its turn.
    return QStringLiteral("  发现科目：%1 在科目设置表中 %2 列 归属的报表项目行次“%3”不是数字，请改为报表项目的行次（如 1、25）后重新生成报表。")
        .arg(codeText.trimmed(), chartColumn(f), content);
}

// The first group with a matching word wins, so the order of the tests counts: a name holding both
// 原材料 and 周转材料 gives 10. A name that matches nothing falls to 12.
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

StatementLineSums sumLines(const balances::BalanceReport& report, const LineOptions& o) {
    StatementLineSums out;
    // A copy, because a surplus row changes slot 0 during the walk.
    std::array<std::int32_t, 4> lines = report.result.unrestrictedLines;
    // the restricted transfer only when the run found 限定性净资产
    const bool restricted =
        o.format == Format::New && (o.restrictedWithoutAccount || !report.result.restrictedCode.isEmpty());
    const std::size_t lineIndex = std::size_t(reportLineIndex(o.format));
    Amount restrictedOpening, restrictedClosing;
    auto add = [&](double line, Amount opening, Amount closing) {
        // The first use of a line creates its entry, so even a line whose amounts are all zero is
        // found later by balanceSheetLine.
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
        // Five characters are a blank and a four-digit code, the level-1 rows; deeper rows are
        // already contained in them and would count twice.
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
            const Route route = routeOf(o.format, row.category);
            switch (route) {
            case Route::OwnLine: break;
            case Route::SurplusToResult:
                lines[0] = lines[3];
                target = lines[0];
                break;
            case Route::ResultLine: target = lines[std::size_t(resultSlot(o.format))]; break;
            }
            add(target, opening, closing);
            if (o.inventorySubLines && route == Route::OwnLine && own == 9) add(inventorySubLine(row.name), opening, closing);
        }
        // restricted leaves: no longer code below them
        if (restricted && row.category == QStringLiteral("损益类（限定性）")) {
            // A row is a leaf when the next key is not longer: 5 characters before 7 is a parent
            // and is skipped, 7 before 7 or before 5 is counted. The last row compares with 0 and
            // so is a leaf.
            const qsizetype nextLength = r + 1 < rows.size() ? rows[r + 1].key.size() : 0;
            if (code.size() >= nextLength) {
                restrictedOpening += opening;
                restrictedClosing += closing;
            }
        }
    }
    if (restricted) {
        // Moves the restricted part from the result line to its own line, leaving the sum of both
        // unchanged: a restricted closing of -500 adds 500 to the first and -500 to the second.
        add(lines[0], -restrictedOpening, -restrictedClosing);
        add(report.result.restrictedLine, restrictedOpening, restrictedClosing);
    }
    return out;
}

// The sums are debit less credit, so claims, which normally stand in credit, are negated to show
// positive.
int shownSign(Side side, const QString& caption) {
    if (side == Side::Claims) return -1;
    // a line the form subtracts shows its credit balance positive
    return caption.contains(QStringLiteral("累计折旧")) || caption.contains(QStringLiteral("减值准备")) ||
                   caption.trimmed().startsWith(QStringLiteral("减："))
               ? -1
               : 1;
}

StatementLine balanceSheetLine(Side side, const QString& caption, double line, const LineAmounts& amounts) {
    const bool negate = shownSign(side, caption) < 0;
    StatementLine s;
    s.caption = caption;
    s.line = line;
    s.opening = negate ? -amounts.opening : amounts.opening;
    s.closing = negate ? -amounts.closing : amounts.closing;
    return s;
}

// Nothing comes back for a line no account was added to, which a caller can tell from a line that
// sums to zero.
std::optional<StatementLine> balanceSheetLine(Side side, const QString& caption, double line, const LineMap& lines) {
    const auto it = lines.find(line);
    if (it == lines.end()) return std::nullopt;
    return balanceSheetLine(side, caption, line, it->second);
}

// Year 2024 and month 6 give eight blanks and 2024 年 6 月 30 日; the month is not padded to two
// digits.
QString reportDateText(int year, int month) {
    return vb::Space(8) + QString::number(year) + QStringLiteral(" 年 ") + QString::number(month) + QStringLiteral(" 月 ") +
           QString::number(vb::DaysInMonth(year, month)) + QStringLiteral(" 日");
}

QString unitCaption(Format f, const QString& unitName) {
    return (f == Format::SmallEnterprise ? QStringLiteral(" 编制单位： ") : QStringLiteral("编制单位： ")) + unitName;
}

QString smallEnterpriseFooter(const Signers& s) {
    // A missing name becomes eleven blanks, leaving room on the form; a given name is neither
    // padded nor cut.
    auto or11 = [](const QString& name) { return name.isEmpty() ? vb::Space(11) : name; };
    return vb::Space(6) + QStringLiteral("单位负责人：") + or11(s.head) + vb::Space(29) + QStringLiteral("财会负责人：") +
           or11(s.accountant) + vb::Space(27) + QStringLiteral("复核： ") + or11(s.reviewer) + vb::Space(32) +
           QStringLiteral("制表：") + or11(s.preparer);
}

std::array<QString, 3> formSignerTexts(const Signers& s, common::AccountingSystem system) {
    const QString head = system == common::AccountingSystem::Government ? QStringLiteral("单位负责人：") : QStringLiteral("企业负责人：");
    return {vb::Space(4) + head + s.head, QStringLiteral("会计机构负责人：") + s.accountant,
            QStringLiteral("制表人：") + s.preparer};
}

} // namespace accounting
