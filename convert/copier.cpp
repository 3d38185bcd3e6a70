#include "convert/copier.h"

#include "accounting/chart.h"
#include "database/store/creation.h"
#include "database/store/schema.h"
#include "platform/sheet/address.h"
#include "workbook/layout/cells.h"
#include "workbook/layout/layout.h"
#include "workbook/readers/cells.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QHash>
#include <cmath>
#include <cstring>

namespace convert {

namespace {

using db::Variant;

constexpr int kFirstRow = 3;
constexpr int kSettingsRecords = 200;
constexpr int kMaxListedFaults = 20;

std::vector<ColumnCopy> columnRun(int firstColumn, int lastColumn, int firstField) {
    std::vector<ColumnCopy> out;
    for (int c = firstColumn; c <= lastColumn; ++c) out.push_back({c, firstField + (c - firstColumn)});
    return out;
}

CopyPlan buildPlan() {
    CopyPlan p;
    // 凭证表: A-U into fields 0-20; the rest derived.
    p.tables.push_back({layout::kVoucherSheet, store::kVoucherTable, Stop::Dated, columnRun(1, 21, 0), Derive::Voucher, 0, {}});
    // 科目设置表: A-Z into 0-25, AB and AC into 27 and 28; AA (whether used) stays behind.
    std::vector<ColumnCopy> chart = columnRun(1, 26, 0);
    chart.push_back({28, 27});
    chart.push_back({29, 28});
    p.tables.push_back({layout::kChartSheet, store::kAccountTable, Stop::EmptyA, chart, Derive::Account, 0, {}});
    p.tables.push_back({layout::kItemSheet, store::kItemTable, Stop::EmptyAOrBOrC, columnRun(1, 4, 0), Derive::Item, 0, {}});
    p.tables.push_back({layout::kItemOpeningSheet, store::kItemOpeningTable, Stop::EmptyA, columnRun(1, 7, 0), Derive::ItemOpening, 0, {}});
    p.templates = true;
    return p;
}

// ---- cells ------------------------------------------------------------------------------------

const sheet::CellValue& emptyCell() {
    static const sheet::CellValue empty;
    return empty;
}

const sheet::CellValue& cellAt(const sheet::Block& b, int r, int c) {
    return r <= b.rows() && c <= b.cols() ? b(r, c) : emptyCell();
}
bool dateAt(const sheet::Block& b, int r, int c) { return r <= b.rows() && c <= b.cols() && b.isDate(r, c); }
bool blankAt(const sheet::Block& b, int r, int c) { return layout::isBlank(cellAt(b, r, c)); }
QString textAt(const sheet::Block& b, int r, int c) { return layout::cellText(cellAt(b, r, c), dateAt(b, r, c)); }
// The cell as the record takes it: an empty cell is Null, a date stays a date.
Variant valueAt(const sheet::Block& b, int r, int c) {
    const sheet::CellValue& v = cellAt(b, r, c);
    return layout::isBlank(v) ? Variant::null() : layout::toVariant(v, dateAt(b, r, c));
}

// The level in a level cell, 0 when it holds no whole number.
int levelOf(const sheet::Block& b, int r, int c) {
    const sheet::CellValue& v = cellAt(b, r, c);
    double d = 0;
    if (v.isNumber()) d = v.asNumber();
    else if (!v.isText() || !vb::parseNumber(v.asText(), &d)) return 0;
    return d == std::floor(d) && std::abs(d) < 1e6 ? int(d) : 0;
}

int lastRowOf(const sheet::Block& b, Stop stop) {
    if (stop == Stop::None) return std::max(kFirstRow - 1, b.rows());
    int r = kFirstRow;
    for (; r <= b.rows(); ++r) {
        if (blankAt(b, r, 1)) break;
        if (stop == Stop::EmptyAOrBOrC && (blankAt(b, r, 2) || blankAt(b, r, 3))) break;
    }
    return r - 1;
}

// The refusal of a sheet whose rows go on past an empty A: the first such row, as the
// workbook's own computations name it; empty when the rows end at the first empty A.
QString gapRefusal(const QString& sheetName, const sheet::Block& b, int last) {
    int lastDated = b.rows();
    while (lastDated > last && blankAt(b, lastDated, 1)) --lastDated;
    if (lastDated <= last) return QString();
    const int r = last + 1;
    bool content = false;
    for (int c = layout::vcNumber; c <= layout::vcCredit && !content; ++c) content = !blankAt(b, r, c);
    const bool amount = !blankAt(b, r, layout::vcDebit) || !blankAt(b, r, layout::vcCredit);
    const QString what = amount ? QStringLiteral("有金额") : content ? QStringLiteral("填有凭证内容") : QStringLiteral("是空行");
    return QStringLiteral("提示：%1第 %2 行%3，但日期（A%2）为空，计算已停止，没有新建账套文件。"
                          "其后第 %4 行还有凭证，请补填日期，或删除这一行后重新转换。")
        .arg(sheetName)
        .arg(r)
        .arg(what)
        .arg(lastDated);
}

// ---- records ----------------------------------------------------------------------------------

struct Builder {
    TableRecords& t;
    Variant* add(int row) {
        t.rows.push_back(row);
        t.values.resize(t.values.size() + std::size_t(t.width), Variant::null());
        return &t.values[t.values.size() - std::size_t(t.width)];
    }
};

struct Context {
    const SourceSheets& sheets;
    common::AccountingSystem system;
    Prepared& out;
    const CopyPlan& plan;
    QHash<QString, QString> categories;   // readers::codeKey of an account code -> 科目类别

    const sheet::Block& block(const QString& name) const { return sheets.blocks.at(name); }
    void fault(const QString& sheet, int row, int column, const QString& heading, const QString& what) {
        out.faults.push_back({sheet, row, column, heading, what});
    }
};

// The same voucher: year, month and 凭证号 alike.
struct VoucherKey {
    int year = 0, month = 0;
    QString number;
    bool operator==(const VoucherKey& o) const { return year == o.year && month == o.month && number == o.number; }
};

void markClosings(Context& cx, const sheet::Block& b, int last, const std::vector<VoucherKey>& keys, TableRecords& t) {
    if (cx.plan.closing == ClosingRule::None) return;
    if (cx.system != common::AccountingSystem::SmallEnterprise && cx.system != common::AccountingSystem::NonProfit) return;
    if (cx.plan.closing == ClosingRule::ProfitOnly && cx.system != common::AccountingSystem::SmallEnterprise) return;
    const bool nonProfit = cx.system == common::AccountingSystem::NonProfit;
    // the net-asset scan ends at the first empty 科目代码
    int scanEnd = last;
    if (nonProfit)
        for (int r = kFirstRow; r <= last; ++r)
            if (blankAt(b, r, layout::vcCode)) {
                scanEnd = r - 1;
                break;
            }
    const QString result = QStringLiteral("本年利润"), netAssets = QStringLiteral("限定性净资产");
    int first = kFirstRow;
    while (first <= last) {
        int end = first;
        while (end + 1 <= last && keys[std::size_t(end + 1 - kFirstRow)] == keys[std::size_t(first - kFirstRow)]) ++end;
        bool mark = false;
        if (!nonProfit) {
            for (int r = first; r <= end && !mark; ++r) mark = textAt(b, r, layout::vcName) == result;
        } else {
            bool trigger = false;
            for (int r = first; r <= end && r <= scanEnd && !trigger; ++r) trigger = textAt(b, r, layout::vcName).contains(netAssets);
            if (trigger) {
                // the transfer between the two net assets (权益类 lines alone) is no closing: the
                // activity statement shows it on a line of its own
                bool allowed = true, profitLine = false;
                for (int r = first; r <= end && allowed; ++r) {
                    const QString category = cx.categories.value(readers::codeKey(cellAt(b, r, layout::vcCode)));
                    const bool profit = category.contains(QStringLiteral("损益类"));
                    profitLine = profitLine || profit;
                    allowed = profit || category == QStringLiteral("权益类");
                }
                mark = allowed && profitLine;
            }
        }
        if (mark)
            for (int r = first; r <= end; ++r) t.values[std::size_t(r - kFirstRow) * t.width + store::vfProfitClosing] = Variant(1);
        first = end + 1;
    }
}

void deriveVoucher(Context& cx, const TableCopy& copy, TableRecords& t, int last) {
    const sheet::Block& b = cx.block(copy.sheet);
    const db::ColumnDef& dateColumn = store::accountSetTable(store::kVoucherTable).columns[store::vfDate];
    std::vector<VoucherKey> keys;
    keys.reserve(std::size_t(std::max(0, last - kFirstRow + 1)));
    const QString heading = textAt(b, 2, 2).isEmpty() ? QStringLiteral("凭证号") : textAt(b, 2, 2);
    for (int r = kFirstRow; r <= last; ++r) {
        Variant* rec = &t.values[std::size_t(r - kFirstRow) * t.width];
        VoucherKey key;
        key.number = textAt(b, r, 2);
        try {
            const Variant date = db::coerce(dateColumn, rec[store::vfDate]);
            key.year = vb::Year(date.number());
            key.month = vb::Month(date.number());
            rec[store::vfDate] = date;
            rec[store::vfYear] = Variant(key.year);
            rec[store::vfMonth] = Variant(key.month);
        } catch (const std::exception&) {
            // the check names the cell
        }
        const QString word = key.number.contains(QStringLiteral("记-"))   ? QStringLiteral("记-")
                             : key.number.contains(QStringLiteral("转-")) ? QStringLiteral("转-")
                                                                          : QString();
        if (!word.isEmpty()) {
            rec[store::vfWord] = Variant(word);
            double n = 0;
            if (vb::parseNumber(key.number.mid(2), &n) && n == std::floor(n) && std::abs(n) <= 2147483647.0)
                rec[store::vfNumber] = Variant(int(n));
            else
                cx.fault(copy.sheet, r, 2, heading, QStringLiteral("凭证号“%1”的号码不是整数").arg(key.number));
        }
        const bool sameAsAbove = r > kFirstRow && keys.back() == key;
        const int line = sameAsAbove ? rec[store::vfLine - t.width].number() + 1 : 1;
        rec[store::vfLine] = Variant(line);
        keys.push_back(key);
    }
    markClosings(cx, b, last, keys, t);
}

// 排序代码 and the full names of a tree sheet (codes in A, levels in B, names in C) at
// `sortField` and the two fields after it; a row's tree level is its B plus `levelShift`.
void deriveTree(const sheet::Block& b, TableRecords& t, int last, int levelShift, int sortField) {
    std::vector<std::pair<int, QString>> levels;
    for (int r = kFirstRow; r <= last; ++r) levels.push_back({levelOf(b, r, 2) + levelShift, textAt(b, r, 3)});
    const std::vector<std::optional<QString>> names = accounting::fullNames(levels);
    for (int r = kFirstRow; r <= last; ++r) {
        Variant* rec = &t.values[std::size_t(r - kFirstRow) * t.width];
        const QString code = readers::codeText(cellAt(b, r, 1));
        rec[sortField] = Variant(accounting::sortCode(code));
        if (const std::optional<QString>& name = names[std::size_t(r - kFirstRow)]) {
            rec[sortField + 1] = Variant(*name);
            rec[sortField + 2] = Variant(accounting::codeWithFullName(code, *name));
        }
    }
}

void deriveAccount(Context& cx, const TableCopy& copy, TableRecords& t, int last) {
    const sheet::Block& b = cx.block(copy.sheet);
    // 是否辅助核算科目 and 辅助核算类别 both or none
    for (int r = kFirstRow; r <= last; ++r)
        if (blankAt(b, r, 6) || blankAt(b, r, 7)) {
            Variant* rec = &t.values[std::size_t(r - kFirstRow) * t.width];
            rec[5] = rec[6] = Variant::null();
        }
    deriveTree(b, t, last, 0, 29);
}

// An item's level is one less than its sheet level, so the categories get no full name.
void deriveItem(Context& cx, const TableCopy& copy, TableRecords& t, int last) { deriveTree(cx.block(copy.sheet), t, last, -1, 4); }

void deriveItemOpening(Context& cx, const TableCopy& copy, TableRecords& t, int last) {
    const sheet::Block& b = cx.block(copy.sheet);
    for (int r = kFirstRow; r <= last; ++r) {
        Variant* rec = &t.values[std::size_t(r - kFirstRow) * t.width];
        for (int side = 0; side < 2; ++side) {
            const int column = 8 + side;
            if (blankAt(b, r, column)) continue;
            const sheet::CellValue& v = cellAt(b, r, column);
            const double n = v.isNumber() ? v.asNumber() : vb::Val(textAt(b, r, column));
            rec[7 + side] = Variant(vb::numberToString(vb::RoundAmount(n)));
        }
        rec[9] = Variant(accounting::sortCode(readers::codeText(cellAt(b, r, 1))) + accounting::sortCode(readers::codeText(cellAt(b, r, 6))));
    }
}

// Codes of 科目设置表 that stand twice or are no number: the category map and every reader of
// the database take each code once.
void checkAccountCodes(Context& cx, const sheet::Block& b, int last) {
    QStringList lines;
    int count = 0;
    QHash<QString, int> seen;
    for (int r = kFirstRow; r <= last; ++r) {
        const QString code = readers::codeText(cellAt(b, r, 1));
        const QString key = readers::codeKey(cellAt(b, r, 1));
        QString line;
        if (!readers::allDigits(code.trimmed()))
            line = QStringLiteral("科目设置表中第  %1  行，科目代码 %2不是数字，请检查修改。").arg(r).arg(code);
        else if (seen.contains(key))
            line = QStringLiteral("科目设置表中第  %1  行，科目代码 %2有重复（与第 %3 行相同），请检查修改。").arg(r).arg(code).arg(seen.value(key));
        else {
            seen.insert(key, r);
            cx.categories.insert(key, textAt(b, r, 4));
            continue;
        }
        if (++count <= kMaxListedFaults) lines << line;
    }
    if (count == 0) return;
    QString text = QStringLiteral("错误提示：  程序在运行过程中发现以下错误，请检查确认后处理：\n") + lines.join(QLatin1Char('\n'));
    if (count > kMaxListedFaults) text += QStringLiteral("\n…… 共 %1 处。").arg(count);
    cx.out.refusal = text + QStringLiteral("\n没有新建账套文件。\n") + checkAdvice();
}

void copyTable(Context& cx, const TableCopy& copy) {
    const sheet::Block& b = cx.block(copy.sheet);
    TableRecords t;
    t.table = copy.table;
    t.sheet = copy.sheet;
    t.width = int(planTable(cx.plan, copy.table).columns.size());
    int last = lastRowOf(b, copy.stop);
    if (copy.lastRow > 0) last = std::min(last, copy.lastRow);
    const int count = std::max(0, last - kFirstRow + 1);
    // each value written once, in place: the voucher table's records are the bulk of the
    // conversion's memory
    std::vector<int> columnOf(std::size_t(t.width), 0);
    for (const ColumnCopy& c : copy.columns) columnOf[std::size_t(c.field)] = c.column;
    t.values.reserve(std::size_t(count) * t.width);
    t.rows.reserve(std::size_t(count));
    for (int r = kFirstRow; r <= last; ++r) {
        t.rows.push_back(r);
        for (int column : columnOf) t.values.push_back(column ? valueAt(b, r, column) : Variant::null());
        for (int field : copy.rowNumbers) t.values[t.values.size() - std::size_t(t.width) + std::size_t(field)] = Variant(r - 2);
    }
    switch (copy.derive) {
    case Derive::Voucher: deriveVoucher(cx, copy, t, last); break;
    case Derive::Account: deriveAccount(cx, copy, t, last); break;
    case Derive::Item: deriveItem(cx, copy, t, last); break;
    case Derive::ItemOpening: deriveItemOpening(cx, copy, t, last); break;
    case Derive::AccountTree: deriveTree(b, t, last, 0, 29); break;
    case Derive::None: break;
    }
    cx.out.tables.push_back(std::move(t));
}

// 序号 52 is the code the database reads its system by (empty for small enterprises); it
// follows the system the workbook attaches by (C53) unless C54 already says the same.
Variant databaseSystemSetting(common::AccountingSystem system, const Variant& c54) {
    const bool blank = c54.isNull() || (c54.isString() && c54.string().trimmed().isEmpty());
    std::optional<common::AccountingSystem> read = common::AccountingSystem::SmallEnterprise;
    if (!blank) {
        double n = 0;
        const bool number = c54.isNumber() ? (n = c54.number(), true) : (c54.isString() && vb::parseNumber(c54.string(), &n));
        read = number && n == std::floor(n) ? common::systemOfStoreCode(int(n)) : std::nullopt;
    }
    if (read == system) return c54;
    return system == common::AccountingSystem::SmallEnterprise ? Variant::null() : Variant(common::storeCode(system));
}

void copySettings(Context& cx) {
    const sheet::Block& b = cx.block(layout::kSettingsSheet);
    TableRecords t;
    t.table = store::kSettingsTable;
    t.sheet = layout::kSettingsSheet;
    t.width = 4;
    Builder add{t};
    for (int n = 1; n <= kSettingsRecords; ++n) {
        const int r = n + 2;
        Variant* rec = add.add(r);
        rec[0] = Variant(n);
        for (int c = 2; c <= 4; ++c) rec[c - 1] = r <= b.rows() ? valueAt(b, r, c) : Variant(QString());
        if (n == 52) rec[2] = databaseSystemSetting(cx.system, rec[2]);
    }
    cx.out.tables.push_back(std::move(t));
}

void addSummaries(Context& cx) {
    TableRecords t;
    t.table = store::kSummaryTable;
    t.width = 5;
    Builder add{t};
    static const std::pair<int, const char*> rows[] = {{1, "银行支现金"}, {2, "报销饭费"},   {3, "收到销售款"},   {4, "销售商品"},
                                                       {5, "办公用品费用"}, {6, "付5月份工资"}, {8, "银行手续费"}, {10, "付广告宣传费用"}};
    for (const auto& [number, text] : rows) {
        Variant* rec = add.add(0);
        rec[0] = Variant(number);
        rec[1] = Variant(QString::fromUtf8(text));
    }
    cx.out.tables.push_back(std::move(t));
}

// The workbook has no place for voucher templates: the new account set gets the ones a new
// account set of its system is made with.
void addTemplates(Context& cx) {
    const std::vector<std::vector<Variant>> rows = store::presetVoucherTemplates(common::storeCode(cx.system));
    if (rows.empty()) return;
    TableRecords t;
    t.table = store::kTemplateTable;
    t.width = int(rows.front().size());
    Builder add{t};
    for (const std::vector<Variant>& row : rows) {
        Variant* rec = add.add(0);
        for (std::size_t f = 0; f < row.size(); ++f)
            if (!row[f].isEmpty()) rec[f] = row[f];
    }
    cx.out.tables.push_back(std::move(t));
}

// Every value against its column: what the database would refuse, and the whole numbers that
// it would round.
void checkRecords(Context& cx, const CopyPlan& plan) {
    for (TableRecords& t : cx.out.tables) {
        if (t.sheet.isEmpty()) continue;
        const std::vector<db::ColumnDef>& columns = planTable(plan, t.table).columns;
        std::vector<int> columnOf(std::size_t(t.width), 0);
        for (const TableCopy& copy : plan.tables)
            if (copy.table == t.table)
                for (const ColumnCopy& c : copy.columns) columnOf[std::size_t(c.field)] = c.column;
        if (plan.settings && t.table == store::kSettingsTable)
            for (int f = 1; f <= 3; ++f) columnOf[std::size_t(f)] = f + 1;
        const sheet::Block& b = cx.block(t.sheet);
        std::vector<QString> headings(std::size_t(t.width));
        for (int f = 0; f < t.width; ++f) {
            const int c = columnOf[std::size_t(f)];
            const QString h = c ? textAt(b, 2, c).trimmed() : QString();
            headings[std::size_t(f)] = h.isEmpty() ? columns[std::size_t(f)].name : h;
        }
        // numbers into text fields (account codes on every line) get their text once each
        std::vector<QHash<quint64, Variant>> numberTexts(std::size_t(t.width));
        for (int i = 0; i < t.count(); ++i) {
            for (int f = 0; f < t.width; ++f) {
                Variant& v = t.values[std::size_t(i) * t.width + f];
                const db::ColumnDef& col = columns[std::size_t(f)];
                quint64 bits = 0;
                const bool numberText = col.type == db::ColumnType::Text && v.type() == vb::VarType::Double;
                if (numberText) {
                    const double n = v.number();
                    std::memcpy(&bits, &n, sizeof bits);
                    const auto known = numberTexts[std::size_t(f)].constFind(bits);
                    if (known != numberTexts[std::size_t(f)].constEnd()) {
                        v = *known;
                        continue;
                    }
                }
                auto fault = [&](const QString& what) {
                    cx.fault(t.sheet, t.rows[std::size_t(i)], columnOf[std::size_t(f)], headings[std::size_t(f)], what);
                };
                if (v.isNull()) {
                    // 年 and 月 of a date that did not read are named at 日期
                    if (col.required && !(t.table == store::kVoucherTable && (f == store::vfYear || f == store::vfMonth))) fault(QStringLiteral("为空"));
                    continue;
                }
                if (v.isError()) {
                    fault(QStringLiteral("是错误值 %1").arg(layout::cellText(cellAt(b, t.rows[std::size_t(i)], columnOf[std::size_t(f)]))));
                    continue;
                }
                try {
                    Variant c = db::coerce(col, v);
                    if (col.type == db::ColumnType::Long && v.type() != vb::VarType::Long) {
                        const double d = v.isString() ? [&] { double x = 0; vb::parseNumber(v.string(), &x); return x; }() : v.number();
                        if (!c.isNull() && d != std::floor(d)) {
                            fault(QStringLiteral("不是整数"));
                            continue;
                        }
                    }
                    if (numberText) numberTexts[std::size_t(f)].insert(bits, c);
                    v = c;
                } catch (const db::Error&) {
                    switch (col.type) {
                    case db::ColumnType::Date: fault(QStringLiteral("不是日期")); break;
                    case db::ColumnType::Double:
                    case db::ColumnType::Long: fault(QStringLiteral("不是数字")); break;
                    case db::ColumnType::Text:
                        fault(QStringLiteral("超过 %1 个字符").arg(col.size > 0 ? col.size : 255));
                        break;
                    }
                }
            }
        }
    }
}

} // namespace

const CopyPlan& workbookToDatabasePlan() {
    static const CopyPlan plan = buildPlan();
    return plan;
}

QStringList sheetsOf(const CopyPlan& plan) {
    QStringList names;
    for (const TableCopy& t : plan.tables) names << t.sheet;
    if (plan.settings) names << layout::kSettingsSheet;
    return names;
}

QString readSheets(sheet::Workbook& workbook, const CopyPlan& plan, SourceSheets* out) {
    const QStringList names = sheetsOf(plan);
    for (const QString& name : names)
        if (!workbook.findSheet(name))
            return QStringLiteral("账套文件中找不到工作表“%1”，没有新建账套文件。请检查账套文件是否完整。").arg(name);
    for (const QString& name : names) out->blocks[name] = workbook.findSheet(name)->UsedRange().Values();
    return QString();
}

Prepared prepareRecords(const SourceSheets& sheets, common::AccountingSystem system, const CopyPlan& plan, Times* times) {
    QElapsedTimer clock;
    clock.start();
    Prepared out;
    Context cx{sheets, system, out, plan, {}};
    // the chart's codes come first: the closing marks of non-profit sets look them up
    for (const TableCopy& copy : plan.tables)
        if (copy.derive == Derive::Account) checkAccountCodes(cx, cx.block(copy.sheet), lastRowOf(cx.block(copy.sheet), copy.stop));
    if (!out.refusal.isEmpty()) return out;
    for (const TableCopy& copy : plan.tables)
        if (copy.stop == Stop::Dated) {
            out.refusal = gapRefusal(copy.sheet, cx.block(copy.sheet), lastRowOf(cx.block(copy.sheet), copy.stop));
            if (!out.refusal.isEmpty()) return out;
        }
    for (const TableCopy& copy : plan.tables) copyTable(cx, copy);
    if (plan.settings) copySettings(cx);
    if (plan.summaries) addSummaries(cx);
    if (plan.templates) addTemplates(cx);
    if (times) times->derive = clock.restart();
    checkRecords(cx, plan);
    if (times) times->check = clock.elapsed();
    return out;
}

const db::TableDef& planTable(const CopyPlan& plan, const QString& name) {
    if (!plan.schema) return store::accountSetTable(name);
    for (const db::TableDef& t : *plan.schema)
        if (t.name == name) return t;
    throw db::Error(QStringLiteral("没有表“%1”").arg(name));
}

QString faultLine(const Fault& f) {
    const QString where = f.column ? QStringLiteral("%1第 %2 行 %3 列（%4）").arg(f.sheet).arg(f.row).arg(sheet::columnName(f.column), f.heading)
                                   : QStringLiteral("%1第 %2 行（%3）").arg(f.sheet).arg(f.row).arg(f.heading);
    return where + QStringLiteral("：") + f.what;
}

QString faultMessage(const Prepared& prepared) {
    if (!prepared.refusal.isEmpty()) return prepared.refusal;
    QStringList lines;
    for (std::size_t i = 0; i < prepared.faults.size() && int(i) < kMaxListedFaults; ++i) lines << faultLine(prepared.faults[i]);
    QString text = QStringLiteral("账套中有 %1 处数据不能转换，没有新建账套文件：\n").arg(prepared.faults.size()) + lines.join(QLatin1Char('\n'));
    if (int(prepared.faults.size()) > kMaxListedFaults) text += QStringLiteral("\n……（只列出前 %1 处）").arg(kMaxListedFaults);
    return text + QLatin1Char('\n') + checkAdvice();
}

void writeAccountSet(const QString& path, const Prepared& prepared, const TableWritten& written) {
    db::Connection::build(path, [&](db::Connection& c) {
        db::Transaction tx(c);
        c.createTables(store::accountSetTables());
        for (const TableRecords& t : prepared.tables) {
            db::Appender add(c, t.table);
            for (int i = 0; i < t.count(); ++i) add.add(&t.values[std::size_t(i) * t.width], std::size_t(t.width));
            if (written) written(t.table);
        }
        // the index is built once over the copied lines instead of row by row
        store::addVoucherIndexes(c);
        tx.commit();
    });
}

QString systemRefusal() {
    return QStringLiteral("提示：当前软件只能对企业制度、民非制度的账套进行转换，政府会计制度、村集体制度的转换功能尚未完成，"
                          "请等待功能完成后使用最新版本软件处理。");
}
QString emptyNameMessage() { return QStringLiteral("提示： 请先输入要新建的账套文件的名称。"); }
QString completionMessage() {
    return QStringLiteral("新建账套文件并复制账套数据到新文件完成，现在可以关闭当前软件和excel账套文件，"
                          "重新打开软件后选择新账套文件用本软件打开即可使用。");
}
QString checkAdvice() {
    return QStringLiteral("注意，账套格式转换前请先使用小灵雀软件首页上的【5、数据检查】功能，如果有问题先处理后，再使用本功能。");
}
QString existingFileMessage(const QString& path) {
    return QStringLiteral("文件“%1”已经存在，没有新建账套文件，原文件没有改动。请换一个账套文件名称。").arg(path);
}

Outcome convertWorkbook(sheet::Workbook& workbook, int systemCode, const QString& path, const TableWritten& written) {
    Outcome o;
    if (systemCode >= 20) {
        o.message = systemRefusal();
        return o;
    }
    const QFileInfo target(path);
    if (target.exists() || target.isSymLink()) {
        o.message = existingFileMessage(path);
        return o;
    }
    const common::AccountingSystem system = common::workbookSystemOrSmallEnterprise(systemCode);
    const CopyPlan& plan = workbookToDatabasePlan();
    QElapsedTimer clock;
    clock.start();
    SourceSheets sheets;
    o.message = readSheets(workbook, plan, &sheets);
    if (!o.message.isEmpty()) return o;
    o.times.read = clock.restart();
    Prepared prepared = prepareRecords(sheets, system, plan, &o.times);
    clock.restart();
    if (!prepared.ok()) {
        o.message = faultMessage(prepared);
        return o;
    }
    sheets.blocks.clear();
    try {
        writeAccountSet(path, prepared, written);
    } catch (const db::Error& e) {
        o.message = QStringLiteral("新建账套文件“%1”没有完成，没有留下文件：%2").arg(path, e.message());
        return o;
    } catch (const std::exception& e) {
        o.message = QStringLiteral("新建账套文件“%1”没有完成，没有留下文件：%2").arg(path, QString::fromUtf8(e.what()));
        return o;
    }
    o.times.write = clock.elapsed();
    for (const TableRecords& t : prepared.tables) o.counts.push_back({t.table, t.count()});
    o.ok = true;
    return o;
}

} // namespace convert
