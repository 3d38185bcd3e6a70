// fuzz_seeds SEEDS_DIR [FILE...]: writes the seed corpora of the fuzz targets, one folder
// each under SEEDS_DIR. Workbooks written by the sheet layer itself go to workbook/; their
// XML parts (and those of each workbook FILE, e.g. the generated templates) go to parts/ as
// inputs of the parts and recalculation targets, beside the parts target's own defaults; their
// formulas, one per distinct form, with a list of our own go to formula/; new account sets of
// every accounting system, one with changes left in its -wal file, and each .mdb FILE go to
// store/.
#include "fuzz/parts.h"
#include "fuzz/roundtrip.h"
#include "fuzz/store.h"
#include "fuzz/walheader.h"

#include "database/store/creation.h"
#include "platform/db/db.h"
#include "platform/sheet/formula/formula.h"
#include "platform/sheet/model.h"
#include "platform/sheet/package.h"
#include "platform/sheet/sheeterror.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>
#include <cstdio>
#include <functional>
#include <sqlite3.h>

using namespace sheet;

namespace {

void cells(Workbook* wb) {
    Worksheet* ws = wb->Sheets(1);
    ws->setName(QStringLiteral("凭证"));
    ws->Cells(1, 1).setValue(CellValue::text(QStringLiteral("日期")));
    ws->Cells(1, 2).setValue(CellValue::text(QStringLiteral("摘要 ")));
    ws->Cells(1, 3).setValue(CellValue::text(QStringLiteral("金额")));
    ws->Cells(2, 1).setDate(45000.5);
    ws->Cells(2, 2).setValue(CellValue::text(QStringLiteral("<a & \"b\"> 'c'\n第二行\t制表")));
    ws->Cells(2, 3).setValue(1234.56);
    ws->Cells(2, 3).setNumberFormat(QStringLiteral("#,##0.00;[Red]-#,##0.00"));
    ws->Cells(3, 2).setValue(CellValue::text(QStringLiteral("  leading and trailing  ")));
    ws->Cells(3, 3).setValue(-0.1);
    ws->Cells(4, 3).setValue(1e300);
    ws->Cells(5, 3).setValue(5e-324);
    ws->Cells(6, 3).setValue(CellValue::boolean(true));
    ws->Cells(7, 3).setValue(CellValue::error(ErrorCode::Div0));
    ws->Cells(8, 3).setFormula(QStringLiteral("=SUM(C2:C7)"));
    ws->Cells(9, 3).setFormula(QStringLiteral("=IF(C8>0,\"正\",\"负\")&TEXT(C2,\"0.0\")"));
    ws->Cells(10, 3).setFormula(QStringLiteral("=明细!A1*2"));
    ws->Cells(11, 3).setValue(QStringLiteral("00123"));
    ws->Cells(12, 3).setValue(QStringLiteral("2024-2-29"));
    ws->Cells(13, 1).setValue(CellValue::text(QStringLiteral("_x0041_ 字面")));
    // neighbours whose digits are far too many for a row (once summed into an overflow)
    ws->Cells(15, 3).setFormula(QStringLiteral("=O77777777777777777777"));
    ws->Cells(16, 3).setFormula(QStringLiteral("=O77777777777777777778"));
    ws->RangeA1(QStringLiteral("A14:C14")).Merge();
    ws->Cells(14, 1).setValue(CellValue::text(QStringLiteral("合并")));
    ws->Cells(1, 1).Font().setBold(true);
    ws->Cells(1, 2).Interior().setColorIndex(6);
    ws->Columns(2).setColumnWidth(30);
    ws->Rows(2).setRowHeight(30);
    ws->freezePanes(1, 0);
    ws->addHyperlink(ws->Cells(1, 3), QStringLiteral("https://example.com/?a=1&b=2"), QString(), QStringLiteral("链接"));
    ws->addHyperlink(ws->Cells(1, 2), QString(), QStringLiteral("明细!A1"));
    ws->AddComment(2, 3, QStringLiteral("核对\n金额"), QStringLiteral("会计"));
    ws->AddComment(3, 3, QStringLiteral("<&>"), QString());
    Worksheet* detail = wb->addSheet(QStringLiteral("明细"));
    detail->Cells(1, 1).setValue(3);
    detail->Cells(1, 2).setValue(CellValue::text(QStringLiteral("名称")));
    detail->Cells(2, 2).setValue(CellValue::text(QStringLiteral("甲")));
    detail->Cells(3, 2).setValue(CellValue::text(QStringLiteral("乙")));
    detail->Cells(1, 1).setValue(CellValue::text(QStringLiteral("编号")));
    detail->Cells(2, 1).setValue(1);
    detail->Cells(3, 1).setValue(2);
    detail->addTable(QStringLiteral("表1"), detail->RangeA1(QStringLiteral("A1:B3")));
    Worksheet* hidden = wb->addSheet(QStringLiteral("it's 隐藏"));
    hidden->Cells(1, 1).setFormula(QStringLiteral("='明细'!A2+合计"));
    hidden->setVisible(xlSheetHidden);
    wb->addName(QStringLiteral("合计"), QStringLiteral("凭证!$C$8"));
    hidden->addName(QStringLiteral("局部"), QStringLiteral("'it''s 隐藏'!$A$1"));
    hidden->PageSetup().setPrintArea(QStringLiteral("$A$1:$C$3"));
}

void empty(Workbook*) {}

void manySheets(Workbook* wb) {
    for (int i = 0; i < 6; ++i) {
        Worksheet* ws = wb->addSheet(QStringLiteral("表 %1").arg(i));
        for (int r = 1; r <= 20; ++r)
            for (int c = 1; c <= 5; ++c) ws->Cells(r, c).setValue(r * 100 + c + 0.25 * i);
        ws->Cells(21, 1).setFormula(QStringLiteral("=SUM(A1:A20)"));
        ws->Cells(21, 2).setFormula(QStringLiteral("=AVERAGE(B1:B20)"));
    }
    wb->Sheets(3)->setVisible(xlSheetVeryHidden);
}

void dates1904(Workbook* wb) {
    wb->setDate1904(true);
    Worksheet* ws = wb->Sheets(1);
    ws->Cells(1, 1).setDate(40000);
    ws->Cells(2, 1).setValue(1);
    ws->Cells(2, 1).setNumberFormat(QStringLiteral("yyyy\"年\"m\"月\"d\"日\""));
    ws->Cells(3, 1).setValue(0.75);
    ws->Cells(3, 1).setNumberFormat(QStringLiteral("h:mm:ss AM/PM"));
    ws->Cells(4, 1).setValue(QStringLiteral("12%"));
    ws->Cells(5, 1).setValue(QStringLiteral("￥1,234.50"));
}

void saveSeed(const QString& dir, const QString& name, const std::function<void(Workbook*)>& build) {
    Application app;
    Workbook* wb = app.Add();
    build(wb);
    wb->SaveAs(dir + QLatin1Char('/') + name);
}

QString hashName(const QByteArray& input) {
    return QString::fromLatin1(QCryptographicHash::hash(input, QCryptographicHash::Sha1).toHex());
}

// Formulas of every function and reference form the engine knows, and a few it refuses.
const char* const kFormulas[] = {
    "SUM(A1:A7)+SUM(数据!E:E)+SUM(2:2)", "SUMIF(B1:B4,\"apple*\",E1:E4)", "SUMIF(A1:A7,\">0\")", "COUNTIF(A:A,\"<>\")",
    "COUNT(A1:F9,1,\"2\")", "COUNTA(A1:B3,,\"\")", "MAX(A1:A7)-MIN(E1:E3)", "AVERAGE(E1:E3,10)",
    "IF(A1>5,\"大\",IF(A1=5,\"等\",\"小\"))", "IFERROR(1/0,\"除零\")", "AND(A4,TRUE(),1)", "OR(A1:A3,FALSE)", "NOT(A4)",
    "ABS(-A2)+INT(-2.5)+ROUND(A2,-1)+ROUND(2.345,2)", "YEAR(A7)&\"-\"&MONTH(A7)&\"-\"&DAY(A7)", "DATE(2024,14,-3)", "TODAY()-A7",
    "LEFT(B2,1)&RIGHT(B1,2)&MID(B1,2,3)&LEN(B1)", "TEXT(A1,\"#,##0.00;[Red]-#,##0.00\")", "TEXT(A7,\"yyyy\"\"年\"\"m\"\"月\"\"\")",
    "VLOOKUP(1002,E1:F3,2,FALSE)", "VLOOKUP(\"10*\",'科目 表'!A1:B2,1,0)", "VLOOKUP(1100,合计,1)", "SUM(本表)+'科目 表'!C1",
    "A1:A7*2", "$A$1+A$2+$A3", "R1C1+R[-1]C[1]", "数据!$E$1:$F$3", "-A1%^2&\"\"", "A1<>B1", "\"a\"\"b\"<\"a\"",
    "#REF!+1", "#DIV/0!", "nosheet!A1", "FOO(1)", "SUM(A1", "((1+2)*3", "XFD1048576+A1048577", "1E308*10", "SUM(A:XFD)",
    "SUM(A2:XFD1048576)", "COUNTIF(A1:XFD1048576,\"\")", "O77777777777777777777", "C10+C11+2-C-C13", "R2C3",
};

// Formulas near the length a cell holds, so that the fuzzer starts from inputs that long
// (it grows its inputs only slowly beyond its longest seed): one whose R1C1 text is longer
// than the A1 limit, one at the limit and one past it.
QList<QByteArray> longFormulas() {
    QByteArrayList sums(400, "SUM(A1:XFD1048576)"), eights(282, "SUM(A1,A1,A1,A1,A1,A1,A1,A1)");
    QByteArray atLimit = "\"\"";
    while (atLimit.size() + 253 <= formula::kMaxFormulaLength) atLimit += "&\"" + QByteArray(250, 'a') + '"';
    atLimit += "&\"" + QByteArray(formula::kMaxFormulaLength - atLimit.size() - 3, 'b') + '"';
    return {sums.join('+'), eights.join('+'), atLimit, atLimit + "&1"};
}

// The formulas of a workbook's cells, one per R1C1 form.
void collectFormulas(const QString& file, QSet<QString>* forms, const QString& dir) {
    Application app;
    Workbook* wb = app.Open(file);
    for (int i = 1; i <= wb->SheetCount(); ++i) {
        Worksheet* ws = wb->Sheets(i);
        ws->cells.forEachRow([&](int r, const Row& row) {
            for (const RowFormulas::Entry& e : row.formulas) {
                const QString text = ws->Cells(r, e.col).Formula();
                const QString form = formula::convertNotation(text, formula::Notation::A1, formula::Notation::R1C1, r, e.col);
                if (text.size() < 2 || forms->contains(form)) continue;
                forms->insert(form);
                const QByteArray input = text.mid(1).toUtf8();
                fuzz::writeFile(dir + QLatin1Char('/') + hashName(input), input);
            }
        });
    }
}

QByteArray fileBytes(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) throw db::Error(QStringLiteral("cannot read %1").arg(path));
    return f.readAll();
}

void writeStoreSeed(const QString& dir, const fuzz::StoreInput& parts) {
    const QByteArray input = fuzz::joinStoreInput(parts);
    fuzz::writeFile(dir + QLatin1Char('/') + hashName(input), input);
}

void writeStoreSeed(const QString& dir, const QByteArray& file) { writeStoreSeed(dir, fuzz::StoreInput{file, {}, false, {}}); }

using fuzz::walHeaderOnly;

// New account sets of each accounting system; the first also with a voucher line, a changed
// setting and a settings row numbered far beyond any whole number left in its -wal file, as
// a program killed while writing leaves it (with and without its -shm index), and with a -wal
// of its header only beside an empty index.
void storeSeeds(const QString& dir) {
    QTemporaryDir work;
    for (const int system : {1, 10, 20, 30}) {
        const QString path = work.filePath(QStringLiteral("账套%1.mdb").arg(system));
        store::createAccountSet(path, system);
        writeStoreSeed(dir, fileBytes(path));
    }
    const QString first = work.filePath(QStringLiteral("账套1.mdb"));
    writeStoreSeed(dir, fuzz::StoreInput{fileBytes(first), walHeaderOnly(), true, QByteArray()});
    const QString path = work.filePath(QStringLiteral("账套1.mdb"));
    sqlite3* h = nullptr;
    if (sqlite3_open(QFile::encodeName(path).constData(), &h) != SQLITE_OK) throw db::Error(QStringLiteral("cannot open %1").arg(path));
    const char* sql = "PRAGMA wal_autocheckpoint=0;"
                      "UPDATE 账套基础信息表 SET 参数='日志公司' WHERE 序号=1;"
                      "INSERT INTO 账套基础信息表 (序号, 参数) VALUES (-5e18, '别处');"
                      "INSERT INTO 凭证表 (日期, 凭证号, 摘要, 科目代码, 科目名称, 本币借方, 年, 月) "
                      "VALUES ('2025-03-01', '记-1', '提现', '1001', '库存现金', 100, 2025, 3);";
    char* error = nullptr;
    const int rc = sqlite3_exec(h, sql, nullptr, nullptr, &error);
    const QString message = QString::fromUtf8(error ? error : "");
    sqlite3_free(error);
    if (rc == SQLITE_OK) {
        const QByteArray file = fileBytes(path), wal = fileBytes(path + QStringLiteral("-wal"));
        writeStoreSeed(dir, fuzz::StoreInput{file, wal, false, {}});
        writeStoreSeed(dir, fuzz::StoreInput{file, wal, true, fileBytes(path + QStringLiteral("-shm"))});
        writeStoreSeed(dir, fuzz::StoreInput{file, wal, true, QByteArray()});
    }
    sqlite3_close(h);
    if (rc != SQLITE_OK) throw db::Error(QStringLiteral("cannot change %1: %2").arg(path, message));
}

// One input of the parts target per workbook: its sheet, strings, styles, workbook part and
// first comments part, where it has them.
void splitSeed(const QString& file, const QString& partsDir) {
    std::unique_ptr<Package> pkg = Package::read(file);
    QList<QByteArray> parts;
    for (const fuzz::DefaultPart& p : fuzz::fedParts()) {
        const QString name = QString::fromLatin1(p.name);
        parts << (pkg->has(name) ? pkg->get(name) : QByteArray(p.xml));
    }
    const QByteArray input = fuzz::joinParts(parts);
    fuzz::writeFile(partsDir + QStringLiteral("/") + hashName(input), input);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication qapp(argc, argv);
    const QStringList args = qapp.arguments();
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: fuzz_seeds SEEDS_DIR [FILE...]\n");
        return 2;
    }
    const QString books = args[1] + QStringLiteral("/workbook"), partsDir = args[1] + QStringLiteral("/parts"),
                  formulas = args[1] + QStringLiteral("/formula"), stores = args[1] + QStringLiteral("/store");
    for (const QString& d : {books, partsDir, formulas, stores}) QDir().mkpath(d);
    try {
        saveSeed(books, QStringLiteral("cells.xlsx"), cells);
        saveSeed(books, QStringLiteral("cells.xlsm"), cells);
        saveSeed(books, QStringLiteral("empty.xlsx"), empty);
        saveSeed(books, QStringLiteral("sheets.xlsx"), manySheets);
        saveSeed(books, QStringLiteral("dates1904.xlsx"), dates1904);
        QList<QByteArray> defaults;
        for (const fuzz::DefaultPart& p : fuzz::fedParts()) defaults << QByteArray(p.xml);
        fuzz::writeFile(partsDir + QStringLiteral("/defaults"), fuzz::joinParts(defaults));
        // the same parts as a writer that stores UTF-16 leaves them
        QList<QByteArray> wide;
        for (const QByteArray& d : defaults) {
            QByteArray u("\xFF\xFE");
            for (const QChar ch : QString::fromUtf8(d)) u.append(char(ch.unicode() & 0xFF)).append(char(ch.unicode() >> 8));
            wide << u;
        }
        fuzz::writeFile(partsDir + QStringLiteral("/defaults-utf16"), fuzz::joinParts(wide));
        QStringList files;
        for (const QFileInfo& f : QDir(books).entryInfoList(QDir::Files)) files << f.filePath();
        QSet<QString> forms;
        for (const char* f : kFormulas) {
            const QByteArray input(f);
            fuzz::writeFile(formulas + QLatin1Char('/') + hashName(input), input);
        }
        for (const QByteArray& input : longFormulas()) fuzz::writeFile(formulas + QLatin1Char('/') + hashName(input), input);
        for (const QString& f : args.mid(2)) {
            if (f.endsWith(QLatin1String(".mdb"))) writeStoreSeed(stores, fileBytes(f));
            else files << f;
        }
        for (const QString& f : files) {
            splitSeed(f, partsDir);
            collectFormulas(f, &forms, formulas);
        }
        storeSeeds(stores);
    } catch (const SheetError& e) {
        std::fprintf(stderr, "%s\n", e.message().toUtf8().constData());
        return 1;
    } catch (const db::Error& e) {
        std::fprintf(stderr, "%s\n", e.message().toUtf8().constData());
        return 1;
    }
    return 0;
}
