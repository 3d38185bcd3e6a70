#pragma once
// The inventory papers of the current-asset run: the schedule of every level-1 inventory
// account (ZI2) with the provision line of ZI1, the letter ZI7, the month-by-month tables of
// 生产成本 (ZI10) and 制造费用 (ZI10-3) read from their multi-column ledgers, one check table of
// sampled lines per inventory account (copies "ZI11-k" of ZI11), and the one save of the papers.

#include "audit/paperrun.h"

#include <QString>
#include <vector>

namespace audit {

// Where an account whose name holds the word goes, in test order.
struct InventoryWord {
    QString word;
    bool schedule = true;     // a row of ZI2
    bool provision = false;   // the provision line of ZI1 instead
    bool checkTable = true;   // a check table of its own
    QString key;              // entered in the run's account rows (empty: none)
};
const std::vector<InventoryWord>& inventoryWords();
// Whether the name holds the word other than inside a longer word of the table: 存货跌价准备
// holds no 存货.
bool holdsWord(const QString& name, const QString& word);

// How a level-1 name is placed by the words it holds: provision wins over everything; the keys
// its words give.
struct InventoryPlace {
    bool inventory = false, provision = false, checkTable = false;
    QStringList keys;
};
InventoryPlace placeOf(const QString& name);

// The sub-account name and a cost table's heading compared: blanks of either width removed
// (the balance table indents with full-width blanks, the ledger's headings are bare).
QString costKey(const QString& name);

// The title of a check table.
QString inventoryCheckTitle(const QString& accountName);
// The failed save's message.
QString inventorySaveFailedMessage(const QString& path, const QString& reason);

// The cost tables' analysis columns: ZI10 holds 7, ZI10-3 13 before columns are inserted.
constexpr int kCostColumns = 7, kOverheadColumns = 13;
// The most headings read from row 5 of 明细账 (I to AD).
constexpr int kMaxCostHeadings = 22;

void fillPapersInventory(PaperRun& run);

} // namespace audit
