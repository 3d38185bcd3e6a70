// LibreOffice recalculates the filled balance sheets to our totals (skipped where it is
// absent). The sheets of a generated small-enterprise book are copied, formulas as formulas,
// into a book saved without cached values, so LibreOffice computes every total itself.
#include "tests/workbook/statements/fixture.h"
#include "app/core/appstate.h"
#include "app/core/attach.h"
#include "app/core/codestructure.h"
#include "common/amount.h"
#include "platform/sheet/model.h"
#include "platform/ui/core/dialogs.h"
#include "support/test_env.h"
#include "tools/bookgen/bigbook.h"
#include "workbook/balances/hooks.h"
#include "sheetlayout/readers/cells.h"
#include "workbook/statements/ui/balancesheetrun.h"

#include <gtest/gtest.h>

#include <QFile>

using namespace statements;
using sheet::CellValue;
using sheet::Worksheet;

namespace {

using statementtest::cents;

// A CSV line split at commas outside quotes.
QStringList csvFields(const QString& line) {
    QStringList out;
    QString cur;
    // Each quote flips this flag, and a comma ends a field only while it is false. The line
    // "1,234.50",7 therefore gives two fields, 1,234.50 and 7. A doubled quote inside quotes adds
    // one quote character and leaves the flag alone.
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar ch = line[i];
        if (quoted && ch == '"' && i + 1 < line.size() && line[i + 1] == '"') { cur += '"'; ++i; }
        else if (ch == '"') quoted = !quoted;
        else if (ch == ',' && !quoted) { out << cur; cur.clear(); }
        else cur += ch;
    }
    // The last field has no comma after it, so it is added here. An empty line yields one empty
    // field, not an empty list.
    out << cur;
    return out;
}

TEST(BalanceSheetInLibreOffice, RecalculatedTotalsEqualOurs) {
    if (!zt::test::haveLibreOffice()) GTEST_SKIP() << "LibreOffice (soffice) is not installed";
    sheet::Application& a = app::spreadsheetApplication();
    while (a.WorkbooksCount() > 0) a.Workbooks(1)->Close(false);
    app::resetState();
    bookgen::BigBookOptions options;
    options.system = 0;
    sheet::Workbook* wb = bookgen::buildBigBook(a, 200, 2000, 2025, options);
    app::attachWorkbook(wb);
    app::AttachSpreadsheet();
    app::LoadCodeStructure(*wb);
    app::state().period.g_reportYear = 2025;
    app::state().period.g_reportStartMonth = 12;
    app::state().period.g_reportEndMonth = 12;
    ui::ScriptedAnswerer answers;

    // The map key is the 1-based row and column of a formula cell, and the value is in cents, so
    // the later comparison is between whole numbers.
    struct Filled {
        QString name;
        Result (*run)();
        int lastRow;
        std::map<std::pair<int, int>, qint64> totals;   // our value of every formula cell
    };
    // All three runs fill the same sheet, kBalanceSheet, so the loop below must copy one result
    // before the next run replaces it. The number is the last row copied and compared.
    std::vector<Filled> sheets = {{QStringLiteral("bs1"), [] { return runBalanceSheet(app::state()); }, 38, {}},
                                  {QStringLiteral("bs2"), [] { return runBalanceSheetOldFormat(app::state()); }, 44, {}},
                                  {QStringLiteral("bs3"), [] { return runBalanceSheetSmallEnterprise(app::state()); }, 36, {}}};
    zt::test::ScratchDir dir;
    const QString path = dir.file(QStringLiteral("book.xlsx"));
    sheet::Application plain;
    plain.Calculation = sheet::xlCalculationManual;   // saved without cached values
    sheet::Workbook* copy = plain.Add();
    for (std::size_t i = 0; i < sheets.size(); ++i) {
        Filled& f = sheets[i];
        ASSERT_EQ(f.run(), Result::Completed) << answers.lastMessage().toStdString();
        Worksheet* ws = wb->findSheet(kBalanceSheet);
        // Formula cells are read right after this, so they must be computed from the figures the
        // run has just written.
        ws->Calculate();
        // The new book's own first sheet takes the first statement, and the other two get added
        // sheets. The names matter later because each exported CSV is found by its sheet name.
        Worksheet* out = i == 0 ? copy->Sheets(1) : copy->addSheet(f.name);
        out->setName(f.name);
        for (int r = 1; r <= f.lastRow; ++r)
            for (int c = 1; c <= 8; ++c) {
                const sheet::Range cell = ws->Cells(r, c);
                // A formula cell passes only its formula to the copy, while our result goes into
                // totals. Constants are copied as values, as the formulas need them for input.
                if (cell.HasFormula()) {
                    out->Cells(r, c).setFormula(cell.Formula());
                    f.totals[{r, c}] = cents(cell.Value());
                } else if (!cell.Value().isEmpty()) {
                    out->Cells(r, c).setValue(cell.Value());
                }
            }
        // Without this floor, a sheet that lost its formulas would leave the comparison loop
        // nothing to check and the test would pass.
        ASSERT_GT(f.totals.size(), 10u) << f.name.toStdString();
    }
    copy->SaveAs(path);
    while (a.WorkbooksCount() > 0) a.Workbooks(1)->Close(false);

    QString log;
    ASSERT_TRUE(zt::test::runLibreOffice(dir.path(), {"--convert-to", "csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,false,false,false,-1",
                                                      "--outdir", dir.path(), path}, &log))
        << log.toStdString();
    for (const Filled& f : sheets) {
        QFile csv(dir.file(QStringLiteral("book-%1.csv").arg(f.name)));
        ASSERT_TRUE(csv.open(QIODevice::ReadOnly)) << f.name.toStdString() << ": " << log.toStdString();
        const QStringList lines = QString::fromUtf8(csv.readAll()).split('\n');
        for (const auto& [at, ours] : f.totals) {
            const auto [r, c] = at;
            // Rows and columns count from 1, but lines and fields from 0, so row 5 is lines[4]. A
            // row or column beyond the end of the CSV reads as empty text.
            const QStringList fields = r - 1 < lines.size() ? csvFields(QString(lines[r - 1]).remove('\r')) : QStringList();
            const QString text = c - 1 < fields.size() ? fields[c - 1] : QString();
            bool ok = false;
            // Commas are thousands separators here, so 1,234.50 becomes 1234.5. Text that does not
            // convert gives 0 and ok false.
            const double theirs = QString(text).remove(',').toDouble(&ok);
            // A blank cell is accepted only where our total is 0. Any other text that is not a
            // number fails here, even if the comparison below happens to match on 0.
            EXPECT_TRUE(ok || (text.isEmpty() && ours == 0)) << f.name.toStdString() << " row " << r << " col " << c << ": " << text.toStdString();
            EXPECT_EQ(common::Amount::of(theirs).cents(), ours) << f.name.toStdString() << " row " << r << " col " << c;
        }
    }
}

} // namespace
