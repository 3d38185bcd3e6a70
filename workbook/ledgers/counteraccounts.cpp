#include "workbook/ledgers/counteraccounts.h"

#include "accounting/codestructure.h"
#include "platform/sheet/model.h"
#include "workbook/layout/layout.h"
#include "workbook/layout/macros.h"
#include "workbook/layout/settingsrows.h"
#include "workbook/layout/switches.h"
#include "workbook/ledgers/finish.h"
#include "workbook/ledgers/output.h"
#include "workbook/ledgers/sheetlayout.h"
#include "workbook/readers/cells.h"
#include "workbook/readers/chart.h"
#include "workbook/readers/vouchers.h"

#include <QHash>
#include <vector>

namespace ledgers {

using sheet::CellValue;

namespace {

constexpr int kCounterColumn = 9;   // I
constexpr int kLedgerNumberColumn = 3, kLedgerDebitColumn = 5, kLedgerCreditColumn = 6;

// A 凭证号 as text, however the cell holds it.
QString numberText(const CellValue& v) { return readers::codeText(v).trimmed(); }

// "2025-01" of the ledger's A: the voucher month as year * 100 + month, 0 when it does not read.
int ledgerMonth(const CellValue& v) {
    if (!v.isText()) return 0;
    const QString t = v.asText().trimmed();
    const int dash = t.indexOf(QLatin1Char('-'));
    if (dash <= 0) return 0;
    bool okYear = false, okMonth = false;
    const int year = t.left(dash).toInt(&okYear), month = t.mid(dash + 1).toInt(&okMonth);
    return okYear && okMonth && month >= 1 && month <= 12 ? year * 100 + month : 0;
}

QString voucherKey(int month, const QString& number) { return QString::number(month) + QLatin1Char('|') + number; }

// The account code of the ledger heading "科目名称：    1002  银行存款" (an item ledger adds 【item】).
QString headingCode(const CellValue& a3) {
    if (!a3.isText()) return QString();
    QString t = a3.asText();
    const int colon = t.indexOf(QStringLiteral("："));
    if (colon >= 0) t = t.mid(colon + 1);
    t = t.trimmed();
    int end = 0;
    while (end < t.size() && !t[end].isSpace() && t[end] != QStringLiteral("【")[0]) ++end;
    return t.left(end);
}

struct VoucherSideLine {
    int levelOne = -1;   // index into the names
    bool own = false;    // of the ledger's account or a sub-account
    bool debit = false, credit = false;
};

void addDistinct(QStringList& names, const QString& name) {
    if (!name.isEmpty() && !names.contains(name)) names << name;
}

} // namespace

CounterFill fillCounterAccounts(sheet::Workbook& wb, sheet::Worksheet& ledger) {
    CounterFill fill;
    sheet::Worksheet* chartSheet = wb.findSheet(layout::kChartSheet);
    sheet::Worksheet* voucherSheet = wb.findSheet(layout::kVoucherSheet);
    if (!chartSheet || !voucherSheet) {
        fill.stop = QStringLiteral("工作簿中找不到工作表“%1”，不能生成对方科目列。")
                        .arg(chartSheet ? layout::kVoucherSheet : layout::kChartSheet);
        return fill;
    }
    const sheet::Area used = ledger.UsedRange().area();
    const int last = used.r2;
    if (last < kFirstEntryRow) return fill;
    const sheet::Block lines = ledger.RangeOf(ledger.Cells(1, 1), ledger.Cells(last, kCounterColumn)).Values();

    QString structure = layout::settings::settingText(wb, layout::settings::CodeStructure);
    if (structure.isEmpty()) structure = accounting::kDefaultCodeStructure;
    const QMap<int, int> levelDigits = accounting::codeStructureTables(structure).levelDigits;

    QString accountKey;
    const QString code = headingCode(lines(kHeadingRow - 1, 1));
    if (code.isEmpty() || !readers::keyText(code, &accountKey)) {
        fill.stop = QStringLiteral("明细账 A3 中读不到科目代码，不能生成对方科目列。");
        return fill;
    }

    // level-1 names by key
    QHash<QString, QString> names;
    readers::forEachChartAccount(readers::SheetColumns(*chartSheet, readers::chartColumns(readers::ChartOpenings::None)),
                                 readers::ChartOpenings::None, [&](const readers::ChartAccount& a) {
                                     names.insert(a.key, a.name);
                                     return true;
                                 });
    readers::Rollup rollup(levelDigits);
    auto levelOneOf = [&](const readers::Rollup::Entry& e) {
        return e.levels.isEmpty() ? QString() : names.value(e.levels.constLast());
    };
    QString ownName;
    {
        const readers::Rollup::Entry& e = rollup.of(CellValue::text(code));
        ownName = levelOneOf(e);
    }

    // the voucher a ledger line names; empty when it has no 凭证号
    auto lineKey = [&](int r) {
        const QString number = numberText(lines(r, kLedgerNumberColumn));
        return number.isEmpty() ? QString() : voucherKey(ledgerMonth(lines(r, 1)), number);
    };
    // which vouchers the ledger names, then their lines in one walk over 凭证表
    QHash<QString, std::vector<VoucherSideLine>> vouchers;
    for (int r = kFirstEntryRow; r <= last; ++r)
        if (const QString key = lineKey(r); !key.isEmpty()) vouchers.insert(key, {});
    QStringList levelOneNames;
    QHash<QString, int> levelOneIndex;
    const readers::SheetColumns vs = readers::voucherColumns(*voucherSheet, {layout::vcNumber, layout::vcCode, layout::vcDebit, layout::vcCredit});
    readers::forEachVoucherLine(vs, rollup, {}, [](int, int) { return true; }, [&](const readers::VoucherLine& line) {
        auto it = vouchers.find(voucherKey(line.year * 100 + line.month, numberText(vs.at(line.row, layout::vcNumber))));
        if (it == vouchers.end()) return 0;
        VoucherSideLine s;
        const QString name = levelOneOf(*line.code);
        if (!name.isEmpty()) {
            auto k = levelOneIndex.find(name);
            if (k == levelOneIndex.end()) {
                k = levelOneIndex.insert(name, int(levelOneNames.size()));
                levelOneNames << name;
            }
            s.levelOne = *k;
        }
        s.own = line.code->levels.contains(accountKey);
        double dr = 0, cr = 0;
        s.debit = readers::cellNumber(vs.at(line.row, layout::vcDebit), &dr) && dr != 0;
        s.credit = readers::cellNumber(vs.at(line.row, layout::vcCredit), &cr) && cr != 0;
        it->push_back(s);
        return 0;
    });

    sheet::Block column(last - kFirstEntryRow + 1, 1);
    for (int r = kFirstEntryRow; r <= last; ++r) {
        const QString key = lineKey(r);
        if (key.isEmpty()) {
            column(r - kFirstEntryRow + 1, 1) = lines(r, kCounterColumn);
            continue;
        }
        ++fill.lines;
        const auto it = vouchers.constFind(key);
        if (it == vouchers.constEnd() || it->empty()) continue;
        double amount = 0;
        const bool debitLine = readers::cellNumber(lines(r, kLedgerDebitColumn), &amount) && amount != 0;
        auto pick = [&](bool otherSide) {
            QStringList picked;
            for (const VoucherSideLine& s : *it) {
                if (s.own || s.levelOne < 0) continue;
                const bool onDebit = s.debit, onCredit = s.credit;
                const bool wanted = otherSide ? (debitLine ? onCredit : onDebit) : (debitLine ? onDebit : onCredit);
                if (wanted) addDistinct(picked, levelOneNames[s.levelOne]);
            }
            return picked;
        };
        QStringList picked = pick(true);
        if (picked.isEmpty()) picked = pick(false);
        if (picked.isEmpty()) picked << ownName;
        column(r - kFirstEntryRow + 1, 1) = CellValue::text(picked.join(QStringLiteral("、")));
    }
    const layout::EventsHeld quiet(*ledger.application());
    ledger.RangeOf(ledger.Cells(kFirstEntryRow, kCounterColumn), ledger.Cells(last, kCounterColumn)).setValues(column);
    return fill;
}

void registerCounterAccountProcedure(sheet::Application& app) {
    layout::registerSelectionProcedure(app, layout::WorkbookKind::AccountSet, kDetailSheet,
                                       [](sheet::Worksheet& ws, const sheet::Area& a) {
                                           if (a.r1 != kHeadingRow || a.r2 != kHeadingRow || a.c1 != kCounterColumn || a.c2 != kCounterColumn) return;
                                           const CellValue i4 = ws.Cells(kHeadingRow, kCounterColumn).Value();
                                           if (!i4.isText() || i4.asText() != counterCaption()) return;
                                           fillCounterAccounts(*ws.Parent(), ws);
                                       });
}

} // namespace ledgers
