#pragma once
// The counter-account column of the three-column detail ledger: a selection of I4 (its
// caption 对方科目) fills column I with the level-1 names of the other side of each line's
// voucher, as the ledger's I4 comment promises.

#include <QHash>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <vector>

namespace sheet {
class Application;
class Block;
class Workbook;
class Worksheet;
struct Area;
} // namespace sheet

namespace readers {
class SheetColumns;
}

namespace ledgers {

class LedgerBlockCache;

// What a fill did: the lines written (lines with a 凭证号), or why nothing was written.
struct CounterFill {
    int lines = 0;
    QString stop;   // empty: filled (or nothing to fill)
};

// What the fill takes from 科目设置表 and 凭证表: the lines of each voucher (its month and
// 凭证号) with their level-1 account and sides, from one walk over 凭证表 in sheet order, which
// ends where the walk meets a line that does not read.
class CounterIndex {
public:
    struct Line {
        int levelOne = -1;     // into names(); -1 when the chart has no name for it
        int code = 0;          // into levels()
        bool debit = false, credit = false;
    };
    // A voucher: its month as year * 100 + month and its 凭证号.
    struct Key {
        int yearMonth = 0;
        QString number;
        bool operator==(const Key& o) const { return yearMonth == o.yearMonth && number == o.number; }
        friend size_t qHash(const Key& k, size_t seed = 0) { return qHashMulti(seed, k.yearMonth, k.number); }
    };
    // Every voucher, or those of `wanted` only.
    CounterIndex(const readers::SheetColumns& chart, const readers::SheetColumns& vouchers, const QString& codeStructure,
                 const QSet<Key>* wanted = nullptr);
    // The lines of a voucher; null when it has none.
    const std::vector<Line>* linesOf(const Key& key) const;
    const QString& name(int levelOne) const { return names_[levelOne]; }
    // The level keys of a line's code, the ledger's account among them or not.
    const QStringList& levels(int code) const { return levels_[std::size_t(code)]; }
    int codeCount() const { return int(levels_.size()); }
    // The level-1 name of an account code.
    QString levelOneName(const QString& code) const;
private:
    QMap<int, int> levelDigits_;
    QHash<QString, QString> chartNames_;   // by account key
    QStringList names_;
    std::vector<QStringList> levels_;      // one per code, the lines keep its place
    QHash<Key, std::vector<Line>> vouchers_;
};

// Fills column I of `ledger` (明细账 of the account-set workbook `wb`) from row 6: for each line
// with a 凭证号 the distinct level-1 names, in voucher order joined by "、", of the voucher's
// lines on the other side that are not of the ledger's account (its code or a sub-account);
// without such lines those of the same side; without either the account's own level-1 name.
// The voucher is the year-month of A and the 凭证号 of C; a voucher not found leaves the cell
// empty. Reads 科目设置表 and 凭证表 once, or takes them from `shared` (kept there from fill to
// fill while neither changes); writes column I only, with events off.
CounterFill fillCounterAccounts(sheet::Workbook& wb, sheet::Worksheet& ledger, LedgerBlockCache* shared = nullptr);

// The same fill on the values of a ledger sheet held in memory (from A1, at least to I):
// column I from row 6 as the fill on the sheet would leave it, the vouchers from `cache`.
CounterFill fillCounterAccounts(sheet::Workbook& wb, sheet::Block& ledger, LedgerBlockCache& cache);
// Whether a selection of I4 on 明细账 of an account set of `app` fills the column.
bool counterFillRegistered(sheet::Application& app);

// While it lives, the fill that a selection of I4 runs in `wb` reads through `cache`: a
// command of many ledgers (a paper run) walks 凭证表 once for all their counter accounts.
class SharedCounterSource {
public:
    SharedCounterSource(sheet::Workbook& wb, LedgerBlockCache& cache);
    ~SharedCounterSource();
    SharedCounterSource(const SharedCounterSource&) = delete;
    SharedCounterSource& operator=(const SharedCounterSource&) = delete;
private:
    sheet::Workbook* wb_;
};

// The selection procedure of 明细账 in account-set workbooks: the single cell I4 reading
// 对方科目 fills the column.
void registerCounterAccountProcedure(sheet::Application& app);

} // namespace ledgers
