#pragma once
// The paper families of the audit window as data: each family's button, template, output
// name and texts, and its members in test order (key, the words that mark the level-1 account,
// the words that rule it out, the procedure that fills its papers). A member whose procedure
// is not built yet is passed over by the run.

#include "audit/paperrun.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace audit {

using PaperProcedure = std::function<void(PaperRun&)>;

struct Member {
    QString key;                // g_dicPaperAccountRow's key
    QStringList words;          // present when the name contains any of these …
    QStringList excluded;       // … and none of these
    QString procedureName;      // FillPapersCash …
    PaperProcedure procedure;   // empty: not built, passed over
    // A chart may keep the account below a level-1 one (未分配利润 under 利润分配): the words
    // of such a level-1 name.
    QStringList parents = {};
    // The index prefixes of its paper sheets (QA: QA, QA1 … QA3), as the cover lists them.
    QStringList papers = {};
    // Words of a level-1 account that stands in when the scan found none of the member's own
    // (本年利润, the whole of 未分配利润 in a chart without 利润分配).
    QStringList standIns = {};

    // Whether a level-1 account of this name is the member's (case-sensitive substrings).
    bool matches(const QString& accountName) const;
    // The member's row for the level-1 row `row`: that row when its name matches, else under a
    // parent the first account row below it whose name matches; 0 when neither.
    int rowIn(const BalanceSnapshot& snapshot, int row) const;
    // Whether the paper sheet of this index is the member's: a prefix, then digits (and "-n").
    bool owns(const QString& index) const;
};

struct Family {
    QString id;                 // "01"
    QString name;               // 流动资产: names the family in the failure message
    QString caption;            // the button: "1、流动资产 类底稿生成"
    QString templateFile;       // on the download server: "01digao.xlsx"
    QString outputStem;         // "01实质性程序-流动资产"
    QString openingText;        // the progress line at the start
    QString completionMessage;
    bool showsAdjustments;      // CC1 and CC2 made visible after the scan
    QList<Member> members;
    // Words of the chart categories (科目类别) whose level-1 accounts the family's papers
    // answer for: such an account with a figure that no member's papers cover is named on the
    // cover and after the completion message. Empty: none are named.
    QStringList answersFor = {};
};

// The five families in button order: 01, 02, 03, 04, 06.
const QList<Family>& families();
// A family by its id ("01" …); nullptr for any other.
const Family* familyById(const QString& id);

// Fills a member's procedure (the paper issues register theirs); false when no family has the
// procedure's name.
bool registerProcedure(const QString& procedureName, PaperProcedure procedure);

} // namespace audit
