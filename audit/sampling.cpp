#include "audit/sampling.h"

#include "platform/sheet/address.h"
#include "platform/sheet/model.h"
#include "platform/vb/vb.h"
#include "workbook/ledgers/output.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace audit {

using sheet::CellValue;

int mustSampleCount(int m) {
    if (m <= 6) return m;
    if (m <= 100) return 7;
    if (m <= 600) return (m - 100) / 50 + 7;
    if (m <= 1000) return (m - 600) / 200 + 17;
    if (m <= 2400) return (m - 1000) / 175 + 19;
    return 28;
}

QString noLedgerSheetMessage() { return QStringLiteral("未找到【明细账】工作表。"); }

namespace {

// The working layout's columns (0-based): the ledger reshaped, row 4 its header row.
enum WorkColumn : int { wA, wB, wC, wD, wE, wF, wG, wH, wI, wJ, wK, wL, kWorkColumns };
// The ledger's column each working column comes from: A, C (凭证号), D (摘要), the counter
// account (kCounterSource: its column is looked up), E, F. The engine's own columns G to L take
// nothing from the lines (the ledger's tip beside its first lines stays out of the table).
constexpr int kCounterSource = -1;
constexpr int kSource[kWorkColumns] = {1, 3, 4, kCounterSource, 5, 6, 0, 0, 0, 0, 0, 0};
// I: the counter account of the three-column ledger, the first analysis column of the
// multi-column one.
constexpr int kColumnI = 9;
// Ledger rows: row 4 becomes row 1, rows 1-3 and 5 go, the lines from row 6 become row 2 on.
constexpr int kRowShift = 4;

// The result layout's columns after the direction column D is inserted.
enum ResultColumn : int { rA, rB, rC, rD, rE, rF, rG, rH, rI, rJ, rK, rL, rM, kResultColumns };

bool blank(const CellValue& v) { return v.isEmpty() || (v.isText() && v.asText().isEmpty()); }

// A SUM (totals) or COUNTIF (counts) row: its range of rows, which deletions shrink as the
// spreadsheet shrinks them; a range whose rows are all gone is a #REF!.
enum class RowFormulas : std::uint8_t { None, Totals, Counts };

struct WorkRow {
    int source = 0;          // the ledger row it holds, 0 for a row below the used range
    bool mark = false;       // I = 1
    bool absolutes = false;  // K and L hold the absolute-value formulas
    RowFormulas formulas = RowFormulas::None;
    int top = 0, bottom = 0; // the formulas' rows
};

class Work {
public:
    Work(const sheet::Block& ledger, int usedRows, int counterColumn) : ledger_(ledger), counter_(counterColumn) {
        // positions 2 .. usedRows of the reshaped sheet
        rows_.reserve(std::size_t(std::max(0, usedRows - 1)));
        for (int p = 2; p <= usedRows; ++p) rows_.push_back({p + kRowShift <= ledger.rows() ? p + kRowShift : 0});
    }
    int last() const { return int(rows_.size()) + 1; }   // the used range's row count
    WorkRow& at(int p) { return rows_[std::size_t(p - 2)]; }
    const WorkRow& at(int p) const { return rows_[std::size_t(p - 2)]; }
    void ensure(int p) {
        while (last() < p) rows_.push_back({});
    }

    CellValue source(const WorkRow& r, int c) const {
        const int column = kSource[c] == kCounterSource ? counter_ : kSource[c];
        return column > 0 && r.source > 0 && r.source <= ledger_.rows() ? ledger_(r.source, column) : CellValue();
    }
    CellValue value(int p, int c) const {
        const WorkRow& r = at(p);
        if (r.formulas == RowFormulas::Totals && (c == wE || c == wF)) return rangeValue(r, c, false);
        if (r.formulas == RowFormulas::Counts && c >= wE && c <= wH) return rangeValue(r, c, true);
        if (r.absolutes && (c == wK || c == wL)) return negatedAbsolute(value(p, c - 6));
        if (c == wI && r.mark) return CellValue::number(1);
        return source(r, c);
    }
    static CellValue negatedAbsolute(const CellValue& v) {
        if (v.isError()) return v;
        if (v.isEmpty()) return CellValue::number(0);
        if (v.isNumber()) return CellValue::number(-std::fabs(v.asNumber()));
        return CellValue::error(sheet::ErrorCode::Value);
    }
    CellValue rangeValue(const WorkRow& r, int c, bool count) const {
        if (r.bottom < r.top) return CellValue::error(sheet::ErrorCode::Ref);
        double sum = 0;
        int n = 0;
        for (int q = r.top; q <= r.bottom && q <= last(); ++q) {
            const CellValue v = value(q, c);
            if (!v.isNumber()) continue;
            sum += v.asNumber();
            if (v.asNumber() != 0) ++n;
        }
        return CellValue::number(count ? n : sum);
    }

    // Deletes the rows marked, shrinking the formulas' ranges.
    void erase(const std::vector<char>& gone) {
        std::vector<int> before(gone.size() + 1, 0);   // deleted positions below each index
        for (std::size_t i = 0; i < gone.size(); ++i) before[i + 1] = before[i] + (gone[i] ? 1 : 0);
        auto deletedBelow = [&](int p) { return before[std::size_t(std::clamp(p - 2, 0, int(gone.size())))]; };
        for (WorkRow& r : rows_) {
            if (r.formulas == RowFormulas::None || r.bottom < r.top) continue;
            const int above = deletedBelow(r.top), through = deletedBelow(r.bottom + 1);
            r.top -= above;
            r.bottom -= through;
        }
        std::size_t k = 0;
        for (std::size_t i = 0; i < rows_.size(); ++i)
            if (!gone[i]) rows_[k++] = rows_[i];
        rows_.resize(k);
    }
    void eraseOne(int p) {
        std::vector<char> gone(rows_.size(), 0);
        gone[std::size_t(p - 2)] = 1;
        erase(gone);
    }
    std::vector<WorkRow>& rows() { return rows_; }

private:
    const sheet::Block& ledger_;
    int counter_ = 0;
    std::vector<WorkRow> rows_;
};

// The spreadsheet's ascending order: numbers, then text (case-insensitive), then the rest;
// blank cells always last.
int compareCells(const CellValue& a, const CellValue& b, bool textAsNumbers = false) {
    auto rank = [&](const CellValue& v, double* n) {
        if (blank(v)) return 4;
        if (v.isNumber()) {
            *n = v.asNumber();
            return 0;
        }
        if (v.isText()) {
            if (textAsNumbers) {
                bool ok = false;
                const double d = v.asText().trimmed().toDouble(&ok);
                if (ok) {
                    *n = d;
                    return 0;
                }
            }
            return 1;
        }
        if (v.isBoolean()) return 2;
        return 3;
    };
    double na = 0, nb = 0;
    const int ra = rank(a, &na), rb = rank(b, &nb);
    if (ra != rb) return ra < rb ? -1 : 1;
    if (ra == 0) return na < nb ? -1 : (na > nb ? 1 : 0);
    if (ra == 1) return a.asText().compare(b.asText(), Qt::CaseInsensitive);
    return 0;
}

bool isCashWithdrawal(const CellValue& summary) {
    if (!summary.isText()) return false;
    const QString& s = summary.asText();
    for (const char* w : {"支现", "取现", "提现", "存现", "支取现金"})
        if (s.contains(QString::fromUtf8(w))) return true;
    return false;
}

// The voucher number's leading number, as a cell takes a number.
CellValue leadingNumber(const QString& text) { return CellValue::number(vb::Val(text)); }

// A text put into a cell as code puts it: one that reads as a number becomes the number.
CellValue asTyped(const QString& text) {
    bool ok = false;
    const double d = text.trimmed().toDouble(&ok);
    if (ok && !text.trimmed().isEmpty()) return CellValue::number(d);
    return text.isEmpty() ? CellValue() : CellValue::text(text);
}

QString cellText(const CellValue& v) {
    if (v.isText()) return v.asText();
    if (v.isNumber()) return QString::number(v.asNumber(), 'g', 15);
    return QString();
}

// A final row of the result layout.
struct ResultRow {
    std::array<CellValue, kResultColumns> cells;
    int source = 0;
    bool absolutes = false;
    RowFormulas formulas = RowFormulas::None;
    int top = 0, bottom = 0;
};

QString rangeText(int column, int top, int bottom) {
    const QString c = sheet::columnName(column);
    return c + QString::number(top) + QLatin1Char(':') + c + QString::number(bottom);
}

QString sumFormula(const ResultRow& r, int column) {
    if (r.bottom < r.top) return QStringLiteral("=SUM(#REF!)");
    return QStringLiteral("=SUM(%1)").arg(rangeText(column, r.top, r.bottom));
}
QString countFormula(const ResultRow& r, int column) {
    if (r.bottom < r.top) return QStringLiteral("=COUNTIF(#REF!,\">0\")+COUNTIF(#REF!,\"<0\")");
    const QString range = rangeText(column, r.top, r.bottom);
    return QStringLiteral("=COUNTIF(%1,\">0\")+COUNTIF(%1,\"<0\")").arg(range);
}

// The sample computed from the ledger's values (from A1; `usedFirstRow` and `lastRow` the
// rows the sheet's used range spans): the result's rows and the bound of its lines. Counts go
// into `result`.
struct Sampled {
    std::vector<ResultRow> rows;
    int bound = 0;
};
Sampled sampleValues(const sheet::Block& ledger, int usedFirstRow, int lastRow, int counter, const SampleRequest& request,
                     RandomSource& random, SampleResult& result) {
    // ---- the working layout (rows 1-3 and 5 gone): positions 2 .. the used row count
    auto shifted = [](int r) { return r - (r > 5 ? 4 : r > 3 ? 3 : r - 1); };   // rows 1-3 and 5 gone
    const int usedRows = shifted(lastRow) - (usedFirstRow <= 4 ? 1 : shifted(usedFirstRow)) + 1;
    Work w(ledger, usedRows, counter);

    int R = usedRows;
    for (int p = R; p >= 10; --p)
        if (!blank(w.value(p, wA))) {
            R = p;
            break;
        }
    // rows without 凭证号 (opening, month and year totals) go
    {
        std::vector<char> gone(w.rows().size(), 0);
        for (int p = 2; p <= std::min(R, w.last()); ++p) gone[std::size_t(p - 2)] = blank(w.value(p, wB));
        w.erase(gone);
    }
    // totals and counts below the bound
    w.ensure(R + 2);
    {
        WorkRow& totals = w.at(R + 1);
        totals.formulas = RowFormulas::Totals;
        totals.top = 2;
        totals.bottom = R;
        WorkRow& counts = w.at(R + 2);
        counts.formulas = RowFormulas::Counts;
        counts.top = 2;
        counts.bottom = R;
    }
    for (int p = 2; p <= R; ++p) w.at(p).absolutes = true;

    // ---- per side: the largest lines and random draws among the rest (credit first)
    auto sampleSide = [&](bool credit) {
        const int m = int(w.value(R + 2, credit ? wF : wE).asNumber());
        if (credit) result.creditLines = m;
        else result.debitLines = m;
        if ((credit ? request.skipCredit : request.skipDebit) || m == 0) return;
        const int key = credit ? wL : wK, second = credit ? wH : wG;
        // the keys taken once per row, then a stable sort of the rows by them
        struct Keyed {
            CellValue first, second;
            WorkRow row;
        };
        const int to = std::min(R, w.last());
        std::vector<Keyed> keyed;
        keyed.reserve(std::size_t(std::max(0, to - 1)));
        for (int p = 2; p <= to; ++p) keyed.push_back({w.value(p, key), w.value(p, second), w.at(p)});
        std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
            if (a.first.isNumber() && b.first.isNumber() && a.first.asNumber() != b.first.asNumber())
                return a.first.asNumber() < b.first.asNumber();
            const int k = compareCells(a.first, b.first);
            if (k != 0) return k < 0;
            return compareCells(a.second, b.second) < 0;
        });
        for (int p = 2; p <= to; ++p) w.at(p) = keyed[std::size_t(p - 2)].row;
        if (m <= 6) {
            for (int p = 2; p <= m + 1; ++p) w.at(p).mark = true;
            return;
        }
        const int n = mustSampleCount(m);
        for (int p = 2; p <= n + 1; ++p) w.at(p).mark = true;
        const int draws = std::min(n, m - n);
        for (int i = 0; i < draws; ++i) {
            const int k = int(std::floor(double(m - n) * random.next())) + n + 2;
            w.at(k).mark = true;
        }
    };
    sampleSide(true);
    sampleSide(false);

    // ---- the marked lines stay
    {
        std::vector<char> gone(w.rows().size(), 0);
        for (int p = 2; p <= R; ++p) gone[std::size_t(p - 2)] = blank(w.value(p, wI));
        w.erase(gone);
    }
    // one cash withdrawal or deposit: the lowest
    {
        bool seen = false;
        for (int p = std::min(R, w.last()); p >= 2; --p) {
            if (!isCashWithdrawal(w.value(p, wC))) continue;
            if (seen) w.eraseOne(p);
            seen = true;
        }
    }

    // ---- the result layout: the direction column D inserted
    std::vector<ResultRow> rows;
    rows.reserve(w.rows().size());
    for (int p = 2; p <= w.last(); ++p) {
        const WorkRow& r = w.at(p);
        ResultRow out;
        for (int c = 0; c < kWorkColumns; ++c) {
            if (c == wK || c == wL || (r.formulas != RowFormulas::None && c >= wE && c <= wH)) continue;
            out.cells[std::size_t(c < wD ? c : c + 1)] = w.value(p, c);
        }
        if (r.formulas != RowFormulas::None) {
            // the values the formulas show, for the direction and the threshold
            for (int c = wE; c <= (r.formulas == RowFormulas::Totals ? wF : wH); ++c) out.cells[std::size_t(c + 1)] = w.value(p, c);
        }
        out.source = r.source;
        out.absolutes = r.absolutes;
        out.formulas = r.formulas;
        out.top = r.top;
        out.bottom = r.bottom;
        rows.push_back(std::move(out));
    }
    auto at = [&](int p) -> ResultRow& { return rows[std::size_t(p - 2)]; };
    auto last = [&] { return int(rows.size()) + 1; };
    auto eraseRow = [&](int p) {
        for (ResultRow& r : rows) {
            if (r.formulas == RowFormulas::None || r.bottom < r.top) continue;
            if (p < r.top) {
                --r.top;
                --r.bottom;
            } else if (p <= r.bottom) {
                --r.bottom;
            }
        }
        rows.erase(rows.begin() + (p - 2));
    };
    auto rowBound = [&] {
        for (int p = last(); p >= 2; --p)
            if (!blank(at(p).cells[rA])) return p;
        return last();
    };
    R = rowBound();
    for (int p = 2; p <= std::min(R, last()); ++p) {
        ResultRow& r = at(p);
        if (!blank(r.cells[rF])) {
            r.cells[rD] = CellValue::text(QStringLiteral("借"));
        } else {
            r.cells[rD] = CellValue::text(QStringLiteral("贷"));
            r.cells[rF] = r.cells[rG];   // on a formula row the value replaces F's formula
        }
    }
    // the threshold drops small positive amounts
    for (int p = std::min(R, last()); p >= 2; --p) {
        const CellValue& f = at(p).cells[rF];
        if (f.isNumber() && f.asNumber() > 0 && f.asNumber() < request.threshold) eraseRow(p);
    }
    R = rowBound();
    // the voucher-number key in I
    for (int p = 2; p <= std::min(R, last()); ++p) {
        ResultRow& r = at(p);
        if (blank(r.cells[rB])) continue;
        QString b = cellText(r.cells[rB]);
        const int space = b.indexOf(QLatin1Char(' '));
        if (space >= 0) {
            r.cells[rB] = leadingNumber(b.mid(space + 1));
            b = cellText(r.cells[rB]);
        }
        const int dash = b.indexOf(QLatin1Char('-'));
        QString key = dash >= 0 ? cellText(leadingNumber(b.mid(dash + 1))) : b;
        for (const char* word : {"记", "现", "银", "转", "字"}) key.remove(QString::fromUtf8(word));
        r.cells[rI] = dash >= 0 ? leadingNumber(b.mid(dash + 1)) : asTyped(key);
        if (dash < 0 && r.cells[rB].isNumber()) r.cells[rI] = r.cells[rB];
    }
    // the final order: month, then voucher number
    std::stable_sort(rows.begin(), rows.begin() + std::max(0, std::min(R, last()) - 1), [](const ResultRow& a, const ResultRow& b) {
        const int k = compareCells(a.cells[rA], b.cells[rA], true);
        if (k != 0) return k < 0;
        return compareCells(a.cells[rI], b.cells[rI]) < 0;
    });
    while (result.lines + 2 <= last() && !blank(at(result.lines + 2).cells[rA])) ++result.lines;
    return {std::move(rows), R};
}

// The result rows' values from row 2, columns A to J, as the sheet is given them.
sheet::Block tableOf(const std::vector<ResultRow>& rows) {
    sheet::Block values(int(rows.size()), rJ + 1);
    for (std::size_t i = 0; i < rows.size(); ++i)
        for (int c = 0; c <= rJ; ++c) values(int(i) + 1, c + 1) = rows[i].cells[std::size_t(c)];
    return values;
}

} // namespace

std::optional<QString> checkThreeColumnLedger(const sheet::Block& ledger) {
    const char* headers[] = {"凭证号", "摘要", "借方", "贷方"};
    for (int c = 3; c <= 6; ++c) {
        const CellValue caption = ledger.rows() >= 4 && ledger.cols() >= c ? ledger(4, c) : CellValue();
        if (cellText(caption).trimmed() != QString::fromUtf8(headers[c - 3]))
            return QStringLiteral("【明细账】工作表不是三栏式明细账：第4行 C 至 F 列应为“凭证号”“摘要”“借方”“贷方”，%1%2 却是“%3”。")
                .arg(sheet::columnName(c))
                .arg(4)
                .arg(cellText(caption));
    }
    for (int r = 6; r <= ledger.rows(); ++r) {
        if (blank(ledger(r, 3))) continue;
        for (int c : {5, 6}) {
            const CellValue& v = ledger(r, c);
            if (v.isEmpty() || v.isNumber()) continue;
            return QStringLiteral("【明细账】第 %1 行 %2 列的金额“%3”不是数字，不能抽取凭证。").arg(r).arg(sheet::columnName(c)).arg(cellText(v));
        }
    }
    return std::nullopt;
}

namespace {
// The caption 对方科目 in row 4 of `captions` (rows 4 and 5 from A), else I unless row 5 names an
// analysis column there.
int counterColumnOf(const sheet::Block& captions) {
    for (int c = 1; c <= captions.cols(); ++c)
        if (cellText(captions(1, c)).trimmed() == QStringLiteral("对方科目")) return c;
    return captions.cols() >= kColumnI && !blank(captions(2, kColumnI)) ? 0 : kColumnI;
}
const CellValue& valueAt(const sheet::Block& b, int r, int c) {
    static const CellValue empty;
    return r <= b.rows() && c <= b.cols() ? b(r, c) : empty;
}
} // namespace

int counterAccountColumn(const sheet::Worksheet& ledger) {
    auto& ws = const_cast<sheet::Worksheet&>(ledger);
    const int last = std::max(ws.UsedRange().area().c2, kColumnI);
    return counterColumnOf(ws.RangeOf(ws.Cells(4, 1), ws.Cells(5, last)).Values());
}

int counterAccountColumn(const sheet::Block& ledger) {
    sheet::Block captions(2, std::max(ledger.cols(), int(kColumnI)));
    for (int r = 4; r <= 5; ++r)
        for (int c = 1; c <= captions.cols(); ++c) captions(r - 3, c) = valueAt(ledger, r, c);
    return counterColumnOf(captions);
}

bool LedgerHasLines(const sheet::Block& ledger) {
    for (int r = 6; r <= 8; ++r)
        if (!blank(valueAt(ledger, r, 3))) return true;
    return false;
}

bool LedgerHasLines(const sheet::Worksheet& ledger) {
    auto& ws = const_cast<sheet::Worksheet&>(ledger);
    for (int r = 6; r <= 8; ++r)
        if (!blank(ws.Cells(r, 3).Value())) return true;
    return false;
}

SampleResult sampleLedgerValues(const sheet::Block& values, const SampleRequest& request, RandomSource& random) {
    SampleResult result;
    if (!LedgerHasLines(values)) {
        result.end = SampleEnd::NoLines;
        return result;
    }
    const int lastRow = std::max(values.rows(), 8);
    const int counter = counterAccountColumn(values);
    // the block the sheet's sample reads: A1 to the last row, at least to I; the values
    // themselves when they reach that far (the sample reads no column right of the counter
    // account or I)
    const int columns = std::max(int(kColumnI), counter);
    sheet::Block reshaped;
    if (values.rows() != lastRow || values.cols() < columns) {
        reshaped = sheet::Block(lastRow, columns);
        for (int r = 1; r <= reshaped.rows(); ++r)
            for (int c = 1; c <= reshaped.cols(); ++c) reshaped(r, c) = valueAt(values, r, c);
    }
    const sheet::Block& ledger = reshaped.rows() > 0 ? reshaped : values;
    if (std::optional<QString> fault = checkThreeColumnLedger(ledger)) {
        result.end = SampleEnd::Stopped;
        result.stop = *fault;
        return result;
    }
    result.table = tableOf(sampleValues(ledger, 1, lastRow, counter, request, random, result).rows);
    return result;
}

SampleResult SampleVouchers(sheet::Workbook& wb, const SampleRequest& request, RandomSource& random) {
    SampleResult result;
    sheet::Worksheet* ws = wb.findSheet(ledgers::kDetailSheet);
    if (!ws) {
        result.end = SampleEnd::Stopped;
        result.stop = noLedgerSheetMessage();
        return result;
    }
    result.sheet = ws;
    if (!LedgerHasLines(*ws)) {
        result.end = SampleEnd::NoLines;
        return result;
    }

    // ---- one read, and the checks before anything changes
    const sheet::Area used = ws->UsedRange().area();
    const int lastRow = std::max(used.r2, 8);
    const int counter = counterAccountColumn(*ws);
    const sheet::Block ledger = ws->RangeOf(ws->Cells(1, 1), ws->Cells(lastRow, std::max(kColumnI, counter))).Values();
    if (std::optional<QString> fault = checkThreeColumnLedger(ledger)) {
        result.end = SampleEnd::Stopped;
        result.stop = *fault;
        return result;
    }

    const Sampled sampled = sampleValues(ledger, used.r1, lastRow, counter, request, random, result);
    const std::vector<ResultRow>& rows = sampled.rows;
    const int R = sampled.bound;
    auto at = [&](int p) -> const ResultRow& { return rows[std::size_t(p - 2)]; };
    auto last = [&] { return int(rows.size()) + 1; };

    // ---- the write: the ledger rows that stay, reshaped as the columns are, in their order.
    // What stands right of the counter account on the lines (a multi-column ledger's analysis,
    // the tip beside the first lines) is no part of the table; nor is the caption merged over
    // the analysis columns, which would hide the table's own headers.
    const int spare = counter > 0 ? counter + 1 : kColumnI;
    if (used.c2 >= spare && used.r2 >= 6) ws->RangeOf(ws->Cells(6, spare), ws->Cells(used.r2, used.c2)).ClearContents();
    if (counter == 0 && used.c2 >= kColumnI) {
        const sheet::Range captions = ws->RangeOf(ws->Cells(4, kColumnI), ws->Cells(5, used.c2));
        captions.UnMerge();
        captions.ClearContents();
    }
    std::vector<char> keep(std::size_t(ledger.rows()) + 1, 0);
    for (const ResultRow& r : rows)
        if (r.source > 0) keep[std::size_t(r.source)] = 1;
    keep[4] = 1;
    for (int r = ledger.rows(); r >= 1;) {
        if (keep[std::size_t(r)]) {
            --r;
            continue;
        }
        int top = r;
        while (top > 1 && !keep[std::size_t(top - 1)]) --top;
        ws->deleteRows(top, r - top + 1);
        r = top - 1;
    }
    ws->RangeA1(QStringLiteral("J:K")).Delete(sheet::xlShiftToLeft);
    ws->RangeA1(QStringLiteral("G:H")).Delete(sheet::xlShiftToLeft);
    ws->RangeA1(QStringLiteral("B:B")).Delete(sheet::xlShiftToLeft);
    ws->RangeA1(QStringLiteral("F:F")).Cut();
    ws->RangeA1(QStringLiteral("D:D")).Insert(sheet::xlShiftToRight);
    // the kept rows stand in ledger order: bring them into the result's
    std::vector<int> order;
    for (const ResultRow& r : rows)
        if (r.source > 0) order.push_back(r.source);
    if (!std::is_sorted(order.begin(), order.end())) {
        std::vector<int> sorted = order;
        std::sort(sorted.begin(), sorted.end());
        sheet::Block ranks(int(order.size()), 1);
        for (std::size_t i = 0; i < sorted.size(); ++i)
            ranks(int(i) + 1, 1) = CellValue::number(double(std::find(order.begin(), order.end(), sorted[i]) - order.begin()));
        const int lastKept = int(order.size()) + 1;
        ws->RangeOf(ws->Cells(2, wI + 1), ws->Cells(lastKept, wI + 1)).setValues(ranks);
        ws->RangeOf(ws->Cells(2, 1), ws->Cells(lastKept, wL + 1)).Sort({sheet::SortKey(wI + 1)});
    }
    ws->RangeA1(QStringLiteral("D:D")).EntireColumn().Insert(sheet::xlShiftToRight, sheet::xlFormatFromLeftOrAbove);
    ws->RangeA1(QStringLiteral("C:C")).setColumnWidth(30.33);
    ws->RangeA1(QStringLiteral("D:D")).setColumnWidth(9.78);

    // headers
    const std::pair<int, const char*> headerCells[] = {{rD, "DR/CR"},      {rE, "对方科目"},   {rH, "借方必抽项"}, {rI, "贷方必抽项"},
                                                       {rJ, "随机项标记"}, {rL, "借方绝对值"}, {rM, "贷方绝对值"}};
    for (const auto& [c, text] : headerCells) ws->Cells(1, c + 1).setValue(CellValue::text(QString::fromUtf8(text)));
    result.table = tableOf(rows);
    if (rows.empty()) return result;
    ws->RangeOf(ws->Cells(2, 1), ws->Cells(last(), rJ + 1)).setValues(result.table);
    int firstAbs = 0, lastAbs = 0;
    for (int p = 2; p <= last(); ++p) {
        const ResultRow& r = at(p);
        if (r.absolutes) {
            if (!firstAbs) firstAbs = p;
            lastAbs = p;
        }
        if (r.formulas == RowFormulas::Totals) {
            for (int c : {rF, rG}) {
                // a 贷 written over the totals row replaced its F with G's value
                if (c == rF && p <= R && r.cells[rD].isText() && r.cells[rD].asText() == QStringLiteral("贷")) continue;
                ws->Cells(p, c + 1).setFormula(sumFormula(r, c + 1));
            }
        } else if (r.formulas == RowFormulas::Counts) {
            for (int c = rF; c <= rI; ++c) {
                if (c == rF && p <= R && r.cells[rD].isText() && r.cells[rD].asText() == QStringLiteral("贷")) continue;
                ws->Cells(p, c + 1).setFormula(countFormula(r, c + 1));
            }
        }
    }
    if (firstAbs)
        ws->RangeOf(ws->Cells(firstAbs, rL + 1), ws->Cells(lastAbs, rM + 1)).setFormulaR1C1(QStringLiteral("=-ABS(RC[-6])"));
    return result;
}

} // namespace audit
