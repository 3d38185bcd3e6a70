/*
 * Stands in for a real workbook when formulas are evaluated: TestBook answers the evaluator's
 * questions from plain maps. Values and formulas are stored apart and cells are read from the
 * values alone, so setFormula() leaves what get() returns unchanged until recalc() has written the
 * result. eval() works out a formula at a given cell without storing it. The free functions build,
 * address and print cell values for the tests.
 */
#pragma once
// A small in-memory workbook for the formula tests.

#include "platform/sheet/formula/formula.h"

#include <QHash>
#include <map>
#include <ostream>

namespace ftest {

using sheet::CellValue;
using sheet::ErrorCode;
using namespace sheet::formula;

inline CellValue N(double v) { return CellValue::number(v); }
inline CellValue T(const QString& s) { return CellValue::text(s); }
inline CellValue B(bool b) { return CellValue::boolean(b); }
inline CellValue E(ErrorCode e) { return CellValue::error(e); }

// "B3" -> row 3, column 2.
inline void cellAt(const QString& a1, int* row, int* col) {
    // Letters are base-26 digits from 1 to 26, with no zero: AA is 1 * 26 + 1 = 27.
    int c = 0, i = 0;
    while (i < a1.size() && a1[i].isLetter()) c = c * 26 + (a1[i++].toUpper().unicode() - 'A' + 1);
    *col = c;
    *row = a1.mid(i).toInt();
}

inline std::string show(const CellValue& v) {
    switch (v.type()) {
    case CellValue::Type::Empty: return "<empty>";
    // 17 digits tell any two doubles apart: 0.1 + 0.2 shows as 0.30000000000000004 rather than
    // 0.3.
    case CellValue::Type::Number: return "number " + QString::number(v.asNumber(), 'g', 17).toStdString();
    case CellValue::Type::Text: return "text \"" + v.asText().toStdString() + "\"";
    case CellValue::Type::Boolean: return v.asBoolean() ? "TRUE" : "FALSE";
    case CellValue::Type::Error: return "error " + sheet::errorText(v.asError()).toStdString();
    }
    return {};
}

} // namespace ftest

namespace sheet {
// GoogleTest finds PrintTo through the namespace of its argument, so it has to be in sheet, not
// ftest.
inline void PrintTo(const CellValue& v, std::ostream* os) { *os << ftest::show(v); }
} // namespace sheet

namespace ftest {

class TestBook : public EvalContext {
public:
    struct Sheet {
        QString name;
        // Keyed by row, then column; forEachCell() relies on that order.
        std::map<std::pair<int, int>, CellValue> values;
        std::map<std::pair<int, int>, std::shared_ptr<const Formula>> formulas;
    };

    int addSheet(const QString& name) {
        sheets.push_back(Sheet{name, {}, {}});
        return static_cast<int>(sheets.size()) - 1;
    }
    void set(int s, const QString& a1, const CellValue& v) {
        int r, c;
        cellAt(a1, &r, &c);
        sheets[s].values[{r, c}] = v;
    }
    void setFormula(int s, int r, int c, const QString& text, Notation n = Notation::A1) {
        sheets[s].formulas[{r, c}] = cache.get(text, n, r, c);
    }
    void setFormula(int s, const QString& a1, const QString& text, Notation n = Notation::A1) {
        int r, c;
        cellAt(a1, &r, &c);
        setFormula(s, r, c, text, n);
    }
    void defineName(const QString& name, const QString& text) {
        // Upper case here and in definedName() makes names match whatever their case.
        names.insert(name.toUpper(), Formula::parse(text, Notation::R1C1));
    }
    void recalc() {
        std::vector<FormulaCell> cells;
        // Runs parallel to cells: where[i] is the place of cells[i], as the callback gets only the
        // index.
        std::vector<std::pair<int, std::pair<int, int>>> where;
        for (int s = 0; s < static_cast<int>(sheets.size()); ++s)
            for (auto& [rc, f] : sheets[s].formulas) {
                cells.push_back({CellPos{s, rc.first, rc.second}, f.get()});
                where.push_back({s, rc});
            }
        plan = planRecalc(cells, *this);
        recalculate(cells, *this, [&](int i, const CellValue& v) { sheets[where[i].first].values[where[i].second] = v; });
    }
    CellValue get(int s, const QString& a1) {
        int r, c;
        cellAt(a1, &r, &c);
        return cell(s, r, c);
    }
    CellValue eval(int s, const QString& a1, const QString& text, Notation n = Notation::A1) {
        int r, c;
        cellAt(a1, &r, &c);
        const Formula f = Formula::parse(text, n, r, c);
        return evaluate(f, CellPos{s, r, c}, *this);
    }

    CellValue cell(int sheet, int row, int col) override {
        ++reads;
        // A lookup must not create the cell, which would enlarge usedExtent(); a miss counts as a
        // read too.
        const auto& v = sheets[sheet].values;
        auto it = v.find({row, col});
        return it == v.end() ? CellValue() : it->second;
    }
    int findSheet(const QString& name) override {
        for (int i = 0; i < static_cast<int>(sheets.size()); ++i)
            if (sheets[i].name.compare(name, Qt::CaseInsensitive) == 0) return i;
        return -1;
    }
    void usedExtent(int sheet, int* lastRow, int* lastCol) override {
        *lastRow = *lastCol = 0;
        for (const auto& [rc, v] : sheets[sheet].values) {
            *lastRow = std::max(*lastRow, rc.first);
            *lastCol = std::max(*lastCol, rc.second);
        }
        // Formula cells count as used even before they have a value.
        for (const auto& [rc, f] : sheets[sheet].formulas) {
            *lastRow = std::max(*lastRow, rc.first);
            *lastCol = std::max(*lastCol, rc.second);
        }
    }
    void forEachCell(const Range& r, const std::function<bool(int, int, const CellValue&)>& f) override {
        const auto& v = sheets[r.sheet].values;
        // Starts at the first stored cell from the top left corner on and stops past the last row,
        // so empty cells cost nothing. For B2:C3 a stored E2 or A3 lies in between and is skipped
        // uncounted; f returning false ends the walk.
        for (auto it = v.lower_bound({r.row1, r.col1}); it != v.end() && it->first.first <= r.row2; ++it) {
            const auto [row, col] = it->first;
            if (col < r.col1 || col > r.col2) continue;
            ++reads;
            if (!f(row, col, it->second)) return;
        }
    }
    const Formula* definedName(const QString& name, int) override {
        auto it = names.constFind(name.toUpper());
        // Points into names, so it holds only until that changes.
        return it == names.constEnd() ? nullptr : &it.value();
    }
    double today() override { return todayValue; }
    bool date1904() const override { return use1904; }

    std::vector<Sheet> sheets;
    QHash<QString, Formula> names;
    FormulaCache cache;
    RecalcPlan plan;
    // Fixed, so that TODAY() gives the same result on every run.
    double todayValue = 45306; // 2024-01-15
    bool use1904 = false;
    long long reads = 0;
};

} // namespace ftest
