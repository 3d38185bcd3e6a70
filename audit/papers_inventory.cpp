/*
 * Fills the inventory papers from the balance snapshot and from ledgers built on demand.
 * fillPapersInventory drives it: it looks up the sheets, sorts level-1 accounts by the words in
 * their names through placeOf, writes schedule and provision line, then the letter, the cost
 * tables and the check tables, and saves at the end. The ledger is shared state: requestLedger has
 * the run build one and ledgerValues hands out the current values, which must be used before the
 * next request. The account rows the cost tables need are entered while the schedule is gathered,
 * so that order has to stay.
 */
#include "audit/papers_inventory.h"

#include "audit/frame.h"
#include "audit/papersteps.h"
#include "audit/sampling.h"
#include "platform/sheet/sheeterror.h"
#include "platform/vb/vb.h"
#include "sheetlayout/cells.h"
#include "workbook/ledgers/output.h"

#include <QMap>
#include <algorithm>

namespace audit {

using layout::BalanceTableColumn;
using sheet::CellValue;

namespace {

const QString kSchedule = QStringLiteral("ZI2");
const QString kProvision = QStringLiteral("ZI1");
const QString kLetter = QStringLiteral("ZI7");
const QString kCostTable = QStringLiteral("ZI10");
const QString kOverheadTable = QStringLiteral("ZI10-3");
const QString kCheckMaster = QStringLiteral("ZI11");
const QString kMaterials = QStringLiteral("原材料"), kProduction = QStringLiteral("生产成本"), kOverhead = QStringLiteral("制造费用");
constexpr int kSampleThreshold = 150;
// ZI2's item rows and ZI1's provision line
constexpr int kScheduleFirstRow = 10, kScheduleRows = 40, kProvisionRow = 24;
// 明细账: the headings of the analysis columns in row 5 from I, lines from row 6
constexpr int kHeadingRow = 5, kFirstLine = 6, kLastLine = 4000, kFirstAnalysisColumn = 9;

bool blank(const CellValue& v) { return v.isEmpty() || (v.isText() && v.asText().isEmpty()); }

sheet::Worksheet& paper(PaperRun& run, const QString& name) { return steps::paper(run, name, QStringLiteral("底稿模板中没有工作表“%1”")); }

void put(sheet::Worksheet& ws, int r, int c, const CellValue& v) { ws.Cells(r, c).setValue(v); }

// The ledger of snapshot row `row` over the audit year into 明细账 through the run's builder; a
// stopped build ends the run.
void requestLedger(PaperRun& run, int row, int format, bool selectCounterCell) {
    // Two requests are filled side by side: q goes to the builder through auditLedgerSpec, and
    // kept, a copy of run.ledger carrying this account and period, is stored as run.lastLedger.
    // The store comes before the build, so lastLedger already names this account when a stopped
    // build throws the PaperFailure.
    const PaperAccount account = run.account(row);
    AuditLedgerRequest q;
    q.code = account.code;
    q.name = account.name;
    q.auditYear = run.auditYear();
    q.endMonth = run.auditEndMonth();
    q.format = format;
    q.multiColumnMode = 1;
    q.selectCounterCell = selectCounterCell;
    q.firstLevelLength = run.ledger.firstLevelLength;
    q.nextLevelDigits = run.ledger.nextLevelDigits;
    q.unitName = run.ledger.unitName;
    q.firstVoucherYear = run.ledger.firstVoucherYear;
    q.lastVoucherYear = run.ledger.lastVoucherYear;
    q.lastVoucherMonth = run.ledger.lastVoucherMonth;
    q.application = run.ledger.application ? run.ledger.application : run.application;
    q.blocks = run.ledgerBlocks.get();
    ledgers::LedgerBuildRequest kept = run.ledger;
    const AuditLedgerFields f = auditLedgerFields(q);
    setRequestAccount(kept, account);
    kept.requested = true;
    kept.format = f.format;
    kept.multiColumnMode = f.multiColumnMode;
    kept.startYear = f.startYear;
    kept.endYear = f.endYear;
    kept.endMonth = q.endMonth;
    kept.auxMode = f.auxMode;
    kept.auxCategory = f.auxCategory;
    run.lastLedger = kept;
    if (!run.computeLedger(auditLedgerSpec(q))) throw PaperFailure(QStringLiteral("科目“%1”的明细账没有生成").arg(account.text()));
    if (selectCounterCell) run.fillCounterAccounts();
}

// An empty block is treated as a missing 明细账 sheet and ends the run. The result is a reference
// into the run, not a copy, so a later requestLedger can change what it shows; readCostLedger
// copies out what the cost tables need.
const sheet::Block& ledgerValues(PaperRun& run) {
    if (run.ledgerValues.rows() == 0) throw PaperFailure(QStringLiteral("账套中没有工作表“%1”").arg(ledgers::kDetailSheet));
    return run.ledgerValues;
}

// The multi-column ledger as the cost tables read it: the headings from I up to the first
// empty one (I to AD), and the month-total lines up to the first line without a summary.
struct CostLedger {
    std::vector<CellValue> headings;
    struct Month {
        int month = 0;
        CellValue debit, credit, balance;   // E, F, H
        std::vector<CellValue> columns;     // from I, one per heading
    };
    std::vector<Month> months;
};

CostLedger readCostLedger(const sheet::Block& ws) {
    CostLedger l;
    auto value = [&](int r, int c) -> CellValue { return r <= ws.rows() && c <= ws.cols() ? ws(r, c) : CellValue(); };
    for (int c = 1; c <= kMaxCostHeadings && !blank(value(kHeadingRow, kFirstAnalysisColumn + c - 1)); ++c)
        l.headings.push_back(value(kHeadingRow, kFirstAnalysisColumn + c - 1));
    const int n = int(l.headings.size());
    // The last line is held between 6 and 4000. A block of 3 rows still gives one line, all of it
    // empty, and the loop below stops at once; a block of 5000 rows is read up to row 4000.
    const int last = std::min(kLastLine, std::max(ws.rows(), kFirstLine));
    sheet::Block lines(last - kFirstLine + 1, 8 + std::max(n, 1));
    for (int r = 1; r <= lines.rows(); ++r)
        for (int c = 1; c <= lines.cols(); ++c) lines(r, c) = value(kFirstLine + r - 1, c);
    const QString monthTotal = QStringLiteral("本月合计");
    for (int i = 1; i <= lines.rows() && !blank(lines(i, 4)); ++i) {
        if (!layout::cellText(lines(i, 4)).contains(monthTotal)) continue;
        CostLedger::Month m;
        // The month is taken from the last two characters of column A, so a text ending in "07"
        // gives 7. Values outside 1 to 12 are dropped because the month picks the table row.
        m.month = int(vb::Val(layout::cellText(lines(i, 1)).right(2)));
        if (m.month < 1 || m.month > 12) continue;
        m.debit = lines(i, 5);
        m.credit = lines(i, 6);
        m.balance = lines(i, 8);
        for (int c = 1; c <= n; ++c) m.columns.push_back(lines(i, 8 + c));
        l.months.push_back(std::move(m));
    }
    return l;
}

// Widens a cost table for `n` analysis columns beyond the `room` it has: whole columns at F.
int widen(sheet::Worksheet& ws, int n, int room) {
    // With 9 headings and room for 7, two columns are inserted at F: C to E stay and everything
    // from F on moves right by two. With 7 or fewer nothing is inserted and the result is 0. The
    // result is the shift for cells right of the analysis columns.
    const int extra = std::max(0, n - room);
    if (extra > 0) ws.insertColumns(6, extra, sheet::xlFormatFromLeftOrAbove);
    return extra;
}

// Headings go into row 10 from C, above the month amounts of the same column. It must run after
// widen, or the insertion at F would pull the headings apart.
void writeHeadings(sheet::Worksheet& ws, const CostLedger& l) {
    for (std::size_t c = 0; c < l.headings.size(); ++c) put(ws, 10, 3 + int(c), l.headings[c]);
}

struct SubAccounts {
    QMap<QString, CellValue> opening, closing;
    int count = 0;
};

// The sub-account run of 生产成本: opening and closing debit by the name without blanks; a
// second name equal once blanks are gone is passed over.
SubAccounts productionSubAccounts(const BalanceSnapshot& s, int p) {
    SubAccounts a;
    // The run ends at the first empty code or the first code of four characters, taken as the next
    // level-1 account. Rows of every deeper level in between are gathered.
    for (int r = p + 1; r <= s.rowCount; ++r) {
        const QString code = s.code(r);
        if (code.isEmpty() || code.size() == 4) break;
        ++a.count;
        const QString key = costKey(s.name(r));
        if (a.closing.contains(key)) continue;
        a.opening.insert(key, s.at(r, layout::btOpeningDebit));
        a.closing.insert(key, s.at(r, layout::btClosingDebit));
    }
    return a;
}

// Without sub-accounts the sheet is hidden and no ledger is built. Otherwise the month lines come
// from the ledger and the opening and closing lines from the snapshot, matched to the ledger's
// headings by costKey.
void costTable(PaperRun& run, sheet::Worksheet& ws) {
    const int p = run.accountRow.value(kProduction);
    const SubAccounts subs = productionSubAccounts(run.snapshot, p);
    if (subs.count == 0) {
        ws.setVisible(false);
        return;
    }
    requestLedger(run, p, ledgers::MultiColumn, false);
    const CostLedger l = readCostLedger(ledgerValues(run));
    const int n = int(l.headings.size());
    // the month's credit and balance go where L and M have moved to, never over an analysis amount
    const int shift = widen(ws, n, kCostColumns);
    writeHeadings(ws, l);
    for (const CostLedger::Month& m : l.months) {
        // January falls in row 12 and December in row 23, between the opening line in row 11 and
        // the closing line in row 25.
        const int r = m.month + 11;
        for (int c = 0; c < n; ++c) put(ws, r, 3 + c, m.columns[std::size_t(c)]);
        // With 9 headings the last amount is in column 11 and shift is 2, so the credit goes to
        // column 14 and the balance to 15. With 7 headings they stay in 12 (L) and 13 (M).
        put(ws, r, 12 + shift, m.credit);
        put(ws, r, 13 + shift, m.balance);
    }
    for (int c = 0; c < n; ++c) {
        const QString key = costKey(layout::cellText(l.headings[std::size_t(c)]));
        if (!subs.closing.contains(key)) continue;
        put(ws, 11, 3 + c, subs.opening.value(key));
        put(ws, 25, 3 + c, subs.closing.value(key));
    }
}

void overheadTable(PaperRun& run, sheet::Worksheet& ws) {
    requestLedger(run, run.accountRow.value(kOverhead), ledgers::MultiColumn, false);
    const CostLedger l = readCostLedger(ledgerValues(run));
    const int n = int(l.headings.size());
    widen(ws, n, kOverheadColumns);
    writeHeadings(ws, l);
    for (const CostLedger::Month& m : l.months) {
        // January falls in row 11 here, one row higher than in ZI10, and December in row 22; this
        // table gets no opening or closing line.
        const int r = m.month + 10;
        for (int c = 0; c < n; ++c) put(ws, r, 3 + c, m.columns[std::size_t(c)]);
        // Column B lies left of the insertion at F, so the month's debit needs no shift.
        put(ws, r, 2, m.debit);
    }
}

// A copy of the check-table master directly after it, named and indexed "ZI11-k".
sheet::Worksheet& checkTableCopy(sheet::Worksheet& master, int k) {
    master.Activate();
    return steps::copyPaperSheet(master, kCheckMaster + QStringLiteral("-%1").arg(k), 12);
}

void letter(PaperRun& run, sheet::Worksheet& ws) {
    const LetterRecord r = steps::letterRecord(run);
    const QString request = QStringLiteral("按照中国注册会计师审计准则的要求，应当询证截至") + r.cutOffDate +
                            QStringLiteral("由贵公司持有的代本公司加工、销售或保管的存货的详细资料。") +
                            QStringLiteral("下列数据出自本公司账簿记录，如与贵公司记录相符，请在本函下端“信息证明无误”处签章证明；"
                                           "如有不符，请在“信息不符”处列明不符项目。") +
                            QStringLiteral("回函请直接寄至");
    const LetterLines l = composeLetter(r, request, run.auditYear(),
                                        QStringLiteral("由贵公司持有的代本公司加工、销售或保管的存货列示如下："));
    // this letter opens with four ordinary blanks where the others indent with full-width ones
    QString opening = l.opening;
    while (opening.startsWith(QChar(0x3000))) opening.remove(0, 1);
    ws.Cells(6, 1).setValue(CellValue::text(QString(4, QLatin1Char(' ')) + opening));
    ws.Cells(8, 1).setValue(CellValue::text(l.address));
    ws.Cells(9, 1).setValue(CellValue::text(l.telephone));
    ws.Cells(10, 1).setValue(CellValue::text(l.contact));
    ws.Cells(12, 1).setValue(CellValue::text(l.cutOff));
}

} // namespace

const std::vector<InventoryWord>& inventoryWords() {
    static const std::vector<InventoryWord> words = [] {
        std::vector<InventoryWord> w;
        const char* plain[] = {"原材料", "材料采购", "物资采购", "材料成本差异", "辅助材料", "存货跌价准备", "委托加工材料",
                               "委托加工物资", "消耗性生物资产", "低值易耗品", "包装物", "周转材料", "库存商品", "发出商品",
                               "商品进销差价", "农产品", "在产品", "生产成本", "制造费用", "劳务成本", "研发支出", "在制品",
                               "产成品", "开发产品", "开发成本", "开发间接费", "间接费用", "工程施工", "机械作业",
                               // the non-profit chart keeps its inventory whole as 存货
                               "存货"};
        for (const char* p : plain) {
            InventoryWord iw;
            iw.word = QString::fromUtf8(p);
            if (iw.word == QStringLiteral("存货跌价准备")) {
                iw.schedule = false;
                iw.provision = true;
                iw.checkTable = false;
            }
            if (iw.word == QStringLiteral("材料成本差异")) iw.checkTable = false;
            if (iw.word == kMaterials || iw.word == kProduction || iw.word == kOverhead) iw.key = iw.word;
            w.push_back(iw);
        }
        return w;
    }();
    return words;
}

bool holdsWord(const QString& name, const QString& word) {
    // Longer table words that contain the word are cut out first: for 存货, the name 存货跌价准备 becomes
    // a single line break and no longer matches. A line break is put in rather than nothing, so
    // that the parts on either side cannot join into a new match.
    QString rest = name;
    for (const InventoryWord& w : inventoryWords())
        if (w.word.size() > word.size() && w.word.contains(word)) rest.replace(w.word, QStringLiteral("\n"));
    return rest.contains(word);
}

// Each word the name holds adds to the result: flags are or-ed and keys collected, so one name can
// carry several keys. A name without a word of the table keeps all flags false.
InventoryPlace placeOf(const QString& name) {
    InventoryPlace p;
    for (const InventoryWord& w : inventoryWords()) {
        if (!holdsWord(name, w.word)) continue;
        p.inventory = true;
        p.provision = p.provision || w.provision;
        p.checkTable = p.checkTable || w.checkTable;
        if (!w.key.isEmpty()) p.keys << w.key;
    }
    // Only the keys are dropped; checkTable stays as the words set it.
    if (p.provision) p.keys.clear();
    return p;
}

QString costKey(const QString& name) {
    QString k = name;
    k.remove(QLatin1Char(' '));
    k.remove(QChar(0x3000));
    return k;
}

QString inventoryCheckTitle(const QString& accountName) { return QStringLiteral("存货(") + accountName + QStringLiteral(")检查情况表"); }

QString inventorySaveFailedMessage(const QString& path, const QString& reason) {
    return QStringLiteral("存货底稿已生成，但保存底稿文件“%1”没有成功：%2\n底稿仍然打开，请另行保存。").arg(path, reason);
}

void fillPapersInventory(PaperRun& run) {
    const BalanceSnapshot& s = run.snapshot;
    const int f = run.accountRow.value(QStringLiteral("存货"));
    run.say(QStringLiteral("正在生成 存货 底稿"));

    // every sheet is looked up before anything is written: a missing one ends the run untouched
    const QString always[] = {QStringLiteral("ZI"), kProvision, kSchedule, QStringLiteral("ZI6"), kLetter};
    for (const QString& name : always) paper(run, name);
    const std::pair<QString, QString> ifPresent[] = {{QStringLiteral("ZI8"), QStringLiteral("存货跌价准备")},
                                                      {QStringLiteral("ZI9"), QStringLiteral("委托加工物资")},
                                                      {kCostTable, kProduction},
                                                      {kOverheadTable, kOverhead}};
    for (const auto& [name, word] : ifPresent)
        if (s.paperAccounts.contains(word)) paper(run, name);
    sheet::Worksheet& master = paper(run, kCheckMaster);
    for (const QString& name : always) paper(run, name).setVisible(true);
    for (const auto& [name, word] : ifPresent)
        if (s.paperAccounts.contains(word)) paper(run, name).setVisible(true);
    master.setVisible(true);

    // the schedule, and the provision line of ZI1
    sheet::Worksheet& schedule = paper(run, kSchedule);
    sheet::Worksheet& provision = paper(run, kProvision);
    std::vector<int> scheduled;
    for (int r = std::max(f, 1); r <= s.rowCount; ++r) {
        if (!s.levelOne(r)) continue;
        const InventoryPlace place = placeOf(s.name(r));
        if (!place.inventory) continue;
        if (place.provision) {
            put(provision, kProvisionRow, 1, s.at(r, layout::btName));
            put(provision, kProvisionRow, 2, s.at(r, layout::btClosingCredit));
            continue;
        }
        // a second account with the same key keeps the first one's row
        for (const QString& key : place.keys)
            if (!run.accountRow.Exists(key)) run.accountRow.Add(key, r);
        scheduled.push_back(r);
    }
    const int n = int(scheduled.size());
    // more accounts than ruled rows: rows go in above 合计, inside the sums
    TableGrowth growth;
    growth.templateRows = kScheduleRows;
    growth.insertRow = kScheduleFirstRow + kScheduleRows - 1;
    growth.formulaColumns = {9};
    GrowTable(schedule, growth, n);
    // With no account the ranges below would end at row 9, above their start in row 10, so nothing
    // is written.
    if (n > 0) {
        // Names go to A and figures to C to F as two separate blocks, which leaves column B of the
        // schedule untouched.
        sheet::Block names(n, 1), figures(n, 4);
        const BalanceTableColumn from[] = {layout::btOpeningDebit, layout::btYearDebit, layout::btYearCredit, layout::btClosingDebit};
        for (int i = 0; i < n; ++i) {
            const int r = scheduled[std::size_t(i)];
            names(i + 1, 1) = s.at(r, layout::btName);
            for (int c = 0; c < 4; ++c) figures(i + 1, c + 1) = s.at(r, from[c]);
        }
        schedule.RangeOf(schedule.Cells(kScheduleFirstRow, 1), schedule.Cells(kScheduleFirstRow + n - 1, 1)).setValues(names);
        schedule.RangeOf(schedule.Cells(kScheduleFirstRow, 3), schedule.Cells(kScheduleFirstRow + n - 1, 6)).setValues(figures);
    }

    letter(run, paper(run, kLetter));

    // Both tests count: paperAccounts decided whether the sheet was looked up and shown, and the
    // account row, entered by the schedule loop above, tells which ledger to build.
    if (s.paperAccounts.contains(kProduction) && run.accountRow.Exists(kProduction)) costTable(run, paper(run, kCostTable));
    if (s.paperAccounts.contains(kOverhead) && run.accountRow.Exists(kOverhead)) overheadTable(run, paper(run, kOverheadTable));

    // one check table per inventory account with lines in the audit year; one without is passed over
    int k = 0;
    for (int r = std::max(f, 1); r <= s.rowCount; ++r) {
        if (!s.levelOne(r)) continue;
        if (!placeOf(s.name(r)).checkTable) continue;
        requestLedger(run, r, ledgers::ThreeColumn, true);
        // k grows only for accounts with lines, so the copies are numbered without gaps: if the
        // second of three accounts has none, the tables are ZI11-1 and ZI11-2.
        if (!LedgerHasLines(ledgerValues(run))) continue;
        const SampleResult sampled = steps::sample(run, kSampleThreshold);
        sheet::Worksheet& table = checkTableCopy(master, ++k);
        CopySampledLines(sampled.table, table, true);
        table.Cells(2, 1).setValue(CellValue::text(inventoryCheckTitle(s.name(r))));
    }

    // closing: the master goes, the papers are saved once
    steps::setSwitches(run, false);
    // The object has to keep its name: an unnamed temporary would be destroyed at the end of this
    // statement, before the sheet is deleted and the papers are saved.
    const steps::SwitchesOnAtEnd on(run);
    // The check tables are copied from the master, so it can go only after the last of them.
    run.papers->deleteSheet(&master);
    // Only the save is guarded: its failure becomes a message, while an exception from deleteSheet
    // still leaves the function.
    try {
        run.papers->Save();
    } catch (const sheet::SheetError& e) {
        run.message(inventorySaveFailedMessage(run.papers->FullName(), e.message()));
    } catch (const std::exception& e) {
        run.message(inventorySaveFailedMessage(run.papers->FullName(), QString::fromStdString(e.what())));
    }
}

} // namespace audit
