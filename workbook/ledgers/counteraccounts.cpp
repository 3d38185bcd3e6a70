#include "workbook/ledgers/counteraccounts.h"

#include "accounting/codestructure.h"
#include "platform/sheet/model.h"
#include "platform/sheet/address.h"
#include "sheetlayout/fitnumbers.h"
#include "sheetlayout/layout.h"
#include "sheetlayout/macros.h"
#include "sheetlayout/settingsrows.h"
#include "sheetlayout/switches.h"
#include "workbook/ledgers/builder.h"
#include "workbook/ledgers/finish.h"
#include "workbook/ledgers/output.h"
#include "workbook/ledgers/sheetlayout.h"
#include "sheetlayout/readers/cells.h"
#include "sheetlayout/readers/chart.h"
#include "sheetlayout/readers/vouchers.h"

#include <QHash>
#include <optional>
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
    // A text without a dash, or with nothing before it, is no month.
    if (dash <= 0) return 0;
    bool okYear = false, okMonth = false;
    const int year = t.left(dash).toInt(&okYear), month = t.mid(dash + 1).toInt(&okMonth);
    // "2025-01" gives 2025 * 100 + 1 = 202501, the form CounterIndex uses for its keys. "2025-13"
    // and "2025-01-15" give 0, the latter because "01-15" is not a number.
    return okYear && okMonth && month >= 1 && month <= 12 ? year * 100 + month : 0;
}

// The account code of the ledger heading "科目名称：    1002  银行存款" (an item ledger adds 【item】).
QString headingCode(const CellValue& a3) {
    if (!a3.isText()) return QString();
    QString t = a3.asText();
    // The full-width colon ends the label; without one the whole text is searched. The code then
    // runs to the first blank or 【, so the heading above gives "1002".
    const int colon = t.indexOf(QStringLiteral("："));
    if (colon >= 0) t = t.mid(colon + 1);
    t = t.trimmed();
    int end = 0;
    while (end < t.size() && !t[end].isSpace() && t[end] != QStringLiteral("【")[0]) ++end;
    return t.left(end);
}

// Keeps the order of first appearance, which is the order of the names in the cell.
void addDistinct(QStringList& names, const QString& name) {
    if (!name.isEmpty() && !names.contains(name)) names << name;
}

// The caches the fills of a workbook share, the latest sharing last.
std::vector<std::pair<sheet::Workbook*, LedgerBlockCache*>>& sharedSources() {
    // Holds bare addresses and owns nothing: an entry is valid only while its SharedCounterSource,
    // the workbook and the cache live.
    static std::vector<std::pair<sheet::Workbook*, LedgerBlockCache*>> sources;
    return sources;
}

// Searches from the back, so the latest cache shared for a workbook hides earlier ones. Null when
// none is shared.
LedgerBlockCache* sharedSourceOf(sheet::Workbook& wb) {
    const auto& sources = sharedSources();
    for (auto it = sources.rbegin(); it != sources.rend(); ++it)
        if (it->first == &wb) return it->second;
    return nullptr;
}

} // namespace

// Builds the index in one walk over the voucher lines, after the chart's names are known. With
// `wanted` null it takes in all vouchers, as a shared index needs; otherwise only those whose keys
// are in the set. An empty code structure falls back to the default one.
CounterIndex::CounterIndex(const readers::SheetColumns& chart, const readers::SheetColumns& vouchers, const QString& codeStructure,
                           const QSet<Key>* wanted)
    : levelDigits_(accounting::codeStructureTables(codeStructure.isEmpty() ? accounting::kDefaultCodeStructure : codeStructure).levelDigits) {
    // A key that occurs twice in the chart keeps the later name.
    readers::forEachChartAccount(chart, readers::ChartOpenings::None, [&](const readers::ChartAccount& a) {
        chartNames_.insert(a.key, a.name);
        return true;
    });
    readers::Rollup rollup(levelDigits_);
    QHash<QString, int> nameIndex;
    // per code of the rollup (its slot): the level-1 name's place in names_, looked up once
    std::vector<int> levelOneOf;
    // a voucher's lines stand together, so the lines after its first skip the hash
    std::vector<Line>* current = nullptr;
    Key currentKey;
    readers::forEachVoucherLine(vouchers, rollup, readers::LineAmounts::None, [](int, int) { return true; }, [&](const readers::VoucherLine& line) {
        // Month and number together name a voucher, since the same number can come back in another
        // month. The number goes through numberText here and in lineKey, so that both sides spell
        // it alike.
        Key key{line.year * 100 + line.month, numberText(vouchers.at(line.row, layout::vcNumber))};
        // Skipped before the code gets a slot, so codes used only in other vouchers take no place
        // in levels_.
        if (wanted && !wanted->contains(key)) return 0;
        readers::Rollup::Entry& code = *line.code;
        // First line with this code: its slot is its place in levels_ and also in levelOneOf, so
        // both lists must grow together, even when the code has no level-1 name (-1).
        if (code.slot < 0) {
            code.slot = int(levels_.size());
            levels_.push_back(code.levels);
            int levelOne = -1;
            const QString name = code.levels.isEmpty() ? QString() : chartNames_.value(code.levels.constLast());
            if (!name.isEmpty()) {
                // Level-1 accounts with the same name share one place in names_.
                auto k = nameIndex.find(name);
                if (k == nameIndex.end()) {
                    k = nameIndex.insert(name, int(names_.size()));
                    names_ << name;
                }
                levelOne = *k;
            }
            levelOneOf.push_back(levelOne);
        }
        Line l;
        l.code = code.slot;
        l.levelOne = levelOneOf[std::size_t(code.slot)];
        double dr = 0, cr = 0;
        // The flags say only that an amount stands on that side; a negative amount counts as well,
        // and a line with both amounts sets both.
        l.debit = readers::cellNumber(vouchers.at(line.row, layout::vcDebit), &dr) && dr != 0;
        l.credit = readers::cellNumber(vouchers.at(line.row, layout::vcCredit), &cr) && cr != 0;
        // The pointer into the hash goes stale once another key is inserted, which happens only
        // here, where it is renewed. If a voucher's lines are split up, the later ones still join
        // the same list, because the key is found again.
        if (!current || !(key == currentKey)) {
            current = &vouchers_[key];
            currentKey = std::move(key);
        }
        current->push_back(l);
        return 0;
    });
}

// The pointer belongs to the index and must not outlive it.
const std::vector<CounterIndex::Line>* CounterIndex::linesOf(const Key& key) const {
    const auto it = vouchers_.constFind(key);
    return it == vouchers_.constEnd() ? nullptr : &*it;
}

// Works for a code that occurs in no voucher, as it rolls the code up afresh instead of using the
// slots. Empty when the code has no levels or the chart lacks the top one.
QString CounterIndex::levelOneName(const QString& code) const {
    readers::Rollup rollup(levelDigits_);
    const readers::Rollup::Entry& e = rollup.of(CellValue::text(code));
    return e.levels.isEmpty() ? QString() : chartNames_.value(e.levels.constLast());
}

SharedCounterSource::SharedCounterSource(sheet::Workbook& wb, LedgerBlockCache& cache) : wb_(&wb) { sharedSources().push_back({&wb, &cache}); }

// Takes out the latest entry of this workbook, so that an earlier sharing counts again. Sharings
// of one workbook therefore have to end in the reverse order of their start.
SharedCounterSource::~SharedCounterSource() {
    auto& sources = sharedSources();
    for (auto it = sources.end(); it != sources.begin();) {
        --it;
        if (it->first == wb_) {
            sources.erase(it);
            return;
        }
    }
}

namespace {

// The voucher a ledger line names; its number is empty when the line has no 凭证号.
CounterIndex::Key lineKey(const sheet::Block& lines, int r) {
    CounterIndex::Key key{0, numberText(lines(r, kLedgerNumberColumn))};
    if (!key.number.isEmpty()) key.yearMonth = ledgerMonth(lines(r, 1));
    return key;
}

// The account key of the ledger's heading (A3); false when none reads.
bool headingAccount(const sheet::Block& lines, QString* code, QString* accountKey) {
    *code = headingCode(lines(kHeadingRow - 1, 1));
    // *code may be set even when this returns false, so callers use it only after true.
    return !code->isEmpty() && readers::keyText(*code, accountKey);
}

// Column I from row 6 as the fill leaves it.
sheet::Block counterColumn(const sheet::Block& lines, const CounterIndex& index, const QString& code, const QString& accountKey,
                           CounterFill& fill) {
    // The block starts at A1, so its rows are sheet rows; row 6 of the ledger becomes row 1 of the
    // result. Callers make sure that there is a row 6.
    const int last = lines.rows();
    const QString ownName = index.levelOneName(code);
    sheet::Block column(last - kFirstEntryRow + 1, 1);
    // per code: whether it is the ledger's account or under it (-1: not asked yet)
    std::vector<signed char> ofAccount(std::size_t(index.codeCount()), -1);
    // Asks once per code and remembers the answer, as the same codes recur on many lines. A code
    // belongs to the ledger's account when the account's key is among its levels, which covers the
    // sub-accounts.
    auto isOfAccount = [&](int code) {
        signed char& known = ofAccount[std::size_t(code)];
        if (known < 0) known = index.levels(code).contains(accountKey) ? 1 : 0;
        return known == 1;
    };
    for (int r = kFirstEntryRow; r <= last; ++r) {
        const CounterIndex::Key key = lineKey(lines, r);
        if (key.number.isEmpty()) {
            column(r - kFirstEntryRow + 1, 1) = lines(r, kCounterColumn);
            continue;
        }
        ++fill.lines;
        const std::vector<CounterIndex::Line>* voucher = index.linesOf(key);
        // The line is counted but its cell stays empty, so an older entry there is cleared when
        // the voucher is not found.
        if (!voucher || voucher->empty()) continue;
        double amount = 0;
        // A line without a debit amount is handled as a credit line, even when both amounts are 0.
        const bool debitLine = readers::cellNumber(lines(r, kLedgerDebitColumn), &amount) && amount != 0;
        // With a ledger of 1002 and a voucher that debits 1002 for 100 and credits two accounts
        // with 60 and 40, the debit line picks the names of both credited accounts.
        auto pick = [&](bool otherSide) {
            QStringList picked;
            for (const CounterIndex::Line& s : *voucher) {
                // Leaves out codes without a level-1 name in the chart, and the ledger's own
                // account with its sub-accounts.
                if (s.levelOne < 0 || isOfAccount(s.code)) continue;
                const bool wanted = otherSide ? (debitLine ? s.credit : s.debit) : (debitLine ? s.debit : s.credit);
                if (wanted) addDistinct(picked, index.name(s.levelOne));
            }
            return picked;
        };
        QStringList picked = pick(true);
        // With no counter-account on the other side, those on the same side are taken, as when one
        // is entered there with a negative amount. If there is none either, say in a transfer
        // between sub-accounts of the ledger's account, the account's own level-1 name stands in.
        if (picked.isEmpty()) picked = pick(false);
        if (picked.isEmpty()) picked << ownName;
        column(r - kFirstEntryRow + 1, 1) = CellValue::text(picked.join(QStringLiteral("、")));
    }
    return column;
}

// The column asked for goes on paper with the ledger: inside the print area, headed and ruled
// as the column before it, its names wrapped within it.
void printCounterColumn(sheet::Worksheet& ledger) {
    sheet::Area area;
    // Does nothing without a readable print area, when the area already reaches I, or when it ends
    // above the first entry row. As the area is widened at the end, a second fill does not format
    // the column again.
    if (!sheet::parseArea(ledger.PageSetup().PrintArea(), &area) || area.c2 >= kCounterColumn || area.r2 < kFirstEntryRow) return;
    const CellValue caption = ledger.Cells(kHeadingRow, kCounterColumn).Value();
    // The last printed column lends its formats from the heading row down to the end of the print
    // area.
    ledger.RangeOf(ledger.Cells(kHeadingRow, area.c2), ledger.Cells(area.r2, area.c2)).Copy();
    ledger.RangeOf(ledger.Cells(kHeadingRow, kCounterColumn), ledger.Cells(area.r2, kCounterColumn))
        .PasteSpecial(sheet::xlPasteFormats, sheet::xlPasteSpecialOperationNone, false, false);
    ledger.application()->CutCopyMode = 0;
    ledger.Cells(kHeadingRow, kCounterColumn).setValue(caption);
    const sheet::Range body = ledger.RangeOf(ledger.Cells(kFirstEntryRow, kCounterColumn), ledger.Cells(area.r2, kCounterColumn));
    // Has to follow the paste, which brings along the number format and alignment of the column
    // copied. "@" keeps the cells as text.
    body.setNumberFormat(QStringLiteral("@"));
    body.setHorizontalAlignment(sheet::xlHAlignLeft);
    layout::fitTexts(ledger, sheet::Area{kFirstEntryRow, kCounterColumn, area.r2, kCounterColumn});
    // A print area of A1:H40 becomes A1:I40.
    ledger.PageSetup().setPrintArea(ledger.RangeOf(ledger.Cells(area.r1, area.c1), ledger.Cells(area.r2, kCounterColumn)).Address());
}

QString noHeadingCodeMessage() { return QStringLiteral("明细账 A3 中读不到科目代码，不能生成对方科目列。"); }

} // namespace

CounterFill fillCounterAccounts(sheet::Workbook& wb, sheet::Worksheet& ledger, LedgerBlockCache* shared) {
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
    // A ledger without entry rows is no error: the result has no message.
    if (last < kFirstEntryRow) return fill;
    const sheet::Block lines = ledger.RangeOf(ledger.Cells(1, 1), ledger.Cells(last, kCounterColumn)).Values();

    const QString structure = layout::settings::settingText(wb, layout::settings::CodeStructure);
    QString code, accountKey;
    if (!headingAccount(lines, &code, &accountKey)) {
        fill.stop = noHeadingCodeMessage();
        return fill;
    }
    // the vouchers' lines: the shared index of every voucher, or one walk over 凭证表 for the
    // vouchers this ledger names
    const CounterIndex* index = shared ? shared->counterIndexFor(wb, structure) : nullptr;
    // Declared outside the if, because `index` may point into it until the column is computed.
    std::optional<CounterIndex> own;
    // Reached without a cache, or when the cache gives no index. Collecting the keys first limits
    // the index to the vouchers this ledger names.
    if (!index) {
        QSet<CounterIndex::Key> wanted;
        for (int r = kFirstEntryRow; r <= last; ++r)
            if (CounterIndex::Key key = lineKey(lines, r); !key.number.isEmpty()) wanted.insert(std::move(key));
        own.emplace(readers::SheetColumns(*chartSheet, readers::chartColumns(readers::ChartOpenings::None)),
                    readers::voucherColumns(*voucherSheet, {layout::vcNumber, layout::vcCode, layout::vcDebit, layout::vcCredit}), structure,
                    &wanted);
        index = &*own;
    }
    const sheet::Block column = counterColumn(lines, *index, code, accountKey, fill);
    // Held while the cells are written and formatted, so that the fill's own changes do not set
    // off event handlers.
    const layout::EventsHeld quiet(*ledger.application());
    ledger.RangeOf(ledger.Cells(kFirstEntryRow, kCounterColumn), ledger.Cells(last, kCounterColumn)).setValues(column);
    printCounterColumn(ledger);
    return fill;
}

CounterFill fillCounterAccounts(sheet::Workbook& wb, sheet::Block& ledger, LedgerBlockCache& cache) {
    CounterFill fill;
    if (ledger.rows() < kFirstEntryRow || ledger.cols() < kCounterColumn) return fill;
    QString code, accountKey;
    if (!headingAccount(ledger, &code, &accountKey)) {
        fill.stop = noHeadingCodeMessage();
        return fill;
    }
    const CounterIndex* index = cache.counterIndexFor(wb, layout::settings::settingText(wb, layout::settings::CodeStructure));
    if (!index) {
        // The cache does not say which sheet it missed, so the message names both.
        fill.stop = QStringLiteral("工作簿中找不到工作表“%1”或“%2”，不能生成对方科目列。").arg(layout::kChartSheet, layout::kVoucherSheet);
        return fill;
    }
    const sheet::Block column = counterColumn(ledger, *index, code, accountKey, fill);
    for (int r = kFirstEntryRow; r <= ledger.rows(); ++r) ledger(r, kCounterColumn) = column(r - kFirstEntryRow + 1, 1);
    return fill;
}

// Asks only whether the detail sheet has a selection procedure, not which one.
bool counterFillRegistered(sheet::Application& app) {
    return layout::hasSelectionProcedure(app, layout::WorkbookKind::AccountSet, kDetailSheet);
}

void registerCounterAccountProcedure(sheet::Application& app) {
    layout::registerSelectionProcedure(app, layout::WorkbookKind::AccountSet, kDetailSheet,
                                       [](sheet::Worksheet& ws, const sheet::Area& a) {
                                           // Only a selection of the single cell I4 counts; a
                                           // larger range that includes it does nothing.
                                           if (a.r1 != kHeadingRow || a.r2 != kHeadingRow || a.c1 != kCounterColumn || a.c2 != kCounterColumn) return;
                                           const CellValue i4 = ws.Cells(kHeadingRow, kCounterColumn).Value();
                                           // The caption is what makes the cell a button: with
                                           // other contents in I4, selecting it leaves the ledger
                                           // alone.
                                           if (!i4.isText() || i4.asText() != counterCaption()) return;
                                           // Without a shared cache this passes null, and the fill
                                           // reads the sheets itself.
                                           fillCounterAccounts(*ws.Parent(), ws, sharedSourceOf(*ws.Parent()));
                                       });
}

} // namespace ledgers
