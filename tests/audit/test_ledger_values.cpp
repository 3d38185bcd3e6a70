// The paper run's ledgers are computed in memory: for every account of generated books of each
// accounting system, in the three-column format (its counter accounts filled) and the
// multi-column one, over the last voucher year (a chosen year) and over a one-year book's
// whole span (the tip beside a small ledger), the values equal those of 明细账 as the ledger
// builder writes it and a selection of I4 fills it: the same used range, cell by cell.

#include "app/core/appstate.h"
#include "app/core/attach.h"
#include "app/core/codestructure.h"
#include "audit/paperrun.h"
#include "audit/ui/handlers.h"
#include "platform/sheet/model.h"
#include "tools/bookgen/bigbook.h"
#include "workbook/ledgers/accounts.h"
#include "workbook/ledgers/builder.h"
#include "workbook/ledgers/counteraccounts.h"
#include "workbook/ledgers/finish.h"
#include "workbook/ledgers/output.h"
#include "sheetlayout/layout.h"

#include <gtest/gtest.h>

namespace {

QString show(const sheet::CellValue& v) {
    if (v.isEmpty()) return QStringLiteral("<empty>");
    if (v.isNumber()) return QString::number(v.asNumber(), 'g', 17);
    return v.isText() ? QLatin1Char('"') + v.asText() + QLatin1Char('"') : QStringLiteral("<other>");
}

// 明细账 as the builder writes it, I4 selected when `counters`: the values of its used range.
sheet::Block written(sheet::Workbook& wb, const ledgers::LedgerBuildRequest& r, bool counters) {
    const ledgers::LedgerBuild b = ledgers::buildLedger(wb, r);
    EXPECT_FALSE(b.stop) << (b.stop ? b.stop->message.toStdString() : std::string());
    sheet::Worksheet& ws = *wb.findSheet(ledgers::kDetailSheet);
    if (counters) {
        wb.Parent()->EnableEvents = true;
        ws.RangeA1(QStringLiteral("I4")).Select();
    }
    const sheet::Area used = ws.UsedRange().area();
    return ws.RangeOf(ws.Cells(1, 1), ws.Cells(used.r2, used.c2)).Values();
}

struct Compared {
    int ledgers = 0, tips = 0, counters = 0;
};

Compared compareBook(int system, int accounts, int lines, int years) {
    sheet::Application& app = app::spreadsheetApplication();
    while (app.WorkbooksCount() > 0) app.Workbooks(1)->Close(false);
    app::resetState();
    bookgen::BigBookOptions o;
    o.system = system;
    o.years = years;
    sheet::Workbook* wb = bookgen::buildBigBook(app, accounts, lines, 2025, o);
    app::attachWorkbook(wb);
    app::AttachSpreadsheet();
    app::LoadCodeStructure(*wb);
    ledgers::registerCounterAccountProcedure(app);
    const ledgers::LedgerBuildRequest base = auditui::ledgerBase(app::state());
    const QStringList accountLines =
        ledgers::allAccountLines(readers::SheetColumns(*wb->findSheet(layout::kChartSheet), ledgers::listChartColumns()));
    Compared compared;
    for (const QString& line : accountLines)
        for (int format : {ledgers::ThreeColumn, ledgers::MultiColumn}) {
            ledgers::LedgerBuildRequest r = base;
            r.account = line;
            r.requested = true;
            r.format = format;
            r.generalLedger = false;
            r.startYear = r.endYear = base.lastVoucherYear;
            r.auxMode = 1;
            r.multiColumnMode = 1;
            r.application = &app;
            const bool counters = format == ledgers::ThreeColumn;
            audit::PaperRun run;
            run.application = &app;
            run.accountWorkbook = wb;
            run.computeLedger(r);
            if (counters) run.fillCounterAccounts();
            const sheet::Block expected = written(*wb, r, counters);
            const sheet::Block& got = run.ledgerValues;
            const QString what = QStringLiteral("system %1, %2, format %3").arg(system).arg(line).arg(format);
            EXPECT_EQ(got.rows(), expected.rows()) << what.toStdString();
            EXPECT_EQ(got.cols(), expected.cols()) << what.toStdString();
            int faults = 0;
            for (int i = 1; i <= std::max(got.rows(), expected.rows()) && faults < 5; ++i)
                for (int c = 1; c <= std::max(got.cols(), expected.cols()) && faults < 5; ++c) {
                    const sheet::CellValue a = i <= got.rows() && c <= got.cols() ? got(i, c) : sheet::CellValue();
                    const sheet::CellValue e = i <= expected.rows() && c <= expected.cols() ? expected(i, c) : sheet::CellValue();
                    if (a == e) continue;
                    ++faults;
                    ADD_FAILURE() << what.toStdString() << " at " << sheet::columnName(c).toStdString() << i << ": "
                                  << show(a).toStdString() << " against " << show(e).toStdString();
                }
            ++compared.ledgers;
            if (expected.rows() >= 7 && expected.cols() >= 12 && expected(7, 12) == sheet::CellValue::text(ledgers::tipTexts().front()))
                ++compared.tips;
            if (counters && expected.rows() >= 6 && expected(6, 9).isText() && !expected(6, 9).asText().isEmpty()) ++compared.counters;
            if (faults) return compared;
        }
    wb->deleteSheetIfExists(ledgers::kDetailSheet);
    return compared;
}

TEST(PaperLedgerValues, EqualTheBuiltSheetInEverySystem) {
    int tips = 0;
    for (int system : {0, 10, 20, 30}) {
        // a chosen year of two, and the whole span of a one-year book with a small chart
        const Compared chosen = compareBook(system, 120, 3000, 2);
        EXPECT_GT(chosen.ledgers, 100) << system;
        EXPECT_GT(chosen.counters, 10) << system;
        const Compared whole = compareBook(system, 40, 600, 1);
        EXPECT_GT(whole.ledgers, 40) << system;
        tips += whole.tips;
    }
    // the tip stands beside the small ledgers of the charts under 200 rows
    EXPECT_GT(tips, 20);
}

} // namespace
