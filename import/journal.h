#pragma once
// The journal of 序时账导入用 turned into voucher lines of 凭证表: every row with a code becomes
// one line (date, number, summary, code, name, debit, credit), or two when it holds both a
// debit and a credit (a line of 凭证表 carries one side), the date, number and summary
// carried down from the line above when their cells are empty. The whole journal is converted
// and checked in memory first; a cell that does not convert stops it with a message naming the
// cell, so nothing of the account set is written.

#include "import/columnmap.h"
#include "platform/vb/vb.h"

#include <QString>
#include <optional>
#include <vector>

namespace sheet {
class Worksheet;
}

namespace import {

struct JournalLine {
    int row = 0;                        // the source row
    vb::DateValue date = 0;             // a whole day
    QString number;                     // 记-5, 转-3 …
    QString summary;
    QString code;                       // the code's digits
    QString name;
    std::optional<double> debit, credit;
};

struct JournalRequest {
    const sheet::Worksheet* journal = nullptr;   // 序时账导入用
    ImportColumnMap columns;                     // as the journal's recogniser left them
    bool widen = false;                          // the chart widened its 3-digit first level
    // The chart's code structure ("4" and the digits of levels 2 to 6): a code longer than its
    // longest code, which no level holds, stops the journal. Empty: not checked.
    QString structure;
};

struct JournalResult {
    QString stop;                  // a cell that did not convert or a code too long; no lines then
    std::vector<JournalLine> lines;
    // Rows of both a debit and a credit, each made two lines of its voucher (debit, credit).
    std::vector<int> splitRows;
    int totalRows = 0;             // rows of sums (本月合计, 本年累计 …) passed over
    bool ok() const { return stop.isEmpty(); }
};

JournalResult convertJournal(const JournalRequest& request);

// A 3-digit first level made 4 digits: 100 gives 1000, 10101 gives 100101.
QString widenedCode(const QString& code);

// The lines into 凭证表 from A3 in one block (A dates, D numbers where the code survives as a
// number). The sheet's events are the caller's.
void writeJournalLines(sheet::Worksheet& vouchers, const std::vector<JournalLine>& lines);

} // namespace import
