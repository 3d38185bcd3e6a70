// Fuzz target: the input is the text of a formula. It is parsed in both notations (a valid one
// reads back from either text, its R1C1 text however long), put through every text transform,
// and entered into a cell of a small workbook beside its copy filled one row down (one longer
// than a cell holds must be refused there, any other taken). After recalculation each of the two cells must hold what its formula
// gives when parsed on its own and evaluated on the workbook as it stands (the two share one
// parse when the engine sees a filled-down copy), and a second recalculation must change no
// cell's shown text.
#include "fuzz/recalc.h"

#include "platform/sheet/formula/formula.h"
#include "platform/sheet/model.h"
#include "platform/sheet/sheeterror.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>

using namespace sheet;
namespace F = sheet::formula;

namespace {

// The workbook read cell by cell through its public face, every position of a range visited:
// an evaluation that shares nothing with the engine's own context.
class PlainContext : public F::EvalContext {
public:
    explicit PlainContext(Workbook& wb) : wb_(wb) {}
    CellValue cell(int sheet, int row, int col) override {
        if (sheet < 0 || sheet >= wb_.SheetCount() || row < 1 || row > F::kMaxRows || col < 1 || col > F::kMaxCols) return {};
        return wb_.Sheets(sheet + 1)->Cells(row, col).Value2();
    }
    int findSheet(const QString& name) override {
        const Worksheet* ws = wb_.findSheet(name);
        return ws ? wb_.indexOf(ws) : -1;
    }
    void usedExtent(int sheet, int* lastRow, int* lastCol) override {
        *lastRow = *lastCol = 0;
        if (sheet < 0 || sheet >= wb_.SheetCount()) return;
        const Area a = wb_.Sheets(sheet + 1)->UsedRange().area();
        *lastRow = a.r2;
        *lastCol = a.c2;
    }
    const F::Formula* definedName(const QString& name, int sheet) override {
        const Worksheet* scope = sheet >= 0 && sheet < wb_.SheetCount() ? wb_.Sheets(sheet + 1) : nullptr;
        const DefinedName* n = wb_.findName(name, scope);
        if (!n) return nullptr;
        names_.push_back(F::Formula::parse('=' + n->refersTo, F::Notation::A1, 1, 1));
        return &names_.back();
    }
    bool date1904() const override { return wb_.Date1904(); }

private:
    Workbook& wb_;
    std::deque<F::Formula> names_;
};

void build(Workbook& wb) {
    Worksheet* data = wb.Sheets(1);
    data->setName(QStringLiteral("数据"));
    data->Cells(1, 1).setValue(10.0);
    data->Cells(2, 1).setValue(-2.5);
    data->Cells(3, 1).setValue(CellValue::text(QStringLiteral("30")));
    data->Cells(4, 1).setValue(CellValue::boolean(true));
    data->Cells(6, 1).setValue(CellValue::error(ErrorCode::Div0));
    data->Cells(7, 1).setDate(45306);
    data->Cells(1, 2).setValue(CellValue::text(QStringLiteral("apple")));
    data->Cells(2, 2).setValue(CellValue::text(QStringLiteral("现金")));
    data->Cells(3, 2).setValue(CellValue::text(QString()));
    data->Cells(1, 5).setValue(1001.0);
    data->Cells(2, 5).setValue(1002.0);
    data->Cells(3, 5).setValue(1122.0);
    data->Cells(1, 6).setValue(CellValue::text(QStringLiteral("库存现金")));
    data->Cells(2, 6).setValue(CellValue::text(QStringLiteral("银行存款")));
    data->Cells(3, 6).setValue(CellValue::text(QStringLiteral("应收账款")));
    Worksheet* other = wb.addSheet(QStringLiteral("科目 表"));
    other->Cells(1, 1).setValue(CellValue::text(QStringLiteral("1001")));
    other->Cells(2, 1).setValue(5.0);
    other->Cells(1, 3).setFormula(QStringLiteral("=数据!A1*2"));
    wb.addName(QStringLiteral("合计"), QStringLiteral("数据!$E$1:$E$3"));
    wb.addName(QStringLiteral("本表"), QStringLiteral("'科目 表'!$A$1:$A$2"), other);
}

// The text transforms: none may crash, whatever the text.
void transforms(const QString& text, int r, int c) {
    QString error;
    const QString r1c1 = F::convertNotation(text, F::Notation::A1, F::Notation::R1C1, r, c, &error);
    F::convertNotation(r1c1, F::Notation::R1C1, F::Notation::A1, r, c, &error);
    F::translateFormulaSeries(text, F::Notation::A1, r, c, 1, 1, 3, &error);
    F::translateFormula(text, F::Notation::A1, r, c, -r, 2, &error);
    for (const bool insert : {true, false})
        for (const auto axis : {F::StructuralEdit::Axis::Rows, F::StructuralEdit::Axis::Cols}) {
            const F::StructuralEdit edit{QStringLiteral("数据"), axis, 2, 2, insert};
            bool same = false;
            F::adjustFormulaForEdit(text, F::Notation::A1, QStringLiteral("数据"), r, c, edit, &error, &same);
        }
    F::renameSheetInFormula(text, F::Notation::A1, QStringLiteral("数据"), QStringLiteral("it's 新"), &error);
    F::moveReferences(text, F::Notation::A1, QStringLiteral("数据"), r, c, r + 1, c, QStringLiteral("数据"), 1, 1, 3, 2, 1, 1, &error);
}

[[noreturn]] void fail(const char* what, const QString& text, const QString& detail) {
    std::fprintf(stderr, "\n==== formula: %s\n---- text: %s\n---- %s\n", what, text.toUtf8().constData(), detail.toUtf8().constData());
    std::abort();
}

// A valid formula reads back to the same formula from either of the texts it writes.
void rewrites(const QString& text, int r, int c) {
    const F::Formula f = F::Formula::parse(text, F::Notation::A1, r, c);
    if (!f.isValid()) return;
    f.references();
    f.names();
    const QString a1 = f.toA1(r, c), r1c1 = f.toR1C1(r, c);
    const F::Formula fromA1 = F::Formula::parse(a1, F::Notation::A1, r, c);
    if (!fromA1.isValid() || fromA1.toR1C1(r, c) != r1c1) fail("its A1 text reads back differently", text, a1);
    const F::Formula fromR1C1 = F::Formula::parse(r1c1, F::Notation::R1C1, r, c);
    if (!fromR1C1.isValid() || fromR1C1.toA1(r, c) != a1) fail("its R1C1 text reads back differently", text, r1c1);
}

QString shown(const CellValue& v) {
    if (v.isNumber()) return QString::number(v.asNumber(), 'g', 17);
    if (v.isText()) return QStringLiteral("\"%1\"").arg(v.asText());
    if (v.isBoolean()) return v.asBoolean() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    if (v.isError()) return errorText(v.asError());
    return QStringLiteral("(empty)");
}

// The cell's value is what its formula gives on the workbook as it stands; a cell on a
// reference cycle holds the cycle's error instead and is not compared.
void checkCell(Workbook& wb, Worksheet* ws, int r, int c) {
    const QString text = ws->Cells(r, c).Formula();
    const F::Formula f = F::Formula::parse(text, F::Notation::A1, r, c);
    if (!f.isValid()) return;
    const CellValue stored = ws->Cells(r, c).Value2();
    if (stored == CellValue::error(F::kCircularError)) return;
    PlainContext ctx(wb);
    const CellValue fresh = F::evaluate(f, F::CellPos{wb.indexOf(ws), r, c}, ctx);
    if (!(fresh == stored))
        fail("the recalculated value is not the formula's", text,
             QStringLiteral("%1 holds %2, evaluated alone %3").arg(ws->Cells(r, c).Address(false, false), shown(stored), shown(fresh)));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    // the length places the formula, so that relative references meet the sheet's edges too
    const int r = 1 + int(size % 6), c = 1 + int(size / 6 % 5);
    transforms(text, r, c);
    rewrites(text, r, c);

    Application app;
    Workbook* wb = app.Add();
    build(*wb);
    Worksheet* ws = wb->Sheets(1);
    // a formula longer than a cell holds is refused as it is entered
    const bool tooLong = text.size() > F::kMaxFormulaLength;
    try {
        ws->Cells(r, c + 3).setFormula(QLatin1Char('=') + text);
    } catch (const SheetError&) {
        return 0;   // refused as a formula: nothing to calculate
    }
    if (tooLong) fail("a formula longer than a cell holds was written", text.left(40), QString::number(text.size()));
    QString error;
    const QString below = F::translateFormula(text, F::Notation::A1, r, c + 3, 1, 0, &error);
    try {
        if (error.isEmpty()) ws->Cells(r + 1, c + 3).setFormula(QLatin1Char('=') + below);
    } catch (const SheetError&) {
        // refused (the copy a row down may have grown past the limit: A9 is A10 there)
    }
    fuzz::recalculateTwice(*wb);
    checkCell(*wb, ws, r, c + 3);
    if (ws->Cells(r + 1, c + 3).HasFormula()) checkCell(*wb, ws, r + 1, c + 3);
    return 0;
}
