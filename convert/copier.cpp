#include "convert/copier.h"

#include "accounting/auxitems.h"
#include "accounting/chart.h"
#include "common/amount.h"
#include "database/store/creation.h"
#include "database/store/schema.h"
#include "platform/sheet/address.h"
#include "sheetlayout/assetregister.h"
#include "sheetlayout/cells.h"
#include "sheetlayout/layout.h"
#include "sheetlayout/readers/cells.h"
#include "sheetlayout/readers/chart.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QHash>
#include <QThread>
#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>

namespace convert {

namespace {

using db::Variant;

constexpr int kFirstRow = 3;
constexpr int kSettingsRecords = 200;
constexpr int kMaxListedFaults = 20;
constexpr int kMemoColumns = 5;   // 备忘录: 序号, 日期, 事项, 处理情况, 备注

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

// Rows of a sheet as read: block row 1 is sheet row `first`; a cell outside reads as empty.
struct Rows {
    const sheet::Block* block;
    int first = 1;
    explicit Rows(const sheet::Block& b, int firstRow = 1) : block(&b), first(firstRow) {}
    bool holds(int r, int c) const { return r >= first && r - first < block->rows() && c >= 1 && c <= block->cols(); }
};

const sheet::CellValue& cellAt(const Rows& b, int r, int c) { return b.holds(r, c) ? (*b.block)(r - b.first + 1, c) : emptyCell(); }
bool dateAt(const Rows& b, int r, int c) { return b.holds(r, c) && b.block->isDate(r - b.first + 1, c); }
bool blankAt(const Rows& b, int r, int c) { return layout::isBlank(cellAt(b, r, c)); }
QString textAt(const Rows& b, int r, int c) { return layout::cellText(cellAt(b, r, c), dateAt(b, r, c)); }
// The cell as the record takes it: an empty cell is Null, a date stays a date.
Variant valueAt(const Rows& b, int r, int c) {
    const sheet::CellValue& v = cellAt(b, r, c);
    return layout::isBlank(v) ? Variant::null() : layout::toVariant(v, dateAt(b, r, c));
}

// The level in a level cell, 0 when it holds no whole number.
int levelOf(const Rows& b, int r, int c) {
    const sheet::CellValue& v = cellAt(b, r, c);
    double d = 0;
    if (v.isNumber()) d = v.asNumber();
    else if (!v.isText() || !vb::parseNumber(v.asText(), &d)) return 0;
    return d == std::floor(d) && std::abs(d) < 1e6 ? int(d) : 0;
}

// ---- sources ----------------------------------------------------------------------------------

// Where the sheets' rows come from: blocks already read, or the workbook a block of rows at a
// time, so that a large voucher table is never held twice.
class SheetSource {
public:
    virtual ~SheetSource() = default;
    // The sheet's used rows and columns, counted from A1.
    virtual std::pair<int, int> used(const QString& sheet) = 0;
    // Rows first..last, columns 1..cols (cells keep their kind), into `out`, whose memory
    // the next block of a long sheet reuses.
    virtual void read(const QString& sheet, int first, int last, int cols, sheet::Block& out) = 0;
};

class BlockSource : public SheetSource {
public:
    explicit BlockSource(const SourceSheets& s) : s_(s) {}
    std::pair<int, int> used(const QString& sheet) override {
        const sheet::Block& b = s_.blocks.at(sheet);
        return {b.rows(), b.cols()};
    }
    void read(const QString& sheet, int first, int last, int cols, sheet::Block& out) override {
        const sheet::Block& b = s_.blocks.at(sheet);
        out.reset(std::max(0, last - first + 1), cols);
        for (int r = first; r <= std::min(last, b.rows()); ++r)
            for (int c = 1; c <= std::min(cols, b.cols()); ++c) {
                out(r - first + 1, c) = b(r, c);
                if (b.isDate(r, c)) out.setDate(r - first + 1, c, true);
            }
    }

private:
    const SourceSheets& s_;
};

class WorkbookSource : public SheetSource {
public:
    explicit WorkbookSource(sheet::Workbook& wb) : wb_(wb) {}
    std::pair<int, int> used(const QString& sheet) override {
        const auto known = used_.find(sheet);
        if (known != used_.end()) return known->second;
        const sheet::Range u = wb_.findSheet(sheet)->UsedRange();
        return used_[sheet] = {u.RowsCount(), u.ColumnsCount()};
    }
    void read(const QString& sheet, int first, int last, int cols, sheet::Block& out) override {
        if (last < first) {
            out.reset(0, cols);
            return;
        }
        sheet::Worksheet* ws = wb_.findSheet(sheet);
        ws->RangeOf(ws->Cells(first, 1), ws->Cells(last, cols)).Values(out);
    }

private:
    sheet::Workbook& wb_;
    std::map<QString, std::pair<int, int>> used_;
};

// Adds the time until it goes out of scope to one of the conversion's figures.
class Clock {
public:
    explicit Clock(qint64* sum) : sum_(sum) { t_.start(); }
    ~Clock() { if (sum_) *sum_ += t_.elapsed(); }
    Clock(const Clock&) = delete;
    Clock& operator=(const Clock&) = delete;

private:
    qint64* sum_;
    QElapsedTimer t_;
};

// ---- records ----------------------------------------------------------------------------------

// Where the records go, a part of a table at a time, in the table's order.
class RecordSink {
public:
    virtual ~RecordSink() = default;
    virtual void begin(const TableRecords& shape) = 0;
    // The first `count` records of `part`, which the sink may move out: the caller drops them.
    virtual void add(TableRecords& part, int count) = 0;
    virtual void end(const QString& table) = 0;
    // The same, the records taken out of `part`: it holds the rest afterwards, at its front.
    virtual void take(TableRecords& part, int count) {
        add(part, count);
        part.rows.erase(part.rows.begin(), part.rows.begin() + count);
        part.values.erase(part.values.begin(), part.values.begin() + std::ptrdiff_t(count) * part.width);
    }
};

// Keeps every record: the prepared tables of prepareRecords().
class KeepAll : public RecordSink {
public:
    explicit KeepAll(std::vector<TableRecords>& tables) : tables_(tables) {}
    void begin(const TableRecords& shape) override {
        TableRecords t;
        t.table = shape.table;
        t.sheet = shape.sheet;
        t.width = shape.width;
        tables_.push_back(std::move(t));
    }
    void add(TableRecords& part, int count) override {
        TableRecords& t = tables_.back();
        t.rows.insert(t.rows.end(), part.rows.begin(), part.rows.begin() + count);
        t.values.insert(t.values.end(), part.values.begin(), part.values.begin() + std::ptrdiff_t(count) * part.width);
    }
    void end(const QString&) override {}

private:
    std::vector<TableRecords>& tables_;
};

struct Builder {
    TableRecords& t;
    Variant* add(int row) {
        t.rows.push_back(row);
        t.values.resize(t.values.size() + std::size_t(t.width), Variant::null());
        return &t.values[t.values.size() - std::size_t(t.width)];
    }
};

// Where a table's rows end, and for a dated table the last dated row below.
struct Extent {
    int last = kFirstRow - 1;
    int lastDated = 0;
};

struct Context {
    SheetSource& source;
    common::AccountingSystem system;
    const CopyPlan& plan;
    RecordSink& sink;
    int blockRows;
    Times* times;
    QString refusal;
    std::vector<Fault> deriveFaults, checkFaults;   // reported in this order
    std::vector<std::pair<QString, int>> counts;
    QHash<QString, QString> categories;   // readers::codeKey of an account code -> 科目类别
    QHash<QString, QChar> auxAccounts;    // readers::codeKey of an account keeping items -> its category
    std::optional<accounting::AuxItems> auxItems;   // 项目核算表, read where an account keeps items

    void fault(const QString& sheet, int row, int column, const QString& heading, const QString& what) {
        deriveFaults.push_back({sheet, row, column, heading, what});
    }
    void read(const QString& sheet, int first, int last, int cols, sheet::Block& out) {
        Clock clock(times ? &times->read : nullptr);
        source.read(sheet, first, last, cols, out);
    }
    sheet::Block read(const QString& sheet, int first, int last, int cols) {
        sheet::Block out;
        read(sheet, first, last, cols, out);
        return out;
    }
    // The whole used area of a sheet.
    sheet::Block readAll(const QString& sheet) {
        const auto [rows, cols] = source.used(sheet);
        return read(sheet, 1, rows, cols);
    }
    // The first `count` records of `t` handed on and taken out of it.
    void handOn(TableRecords& t, int count) {
        if (count <= 0) return;
        Clock clock(times ? &times->write : nullptr);
        sink.take(t, count);
    }
};

// Scans the first columns a block at a time: the first row the stop rule ends the table at,
// and the last row with a date.
Extent extentOf(Context& cx, const TableCopy& copy) {
    const int used = cx.source.used(copy.sheet).first;
    Extent e;
    if (copy.stop == Stop::None) {
        e.last = std::max(kFirstRow - 1, used);
        return e;
    }
    const int cols = copy.stop == Stop::EmptyAOrBOrC ? 3 : 1;
    bool ended = false;
    e.last = std::max(kFirstRow - 1, used);
    sheet::Block block;
    for (int first = kFirstRow; first <= used; first += cx.blockRows) {
        const int last = std::min(used, first + cx.blockRows - 1);
        cx.read(copy.sheet, first, last, cols, block);
        const Rows b(block, first);
        for (int r = first; r <= last; ++r) {
            const bool blankA = blankAt(b, r, 1);
            if (!blankA) e.lastDated = r;
            if (!ended && (blankA || (copy.stop == Stop::EmptyAOrBOrC && (blankAt(b, r, 2) || blankAt(b, r, 3))))) {
                ended = true;
                e.last = r - 1;
            }
        }
        if (ended && copy.stop != Stop::Dated) break;
    }
    return e;
}

// The refusal of a sheet whose rows go on past an empty A: the first such row, as the
// workbook's own computations name it; empty when the rows end at the first empty A.
QString gapRefusal(Context& cx, const QString& sheetName, const Extent& e) {
    if (e.lastDated <= e.last) return QString();
    const int r = e.last + 1;
    const sheet::Block block = cx.read(sheetName, r, r, layout::vcCredit);
    const Rows b(block, r);
    bool content = false;
    for (int c = layout::vcNumber; c <= layout::vcCredit && !content; ++c) content = !blankAt(b, r, c);
    const bool amount = !blankAt(b, r, layout::vcDebit) || !blankAt(b, r, layout::vcCredit);
    const QString what = amount ? QStringLiteral("有金额") : content ? QStringLiteral("填有凭证内容") : QStringLiteral("是空行");
    return QStringLiteral("提示：%1第 %2 行%3，但日期（A%2）为空，计算已停止，没有新建账套文件。"
                          "其后第 %4 行还有凭证，请补填日期，或删除这一行后重新转换。")
        .arg(sheetName)
        .arg(r)
        .arg(what)
        .arg(e.lastDated);
}

// The last row a table copies.
int lastCopied(const TableCopy& copy, const Extent& e) { return copy.lastRow > 0 ? std::min(e.last, copy.lastRow) : e.last; }

// Every value against its column: what the database would refuse, and the whole numbers that
// it would round. Checks a table part by part, in order.
class TableCheck {
public:
    TableCheck(Context& cx, const QString& table, const QString& sheetName, const Rows& header) : cx_(cx), columns_(planTable(cx.plan, table).columns) {
        const int width = int(columns_.size());
        columnOf_.assign(std::size_t(width), 0);
        for (const TableCopy& copy : cx.plan.tables)
            if (copy.table == table)
                for (const ColumnCopy& c : copy.columns) columnOf_[std::size_t(c.field)] = c.column;
        if (cx.plan.settings && table == store::kSettingsTable)
            for (int f = 1; f <= 3; ++f) columnOf_[std::size_t(f)] = f + 1;
        headings_.resize(std::size_t(width));
        for (int f = 0; f < width; ++f) {
            const int c = columnOf_[std::size_t(f)];
            const QString h = c ? textAt(header, 2, c).trimmed() : QString();
            headings_[std::size_t(f)] = h.isEmpty() ? columns_[std::size_t(f)].name : h;
        }
        numberTexts_.resize(std::size_t(width));
        sheet_ = sheetName;
        // the amounts every reader of the database's lines takes within one limit
        amounts_.assign(std::size_t(width), false);
        if (table == store::kVoucherTable)
            for (const int f : {store::vfDebit, store::vfCredit}) amounts_[std::size_t(f)] = true;
    }

    // Records from..to-1 of t, whose cells are in b.
    void run(TableRecords& t, int from, int to, const Rows& b) {
        Clock clock(cx_.times ? &cx_.times->check : nullptr);
        for (int i = from; i < to; ++i) {
            for (int f = 0; f < t.width; ++f) {
                Variant& v = t.values[std::size_t(i) * t.width + f];
                const db::ColumnDef& col = columns_[std::size_t(f)];
                quint64 bits = 0;
                const bool numberText = col.type == db::ColumnType::Text && v.type() == vb::VarType::Double;
                if (numberText) {
                    const double n = v.number();
                    std::memcpy(&bits, &n, sizeof bits);
                    const auto known = numberTexts_[std::size_t(f)].constFind(bits);
                    if (known != numberTexts_[std::size_t(f)].constEnd()) {
                        v = *known;
                        continue;
                    }
                }
                auto fault = [&](const QString& what) {
                    cx_.checkFaults.push_back({sheet_, t.rows[std::size_t(i)], columnOf_[std::size_t(f)], headings_[std::size_t(f)], what});
                };
                if (v.isNull()) {
                    // 年 and 月 of a date that did not read are named at 日期
                    if (col.required && !(t.table == store::kVoucherTable && (f == store::vfYear || f == store::vfMonth))) fault(QStringLiteral("为空"));
                    continue;
                }
                if (v.isError()) {
                    fault(QStringLiteral("是错误值 %1").arg(layout::cellText(cellAt(b, t.rows[std::size_t(i)], columnOf_[std::size_t(f)]))));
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
                    // a date the file can keep is a day of the calendar (the write would overflow)
                    if (col.type == db::ColumnType::Date && !c.isNull()) vb::Year(c.number());
                    if (amounts_[std::size_t(f)] && c.isNumber() && !common::voucherAmountFits(c.number())) {
                        fault(common::voucherAmountRangeText());
                        continue;
                    }
                    if (numberText) numberTexts_[std::size_t(f)].insert(bits, c);
                    v = c;
                } catch (const vb::VbError&) {
                    // a number no date or field can hold (1E+9 as a date overflows the calendar)
                    fault(col.type == db::ColumnType::Date ? layout::dateRangeText() : QStringLiteral("超出可计算的范围"));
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

private:
    Context& cx_;
    const std::vector<db::ColumnDef>& columns_;
    std::vector<int> columnOf_;
    std::vector<QString> headings_;
    // numbers into text fields (account codes on every line) get their text once each
    std::vector<QHash<quint64, Variant>> numberTexts_;
    QString sheet_;
    std::vector<bool> amounts_;
};

// The same voucher: year, month and 凭证号 alike.
struct VoucherKey {
    int year = 0, month = 0;
    QString number;
    bool operator==(const VoucherKey& o) const { return year == o.year && month == o.month && number == o.number; }
};

// The closing mark of a voucher, decided line by line: small enterprises mark the vouchers
// with a 本年利润 line; non-profit sets (BySystem) the vouchers naming 限定性净资产 whose
// lines are all 损益类 or 权益类, at least one 损益类 (the transfer between the two net
// assets, 权益类 lines alone, is no closing: the activity statement shows it on a line of its
// own). The net-asset scan ends at the first empty 科目代码.
class ClosingMarks {
public:
    explicit ClosingMarks(const Context& cx) : cx_(cx) {
        const bool se = cx.system == common::AccountingSystem::SmallEnterprise, np = cx.system == common::AccountingSystem::NonProfit;
        on_ = cx.plan.closing != ClosingRule::None && (se || np) && !(cx.plan.closing == ClosingRule::ProfitOnly && !se);
        nonProfit_ = np;
    }
    bool on() const { return on_; }
    void startVoucher() { mark_ = trigger_ = profitLine_ = false, allowed_ = true; }
    void line(const Rows& b, int r) {
        if (!nonProfit_) {
            mark_ = mark_ || textAt(b, r, layout::vcName) == QStringLiteral("本年利润");
            return;
        }
        blankCode_ = blankCode_ || blankAt(b, r, layout::vcCode);
        trigger_ = trigger_ || (!blankCode_ && textAt(b, r, layout::vcName).contains(QStringLiteral("限定性净资产")));
        if (!allowed_) return;
        const QString category = cx_.categories.value(readers::codeKey(cellAt(b, r, layout::vcCode)));
        const bool profit = category.contains(QStringLiteral("损益类"));
        profitLine_ = profitLine_ || profit;
        allowed_ = profit || category == QStringLiteral("权益类");
    }
    bool marked() const { return nonProfit_ ? trigger_ && allowed_ && profitLine_ : mark_; }

private:
    const Context& cx_;
    bool on_ = false, nonProfit_ = false, blankCode_ = false;
    bool mark_ = false, trigger_ = false, profitLine_ = false, allowed_ = true;
};

// 凭证表 a block of rows at a time: each block's records are built, derived and checked, and
// handed on up to the voucher still open at its end, whose closing mark its next lines decide.
void streamVouchers(Context& cx, const TableCopy& copy, const Extent& extent) {
    const int last = lastCopied(copy, extent);
    TableRecords t;
    t.table = copy.table;
    t.sheet = copy.sheet;
    t.width = int(planTable(cx.plan, copy.table).columns.size());
    int cols = std::max({layout::vcNumber, layout::vcName, layout::vcCode, layout::vcDebit, layout::vcCredit});
    for (const ColumnCopy& c : copy.columns) cols = std::max(cols, c.column);
    cols = std::min(cols, cx.source.used(copy.sheet).second);
    const sheet::Block headerBlock = cx.read(copy.sheet, 1, 2, cols);
    const Rows header(headerBlock);
    const QString heading = textAt(header, 2, 2).isEmpty() ? QStringLiteral("凭证号") : textAt(header, 2, 2);
    const QString itemHeading = textAt(header, 2, layout::vcItem).isEmpty() ? QStringLiteral("核算项目") : textAt(header, 2, layout::vcItem);
    TableCheck check(cx, copy.table, copy.sheet, header);
    const db::ColumnDef& dateColumn = store::accountSetTable(store::kVoucherTable).columns[store::vfDate];
    const Variant closing = db::coerce(planTable(cx.plan, copy.table).columns[store::vfProfitClosing], Variant(1));
    std::vector<int> columnOf(std::size_t(t.width), 0);
    for (const ColumnCopy& c : copy.columns) columnOf[std::size_t(c.field)] = c.column;
    ClosingMarks marks(cx);
    cx.sink.begin(t);

    VoucherKey previous;
    VoucherKey openKey;                          // the voucher still open, from record `open`
    int previousLine = 0, open = 0, total = 0;
    const std::size_t blockValues = std::size_t(std::min(cx.blockRows, std::max(0, last - kFirstRow + 1))) * std::size_t(t.width);
    t.values.reserve(blockValues);
    auto closeVoucher = [&](int end) {
        if (marks.on() && marks.marked())
            for (int i = open; i < end; ++i) t.values[std::size_t(i) * t.width + store::vfProfitClosing] = closing;
    };
    sheet::Block block;
    for (int first = kFirstRow; first <= last; first += cx.blockRows) {
        const int blockLast = std::min(last, first + cx.blockRows - 1);
        cx.read(copy.sheet, first, blockLast, cols, block);
        const Rows b(block, first);
        const int from = t.count();
        std::vector<VoucherKey> keys;
        keys.reserve(std::size_t(blockLast - first + 1));
        {
            Clock clock(cx.times ? &cx.times->derive : nullptr);
            for (int r = first; r <= blockLast; ++r) {
                t.rows.push_back(r);
                for (int column : columnOf) t.values.push_back(column ? valueAt(b, r, column) : Variant::null());
                Variant* rec = &t.values[t.values.size() - std::size_t(t.width)];
                for (int field : copy.rowNumbers) rec[field] = Variant(r - 2);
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
                // an account that keeps items takes one of them or none: any other adds to no item row
                if (cx.auxItems)
                    if (const auto account = cx.auxAccounts.constFind(readers::codeKey(cellAt(b, r, layout::vcCode)));
                        account != cx.auxAccounts.cend()) {
                        const QString item = readers::codeText(cellAt(b, r, layout::vcItem));
                        if (const accounting::ItemFault f = cx.auxItems->judge(*account, item); f != accounting::ItemFault::None)
                            cx.fault(copy.sheet, r, layout::vcItem, itemHeading,
                                     accounting::itemFaultText(f, item, readers::codeText(cellAt(b, r, layout::vcCode)).trimmed(), *account));
                    }
                const bool sameAsAbove = r > kFirstRow && previous == key;
                previousLine = sameAsAbove ? previousLine + 1 : 1;
                rec[store::vfLine] = Variant(previousLine);
                previous = key;
                keys.push_back(std::move(key));
            }
        }
        check.run(t, from, t.count(), b);
        if (marks.on()) {
            Clock clock(cx.times ? &cx.times->derive : nullptr);
            for (int r = first; r <= blockLast; ++r) {
                const int i = from + (r - first);
                const VoucherKey& key = keys[std::size_t(r - first)];
                if (r == kFirstRow || !(key == openKey)) {
                    closeVoucher(i);
                    open = i;
                    openKey = key;
                    marks.startVoucher();
                }
                marks.line(b, r);
            }
        } else {
            open = t.count();
        }
        // hand on everything before the open voucher and keep that one
        total += open;
        cx.handOn(t, open);
        open = 0;
    }
    closeVoucher(t.count());
    total += t.count();
    cx.handOn(t, t.count());
    {
        Clock clock(cx.times ? &cx.times->write : nullptr);
        cx.sink.end(t.table);
    }
    cx.counts.push_back({t.table, total});
}

// 排序代码 and the full names of a tree sheet (codes in A, levels in B, names in C) at
// `sortField` and the two fields after it; a row's tree level is its B plus `levelShift`.
void deriveTree(const Rows& b, TableRecords& t, int last, int levelShift, int sortField) {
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

void deriveAccount(const Rows& b, TableRecords& t, int last) {
    // 是否辅助核算科目 and 辅助核算类别 both or none
    for (int r = kFirstRow; r <= last; ++r)
        if (blankAt(b, r, 6) || blankAt(b, r, 7)) {
            Variant* rec = &t.values[std::size_t(r - kFirstRow) * t.width];
            rec[5] = rec[6] = Variant::null();
        }
    deriveTree(b, t, last, 0, 29);
}

// An item's level is one less than its sheet level, so the categories get no full name.
void deriveItem(const Rows& b, TableRecords& t, int last) { deriveTree(b, t, last, -1, 4); }

void deriveItemOpening(const Rows& b, TableRecords& t, int last) {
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
void checkAccountCodes(Context& cx, const Rows& b, int last) {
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
            if (const std::optional<QChar> category = accounting::auxCategory(textAt(b, r, layout::ccAuxClass)))
                cx.auxAccounts.insert(key, *category);
            continue;
        }
        if (++count <= kMaxListedFaults) lines << line;
    }
    if (count == 0) return;
    QString text = QStringLiteral("错误提示：  程序在运行过程中发现以下错误，请检查确认后处理：\n") + lines.join(QLatin1Char('\n'));
    if (count > kMaxListedFaults) text += QStringLiteral("\n…… 共 %1 处。").arg(count);
    cx.refusal = text + QStringLiteral("\n没有新建账套文件。\n") + checkAdvice();
}


// Checks a table built whole (its cells in `cells`; none for the tables no sheet fills) and
// hands it on.
void finishTable(Context& cx, TableRecords& t, const Rows* cells) {
    if (cells) TableCheck(cx, t.table, t.sheet, *cells).run(t, 0, t.count(), *cells);
    cx.sink.begin(t);
    const int count = t.count();
    cx.handOn(t, count);
    {
        Clock clock(cx.times ? &cx.times->write : nullptr);
        cx.sink.end(t.table);
    }
    cx.counts.push_back({t.table, count});
}

// A table of one of the smaller sheets, read whole: the trees' full names need all its rows.
void copyTable(Context& cx, const TableCopy& copy, const Extent& extent) {
    const sheet::Block block = cx.readAll(copy.sheet);
    const Rows b(block);
    TableRecords t;
    t.table = copy.table;
    t.sheet = copy.sheet;
    t.width = int(planTable(cx.plan, copy.table).columns.size());
    const int last = lastCopied(copy, extent);
    {
        Clock clock(cx.times ? &cx.times->derive : nullptr);
        const int count = std::max(0, last - kFirstRow + 1);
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
        case Derive::Account: deriveAccount(b, t, last); break;
        case Derive::Item: deriveItem(b, t, last); break;
        case Derive::ItemOpening: deriveItemOpening(b, t, last); break;
        case Derive::AccountTree: deriveTree(b, t, last, 0, 29); break;
        case Derive::Voucher:   // streamed
        case Derive::None: break;
        }
    }
    finishTable(cx, t, &b);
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
    const sheet::Block block = cx.readAll(layout::kSettingsSheet);
    const Rows b(block);
    TableRecords t;
    t.table = store::kSettingsTable;
    t.sheet = layout::kSettingsSheet;
    t.width = 4;
    Builder add{t};
    for (int n = 1; n <= kSettingsRecords; ++n) {
        const int r = n + 2;
        Variant* rec = add.add(r);
        rec[0] = Variant(n);
        for (int c = 2; c <= 4; ++c) rec[c - 1] = r <= block.rows() ? valueAt(b, r, c) : Variant(QString());
        if (n == 52) rec[2] = databaseSystemSetting(cx.system, rec[2]);
    }
    finishTable(cx, t, &b);
}

void addSummaries(Context& cx) {
    TableRecords t;
    t.table = store::kSummaryTable;
    t.width = 5;
    Builder add{t};
    for (const auto& [number, text] : copiedSummaries()) {
        Variant* rec = add.add(0);
        rec[0] = Variant(number);
        rec[1] = Variant(text);
    }
    finishTable(cx, t, nullptr);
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
    finishTable(cx, t, nullptr);
}

// Every value against its column: what the database would refuse, and the whole numbers that

// The whole copy: the whole-book refusals first, then every table in the plan's order.
void copyAll(Context& cx) {
    std::map<const TableCopy*, Extent> extents;
    auto extent = [&](const TableCopy& copy) -> const Extent& {
        const auto known = extents.find(&copy);
        return known != extents.end() ? known->second : extents[&copy] = extentOf(cx, copy);
    };
    // the chart's codes come first: the closing marks of non-profit sets look them up
    for (const TableCopy& copy : cx.plan.tables)
        if (copy.derive == Derive::Account) {
            const sheet::Block block = cx.readAll(copy.sheet);
            checkAccountCodes(cx, Rows(block), extent(copy).last);
        }
    if (!cx.refusal.isEmpty()) return;
    // the items the lines' items are held to, where an account keeps items
    if (!cx.auxAccounts.isEmpty())
        for (const TableCopy& copy : cx.plan.tables)
            if (copy.derive == Derive::Item) cx.auxItems.emplace(readers::auxItems(cx.readAll(copy.sheet), extent(copy).last));
    for (const TableCopy& copy : cx.plan.tables)
        if (copy.stop == Stop::Dated) {
            cx.refusal = gapRefusal(cx, copy.sheet, extent(copy));
            if (!cx.refusal.isEmpty()) return;
        }
    for (const TableCopy& copy : cx.plan.tables) {
        if (copy.derive == Derive::Voucher) streamVouchers(cx, copy, extent(copy));
        else copyTable(cx, copy, extent(copy));
    }
    if (cx.plan.settings) copySettings(cx);
    if (cx.plan.summaries) addSummaries(cx);
    if (cx.plan.templates) addTemplates(cx);
}

// Writes what it is handed into the new file, until the copy meets a value it refuses: the
// check goes on to name every fault, and the file is then abandoned. A write that fails is
// kept to be reported once the checks have found nothing.
class DatabaseSink : public RecordSink {
public:
    DatabaseSink(db::Connection& c, const TableWritten& written, const std::function<bool()>& refused)
        : c_(c), written_(written), refused_(refused) {
        guard([&] { c_.createTables(store::accountSetTables()); });
    }
    void begin(const TableRecords& shape) override {
        if (writing()) guard([&] { add_ = std::make_unique<db::Appender>(c_, shape.table); });
    }
    void add(TableRecords& part, int count) override {
        if (!writing()) return;
        guard([&] {
            for (int i = 0; i < count; ++i) add_->add(&part.values[std::size_t(i) * part.width], std::size_t(part.width));
        });
    }
    void end(const QString& table) override {
        if (writing()) guard([&] {
            if (written_) written_(table);
        });
        add_.reset();
    }
    // Throws the write's failure, if any.
    void finish() const {
        if (error_) std::rethrow_exception(error_);
    }

private:
    bool writing() const { return !error_ && !refused_(); }
    void guard(const std::function<void()>& step) {
        try {
            step();
        } catch (...) {
            error_ = std::current_exception();
        }
    }
    db::Connection& c_;
    const TableWritten& written_;
    std::function<bool()> refused_;
    std::unique_ptr<db::Appender> add_;
    std::exception_ptr error_;
};

// Hands on nothing: the checks alone.
class Discard : public RecordSink {
public:
    void begin(const TableRecords&) override {}
    void add(TableRecords&, int) override {}
    void end(const QString&) override {}
};

// Carries what the reading thread hands on to the thread that writes it, so that the next
// block is read, derived and checked while the file's connection, which stays on one thread,
// writes the last one. Each step keeps whether the copy was refused when it was handed on.
class Handoff : public RecordSink {
public:
    explicit Handoff(std::function<bool()> refused) : refused_(std::move(refused)) {}

    void begin(const TableRecords& shape) override {
        Step s = fresh(Step::Begin);
        s.part.table = shape.table;
        s.part.sheet = shape.sheet;
        s.part.width = shape.width;
        push(std::move(s));
    }
    void add(TableRecords& part, int count) override {
        Step s = fresh(Step::Add);
        s.part.table = part.table;
        s.part.width = part.width;
        s.count = count;
        s.part.rows.assign(part.rows.begin(), part.rows.begin() + count);
        const auto values = part.values.begin();
        s.part.values.assign(std::make_move_iterator(values), std::make_move_iterator(values + std::ptrdiff_t(count) * part.width));
        push(std::move(s));
    }
    // The block's buffers change hands instead of its records being moved one by one (a
    // block of lines is megabytes): the reader goes on in a spare pair, the few records after
    // `count` (the voucher still open) moved back into it.
    void take(TableRecords& part, int count) override {
        Step s = fresh(Step::Add);
        s.part.table = part.table;
        s.part.width = part.width;
        s.count = count;
        std::swap(s.part.rows, part.rows);
        std::swap(s.part.values, part.values);
        part.rows.reserve(s.part.rows.capacity());
        part.values.reserve(s.part.values.capacity());
        part.rows.assign(s.part.rows.begin() + count, s.part.rows.end());
        const auto rest = s.part.values.begin() + std::ptrdiff_t(count) * part.width;
        part.values.assign(std::make_move_iterator(rest), std::make_move_iterator(s.part.values.end()));
        s.part.rows.resize(std::size_t(count));
        s.part.values.erase(rest, s.part.values.end());
        push(std::move(s));
    }
    void end(const QString& table) override {
        Step s = fresh(Step::End);
        s.part.table = table;
        push(std::move(s));
    }
    // The reading side has no more.
    void close() { push(fresh(Step::Done)); }
    // The writing side stops taking: the reader runs on without handing on.
    void cancel() {
        std::lock_guard lock(m_);
        cancelled_ = true;
        room_.notify_all();
    }

    // On the writing thread: every step into `sink`, until the reading side closes.
    void drain(RecordSink& sink, bool* refused) {
        for (;;) {
            Step s;
            {
                std::unique_lock lock(m_);
                ready_.wait(lock, [&] { return !steps_.empty(); });
                s = std::move(steps_.front());
                steps_.pop_front();
                room_.notify_one();
            }
            *refused = s.refused;
            switch (s.kind) {
            case Step::Begin: sink.begin(s.part); break;
            case Step::Add: sink.add(s.part, s.count); break;
            case Step::End: sink.end(s.part.table); break;
            case Step::Done: return;
            }
            if (s.kind == Step::Add) {
                // the buffers go back to the reader: the next block fills pages already touched
                s.part.rows.clear();
                s.part.values.clear();
                std::lock_guard lock(m_);
                spare_.push_back(std::move(s.part));
            }
        }
    }

private:
    struct Step {
        enum Kind { Begin, Add, End, Done } kind = Done;
        bool refused = false;
        int count = 0;
        TableRecords part;
    };
    // a few blocks in flight keep both threads busy without holding much
    static constexpr std::size_t kDepth = 3;

    Step fresh(Step::Kind kind) {
        Step s;
        s.kind = kind;
        s.refused = kind != Step::Done && refused_();
        if (kind == Step::Add) {
            std::lock_guard lock(m_);
            if (!spare_.empty()) {
                s.part = std::move(spare_.back());
                spare_.pop_back();
            }
        }
        return s;
    }
    void push(Step s) {
        std::unique_lock lock(m_);
        room_.wait(lock, [&] { return cancelled_ || steps_.size() < kDepth; });
        if (cancelled_) return;
        steps_.push_back(std::move(s));
        ready_.notify_one();
    }

    std::function<bool()> refused_;
    std::mutex m_;
    std::condition_variable ready_, room_;
    std::deque<Step> steps_;
    std::vector<TableRecords> spare_;
    bool cancelled_ = false;
};

// Runs the reading side on its own thread; the writer waits for it on every way out.
class Reader {
public:
    Reader(Handoff& handoff, const std::function<void()>& run) : handoff_(handoff), thread_([&handoff, run] {
        run();
        handoff.close();
    }) {}
    ~Reader() {
        handoff_.cancel();
        thread_.join();
    }
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;

private:
    Handoff& handoff_;
    std::thread thread_;
};

// Sorts of an index build spread over a few threads; SQLite only does so when the rows are
// sorted in several runs, which the smaller cache asks for (the table's pages are written by
// then). The file's content is the same.
void buildVoucherIndexes(db::Connection& c) {
    c.execute(QStringLiteral("PRAGMA threads=%1").arg(std::clamp(QThread::idealThreadCount(), 1, 4)));
    c.execute(QStringLiteral("PRAGMA cache_size=-4096"));
    store::addVoucherIndexes(c);
}

void collect(Context& cx, Prepared& out) {
    out.refusal = cx.refusal;
    out.faults = std::move(cx.deriveFaults);
    out.faults.insert(out.faults.end(), cx.checkFaults.begin(), cx.checkFaults.end());
}

// Thrown out of the new file's build when the copy is refused: the file is abandoned.
struct Abandoned {};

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

namespace {
QString missingSheet(sheet::Workbook& workbook, const CopyPlan& plan) {
    for (const QString& name : sheetsOf(plan))
        if (!workbook.findSheet(name))
            return QStringLiteral("账套文件中找不到工作表“%1”，没有新建账套文件。请检查账套文件是否完整。").arg(name);
    return QString();
}
} // namespace

QString readSheets(sheet::Workbook& workbook, const CopyPlan& plan, SourceSheets* out) {
    if (QString missing = missingSheet(workbook, plan); !missing.isEmpty()) return missing;
    for (const QString& name : sheetsOf(plan)) out->blocks[name] = workbook.findSheet(name)->UsedRange().Values();
    return QString();
}

Prepared prepareRecords(const SourceSheets& sheets, common::AccountingSystem system, const CopyPlan& plan, Times* times, int blockRows) {
    Prepared out;
    BlockSource source(sheets);
    KeepAll keep(out.tables);
    Context cx{source, system, plan, keep, std::max(1, blockRows), times, {}, {}, {}, {}, {}, {}, {}};
    copyAll(cx);
    collect(cx, out);
    return out;
}

const std::vector<std::pair<int, QString>>& copiedSummaries() {
    static const std::vector<std::pair<int, QString>> rows = {
        {1, QStringLiteral("银行支现金")},   {2, QStringLiteral("报销饭费")},    {3, QStringLiteral("收到销售款")},
        {4, QStringLiteral("销售商品")},     {5, QStringLiteral("办公用品费用")}, {6, QStringLiteral("付5月份工资")},
        {8, QStringLiteral("银行手续费")},   {10, QStringLiteral("付广告宣传费用")}};
    return rows;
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
        buildVoucherIndexes(c);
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


Outcome convertWorkbook(sheet::Workbook& workbook, int systemCode, const QString& path, const TableWritten& written, int blockRows) {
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
    o.message = missingSheet(workbook, plan);
    if (!o.message.isEmpty()) return o;
    WorkbookSource source(workbook);
    blockRows = std::max(1, blockRows);
    // The rows are read, checked and written a block at a time into the file being built; a
    // refused row abandons it, so the refusals and their precedence stay those of a copy that
    // checks everything before it writes.
    Prepared prepared;
    std::exception_ptr copyFailure;   // the copy's own failure, not the file's
    bool filling = false;
    auto failure = [&](const QString& why) { return QStringLiteral("新建账套文件“%1”没有完成，没有留下文件：%2").arg(path, why); };
    try {
        db::Connection::build(path, [&](db::Connection& c) {
            filling = true;
            db::Transaction tx(c);
            Context* running = nullptr;
            bool refused = false;
            DatabaseSink sink(c, written, [&] { return refused; });
            Handoff handoff([&] { return running && (!running->refusal.isEmpty() || !running->deriveFaults.empty() || !running->checkFaults.empty()); });
            Context cx{source, system, plan, handoff, blockRows, &o.times, {}, {}, {}, {}, {}, {}, {}};
            running = &cx;
            {
                const Reader reader(handoff, [&] {
                    try {
                        copyAll(cx);
                    } catch (...) {
                        copyFailure = std::current_exception();
                    }
                });
                handoff.drain(sink, &refused);
            }
            if (copyFailure) throw Abandoned{};
            collect(cx, prepared);
            if (!prepared.ok()) throw Abandoned{};
            o.counts = std::move(cx.counts);
            sink.finish();
            Clock clock(&o.times.write);
            // the index is built once over the copied lines instead of row by row
            buildVoucherIndexes(c);
            tx.commit();
        });
    } catch (const Abandoned&) {
        if (copyFailure) std::rethrow_exception(copyFailure);
        o.counts.clear();
        o.message = faultMessage(prepared);
        return o;
    } catch (const std::exception& e) {
        o.counts.clear();
        const db::Error* dbError = dynamic_cast<const db::Error*>(&e);
        if (dynamic_cast<const db::LeftBehindError*>(&e))
            // a temporary stayed beside it: the message names it, never "no file left"
            o.message = QStringLiteral("新建账套文件“%1”没有完成，没有写出这个文件：%2").arg(path, dbError->message());
        else
            o.message = failure(dbError ? dbError->message() : QString::fromUtf8(e.what()));
        if (!filling) {
            // the file could not even be started: a refused row still comes first
            Discard none;
            Context cx{source, system, plan, none, blockRows, nullptr, {}, {}, {}, {}, {}, {}, {}};
            copyAll(cx);
            collect(cx, prepared);
            if (!prepared.ok()) o.message = faultMessage(prepared);
        }
        return o;
    }
    o.ok = true;
    o.leftBehind = leftBehind(workbook);
    return o;
}

QString leftBehind(sheet::Workbook& workbook) {
    QStringList parts;
    if (sheet::Worksheet* ws = workbook.findSheet(layout::kFixedAssetSheet)) {
        const layout::AssetRegister held = layout::readAssetRegister(*ws);
        QStringList what;
        if (!held.rows.empty()) what << QStringLiteral("%1 项资产").arg(held.rows.size());
        if (!held.date.isEmpty())
            what << QStringLiteral("折旧计提日期 %1").arg(ws->Cells(layout::kAssetDateRow, layout::kAssetDateColumn).Text().trimmed());
        if (!what.isEmpty()) parts << QStringLiteral("%1（%2）").arg(layout::kFixedAssetSheet, what.join(QStringLiteral("、")));
    }
    // rows with anything in the given columns, from `first` down to the row above `end`
    auto rowsHeld = [](const sheet::Worksheet& ws, int first, int end, int firstColumn, int lastColumn) {
        int n = 0;
        for (int r = first; r < end; ++r) {
            bool any = false;
            for (int c = firstColumn; c <= lastColumn && !any; ++c) any = !layout::isBlank(ws.valueAt(r, c));
            n += any ? 1 : 0;
        }
        return n;
    };
    if (const sheet::Worksheet* ws = workbook.findSheet(layout::kMemoSheet)) {
        const int n = rowsHeld(*ws, kFirstRow, ws->cells.maxRow() + 1, 1, kMemoColumns);
        if (n > 0) parts << QStringLiteral("%1（%2 条记录）").arg(layout::kMemoSheet).arg(n);
    }
    if (const sheet::Worksheet* ws = workbook.findSheet(layout::kAllocationSheet)) {
        // the rows down to 合计; A numbers the rows of a new sheet already
        int end = ws->cells.maxRow() + 1;
        for (int r = layout::kAllocationFirstRow; r < end; ++r)
            if (layout::cellText(ws->valueAt(r, layout::acItem)).trimmed() == QStringLiteral("合计")) end = r;
        const int n = rowsHeld(*ws, layout::kAllocationFirstRow, end, layout::acItem, layout::acColumnCount);
        if (n > 0) parts << QStringLiteral("%1（%2 项）").arg(layout::kAllocationSheet).arg(n);
    }
    if (parts.isEmpty()) return QString();
    return QStringLiteral("注意：数据库格式的账套没有%1，这些内容没有复制到新账套文件，仍保留在原Excel账套文件中。")
        .arg(parts.join(QStringLiteral("、")));
}

} // namespace convert
