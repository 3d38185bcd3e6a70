#pragma once
// A paper procedure's run built in the test: the account set's 科目余额表 written from a
// balance report, the papers made from the family's template sheets, the member's key entered,
// and a ledger builder that writes the 明细账 the test gives (or records that none was asked).

#include "fixture.h"

#include "audit/paperrun.h"
#include "templates/audit_equity_expenses.h"
#include "workbook/ledgers/output.h"

#include <functional>

namespace zt::test::audit {

inline QString cellText(const sheet::CellValue& v) {
    if (v.isText()) return v.asText();
    if (v.isNumber()) return QString::number(v.asNumber(), 'g', 15);
    return QString();
}

// A ledger line of 明细账 from row 6: A month, C voucher, D summary, E debit, F credit, then
// the analysis columns from I.
struct LedgerLine {
    QString month, voucher, summary;
    double debit = 0, credit = 0;
    std::vector<double> analysis;
};

struct PapersRun {
    sheet::Application app;
    sheet::Workbook* book = app.Add();
    sheet::Workbook* papers = app.Add();
    ::audit::PaperRun run;
    QStringList told, said;
    std::vector<ledgers::LedgerBuildRequest> ledgers;
    // the ledger written for a request: headings from I in row 5 and the lines
    std::function<std::pair<QStringList, std::vector<LedgerLine>>(const ledgers::LedgerBuildRequest&)> ledgerFor;

    explicit PapersRun(const QList<tpl::PaperSheet>& sheets) {
        for (const tpl::PaperSheet& p : sheets) {
            sheet::Worksheet* ws = papers->addSheet(p.index, nullptr, papers->Sheets(papers->SheetCount()));
            p.make(*ws);
            ws->setVisible(false);
        }
        run.application = &app;
        run.accountWorkbook = book;
        run.papers = papers;
        run.info = completeRecord();   // 2025年3月31日
        run.ledger.lastVoucherYear = 2025;
        run.random = ::audit::RandomSource(7);
        run.talk.show = [this](const QString& t, int, const QString&) {
            told << t;
            return int(ui::vbOK);
        };
        run.talk.progress = [this](const QString& t) { said << t; };
        run.buildLedger = [this](sheet::Workbook& wb, const ledgers::LedgerBuildRequest& q) {
            ledgers.push_back(q);
            ledgers::LedgerBuild b;
            if (!ledgerFor) return b;
            const auto [headings, lines] = ledgerFor(q);
            if (wb.findSheet(ledgers::kDetailSheet)) wb.deleteSheetIfExists(ledgers::kDetailSheet);
            sheet::Worksheet& ws = *wb.addSheet(ledgers::kDetailSheet);
            const QStringList heads = {QStringLiteral("凭证号"), QStringLiteral("摘要"), QStringLiteral("借方"), QStringLiteral("贷方")};
            for (int c = 0; c < heads.size(); ++c) ws.Cells(4, 3 + c).setValue(sheet::CellValue::text(heads[c]));
            for (int i = 0; i < headings.size(); ++i) ws.Cells(5, 9 + i).setValue(sheet::CellValue::text(headings[i]));
            int r = 6;
            for (const LedgerLine& l : lines) {
                ws.Cells(r, 1).setValue(sheet::CellValue::text(l.month));
                if (!l.voucher.isEmpty()) ws.Cells(r, 3).setValue(sheet::CellValue::text(l.voucher));
                if (!l.summary.isEmpty()) ws.Cells(r, 4).setValue(sheet::CellValue::text(l.summary));
                if (l.debit) ws.Cells(r, 5).setValue(sheet::CellValue::number(l.debit));
                if (l.credit) ws.Cells(r, 6).setValue(sheet::CellValue::number(l.credit));
                for (std::size_t c = 0; c < l.analysis.size(); ++c)
                    ws.Cells(r, 9 + int(c)).setValue(sheet::CellValue::number(l.analysis[c]));
                ++r;
            }
            b.written = true;
            return b;
        };
    }

    // 科目余额表 from the report; the snapshot and the member's key at the row of `code`.
    void balances(const balances::BalanceReport& r, const QString& key, const QString& code) {
        writeBalanceSheet(*book, r);
        run.snapshot = ::audit::readBalanceSnapshot(*book->Sheets(QStringLiteral("科目余额表")));
        for (int row = 6; row <= run.snapshot.rowCount; ++row)
            if (run.snapshot.code(row) == code) run.accountRow.Add(key, row);
    }

    sheet::Worksheet& sheet(const QString& name) { return *papers->Sheets(name); }
    QString text(const QString& sheetName, const QString& cell) { return cellText(sheet(sheetName).RangeA1(cell).Value()); }
    QString text(const QString& sheetName, int r, int c) { return cellText(sheet(sheetName).Cells(r, c).Value()); }
};

} // namespace zt::test::audit
