/*
 * Turns rows copied from a sheet into a checked chart of accounts, touching no workbook.
 * buildChart runs them through fixed stages: take rows, sort, shorten names, normalise codes,
 * refuse repeats, derive the level structure, refuse lengths and parents that don't fit, then give
 * each account a category and a side. `taken` and `codes` run in parallel after the sort, so
 * position i means the same row in both. The first fault ends the run with its message in `stop`
 * and no entries. readOpening serves each row as it is taken, so an amount fault is found before
 * the checks across rows.
 */
#include "import/chart.h"

#include "accounting/chart.h"
#include "accounting/codestructure.h"
#include "common/amount.h"
#include "import/amountcell.h"
#include "import/messages.h"
#include "platform/sheet/address.h"
#include "platform/vb/vb.h"
#include "sheetlayout/readers/cells.h"
#include "templates/charts.h"

#include <QHash>
#include <QMap>
#include <QSet>

#include <algorithm>

namespace import {

using sheet::CellValue;

namespace {

const QChar kBlank = QLatin1Char(' ');

QString cleaned(const QString& s, ChartRules::Blanks blanks) {
    if (blanks == ChartRules::Blanks::TrimEnds) return s.trimmed();
    QString t = s;
    // Every plain space goes, inner ones too: “10 01” becomes 1001. Trimming afterwards takes off
    // other white space at the ends, while a tab inside stays.
    t.remove(kBlank);
    return t.trimmed();
}

QString errorText(const CellValue& v) { return sheet::errorText(v.asError()); }

QString where(const SourceColumns& c, int column, int row) {
    return QStringLiteral("工作表“%1”的 %2 单元格").arg(c.sheet, c.shownCell(column, row));
}

// The digits without dots and leading zeros ("0101" reads 101, as a number cell would).
QString numericCode(QString code) {
    // “1001.01” gives 100101. The result is compared as text when sorting, which puts 1001 before
    // 100101 and that before 1002.
    code.remove(QLatin1Char('.'));
    qsizetype first = 0;
    while (first < code.size() - 1 && code.at(first) == QLatin1Char('0')) ++first;
    return code.mid(first);
}

// A row taken, before the codes are normalised.
struct Taken {
    int row = 0;
    // The dots stay since a code in front of the name is looked for as the table writes it, and a
    // repeat is reported that way.
    QString code;      // cleaned, dots kept
    QString name;
    Opening opening;
    QString currency;
};

// The parents no row of the table gives (a table of leaf accounts only, or one whose parents'
// rows held no amounts and were deleted): the stop naming them and what to do, or empty.
// Without them every parent's balance would be missing, and a child would read as the
// account above it in 科目设置表.
QString missingParents(const QStringList& codes, const std::vector<Taken>& taken, const QString& structure) {
    std::vector<int> lengths;
    int length = 0;
    // Code lengths at which a level ends, added up from the structure: “422222” gives 4, 6, 8, 10,
    // 12, 14.
    for (const QChar d : structure) lengths.push_back(length += d.digitValue());
    const QSet<QString> present(codes.begin(), codes.end());
    QStringList missing;
    QHash<QString, QString> childOf;   // a missing parent -> its first child, as named
    for (qsizetype i = 0; i < codes.size(); ++i)
        for (const int len : lengths) {
            // Lengths only rise, so the first one not shorter than the code ends the search for
            // its parents. With 10020101 and 1002 in the table but no 100201, only 100201 is
            // recorded.
            if (len >= codes[i].size()) break;
            const QString parent = codes[i].left(len);
            if (present.contains(parent) || childOf.contains(parent)) continue;
            missing << parent;
            childOf.insert(parent, codes[i] + QLatin1Char(' ') + taken[std::size_t(i)].name);
        }
    if (missing.isEmpty()) return {};
    std::sort(missing.begin(), missing.end());
    QStringList named;
    for (qsizetype i = 0; i < missing.size() && i < 20; ++i)
        named << QStringLiteral("%1（其下级有 %2）").arg(missing[i], childOf.value(missing[i]));
    return text::parentsMissing(int(missing.size()), named.join(QStringLiteral("、")) + (missing.size() > 20 ? QStringLiteral(" 等") : QString()));
}

} // namespace

CellValue ChartEntry::codeCell() const {
    return readers::numberCode(code) ? CellValue::number(code.toDouble()) : CellValue::text(code);
}

const QStringList& villageNames() {
    static const QStringList names{
        QStringLiteral("应收款"), QStringLiteral("应付款"), QStringLiteral("资本"), QStringLiteral("公积公益金"),
        QStringLiteral("一事一议资金"), QStringLiteral("本年收益"), QStringLiteral("收益分配"), QStringLiteral("经营收入"),
        QStringLiteral("经营支出"), QStringLiteral("补助收入"), QStringLiteral("牲畜(禽)资产"), QStringLiteral("林木资产")};
    return names;
}

// Blanks around the word are ignored. Anything else, an empty or a number cell too, is Other,
// which readOpening accepts unless the row has a non-zero balance to place.
Side readSide(const CellValue& v) {
    if (!v.isText()) return Side::Other;
    const QString t = v.asText().trimmed();
    if (t == QStringLiteral("借") || t == QStringLiteral("借方")) return Side::Debit;
    if (t == QStringLiteral("贷") || t == QStringLiteral("贷方")) return Side::Credit;
    return Side::Other;
}

Opening readOpening(const SourceRow& row, BalanceMode mode, const SourceColumns& c) {
    Opening o;
    // an amount cell: nothing when empty, else a number or the fault naming it
    auto amount = [&](const CellValue& v, int column, std::optional<double>* out) {
        // No column or an empty cell is a success that leaves `out` unset, so a missing amount
        // differs from a zero.
        if (column <= 0 || v.isEmpty()) return true;
        double d = 0;
        if (v.isError()) {
            o.fault = QStringLiteral("%1是错误值 %2，不能作为余额导入。").arg(where(c, column, row.row), errorText(v));
            return false;
        }
        // “1,234.50元” reads 1234.5, while “10000,50” is refused as a stray comma instead of being
        // taken for a larger sum.
        if (const AmountCell read = readAmountCell(v, &d); read != AmountCell::Number) {
            o.fault = QStringLiteral("%1的内容“%2”%3，不能作为余额导入。")
                          .arg(where(c, column, row.row), readers::codeText(v),
                               read == AmountCell::StrayComma ? text::strayComma() : QStringLiteral("不是数字"));
            return false;
        }
        if (v.isText() && v.asText().trimmed().isEmpty()) return true;
        // kept as read, but only what a voucher line of the book may hold
        if (!common::voucherAmountFits(d)) {
            o.fault = QStringLiteral("%1的金额“%2”超出金额的范围，不能作为余额导入。").arg(where(c, column, row.row), readers::codeText(v));
            return false;
        }
        *out = d;
        return true;
    };
    switch (mode) {
    case BalanceMode::None:
        break;
    case BalanceMode::TwoColumns: {
        std::optional<double> d, k;
        if (!amount(row.debit, c.debit, &d) || !amount(row.credit, c.credit, &k)) return o;
        // A zero is dropped, a negative amount stays on its own side: -100 in the debit column is
        // an opening debit of -100.
        if (d && *d != 0) o.debit = d;
        if (k && *k != 0) o.credit = k;
        break;
    }
    case BalanceMode::DirectionColumn: {
        std::optional<double> b;
        if (!amount(row.debit, c.debit, &b)) return o;
        if (c.direction <= 0) {
            // no side column: the balance counts as a debit, as two columns without a credit
            if (b && *b != 0) o.debit = b;
            break;
        }
        if (row.direction.isError()) {
            o.fault = QStringLiteral("%1是错误值 %2，不能作为余额方向。").arg(where(c, c.direction, row.row), errorText(row.direction));
            return o;
        }
        switch (readSide(row.direction)) {
        // Here a zero is kept, unlike with two columns, since the side cell has assigned it.
        case Side::Debit: o.debit = b; break;
        case Side::Credit: o.credit = b; break;
        case Side::Other:
            // A side such as 平 passes with a zero or empty balance; with an amount left there is
            // no side to put it on.
            if (b && *b != 0)
                o.fault = QStringLiteral("%1的余额方向“%2”无法识别（应为“借”或“贷”），该行余额 %3 不能导入。")
                              .arg(where(c, c.direction, row.row), readers::codeText(row.direction), vb::numberToString(*b));
            break;
        }
        break;
    }
    }
    return o;
}

// Level by level, p is the length reached so far. The next level gets 3 digits only when codes
// longer than p exist and none is just 1 or 2 digits longer; otherwise it gets 2, also when no
// longer code is left. Codes of 4, 7 and 10 digits give 433222, and those of 4, 6 and 8 give
// 422222. The result has six levels whatever the table's depth.
QString deriveCodeStructure(const QStringList& codes) {
    QString s = QStringLiteral("4");
    int p = 4;
    for (int k = 2; k <= 6; ++k) {
        bool longer = false, near = false;
        for (const QString& c : codes) {
            const qsizetype extra = c.size() - p;
            if (extra <= 0) continue;
            longer = true;
            if (extra <= 2) { near = true; break; }
        }
        const int digits = longer && !near ? 3 : 2;
        s += QString::number(digits);
        p += digits;
    }
    return s;
}

QString structureText(const QString& structure) {
    QStringList parts;
    for (QChar c : structure) parts << QString(c);
    return parts.join(QLatin1Char('-'));
}

// `carried` hands the last first-level account from call to call, so accounts must come in order
// with each first level ahead of its children. Only first levels update it.
void categorise(ChartEntry& e, bool firstLevel, const accounting::PresetChart& preset, CarriedFirstLevel& carried) {
    accounting::AccountKind k;
    if (firstLevel) {
        k = accounting::firstLevelKind(e.code, e.name, preset);
        carried = {e.code, k};
    } else if (!carried.code.isEmpty() && e.code.startsWith(carried.code)) {
        k = accounting::lowerLevelKind(carried.kind, e.code, e.name);
    } else {
        // no first level above it in the table: its own digit, else the last first level's
        const std::optional<accounting::AccountKind> byDigit = accounting::kindByDigit(e.code, e.name);
        k = byDigit ? *byDigit : accounting::lowerLevelKind(carried.kind, e.code, e.name);
    }
    e.category = k.category;
    e.direction = k.direction;
}

bool isNameSeparator(QChar c) {
    static const QString marks = QStringLiteral("-_/\\:·－＿／＼：・—");
    return c.isSpace() || marks.contains(c);
}

ChartResult buildChart(const ChartRequest& rq) {
    ChartResult out;
    const ChartRules& rules = rq.rules;
    const SourceColumns& c = rq.columns;
    std::vector<Taken> taken;
    QString above, aboveCurrency;   // the code and currency cells of the sheet row above, as cleaned
    int aboveRow = -1;
    for (const SourceRow& r : rq.rows) {
        if (r.code.isError()) {
            out.stop = QStringLiteral("%1是错误值 %2，无法作为科目代码导入。").arg(where(c, c.code, r.row), errorText(r.code));
            return out;
        }
        const QString code = cleaned(readers::codeText(r.code), rules.blanks);
        const QString currency = c.currency > 0 ? readers::codeText(r.currency).trimmed() : QString();
        // a row of another currency is no repeat: it is the same account's other figures
        const bool repeat = aboveRow == r.row - 1 && code == above && currency == aboveCurrency;
        // Updated before a row can be skipped, so the first of a run stays and its followers go:
        // 1001 in rows 5, 6 and 7 keeps row 5. With another row between, the second 1001 is kept
        // and reported as a repeat further down.
        above = code;
        aboveCurrency = currency;
        aboveRow = r.row;
        if (code.isEmpty()) continue;
        if (rules.rows == ChartRules::Rows::BalanceTable) {
            // Rows such as 合计 or 小计 carry totals, not accounts. Here other text stops the import,
            // while the other row rule below passes over such rows silently.
            if (code.contains(QStringLiteral("计")) || repeat) continue;
            if (!accounting::allDigits(QString(code).remove(QLatin1Char('.')))) {
                out.stop = QStringLiteral("%1的科目代码“%2”不是数字（可含“.”），请检查科目代码列和数据行的开始、结束位置。")
                               .arg(where(c, c.code, r.row), code);
                return out;
            }
        } else if (!accounting::allDigits(QString(code).remove(QLatin1Char('.')))) {
            continue;
        }
        if (r.name.isError()) {
            out.stop = QStringLiteral("%1是错误值 %2，无法作为科目名称导入。").arg(where(c, c.name, r.row), errorText(r.name));
            return out;
        }
        // Name and amounts are read only for rows that count as accounts, so a bad amount in a
        // skipped row stops nothing.
        Taken t{r.row, code, cleaned(readers::codeText(r.name), rules.blanks), readOpening(r, rules.balances, c), currency};
        if (!t.opening.fault.isEmpty()) {
            out.stop = t.opening.fault;
            return out;
        }
        taken.push_back(std::move(t));
    }
    if (taken.empty()) {
        out.stop = QStringLiteral("在工作表“%1”的指定行中没有找到任何科目代码，没有可导入的科目。请检查科目代码列和数据行的开始、结束位置。").arg(c.sheet);
        return out;
    }
    if (int(taken.size()) > rules.maxAccounts) {
        out.stop = QStringLiteral("余额表中共有 %1 个科目，超过了账套可容纳的 %2 个科目（科目设置表第 3 至 8000 行），无法导入。")
                       .arg(taken.size()).arg(rules.maxAccounts);
        return out;
    }
    // by the code's digits: a parent before its children, equal codes as the table has them
    if (rules.codeOrder)
        std::stable_sort(taken.begin(), taken.end(), [](const Taken& a, const Taken& b) { return numericCode(a.code) < numericCode(b.code); });
    // the code in front of the name
    for (Taken& t : taken)
        if (t.name.startsWith(t.code) && t.name.size() > t.code.size()) t.name = t.name.mid(t.code.size()).trimmed();
    // the separator of full names: the fifth child whose name continues its parent's after a
    // separator; a child named 库存现金明细1 under 库存现金 is no full name
    int counting = 0;
    // Only neighbouring rows are compared, the lower with a longer code. 银行存款 followed by 银行存款-工行
    // counts once with “-”; the fifth such pair sets the separator, so tables with fewer keep
    // their names whole.
    for (std::size_t i = 1; i < taken.size() && out.separator.isEmpty(); ++i) {
        const Taken &a = taken[i - 1], &b = taken[i];
        if (b.code.size() > a.code.size() && b.name.size() > a.name.size() && !a.name.isEmpty() && b.name.startsWith(a.name)
            && isNameSeparator(b.name.at(a.name.size())) && ++counting == 5)
            out.separator = b.name.at(a.name.size());
    }
    // Applied to all names, and only the part after the last separator stays: 银行存款-工行-基本户 becomes
    // 基本户. Names without it are unchanged.
    if (!out.separator.isEmpty())
        for (Taken& t : taken)
            if (const qsizetype at = t.name.lastIndexOf(out.separator); at >= 0) t.name = t.name.mid(at + 1);
    // codes: every dot removed, then a first level of three digits widened
    QStringList codes;
    codes.reserve(qsizetype(taken.size()));
    for (const Taken& t : taken) {
        codes << numericCode(t.code);
        out.threeDigitCode = out.threeDigitCode || codes.last().size() == 3;
        out.fourDigitCode = out.fourDigitCode || codes.last().size() == 4;
    }
    // Widening needs three-digit codes and no four-digit ones, and then changes every code: 101
    // becomes 1001 and 10101 becomes 100101. In a table with both, the three-digit ones fit no
    // level and stop the import below.
    out.widened = out.threeDigitCode && !out.fourDigitCode;
    if (out.widened)
        for (QString& code : codes) code = code.left(2) + QLatin1Char('0') + code.mid(2);
    // one row per code: a repeat on a row further down is a fault of the table
    QHash<QString, int> seen;
    // Must follow the normalising: 1001.01 and 100101 differ as written but are one code here.
    for (qsizetype i = 0; i < codes.size(); ++i) {
        if (const auto it = seen.constFind(codes[i]); it != seen.cend()) {
            const Taken &a = taken[std::size_t(*it)], &b = taken[std::size_t(i)];
            out.stop = QStringLiteral("科目代码 %1 在工作表“%2”的%3和%4重复出现").arg(codes[i], c.sheet, c.shownRow(a.row), c.shownRow(b.row));
            if (a.code != codes[i] || b.code != codes[i])
                // the cells as written, and what made one code of them
                out.stop += QStringLiteral("（两行分别写作 %1 和 %2，去掉“.”和开头的 0%3后相同）").arg(a.code, b.code, out.widened ? QStringLiteral("、三位一级代码补为四位") : QString());
            if (!a.currency.isEmpty() && !b.currency.isEmpty() && a.currency != b.currency) {
                const int column = c.moves ? c.moves->originalColumn(c.currency) : c.currency;
                out.stop += text::repeatedByCurrency(QStringLiteral("%1 列").arg(sheet::columnName(column > 0 ? column : c.currency)), a.currency, b.currency);
            } else {
                out.stop += QStringLiteral("，请检查余额表后再导入。");
            }
            return out;
        }
        seen.insert(codes[i], int(i));
    }
    out.structure = deriveCodeStructure(codes);
    const QMap<int, int> levels = accounting::codeStructureTables(out.structure).levelNumber;
    QStringList misfits;
    int misfitCount = 0;
    for (qsizetype i = 0; i < codes.size(); ++i) {
        // The count goes on past the five codes listed, and a code that passes has a level above 0
        // for its entry below.
        if (levels.value(int(codes[i].size()), 0) > 0) continue;
        if (++misfitCount <= 5)
            misfits << QStringLiteral("%1 %2").arg(c.shownRow(taken[std::size_t(i)].row), codes[i]);
    }
    if (misfitCount > 0) {
        out.stop = QStringLiteral("按导入的科目代码得出的科目代码结构为 %1，有 %2 个科目代码的长度不符合其中任何一级：%3%4。请检查修改这些科目代码后再导入。")
                       .arg(structureText(out.structure))
                       .arg(misfitCount)
                       .arg(misfits.join(QStringLiteral("，")), misfitCount > 5 ? QStringLiteral("等") : QString());
        return out;
    }
    if (const QString missing = rules.parentsRequired ? missingParents(codes, taken, out.structure) : QString(); !missing.isEmpty()) {
        out.stop = missing;
        return out;
    }
    int villageCount = 0;
    for (const Taken& t : taken)
        if (villageNames().contains(t.name)) ++villageCount;
    // At least seven rows must bear a village name in full, after the shortening above; the preset
    // chart of system 30 then replaces the requested system's.
    out.village = rules.examineVillage && villageCount > 6;
    const accounting::PresetChart& preset = tpl::presetAccounts(out.village ? 30 : rq.accountingSystem);
    // No stop follows, so entries are never left half filled.
    out.entries.reserve(taken.size());
    CarriedFirstLevel carried;
    for (qsizetype i = 0; i < codes.size(); ++i) {
        Taken& t = taken[std::size_t(i)];
        ChartEntry e;
        e.sourceRow = t.row;
        e.code = codes[i];
        e.level = levels.value(int(e.code.size()));
        e.name = t.name;
        e.openDebit = t.opening.debit;
        e.openCredit = t.opening.credit;
        // Length as the table writes it, dots counted, so 101 passes here although its code is by
        // now 1001.
        const qsizetype sourceLength = t.code.size();
        const bool firstLevel = rules.firstLevel == ChartRules::FirstLevel::Derived ? e.level == 1
                                                                                    : sourceLength == 3 || sourceLength == 4;
        categorise(e, firstLevel, preset, carried);
        out.entries.push_back(std::move(e));
    }
    return out;
}

} // namespace import
