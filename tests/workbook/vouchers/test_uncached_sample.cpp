// The sample account set as a writer that leaves calculation to the reader stores it: every
// formula without its value. The commands read it as they read the sample itself: the balance
// table, the statements, the closing and the depreciation write the same workbook cell by
// cell and print the same messages.

#include "app/core/appstate.h"
#include "app/core/attach.h"
#include "platform/sheet/model.h"
#include "platform/vb/vb.h"
#include "support/test_env.h"
#include "support/uncached.h"
#include "sheetlayout/cells.h"
#include "sheetlayout/layout.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <gtest/gtest.h>

namespace {

struct ToolRun {
    int code = -1;
    QString out;
};

ToolRun booktool(QStringList args) {
    QProcess p;
    p.start(QDir(qEnvironmentVariable("ZT_BIN_DIR")).filePath(QStringLiteral("booktool")), args);
    ToolRun r;
    if (!p.waitForFinished(zt::test::kProcessWaitMs)) return r;
    r.code = p.exitCode();
    r.out = QString::fromUtf8(p.readAllStandardOutput()) + QString::fromUtf8(p.readAllStandardError());
    return r;
}

// Every cell of every sheet, as "sheet!row,col: value" where the two differ.
QStringList differences(const QString& a, const QString& b) {
    sheet::Application app;
    sheet::Workbook* x = app.Open(a);
    sheet::Workbook* y = app.Open(b);
    QStringList out;
    if (x->SheetCount() != y->SheetCount()) return {QStringLiteral("sheet count %1 / %2").arg(x->SheetCount()).arg(y->SheetCount())};
    for (int s = 1; s <= x->SheetCount() && out.size() < 20; ++s) {
        sheet::Worksheet* p = x->Sheets(s);
        sheet::Worksheet* q = y->Sheets(s);
        if (p->Name() != q->Name()) { out << p->Name() + QStringLiteral(" / ") + q->Name(); continue; }
        const int rows = std::max(p->UsedRange().RowsCount() + p->UsedRange().Row(), q->UsedRange().RowsCount() + q->UsedRange().Row());
        const int cols = std::max(p->UsedRange().ColumnsCount() + p->UsedRange().Column(), q->UsedRange().ColumnsCount() + q->UsedRange().Column());
        const sheet::Block u = p->RangeOf(p->Cells(1, 1), p->Cells(rows, cols)).Values();
        const sheet::Block v = q->RangeOf(q->Cells(1, 1), q->Cells(rows, cols)).Values();
        for (int r = 1; r <= rows && out.size() < 20; ++r)
            for (int c = 1; c <= cols; ++c)
                if (!(u(r, c) == v(r, c)))
                    out << QStringLiteral("%1!%2,%3: %4 / %5").arg(p->Name()).arg(r).arg(c).arg(layout::cellText(u(r, c)), layout::cellText(v(r, c)));
    }
    return out;
}

TEST(UncachedSample, CommandsReadItAsTheSample) {
    const QString sample = QDir(qEnvironmentVariable("ZT_BIN_DIR")).filePath(QStringLiteral("templates/示例账套.xlsx"));
    ASSERT_TRUE(QFileInfo::exists(sample)) << sample.toStdString();
    zt::test::ScratchDir dir;
    // March without its closing and depreciation vouchers, so that both commands write again
    const QString base = dir.file(QStringLiteral("base.xlsx")), bare = dir.file(QStringLiteral("bare.xlsx"));
    {
        sheet::Application app;
        sheet::Workbook* wb = app.Open(sample);
        sheet::Worksheet* ws = wb->Sheets(layout::kVoucherSheet);
        for (const QString& number : {QStringLiteral("记-28"), QStringLiteral("记-23")}) {
            int first = 0, count = 0;
            for (int r = layout::kFirstDataRow; r <= ws->UsedRange().RowsCount(); ++r) {
                if (ws->Cells(r, 2).Text() != number || !ws->Cells(r, 1).IsDate()) continue;
                if (vb::Month(layout::cellDate(ws->Cells(r, 1).Value(), true, QString())) != 3) continue;
                if (!first) first = r;
                ++count;
            }
            ASSERT_GT(count, 0) << number.toStdString();
            ws->deleteRows(first, count);
        }
        wb->SaveAs(base);
    }
    ASSERT_GT(zt::test::copyWithoutFormulaValues(base, bare), 1000);

    const QStringList commands[] = {
        {"balance", "#", "2025", "3"},
        {"statement", "#", "2025", "3", "bs1"},
        {"statement", "#", "2025", "Q1", "is1"},
        {"statement", "#", "2025", "3", "cf"},
        {"close", "#", "2025", "3"},
        {"close", "#", "2025", "3", "--items"},
        {"depreciate", "#", "2025", "3"},
    };
    int n = 0;
    for (const QStringList& command : commands) {
        SCOPED_TRACE(command.join(u' ').toStdString());
        ToolRun runs[2];
        QString outs[2];
        for (int i = 0; i < 2; ++i) {
            QStringList args = command;
            args[1] = i ? bare : base;
            outs[i] = dir.file(QStringLiteral("out%1-%2.xlsx").arg(n).arg(i));
            // the output file goes fourth or fifth, before the switches
            args.insert(command.last().startsWith(QLatin1String("--")) ? args.size() - 1 : args.size(), outs[i]);
            runs[i] = booktool(args);
        }
        ++n;
        EXPECT_EQ(runs[0].code, 0) << runs[0].out.toStdString();
        EXPECT_EQ(runs[1].code, runs[0].code);
        EXPECT_EQ(runs[1].out.replace(outs[1], outs[0]).replace(bare, base), runs[0].out);
        if (runs[0].code == 0 && runs[1].code == 0) {
            // what is saved carries the values computed on opening
            EXPECT_EQ(zt::test::formulasWithoutValues(outs[1]), zt::test::formulasWithoutValues(outs[0]));
            const QStringList diff = differences(outs[0], outs[1]);
            EXPECT_TRUE(diff.isEmpty()) << diff.join(u'\n').toStdString();
        }
    }
}

} // namespace
