// Our recalculated values against LibreOffice's recalculation of the same workbook. The file is
// written without cached values, so LibreOffice has to compute every formula itself. A column
// filled down and edited by rows inserted and deleted is saved as shared formulas that
// LibreOffice expands as we do.
#include "platform/sheet/model.h"
#include "tests/platform/sheet/fixture.h"
#include "tests/platform/sheet/libreoffice_csv.h"
#include "tests/support/test_env.h"
#include "tests/support/uncached.h"

#include <QFile>
#include <functional>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

using namespace sheet;

namespace {

QStringList parseCsvLine(const QString& line) {
    QStringList out;
    QString cur;
    bool quoted = false;
    for (int i = 0; i < line.size(); ++i) {
        const QChar ch = line[i];
        if (quoted) {
            if (ch == '"' && i + 1 < line.size() && line[i + 1] == '"') { cur += '"'; ++i; }
            else if (ch == '"') quoted = false;
            else cur += ch;
        } else if (ch == '"') {
            quoted = true;
        } else if (ch == ',') {
            out << cur;
            cur.clear();
        } else {
            cur += ch;
        }
    }
    out << cur;
    return out;
}

// The workbook of formulas the system writes, saved to `path` before anything is calculated;
// *count gets how many formulas the list from A20 down holds.
Workbook* writeFormulaBook(Application& app, const QString& path, int* count = nullptr) {
    app.Calculation = xlCalculationManual;      // nothing is calculated before the save
    Workbook* wb = app.Add();
    Worksheet* ws = wb->Sheets(1);
    ws->setName(QStringLiteral("凭证表"));
    Worksheet* info = wb->addSheet(QStringLiteral("账套基础信息表"));
    info->RangeA1("C2").setValue(QStringLiteral("某某有限公司"));

    // voucher lines: dates (as serials), voucher numbers, amounts
    const double dates[] = {45292, 45292, 45295, 45323, 45323, 45324, 45352, 45352, 45353, 45353};
    const char* nos[] = {"记-1", "记-1", "记-2", "记-1", "记-1", "记-2", "记-1", "记-2", "记-2", "记-3"};
    const double amounts[] = {100, -100, 250.5, 0, 30, -30, 12.25, 7, -19.25, 1000};
    for (int i = 0; i < 10; ++i) {
        ws->Cells(3 + i, 1).setValue(dates[i]);
        ws->Cells(3 + i, 2).setValue(CellValue::text(QString::fromUtf8(nos[i])));
        ws->Cells(3 + i, 4).setValue(amounts[i]);
    }
    ws->RangeA1("A1").setFormulaR1C1(QStringLiteral("=\"  单位名称： \"&账套基础信息表!R[1]C[2]"));
    ws->RangeA1("U3").setValue(1.0);
    ws->RangeA1("U4").setFormula(QStringLiteral("=IF(OR(MONTH(A4)<>MONTH(A3),B4<>B3)=TRUE,U3*-1,U3)"));
    ws->RangeA1("U4").AutoFill(ws->RangeA1("U4:U12"));
    ws->RangeA1("D13").setFormulaR1C1(QStringLiteral("=SUM(R[-5]C:R[-1]C)"));
    ws->RangeA1("D14").setFormulaR1C1(QStringLiteral("=COUNTIF(R[-11]C:R[-2]C,\">0\")+COUNTIF(R[-11]C:R[-2]C,\"<0\")"));
    ws->RangeA1("J3").setFormulaR1C1(QStringLiteral("=-ABS(RC[-6])"));
    ws->RangeA1("J3").AutoFill(ws->RangeA1("J3:J12"));
    const char* formulas[] = {
        "=SUM(D3:D12)", "=SUMIF(B3:B12,\"记-1\",D3:D12)", "=COUNTIF(B3:B12,\"记-2\")", "=COUNTIF(D3:D12,\"=\")",
        "=COUNT(A3:D12)", "=COUNTA(B3:B12)", "=AVERAGE(D3:D6)", "=MAX(D3:D12)", "=MIN(D3:D12)",
        "=ROUND(2.345,2)", "=ROUND(-2.5,0)", "=INT(-3.5)", "=ABS(-7)", "=YEAR(A3)&\"-\"&MONTH(A6)&\"-\"&DAY(A5)",
        "=TEXT(DATE(2024,14,1),\"yyyy-m-d\")", "=TEXT(DATE(2024,3,1)-DATE(2023,12,31),\"0\")", "=TEXT(A3,\"yyyy年m月d日\")", "=TEXT(D5,\"#,##0.00\")", "=TEXT(1234.5,\"0.0\")",
        "=LEFT(\"会计科目\",2)", "=RIGHT(\"会计科目\",1)", "=MID(B3,3,1)", "=LEN(A1)",
        "=VLOOKUP(\"记-3\",B3:D12,3,FALSE)", "=IFERROR(VLOOKUP(\"记-9\",B3:D12,3,FALSE),\"无\")",
        "=IFERROR(1/0,\"除零\")", "=IF(D3>0,\"借\",\"贷\")", "=AND(D3>0,D4<0)", "=OR(D3<0,NOT(D4<0))",
        "=\"10\"+5", "=\"a\"&1.5", "=E3+1", "=E3&\"x\"", "=D3/D6", "=B3*2", "=D3=100", "=\"abc\"<\"abd\"",
        "=2^10", "=-D3^2", "=SUM(D:D)-D13-D14", "=账套基础信息表!C2", "=1/3*3",
    };
    const int n = int(sizeof(formulas) / sizeof(formulas[0]));
    for (int i = 0; i < n; ++i) ws->Cells(20 + i, 1).setFormula(QString::fromUtf8(formulas[i]));
    wb->SaveAs(path);
    if (count) *count = n;
    return wb;
}

[[maybe_unused]] const bool formulaBookConverted = sheettest::convertToCsvWithOthers(QStringLiteral("compare"), [](const QString& path) {
    Application app;
    writeFormulaBook(app, path);
});

TEST(LibreOfficeCompare, FormulasTheSystemWritesGiveTheSameValues) {
    if (!zt::test::haveLibreOffice()) GTEST_SKIP() << "LibreOffice (soffice) is not installed";
    zt::test::ScratchDir dir;
    Application app;
    int n = 0;
    Workbook* wb = writeFormulaBook(app, dir.file("compare.xlsx"), &n);
    Worksheet* ws = wb->Sheets(1);
    wb->Calculate();

    // LibreOffice's reading of the same file, written by the same code
    const sheettest::LibreOfficeCsv lo = sheettest::libreOfficeCsvOf(QStringLiteral("compare"));
    ASSERT_TRUE(lo.error.isEmpty()) << lo.error.toStdString();
    const QStringList& lines = lo.lines;
    auto loText = [&](int r, int c) {
        if (r - 1 >= lines.size()) return QString();
        const QStringList f = parseCsvLine(QString(lines[r - 1]).remove('\r'));
        return c - 1 < f.size() ? f[c - 1] : QString();
    };
    // every formula cell of the sheet
    int compared = 0;
    ws->cells.forEachRow([&](int r, const Row& row) {
        for (const RowFormulas::Entry& c : row.formulas) {
            const Range cell = ws->Cells(r, c.col);
            EXPECT_EQ(cell.Text().toStdString(), loText(r, c.col).toStdString())
                << cell.Address(false, false).toStdString() << " " << cell.Formula().toStdString();
            ++compared;
        }
    });
    EXPECT_EQ(compared, n + 1 + 9 + 2 + 10);
}

// Every formula cell of `ws` shows the text LibreOffice's CSV row gives it; with `back`, the
// sheet read again from the saved file has the same formula and value there. Returns how
// many formula cells were compared.
int expectFormulasAsLibreOffice(Worksheet* ws, const QStringList& lines, Worksheet* back = nullptr) {
    int compared = 0;
    ws->cells.forEachRow([&](int r, const Row& row) {
        const QStringList f = r - 1 < lines.size() ? parseCsvLine(QString(lines[r - 1]).remove('\r')) : QStringList();
        for (const RowFormulas::Entry& e : row.formulas) {
            const Range cell = ws->Cells(r, e.col);
            const std::string at = cell.Address(false, false).toStdString() + " " + cell.Formula().toStdString();
            EXPECT_EQ(cell.Text().toStdString(), (e.col - 1 < f.size() ? f[e.col - 1] : QString()).toStdString()) << at;
            if (back) {
                EXPECT_EQ(back->Cells(r, e.col).Formula(), cell.Formula()) << at;
                EXPECT_EQ(back->Cells(r, e.col).Value2(), cell.Value2()) << at;
            }
            ++compared;
        }
    });
    return compared;
}

// A filled-down column and a running sum saved, read back and edited by lines added and
// removed as closing and depreciation do, then saved again as "edited.xlsx" in `dir`.
Worksheet* editSharedColumns(Application& app, const zt::test::ScratchDir& dir) {
    const QString src = dir.file("src.xlsx");
    {
        Application first;
        Workbook* wb = first.Add();
        Worksheet* ws = wb->Sheets(1);
        for (int r = 3; r <= 90; ++r) {
            ws->Cells(r, 1).setValue(45292.0 + r / 7 * 20);
            ws->Cells(r, 2).setValue(CellValue::text(QStringLiteral("记-%1").arg(r / 3)));
        }
        ws->RangeA1("U3").setValue(1.0);
        ws->RangeA1("U4").setFormula(QStringLiteral("=IF(OR(MONTH(A4)<>MONTH(A3),B4<>B3)=TRUE,U3*-1,U3)"));
        ws->RangeA1("U4").AutoFill(ws->RangeA1("U4:U90"));
        ws->RangeA1("V3").setFormula(QStringLiteral("=SUM($U$3:U3)"));
        ws->RangeA1("V3").AutoFill(ws->RangeA1("V3:V90"));
        wb->SaveAs(src);
    }
    Workbook* wb = app.Open(src);
    Worksheet* ws = wb->Sheets(1);
    ws->insertRows(40, 3);
    ws->Cells(41, 1).setValue(45400.0);
    ws->Cells(41, 2).setValue(CellValue::text(QStringLiteral("记-99")));
    ws->deleteRows(60, 2);
    ws->insertRows(4, 1);
    ws->deleteRows(88, 4);
    wb->SaveAs(dir.file("edited.xlsx"));
    return ws;
}

// LibreOffice gets the edited file as a writer that leaves calculation to the reader saves it.
[[maybe_unused]] const bool editedColumnsConverted = sheettest::convertToCsvWithOthers(QStringLiteral("edited"), [](const QString& path) {
    zt::test::ScratchDir dir;
    Application app;
    editSharedColumns(app, dir);
    zt::test::copyWithoutFormulaValues(dir.file("edited.xlsx"), path);
});

TEST(LibreOfficeCompare, AnEditedSharedColumnGivesTheSameValues) {
    if (!zt::test::haveLibreOffice()) GTEST_SKIP() << "LibreOffice (soffice) is not installed";
    zt::test::ScratchDir dir;
    Application app;
    Worksheet* ws = editSharedColumns(app, dir);
    const QString edited = dir.file("edited.xlsx");
    const QByteArray xml = sheettest::readZipEntry(edited, QStringLiteral("xl/worksheets/sheet1.xml"));
    EXPECT_GT(xml.count("t=\"shared\""), 100) << "the edited columns were not kept shared";
    EXPECT_GT(zt::test::copyWithoutFormulaValues(edited, dir.file("bare.xlsx")), 0);

    // LibreOffice's reading of the same file, written by the same code
    const sheettest::LibreOfficeCsv lo = sheettest::libreOfficeCsvOf(QStringLiteral("edited"));
    ASSERT_TRUE(lo.error.isEmpty()) << lo.error.toStdString();
    ASSERT_FALSE(lo.lines.isEmpty()) << "LibreOffice made no CSV";
    EXPECT_GT(expectFormulasAsLibreOffice(ws, lo.lines), 150);
}

// A band column and a running sum as another writer saves them, one shared formula each with
// bare children and no cached values.
QByteArray foreignSharedColumns() {
    QByteArray body = "<sheetData>";
    for (int r = 3; r <= 90; ++r) {
        const QByteArray R = QByteArray::number(r);
        body += "<row r=\"" + R + "\"><c r=\"A" + R + "\"><v>" + QByteArray::number(45292 + r / 7 * 20) + "</v></c>"
                "<c r=\"B" + R + "\" t=\"inlineStr\"><is><t>记-" + QByteArray::number(r / 3) + "</t></is></c>";
        if (r == 3) body += "<c r=\"U3\"><v>1</v></c>";
        else if (r == 4) body += "<c r=\"U4\"><f t=\"shared\" ref=\"U4:U90\" si=\"0\">IF(OR(MONTH(A4)&lt;&gt;MONTH(A3),B4&lt;&gt;B3)=TRUE,U3*-1,U3)</f></c>";
        else body += "<c r=\"U" + R + "\"><f t=\"shared\" si=\"0\"/></c>";
        if (r == 3) body += "<c r=\"V3\"><f t=\"shared\" ref=\"V3:V90\" si=\"1\">SUM($U$3:U3)</f></c>";
        else body += "<c r=\"V" + R + "\"><f t=\"shared\" si=\"1\"/></c>";
        body += "</row>";
    }
    body += "</sheetData>";
    return body;
}

struct ForeignEdit { const char* what; const char* file; std::function<void(Worksheet*)> edit; };
const ForeignEdit foreignEdits[] = {
    {"a value changed", "foreign-value", [](Worksheet* ws) { ws->Cells(30, 2).setValue(CellValue::text(QStringLiteral("记-99"))); }},
    {"rows inserted and deleted", "foreign-rows", [](Worksheet* ws) {
         ws->insertRows(40, 3);
         ws->Cells(41, 1).setValue(45400.0);
         ws->Cells(41, 2).setValue(CellValue::text(QStringLiteral("记-99")));
         ws->deleteRows(60, 2);
         ws->insertRows(5, 1);
         ws->deleteRows(80, 4);
     }},
};

// The foreign file read, edited by `e` and saved as "edited.xlsx" in `dir`.
Worksheet* editForeignColumns(Application& app, const zt::test::ScratchDir& dir, const ForeignEdit& e) {
    const QString src = dir.file("src.xlsx");
    sheettest::writeZip(src, sheettest::basicWorkbook({foreignSharedColumns()}));
    Workbook* wb = app.Open(src);
    Worksheet* ws = wb->Sheets(1);
    e.edit(ws);
    wb->SaveAs(dir.file("edited.xlsx"));
    return ws;
}

[[maybe_unused]] const bool foreignEditsConverted = [] {
    for (const ForeignEdit& e : foreignEdits)
        sheettest::convertToCsvWithOthers(QString::fromUtf8(e.file), [&e](const QString& path) {
            zt::test::ScratchDir dir;
            Application app;
            editForeignColumns(app, dir, e);
            zt::test::copyWithoutFormulaValues(dir.file("edited.xlsx"), path);
        });
    return true;
}();

// Read, edited, saved and read back, every formula cell shows what LibreOffice calculates from
// the saved file.
TEST(LibreOfficeCompare, ASharedColumnFromAnotherWriterRoundTripsWithTheSameValues) {
    if (!zt::test::haveLibreOffice()) GTEST_SKIP() << "LibreOffice (soffice) is not installed";
    for (const ForeignEdit& c : foreignEdits) {
        SCOPED_TRACE(c.what);
        zt::test::ScratchDir dir;
        Application app;
        Worksheet* ws = editForeignColumns(app, dir, c);
        const QString edited = dir.file("edited.xlsx");
        const QByteArray xml = sheettest::readZipEntry(edited, QStringLiteral("xl/worksheets/sheet1.xml"));
        EXPECT_GT(xml.count("t=\"shared\""), 100) << "the columns were not kept shared";
        EXPECT_GT(zt::test::copyWithoutFormulaValues(edited, dir.file("bare.xlsx")), 0);

        // our own reader gets back what was saved
        Application other;
        Worksheet* back = other.Open(edited)->Sheets(1);
        const sheettest::LibreOfficeCsv lo = sheettest::libreOfficeCsvOf(QString::fromUtf8(c.file));
        ASSERT_TRUE(lo.error.isEmpty()) << lo.error.toStdString();
        ASSERT_FALSE(lo.lines.isEmpty()) << "LibreOffice made no CSV";
        EXPECT_GT(expectFormulasAsLibreOffice(ws, lo.lines, back), 160);
    }
}

} // namespace
