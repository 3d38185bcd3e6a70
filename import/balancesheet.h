#pragma once
// The short import road: the chart of accounts and its opening balances of a new workbook
// account set taken from another program's balance table that the user copied into the
// account set as a sheet of its own. The choices are checked, the question asked, the whole
// chart read, built and checked in memory; only then is the account set written (structure,
// system, 科目设置表, account list, report lines, format repairs). A refusal leaves the
// account set as it was; a fault a later step reports ends the run naming it.

#include "accounting/codestructure.h"
#include "import/chart.h"
#include "platform/ui/core/talk.h"

#include <QString>
#include <QStringList>

namespace sheet {
class Workbook;
}

namespace import {

// The window's boxes as the user left them.
struct BalanceSheetBoxes {
    QString sheetName;                  // the sheet 刷新 took
    QString code, name;                 // Combo1, Combo2
    int option = 0;                     // 0 none, 1 two columns (Option1), 2 side and balance (Option2)
    QString debit, credit;              // Combo3, Combo4
    QString direction, balance;         // Combo5, Combo6
    QString firstRow, lastRow;          // Text1, Text2
};

// What the import reads: columns counted from 1 (0: none) and the rows.
struct BalanceSheetChoice {
    QString sheetName;
    int codeColumn = 0, nameColumn = 0;
    BalanceMode mode = BalanceMode::None;
    int debitColumn = 0, creditColumn = 0;        // TwoColumns
    int directionColumn = 0, balanceColumn = 0;   // DirectionColumn
    int firstRow = 0, lastRow = 0;
};

// The text of a box still at its first entry: not chosen.
inline const QString kNotChosen = QStringLiteral("下拉选择");
// The highest row a sheet has.
constexpr int kMaxSheetRow = 1048576;

struct ChoiceResult {
    BalanceSheetChoice choice;
    QString stop;                       // the first check that failed, naming the box
};
// Checks the boxes in the window's order and reads them: a column is named by the leading
// letters of its box ("AB 列" is AB); an empty balance box names no column.
ChoiceResult readChoice(const BalanceSheetBoxes& boxes);

struct BalanceSheetRequest {
    sheet::Workbook* workbook = nullptr;        // the attached account set
    BalanceSheetChoice choice;
    int accountingSystem = 0;                   // g_accountingSystem
    // The question before anything is written (是/否, titled 提示: only 是 goes on), the
    // write-out's captions, the format repair's notices; empty: unasked (declined) and unsaid.
    ui::Talk talk;
};

struct BalanceSheetResult {
    enum Outcome { Refused, Declined, Stopped, Completed };
    Outcome outcome = Refused;
    QString message;                            // to show: the refusal, the stop, or "导入完成"
    int accounts = 0;
    QString structure;
    int accountingSystem = 0;                   // after the run
    accounting::CodeStructure codeStructure;    // reloaded when the account set was written
    QStringList skipped;                        // format steps that failed and were skipped
    bool written() const { return outcome == Stopped || outcome == Completed; }
};

BalanceSheetResult importBalanceSheet(const BalanceSheetRequest& request);

// The question, with or without the voucher warning.
QString balanceImportQuestion(bool vouchersEntered);
// The sheets of the account set itself, which are never read as a balance table.
bool isAccountSetSheet(const QString& name, int accountingSystem);

} // namespace import
