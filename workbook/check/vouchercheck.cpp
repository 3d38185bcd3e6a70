// 数据检查2: the data check of 凭证表. The tests read the sheet's block as they walk it; the codes
// and amounts are tidied on the sheet only after them, so the lines are tested as typed. A sweep
// over the stored cells, on several threads, first sets aside the lines no test would speak of,
// so that the walk meets only the others.

#include "workbook/check/voucher.h"

#include "accounting/auxitems.h"
#include "common/accountingsystem.h"
#include "platform/sheet/model.h"
#include "platform/sheet/package.h"
#include "platform/ui/core/errortrap.h"
#include "workbook/check/rules.h"
#include "workbook/check/voucherblock.h"
#include "sheetlayout/cells.h"
#include "sheetlayout/layout.h"
#include "sheetlayout/readers/cells.h"
#include "sheetlayout/readers/chart.h"

#include <QHash>
#include <algorithm>
#include <bit>
#include <cmath>
#include <optional>
#include <unordered_map>
#include <utility>

namespace check {

namespace {

using sheet::Area;
using sheet::CellValue;
using sheet::Worksheet;
namespace L = layout;

// How far the neighbour scans of the auxiliary-item test and of the closing vouchers reach.
constexpr int kItemScan = 500;
constexpr int kProfitScan = 800;
constexpr int kNetAssetScan = 200;

const QString kProfitAccount = QStringLiteral("本年利润");

QString num(int n) { return QString::number(n); }
QString crlf() { return vb::vbCrLf(); }

// A code as the sheet should hold it: "," and " " gone; a number when it is all digits, without
// a leading zero and of at most 15 digits; otherwise the text.
CellValue tidyCode(const QString& typed) {
    QString t = typed;
    t.remove(QLatin1Char(',')).remove(QLatin1Char(' '));
    if (readers::numberCode(t)) return CellValue::number(t.toDouble());
    return t.isEmpty() ? CellValue() : CellValue::text(t);
}

bool isAssetSide(const QString& category) {
    return category == QStringLiteral("资产类") || category == QStringLiteral("负债类") || category == QStringLiteral("成本类");
}

const QString kItemRequired = QStringLiteral("是");
const QString kRestrictedNetAssets = QStringLiteral("限定性净资产");
const QString kFreeNetAssets = QStringLiteral("非限定性净资产");

// What the tests need of a leaf account of 科目设置表.
struct Leaf {
    QString category, auxFlag;
    std::optional<QChar> auxCategory;   // of 辅助核算类别: the items the account keeps
    bool itemRequired = false;          // auxFlag is "是"
};

// The leaves whose code key is a whole number of 1 to 15 digits, by that number: codeKey of a
// whole number is its digits, so a line's number code finds its leaf here without being
// printed. Read only once made, by any number of threads.
class LeafNumbers {
public:
    explicit LeafNumbers(const QHash<QString, Leaf>& leaves) {
        std::size_t size = 16;
        while (size < 2 * std::size_t(leaves.size())) size *= 2;
        slots_.assign(size, Slot{});
        for (auto it = leaves.cbegin(); it != leaves.cend(); ++it) {
            const QString& key = it.key();
            if (key.size() > 15 || !readers::allDigits(key) || key.at(0) == QLatin1Char('0')) continue;
            Slot* s = &slots_[place(key.toDouble())];
            while (s->leaf) s = &slots_[(std::size_t(s - slots_.data()) + 1) & (slots_.size() - 1)];
            *s = {key.toDouble(), &*it};
        }
    }
    // The numbers the table answers for.
    static bool covers(double d) { return d >= 1 && d < 1e15 && d == std::floor(d); }
    const Leaf* find(double d) const {
        for (std::size_t i = place(d);; i = (i + 1) & (slots_.size() - 1)) {
            const Slot& s = slots_[i];
            if (!s.leaf || s.number == d) return s.leaf;
        }
    }

private:
    struct Slot {
        double number = 0;
        const Leaf* leaf = nullptr;
    };
    std::size_t place(double d) const {
        return std::size_t((std::bit_cast<quint64>(d) * 0x9E3779B97F4A7C15ull) >> 32) & (slots_.size() - 1);
    }
    std::vector<Slot> slots_;
};

// The lines a chunk of the sweep hands on.
struct SweepPart {
    std::vector<int> suspects;   // rows whose tests may find something
    std::vector<int> named;      // rows of 本年利润 or a net-asset account in E
    bool late = false;           // a date of column A rounds to the next day
};

// The tests of a line that say nothing, made on the stored cells (StoredRows) without the
// block: a line they all pass is quiet, any other (and any the sweep cannot judge for
// certain) is tested by the step itself. One per chunk of lines: its memos are its own, so
// that chunks run on several threads.
class QuietLines {
public:
    QuietLines(const StoredRows& rows, const QHash<QString, Leaf>& leaves, const LeafNumbers& numbers, const accounting::AuxItems& items)
        : rows_(rows), leaves_(leaves), leafNumbers_(numbers), items_(items) {}

    // Whether rowTests(r) says nothing, r from row 3: c holds its cells of A to Q, `above` the
    // date cell of the row above it.
    bool quiet(int r, const sheet::Cell* const* c, const sheet::Cell* above) {
        auto at = [&](int col) { return c[col - 1]; };
        for (int col : {int(L::vcDate), int(L::vcNumber), int(L::vcSummary), int(L::vcName)})
            if (rows_.blank(at(col))) return false;
        const Leaf* leaf = leafOf(at(L::vcCode));
        if (!leaf || !amountsQuiet(at(L::vcDebit), at(L::vcCredit))) return false;
        for (int col = L::vcDebit; col <= L::vcCashFlow; ++col)
            if (!numeric(at(col))) return false;
        return itemQuiet(*leaf, at(L::vcItem)) && datesQuiet(r, at(L::vcDate), above);
    }

private:
    // What a text of the code or a numeric column reads as.
    struct TextFacts {
        bool numeric = false;            // IsNumeric
        std::optional<double> leading;   // the amount's Val, rounded to cents; none on overflow
        const Leaf* leaf = nullptr;      // as a code
    };
    const TextFacts& facts(const sheet::Cell& cell) {
        auto it = texts_.find(cell.str);
        if (it != texts_.end()) return it->second;
        const QString t = rows_.text(cell).toString();
        TextFacts f;
        f.numeric = vb::IsNumeric(vb::Variant(t));
        try {
            f.leading = vb::Round(vb::Val(t), 2);
        } catch (const vb::VbError&) {
        }
        const auto leaf = leaves_.constFind(readers::codeKey(t));
        f.leaf = leaf == leaves_.constEnd() ? nullptr : &*leaf;
        return texts_.emplace(cell.str, f).first->second;
    }

    // The leaf account of a code the code tests pass (not blank, numeric); null for any other.
    const Leaf* leafOf(const sheet::Cell* code) {
        if (rows_.blank(code)) return nullptr;
        if (code->type == sheet::CellType::String) {
            const TextFacts& f = facts(*code);
            return f.numeric ? f.leaf : nullptr;
        }
        if (code->type != sheet::CellType::Number || rows_.isDate(*code)) return nullptr;
        if (LeafNumbers::covers(code->num)) return leafNumbers_.find(code->num);
        auto known = numbers_.find(code->num);
        if (known == numbers_.end()) {
            const auto it = leaves_.constFind(readers::codeKey(CellValue::number(code->num)));
            known = numbers_.emplace(code->num, it == leaves_.constEnd() ? nullptr : &*it).first;
        }
        return known->second;
    }

    // leadingAmount of a cell; false for one the sweep leaves to the step (a date, an error, a
    // truth value).
    bool leading(const sheet::Cell* cell, std::optional<double>* out) {
        if (!cell || cell->type == sheet::CellType::Empty) {
            *out = 0.0;   // Val("")
            return true;
        }
        if (cell->type == sheet::CellType::Number && !rows_.isDate(*cell)) {
            *out = vb::Round(cell->num, 2);
            return true;
        }
        if (cell->type != sheet::CellType::String) return false;
        *out = facts(*cell).leading;
        return true;
    }

    bool amountsQuiet(const sheet::Cell* f, const sheet::Cell* g) {
        std::optional<double> fv, gv;
        if (!leading(f, &fv) || !leading(g, &gv) || !fv || !gv) return false;
        return !((rows_.blank(f) || *fv == 0) && (*gv == 0 || rows_.blank(g)));
    }

    bool numeric(const sheet::Cell* cell) {
        if (rows_.blank(cell)) return true;
        switch (cell->type) {
        case sheet::CellType::Number: return !rows_.isDate(*cell);
        case sheet::CellType::String: return facts(*cell).numeric;
        case sheet::CellType::Boolean: return true;
        default: return false;
        }
    }

    // The item of a line of a leaf account: a blank one where the account needs one is left
    // to the step (a 本年利润 line of its voucher lets it pass).
    bool itemQuiet(const Leaf& leaf, const sheet::Cell* item) {
        if (rows_.blank(item)) return !leaf.itemRequired;
        if (item->type != sheet::CellType::String && item->type != sheet::CellType::Number) return false;
        const bool text = item->type == sheet::CellType::String;
        const ItemKey key{leaf.auxCategory.has_value(), leaf.auxCategory.value_or(QChar()).unicode(), text,
                          text ? quint64(item->str) : std::bit_cast<quint64>(item->num)};
        auto it = judged_.find(key);
        if (it == judged_.end()) {
            const QString text = key.text ? rows_.text(*item).toString() : readers::codeText(CellValue::number(item->num));
            it = judged_.emplace(key, items_.judge(leaf.auxCategory, text) == accounting::ItemFault::None).first;
        }
        return it->second;
    }

    bool yearMonth(double d, int* y, int* m) {
        if (d >= 0 && d < 1e7 && std::floor(d) == lastDay_) {
            *y = lastYear_;
            *m = lastMonth_;
            return true;
        }
        if (!numberYearMonth(d, y, m)) return false;
        if (d >= 0 && d < 1e7) {
            lastDay_ = std::floor(d);
            lastYear_ = *y;
            lastMonth_ = *m;
        }
        return true;
    }

    // dateOrder(r): the line above holds a whole date of years 1000-9999, this line's date is
    // a number, and neither year nor month goes back.
    bool datesQuiet(int r, const sheet::Cell* date, const sheet::Cell* above) {
        if (r <= L::kFirstDataRow) return true;
        if (!above || !rows_.isDate(*above) || date->type != sheet::CellType::Number) return false;
        const double a = rows_.number(*above);
        int ya = 0, ma = 0, y = 0, m = 0;
        if (a != std::floor(a) || !yearMonth(a, &ya, &ma) || ya < 1000 || ya > 9999) return false;
        if (!yearMonth(rows_.number(*date), &y, &m)) return false;
        return y > ya || (y == ya && m >= ma);
    }

    struct ItemKey {
        bool hasCategory = false;
        char16_t category = 0;
        bool text = true;
        quint64 bits = 0;   // the string's entry, or the number's bits
        bool operator==(const ItemKey&) const = default;
    };
    struct ItemKeyHash {
        std::size_t operator()(const ItemKey& k) const {
            return std::hash<quint64>()(k.bits) ^ (std::size_t(k.category) << 1) ^ std::size_t(k.hasCategory) ^ (std::size_t(k.text) << 20);
        }
    };

    const StoredRows& rows_;
    const QHash<QString, Leaf>& leaves_;
    const LeafNumbers& leafNumbers_;
    const accounting::AuxItems& items_;
    std::unordered_map<std::uint32_t, TextFacts> texts_;
    std::unordered_map<ItemKey, bool, ItemKeyHash> judged_;
    std::unordered_map<double, const Leaf*> numbers_;
    double lastDay_ = -1;
    int lastYear_ = 0, lastMonth_ = 0;
};

class VoucherCheck {
public:
    VoucherCheck(StepContext& ctx, Worksheet& ws) : ctx_(ctx), ws_(ws), block_(ws, L::vcCashFlow) {}
    // The codes and amounts are tidied on the sheet once the tests have read it, on every way
    // out after the header tests (a stop, a No, the end).
    ~VoucherCheck() {
        if (!tidyDue_) return;
        try {
            tidy();
        } catch (const std::exception& e) {
            qWarning("凭证表 tidy skipped: %s", e.what());
        }
    }
    VoucherCheck(const VoucherCheck&) = delete;
    VoucherCheck& operator=(const VoucherCheck&) = delete;

    void run() {
        ctx_.result().voucherUsedRows = block_.rows();
        last_ = block_.lastLineRow();
        if (last_ < L::kFirstDataRow) ctx_.end(false);   // no line: nothing to say
        lastLineDate();
        headers();
        tidyDue_ = true;
        ui::tryStep([&] { ws_.Cells(last_ + 2, L::vcDate).Select(); });
        chart();
        const SweepPart sweep = this->sweep();
        if (sweep.late) {
            for (int r = last_; r >= L::kFirstDataRow; --r) rowTests(r);
        } else {
            // the quiet lines would say nothing: the others are tested as the walk meets them
            for (auto it = sweep.suspects.rbegin(); it != sweep.suspects.rend(); ++it) rowTests(*it);
        }
        const std::optional<common::AccountingSystem> system = common::systemOfWorkbookCode(ctx_.accountingSystem());
        if (system == common::AccountingSystem::SmallEnterprise) profitClosings(sweep);
        else if (system == common::AccountingSystem::NonProfit) netAssetClosings(sweep);
    }

private:
    // ---- the start --------------------------------------------------------------------------

    void lastLineDate() {
        if (block_.blank(last_, L::vcDate)) return;   // a line without a date: its own test says so
        const vb::DateValue today = voucherCheckToday()();
        int year = 0, month = 0;
        bool read = true;
        try {
            const vb::DateValue d = layout::cellDate(block_.at(last_, L::vcDate), block_.isDate(last_, L::vcDate), QString());
            year = vb::Year(d);
            month = vb::Month(d);
        } catch (const std::exception&) {
            read = false;   // no date: both tests count as met
        }
        if (!read || year > vb::Year(today))
            ctx_.inform(QStringLiteral("可能的错误提示： 凭证表第 ") + num(last_) +
                        QStringLiteral(" 行，凭证日期列的年度值大于当年年度值，请确认是否有录入错误。"));
        if (!read || (year == vb::Year(today) && month > vb::Month(today)))
            ctx_.inform(QStringLiteral("可能的错误提示： 凭证表第 ") + num(last_) +
                        QStringLiteral(" 行，凭证日期列的年度值等于当年年度值，但月份值大于当前月份，请确认是否有录入错误。"));
    }

    void headers() {
        const QString a2 = block_.text(L::kHeaderRow, L::vcDate);
        if (!a2.contains(QStringLiteral("年-月-日")) && !a2.contains(QStringLiteral("日期")))
            ctx_.inform(QStringLiteral("错误提示：请检查是否在标题行之前插入或删除了行，如有请恢复原状。凭证表中标题行的正确位置应该是第二行，请检查是否正确。（标题行及之前位置禁止插入或删除行）"));
        if (block_.text(3, L::vcNumber).contains(QStringLiteral("凭证号")) &&
            block_.text(3, L::vcDebit).contains(QStringLiteral("本币借方")))
            ctx_.stop(QStringLiteral("错误提示：请检查【凭证表】第三行数据，是否在标题行（应为第二行）之上之下有重复插入了行，如有请恢复原状。") +
                          blankLine() +
                          QStringLiteral("凭证表中标题行的正确位置应该是第二行，请检查当前标题行是否因为插入行移到了第三行，请处理后重新执行数据检查功能。（标题行及之前位置禁止插入或删除行）"),
                      false);
        // the block stops at the last column the tests read; the flag's heading is read alone
        const sheet::Range flag = ws_.Cells(L::kHeaderRow, L::vcFormatFlag);
        if (layout::cellText(flag.Value(), flag.IsDate()) != QStringLiteral("格式标识"))
            ctx_.inform(QStringLiteral("错误提示：请检查是否在列表中插入了列，如有请恢复原状。（凭证表禁止插入或删除列）"));
    }

    // Codes typed as text become numbers where they can without losing a digit, and "," and
    // " " go from the codes and the amount to cash-flow columns. Formulas stay as they are.
    void tidy() {
        if (ws_.ProtectContents()) return;
        // the text cells of D and F to Q, found where the sheet keeps them (the block would fetch
        // every column of every line again); each is written at most once, after all are found.
        // The chunks of rows are searched on several threads, their finds kept in the rows'
        // order; a text of F to Q without "," or " " stays as it is and is passed over at once.
        constexpr int kChunk = 65536;
        const int count = (last_ - L::kFirstDataRow) / kChunk + 1;
        const sheet::Workbook& book = *ws_.Parent();
        std::vector<std::vector<std::pair<int, int>>> found(static_cast<std::size_t>(count));
        sheet::runParallel(count, [&](int i) {
            const int from = L::kFirstDataRow + i * kChunk;
            std::as_const(ws_.cells).forEachCellIn(from, L::vcCode, std::min(last_, from + kChunk - 1), L::vcCashFlow,
                                                   [&](int r, const sheet::Cell& cell) {
                if (cell.type != sheet::CellType::String || (cell.col != L::vcCode && cell.col < L::vcDebit)) return true;
                if (cell.col != L::vcCode) {
                    const QStringView t = book.stringView(cell.str);
                    if (!t.contains(QLatin1Char(',')) && !t.contains(QLatin1Char(' '))) return true;
                }
                found[std::size_t(i)].emplace_back(r, int(cell.col));
                return true;
            });
        }, count < 2 ? 1 : 0);
        std::vector<std::pair<int, int>> texts;
        for (const auto& f : found) texts.insert(texts.end(), f.begin(), f.end());
        for (const auto& [r, c] : texts) {
            const CellValue v = ws_.valueAt(r, c);
            if (!v.isText() || ws_.Cells(r, c).HasFormula()) continue;
            if (c == L::vcCode) {
                const CellValue now = tidyCode(v.asText());
                if (!(now == v)) write(r, c, [&](const sheet::Range& cell) { cell.setValue(now); });
                continue;
            }
            QString t = v.asText();
            if (!t.contains(QLatin1Char(',')) && !t.contains(QLatin1Char(' '))) continue;
            t.remove(QLatin1Char(',')).remove(QLatin1Char(' '));
            write(r, c, [&](const sheet::Range& cell) { cell.setValue(t); });   // read again as typed
        }
    }

    template <class F> void write(int r, int c, F&& f) {
        try {
            f(ws_.Cells(r, c));
        } catch (const sheet::SheetError&) {
            // a locked cell keeps what was typed; the tests read the block anyway
        }
    }

    // The leaf accounts of 科目设置表 by code key; a non-numeric or repeated leaf code ends
    // the step.
    void chart() {
        Worksheet* chart = ctx_.workbook().findSheet(L::kChartSheet);
        if (!chart) ctx_.fail(missingChartText());
        const int m = chart->UsedRange().RowsCount();
        const sheet::Block b = sheet::Range(chart, Area{1, 1, std::max(m, 1), L::ccAuxClass}).Values();
        auto a = [&](int r) -> const CellValue& {
            static const CellValue empty;
            return r >= 1 && r <= b.rows() ? b(r, L::ccCode) : empty;
        };
        int k = m;
        while (k >= L::kFirstDataRow && layout::isBlank(a(k))) --k;
        if (k < L::kFirstDataRow) return;
        auto add = [&](int r) {
            Leaf leaf{layout::cellText(b(r, L::ccCategory)), layout::cellText(b(r, L::ccAuxFlag)),
                      accounting::auxCategory(layout::cellText(b(r, L::ccAuxClass)))};
            leaf.itemRequired = leaf.auxFlag == kItemRequired;
            leaves_.insert(readers::codeKey(a(r)), leaf);
        };
        add(k);
        for (int q = k - 1; q >= L::kFirstDataRow; --q) {
            const CellValue& code = a(q);
            if (layout::isBlank(code)) continue;
            const QString codeText = readers::codeText(code);
            if (!isNumeric(code, false)) {
                ctx_.application().ScreenUpdating = true;
                ctx_.mark(*chart, Area{q, L::ccCode, q, L::ccCode}, q, L::ccCode);
                ctx_.switchesOn();
                ctx_.stop(QStringLiteral("错误提示：") + blankLine() + QStringLiteral("            发现科目设置表中，第 ") + num(q) +
                          QStringLiteral("行，第一列，科目代码  ") + layout::shortText(codeText) + blankLine() +
                          QStringLiteral("            录入有错误，不是数值型数据，请检查修改后重新运行本检查过程。"));
            }
            if (parentRow(codeText, readers::codeText(a(q + 1)))) continue;
            const QString key = readers::codeKey(code);
            if (!leaves_.contains(key)) {
                add(q);
                continue;
            }
            int p = q + 1;
            while (p < k && readers::codeKey(a(p)) != key) ++p;
            ui::tryStep([&] { chart->Activate(); });
            ui::tryStep([&] { chart->Cells(q + 50, L::ccCode).Select(); });
            ui::tryStep([&] { chart->Cells(q, L::ccCode).Select(); });
            for (int row : {q, p}) ui::tryStep([&] { chart->Cells(row, L::ccCode).Interior().setColor(kFindingColor); });
            ctx_.switchesOn();
            ctx_.stop(QStringLiteral("错误提示：") + blankLine() + QStringLiteral("发现科目设置表中, 科目代码：") + codeText + blankLine() +
                      QStringLiteral(" 在第 ") + num(q) + QStringLiteral(" 行和第 ") + num(p) +
                      QStringLiteral(" 行有重复错误，请检查处理后重新运行数据检查。"));
        }
    }

    // ---- the lines ---------------------------------------------------------------------------

    // The lines from row 3 to the last, read in chunks on several threads: those the tests may
    // say something of, and those the closing tests start from, each ascending.
    SweepPart sweep() {
        constexpr int kChunk = 16384;
        const int first = L::kFirstDataRow;
        const int count = (last_ - first) / kChunk + 1;
        const StoredRows rows(ws_);
        const LeafNumbers numbers(leaves_);
        const accounting::AuxItems& items = auxItems();
        std::vector<SweepPart> parts(std::size_t(count), SweepPart{});
        sheet::runParallel(count, [&](int i) {
            SweepPart& part = parts[std::size_t(i)];
            QuietLines lines(rows, leaves_, numbers, items);
            const int from = first + i * kChunk, to = std::min(last_, from + kChunk - 1);
            const sheet::Cell* c[L::vcCashFlow];
            const sheet::Cell* above = nullptr;
            if (from > first) {
                rows.read(from - 1, L::vcDate, c);
                above = c[0];
            }
            for (int r = from; r <= to; ++r) {
                rows.read(r, L::vcCashFlow, c);
                const sheet::Cell* date = c[L::vcDate - 1];
                if (date && date->type == sheet::CellType::Number && roundsToNextDay(rows.number(*date))) part.late = true;
                const sheet::Cell* name = c[L::vcName - 1];
                if (name && name->type == sheet::CellType::String) {
                    const QStringView t = rows.text(*name);
                    if (t.size() <= kFreeNetAssets.size() && (t == kProfitAccount || t == kRestrictedNetAssets || t == kFreeNetAssets))
                        part.named.push_back(r);
                }
                bool quiet = false;
                try {
                    quiet = lines.quiet(r, c, above);
                } catch (const std::exception&) {
                    // the step's own test meets it again
                }
                if (!quiet) part.suspects.push_back(r);
                above = date;
            }
        }, count < 4 ? 1 : 0);
        SweepPart all;
        for (SweepPart& p : parts) {
            all.suspects.insert(all.suspects.end(), p.suspects.begin(), p.suspects.end());
            all.named.insert(all.named.end(), p.named.begin(), p.named.end());
            all.late = all.late || p.late;
        }
        return all;
    }

    // The finding mark of this check: the cells yellow, row `view` in view in column C, the
    // selection left on `target` (C of the row when none is given).
    void mark(const Area& cells, int view, std::optional<sheet::CellRef> target = std::nullopt, int unhide = 0) {
        if (unhide) {
            ui::tryStep([&] {
                const sheet::Range col = ws_.Columns(unhide);
                if (col.Hidden()) col.setHidden(false);
                if (col.ColumnWidth() == 0) col.setColumnWidth(14);
            });
        }
        ctx_.mark(ws_, cells, view, L::vcSummary);
        if (target) ui::tryStep([&] { ws_.Cells(target->row, target->col).Select(); });
    }
    static Area cell(int r, int c) { return Area{r, c, r, c}; }

    void required(int r, int column, const QString& what) {
        if (!block_.blank(r, column)) return;
        mark(cell(r, column), r);
        ctx_.prompt(QStringLiteral("    发现 凭证表 中第 ") + num(r) + what, longTail());
    }

    // A date cell of a whole day in years 1000-9999: its text ("2024-3-5") has 8 to 10
    // characters, so the length test needs no text.
    bool plainDate(int r) const {
        const CellValue v = block_.at(r, L::vcDate);
        if (!v.isNumber() || !block_.isDate(r, L::vcDate) || v.asNumber() != std::floor(v.asNumber())) return false;
        int y = 0, m = 0;
        return block_.yearMonth(r, &y, &m) && y >= 1000 && y <= 9999;
    }

    void rowTests(int r) {
        required(r, L::vcDate, QStringLiteral("行 A列【年-月-日】为空白，此处为必填项，请补充完整。  数据中间不可以留有空行，如有空行请全部删除后重新运行本检查过程。"));
        required(r, L::vcNumber, QStringLiteral("行 B列【凭证号】为空白，此处为必填项，请补充完整。"));
        required(r, L::vcSummary, QStringLiteral("行 C列【摘要】为空白，此处为必填项，请补充完整。"));
        codeTests(r);
        required(r, L::vcName, QStringLiteral("行 E列【科目名称】为空白，此处为必填项，请补充完整。"));
        amountTests(r);
        for (int c = L::vcDebit; c <= L::vcCashFlow; ++c) {
            numericTest(r, c);
            if (c == L::vcItem) itemTest(r);
        }
        dateOrder(r);
    }

    void codeTests(int r) {
        const CellValue code = block_.at(r, L::vcCode);
        if (block_.blank(r, L::vcCode)) {
            ctx_.switchesOn();
            mark(cell(r, L::vcCode), r);
            ctx_.prompt(QStringLiteral("    发现 凭证表 中第 ") + num(r) + QStringLiteral("行 D列【科目编码】为空白，此处为必填项，请补充完整。"),
                        longTail());
        }
        if (!isNumeric(code, block_.isDate(r, L::vcCode))) {
            ctx_.switchesOn();
            ctx_.mark(ws_, cell(r, L::vcCode), r, L::vcCode);
            ctx_.stop(QStringLiteral("错误提示：") + blankLine() + QStringLiteral("            发现凭证表中，第 ") + num(r) +
                      QStringLiteral("行，第四列，科目代码  ") + layout::shortText(block_.text(r, L::vcCode)) + blankLine() +
                      QStringLiteral("            录入有错误，不是数值型数据，请检查修改后重新运行本检查过程。"));
        }
        if (!isLeaf(code)) {
            ctx_.switchesOn();
            ctx_.mark(ws_, cell(r, L::vcCode), r, L::vcCode);
            ctx_.prompt(QStringLiteral("    发现 ") + nonLeafText(r),
                        longTail());
        }
    }

    // 项目核算表, read at the first line that names an item of an account keeping items.
    const accounting::AuxItems& auxItems() {
        if (!auxItems_) {
            sheet::Block b;
            if (Worksheet* items = ctx_.workbook().findSheet(L::kItemSheet))
                b = sheet::Range(items, Area{1, 1, std::max(items->UsedRange().RowsCount(), 1), L::icBothSides}).Values();
            auxItems_.emplace(readers::auxItems(b, b.rows()));
        }
        return *auxItems_;
    }

    // Whether the code is a leaf account's.
    bool isLeaf(const CellValue& code) { return leafOf(code) != nullptr; }

    // The leaf account of the code, null for none; number codes are looked up once per number
    // (the leaves are all read before the lines, so what is kept stays where it is).
    const Leaf* leafOf(const CellValue& code) {
        auto find = [&]() -> const Leaf* {
            const auto it = leaves_.constFind(readers::codeKey(code));
            return it == leaves_.constEnd() ? nullptr : &*it;
        };
        if (!code.isNumber()) return find();
        const auto it = leafNumbers_.constFind(code.asNumber());
        if (it != leafNumbers_.constEnd()) return *it;
        return *leafNumbers_.insert(code.asNumber(), find());
    }

    // The value of the amount's leading number, rounded to cents, as VB's Val of its text; none
    // when Val overflows ("1.5E+400"), a test that cannot be evaluated and so counts as met.
    std::optional<double> leadingAmount(int r, int c) const {
        const CellValue v = block_.at(r, c);
        if (v.isNumber() && !block_.isDate(r, c)) return vb::Round(v.asNumber(), 2);
        try {
            return vb::Round(vb::Val(block_.text(r, c)), 2);
        } catch (const vb::VbError&) {
            return std::nullopt;
        }
    }

    void amountTests(int r) {
        const CellValue f = block_.at(r, L::vcDebit);
        const CellValue g = block_.at(r, L::vcCredit);
        const Area both{r, L::vcDebit, r, L::vcCredit};
        if (f.isError() || g.isError()) {
            mark(both, r, std::nullopt, L::vcDebit);
            ctx_.stop(QStringLiteral("  错误提示： 发现凭证表第 ") + num(r) +
                      QStringLiteral(" 行，本币借方列或贷方列，录入了非数值字符，请检查处理后再重新使用本功能检查其他区域。"));
        }
        // a line's two amounts both blank, zero or without a leading number
        const std::optional<double> fv = leadingAmount(r, L::vcDebit);
        const std::optional<double> gv = leadingAmount(r, L::vcCredit);
        if (!fv || !gv || ((block_.blank(r, L::vcDebit) || *fv == 0) && (*gv == 0 || block_.blank(r, L::vcCredit)))) {
            mark(both, r);
            ctx_.prompt(QStringLiteral("    发现 凭证表 中第 ") + num(r) +
                            QStringLiteral("行 F、G列【本币借方】【本币贷方】均为空白，此处其中一列为必填项，请补充完整。"),
                        longTail());
        }
    }

    void numericTest(int r, int c) {
        static const QHash<int, QString> texts = {
            {L::vcDebit, QStringLiteral(" 行，本币借方列，录入了非数值字符，请检查处理后再重新使用本功能检查其他区域。")},
            {L::vcCredit, QStringLiteral(" 行，本币贷方列，录入了非数值字符，请检查处理后再重新使用本功能检查其他区域。")},
            {L::vcForeignDebit, QStringLiteral(" 行，外币借方列，录入了非数值字符，请检查处理后再重新使用本功能检查其他区域。")},
            {L::vcForeignCredit, QStringLiteral(" 行，外币贷方列，录入了非数值字符，请检查处理后再重新使用本功能检查其他区域。")},
            {L::vcQuantityDebit, QStringLiteral(" 行，数量借方列，录入了非数值字符，请检查处理后再重新使用本功能检查其他区域。")},
            {L::vcQuantityCredit, QStringLiteral(" 行，数量贷方列，录入了非数值字符，请检查处理后再重新使用本功能检查其他区域。")},
            {L::vcUnitPrice, QStringLiteral(" 行，单价列，录入了非数值字符，请检查处理后再重新使用本功能检查其他区域。")},
            {L::vcItem, QStringLiteral(" 行，核算项目列，录入了非数值字符，请检查处理后再重新使用本功能检查其他区域。")},
            {L::vcItem2, QStringLiteral(" 行，【核算项目2】列，录入了非数值字符，请检查处理后再重新使用本功能检查其他区域。")},
            {L::vcItem3, QStringLiteral(" 行，【核算项目3】列，录入了非数值字符，请检查处理后再重新使用本功能检查其他区域。")},
            {L::vcAttachments, QStringLiteral(" 行，附件张数列，录入了非数值字符，请检查处理后再重新使用本功能检查其他区域。")},
            {L::vcCashFlow, QStringLiteral(" 行，现金流量列，录入了非数值字符，请检查处理后再重新使用本功能检查其他区域。")},
        };
        const VoucherBlock::Line line = block_.line(r);
        if (isNumeric(line(c), line.isDate(c))) return;
        mark(cell(r, c), r, std::nullopt, c);
        ctx_.stop(QStringLiteral("  错误提示： 发现凭证表第 ") + num(r) + texts.value(c));
    }

    // A line of an auxiliary account needs an item, unless its voucher closes the year's
    // profit (a 本年利润 line above or below it in the same voucher).
    void itemTest(int r) {
        const Leaf* leaf = leafOf(block_.at(r, L::vcCode));
        if (leaf && leaf->auxCategory && !block_.blank(r, L::vcItem)) {
            // an item the account does not keep adds to the account and to no item row under it
            const QString item = readers::codeText(block_.at(r, L::vcItem));
            const accounting::ItemFault fault = auxItems().judge(*leaf->auxCategory, item);
            if (fault != accounting::ItemFault::None) {
                mark(cell(r, L::vcItem), r, std::nullopt, L::vcItem);
                ctx_.prompt(QStringLiteral("    发现 凭证表 中第 ") + num(r) + QStringLiteral("行 M列") +
                                accounting::itemFaultText(fault, item, readers::codeText(block_.at(r, L::vcCode)).trimmed(),
                                                          *leaf->auxCategory) +
                                QStringLiteral("，请修改。"),
                            longTail());
            }
        }
        if (leaf && !leaf->auxCategory && !block_.blank(r, L::vcItem)) {
            const QString item = readers::codeText(block_.at(r, L::vcItem));
            if (const accounting::ItemFault fault = auxItems().judge(std::nullopt, item); fault != accounting::ItemFault::None) {
                mark(cell(r, L::vcItem), r, std::nullopt, L::vcItem);
                ctx_.prompt(QStringLiteral("    发现 凭证表 中第 ") + num(r) + QStringLiteral("行 M列") +
                                accounting::itemFaultText(fault, item, readers::codeText(block_.at(r, L::vcCode)).trimmed(), std::nullopt) +
                                QStringLiteral("，请修改。"),
                            longTail());
            }
        }
        if (!leaf || leaf->auxFlag != kItemRequired || !block_.blank(r, L::vcItem)) return;
        for (int step : {-1, 1}) {
            for (int k = r + step; std::abs(k - r) <= kItemScan && block_.sameVoucher(k, r); k += step)
                if (block_.text(k, L::vcName) == kProfitAccount) return;
        }
        mark(cell(r, L::vcItem), r, std::nullopt, L::vcItem);
        ctx_.stop(QStringLiteral("  错误提示： 发现凭证表第 ") + num(r) +
                  QStringLiteral(" 行，【核算项目】列，未录入核算项目代码，当前科目为辅助核算科目，请将辅助核算项目列填写完整。请检查处理后再重新使用本功能检查其他区域。"));
    }

    void dateOrder(int r) {
        if (r <= L::kFirstDataRow) return;
        const int above = r - 1;
        if (!plainDate(above)) {
            const QString aboveText = block_.text(above, L::vcDate);
            if (!aboveText.contains(QStringLiteral("星期")) && (aboveText.size() > 10 || aboveText.size() < 8)) {
                mark(Area{above, L::vcDate, above, L::vcAttachments}, above, sheet::CellRef{above, L::vcDate});
                if (block_.blank(above, L::vcDate))
                    ctx_.stop(QStringLiteral("  错误提示： 发现凭证表第 ") + num(above) +
                              QStringLiteral(" 行，日期列（或整行）为空白，请检查处理后再重新使用本功能检查其他区域。"));
                ctx_.stop(QStringLiteral("  错误提示： 发现凭证表第 ") + num(above) +
                          QStringLiteral(" 行，日期列，录入了非数值字符，请检查处理后再重新使用本功能检查其他区域。"));
            }
        }
        if (block_.blank(r, L::vcDate)) return;   // the line's own empty date has been reported
        const DateOrder order = check::dateOrder(block_, r);
        if (order.yearBack) {
            mark(cell(r, L::vcDate), r);
            ctx_.prompt(QStringLiteral("    发现") + yearBackText(r) + QStringLiteral("，请检查录入是否准确。"), longTail());
        }
        if (order.monthBack) {
            mark(cell(r, L::vcDate), r);
            ctx_.prompt(QStringLiteral("    发现") + monthBackText(r) + QStringLiteral("，请检查录入是否准确。"), continueTail());
        }
    }

    // ---- closing vouchers ----------------------------------------------------------------------

    QString categoryOf(int r) const {
        return leaves_.value(readers::codeKey(block_.at(r, L::vcCode))).category;
    }

    // The rows of the voucher of row r from r towards `step` up to `reach` rows; `visit(k)`
    // for each. Returns the row where the scan stopped (the first row of another voucher, or
    // the one past the limit).
    template <class Visit> int scan(int r, int step, int limit, Visit&& visit) {
        int k = r;
        for (; step > 0 ? k <= limit : k >= limit; k += step) {
            if (k != r && !block_.sameVoucher(k, r)) return k;
            visit(k);
        }
        return k;
    }

    // The closing tests walk from the last line up to the rows naming their account in E: the
    // first such row from r up (the sweep found them all), 0 for none.
    static int namedAtOrAbove(const SweepPart& sweep, int r) {
        const auto it = std::upper_bound(sweep.named.begin(), sweep.named.end(), r);
        return it == sweep.named.begin() ? 0 : *(it - 1);
    }

    // 本年利润 vouchers hold nothing of assets, liabilities or costs; each such line is asked about.
    void profitClosings(const SweepPart& sweep) {
        const QString first = QStringLiteral("    发现 凭证表 中第 ");
        const QString what = QStringLiteral("行所在的凭证可能为损益结转凭证，但凭证中出现了不属于损益结转类型的其他业务发生的凭证。");
        const QString down =
            crlf() + crlf() + QStringLiteral("    请仔细检查此凭证是否异。注意本年利润科目要严格按会计制度规定使用，只结转损益类科目余额到本科目，如果有其他业务，请分开成两个或多个凭证号，不要合并在一张凭证中。") +
            crlf() + crlf() + QStringLiteral("    本软件要求损益结转凭证必须由软件自动生成，不可由手工录入。并且损益结转凭证要单独使用一个凭证号，不可与其他业务凭证在同一凭证号中。") +
            crlf() + crlf() + crlf() +
            QStringLiteral("    本软件对包含有 本年利润 科目的凭证，自动识别为损益结转凭证，如果不是损益结转凭证，请不要使用本年利润科目。有收支先通过损益科目核算。不需要通过损益的请直接通过 利润分配-未分配利润 科目。") +
            shortTail();
        const QString up = crlf() + crlf() + QStringLiteral("    请仔细检查此凭证是否有异常。") + crlf() + crlf() +
                           QStringLiteral("    本软件要求损益结转凭证必须由软件自动生成，不可由手工录入。并且损益结转凭证要求单独使用一个凭证号，不可与其他业务凭证在同一凭证号中。") +
                           crlf() + crlf() + QStringLiteral("    如有错误请检查处理。") + shortTail();
        auto report = [&](int k, const QString& tail) {
            if (!isAssetSide(categoryOf(k))) return;
            mark(cell(k, L::vcName), k, sheet::CellRef{k, L::vcSummary});
            ctx_.prompt(first + num(k) + what + tail, QString());
        };
        const int n = block_.rows();
        for (int r = last_; r >= L::kFirstDataRow;) {
            if (block_.text(r, L::vcName) != kProfitAccount) {
                r = namedAtOrAbove(sweep, r - 1);
                continue;
            }
            scan(r, 1, r + kProfitScan >= n ? n : r + kProfitScan, [&](int k) { report(k, down); });
            const int k = scan(r, -1, r - kProfitScan <= L::kFirstDataRow ? L::kFirstDataRow : r - kProfitScan,
                               [&](int k) { report(k, up); });
            if (k < L::kFirstDataRow) break;
            r = k;   // the walk goes on with the voucher above, row 3 included
        }
    }

    // A voucher with a net-asset line holds no mix of profit-and-loss lines with asset,
    // liability or cost lines; each such voucher is asked about once, the topmost too.
    void netAssetClosings(const SweepPart& sweep) {
        const QString text =
            QStringLiteral("行所在的凭证中包含 限定性净资产或非限定性净资产科目，本凭证中其他行同时包含了损益类科目。") + crlf() + crlf() +
            QStringLiteral("    此类凭证程序一般会按损益结转类凭证处理，但当前凭证中还包含资产类或负债类科目，为防止识别错误，请将此凭证包含的不同业务分开成多个凭证号，尽量两行一个凭证号，以便程序正确识别。") +
            crlf() + crlf() + QStringLiteral("    请仔细检查此凭证是否有异常。") + crlf() + crlf() +
            QStringLiteral("    本软件要求损益结转凭证必须由软件自动生成，不可由手工录入。并且损益结转凭证要求单独使用一个凭证号，不可与其他业务凭证在同一凭证号中。") +
            crlf() + crlf() +
            QStringLiteral("    另外限定性净资产解除限定后，转为非限定性净资产时，也请单独使用一个凭证号以便程序识别，不可与其他业务合并在一个凭证号中。") +
            crlf() + crlf() + QStringLiteral("    如有错误请检查处理。") + shortTail();
        for (int r = last_; r >= L::kFirstDataRow;) {
            const QString name = block_.text(r, L::vcName);
            if (name != kRestrictedNetAssets && name != kFreeNetAssets) {
                r = namedAtOrAbove(sweep, r - 1);
                continue;
            }
            bool balanceSheet = false, profit = false;
            auto flags = [&](int k) {
                const QString category = categoryOf(k);
                balanceSheet = balanceSheet || isAssetSide(category);
                profit = profit || category.contains(QStringLiteral("损益类"));
            };
            scan(r, 1, r + kNetAssetScan >= last_ ? last_ : r + kNetAssetScan, flags);
            const int k = scan(r, -1, r - kNetAssetScan <= L::kFirstDataRow ? L::kFirstDataRow : r - kNetAssetScan, flags);
            if (balanceSheet && profit) {
                mark(cell(k + 1, L::vcName), k, sheet::CellRef{k + 1, L::vcSummary});
                ctx_.prompt(QStringLiteral("    发现 凭证表 中第 ") + num(k + 1) + text, QString());
            }
            if (k < L::kFirstDataRow) break;
            r = k;
        }
    }

    StepContext& ctx_;
    Worksheet& ws_;
    VoucherBlock block_;
    int last_ = L::kHeaderRow;
    bool tidyDue_ = false;
    QHash<double, const Leaf*> leafNumbers_;
    QHash<QString, Leaf> leaves_;
    std::optional<accounting::AuxItems> auxItems_;
};

} // namespace

std::function<vb::DateValue()>& voucherCheckToday() {
    static std::function<vb::DateValue()> today = [] { return vb::Today(); };
    return today;
}

void voucherCheck(StepContext& ctx) {
    Worksheet* ws = ctx.workbook().findSheet(L::kVoucherSheet);
    if (!ws) ctx.fail(missingVoucherSheetText());
    ui::tryStep([&] { ws->Activate(); });
    VoucherCheck(ctx, *ws).run();
}

} // namespace check
