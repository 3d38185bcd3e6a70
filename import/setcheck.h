#pragma once
// The set the import wrote, judged before its last message by the data check's own rules: the
// openings of 科目设置表 against their children and their first-level totals, its rows' report
// lines and codes against the rows above them (数据检查1), 凭证表's lines on accounts that are no
// leaves and the order of its dates (数据检查2), and the balance of its vouchers (平衡检查). A
// parent holding an opening over children that only the journal brought (the balance table gave
// its opening, not how that splits among accounts it did not list) is told apart: its opening,
// those children, and what the user has to enter. Nothing here shows anything: the findings come back typed, and their text for the
// last message, which then is no plain 导入完成.

#include "common/amount.h"
#include "import/importnotes.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace sheet {
class Workbook;
}

namespace import {

inline const QString kSetCheckCaption = QStringLiteral("正在检查导入后的账套数据...");

// Findings the message names; the count says how many more there are.
constexpr int kSetFindingsShown = 20;

// A parent whose opening the table gave while the journal brought its children.
struct UnsplitOpening {
    int row = 0;                        // of 科目设置表
    QString code, name;
    common::Amount opening;             // debit − credit
    common::Amount listed;              // the openings of the children the table listed
    std::vector<AddedAccount> brought;  // the accounts under it added for the journal
};

struct SetCheck {
    std::vector<UnsplitOpening> unsplit;
    QStringList findings;   // the data check's findings, each as it names it: the first shown
    int findingCount = 0;   // all of them
    bool found() const { return !unsplit.empty() || findingCount > 0; }
};

struct SetCheckRequest {
    sheet::Workbook* workbook = nullptr;   // the set as the import left it
    // The accounts the category refresh added for the journal's lines (both of ImportNotes' lists).
    std::vector<AddedAccount> brought;
    int accountingSystem = 0;   // the set's, 0/10/20/30: which report lines a level-1 account needs
};

SetCheck checkImportedSet(const SetCheckRequest& request);

// The last message `message` headed by the findings in place of 导入完成; unchanged when
// there are none.
QString withSetCheck(const QString& message, const SetCheck& check);

} // namespace import
