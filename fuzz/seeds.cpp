// fuzz_seeds WORKBOOK_DIR PARTS_DIR [FILE...]: writes the seed corpora of the fuzz targets.
// Workbooks written by the sheet layer itself go to WORKBOOK_DIR; their XML parts (and those
// of each FILE, e.g. the generated templates) go to PARTS_DIR as inputs of the parts target,
// beside the parts target's own defaults.
#include "fuzz/parts.h"
#include "fuzz/roundtrip.h"

#include "platform/sheet/model.h"
#include "platform/sheet/package.h"
#include "platform/sheet/sheeterror.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <cstdio>
#include <functional>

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
    const QString hash = QString::fromLatin1(QCryptographicHash::hash(input, QCryptographicHash::Sha1).toHex());
    fuzz::writeFile(partsDir + QStringLiteral("/") + hash, input);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication qapp(argc, argv);
    const QStringList args = qapp.arguments();
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: fuzz_seeds WORKBOOK_DIR PARTS_DIR [FILE...]\n");
        return 2;
    }
    const QString books = args[1], partsDir = args[2];
    QDir().mkpath(books);
    QDir().mkpath(partsDir);
    try {
        saveSeed(books, QStringLiteral("cells.xlsx"), cells);
        saveSeed(books, QStringLiteral("cells.xlsm"), cells);
        saveSeed(books, QStringLiteral("empty.xlsx"), empty);
        saveSeed(books, QStringLiteral("sheets.xlsx"), manySheets);
        saveSeed(books, QStringLiteral("dates1904.xlsx"), dates1904);
        QList<QByteArray> defaults;
        for (const fuzz::DefaultPart& p : fuzz::fedParts()) defaults << QByteArray(p.xml);
        fuzz::writeFile(partsDir + QStringLiteral("/defaults"), fuzz::joinParts(defaults));
        QStringList files;
        for (const QFileInfo& f : QDir(books).entryInfoList(QDir::Files)) files << f.filePath();
        files << args.mid(3);
        for (const QString& f : files) splitSeed(f, partsDir);
    } catch (const SheetError& e) {
        std::fprintf(stderr, "%s\n", e.message().toUtf8().constData());
        return 1;
    }
    return 0;
}
