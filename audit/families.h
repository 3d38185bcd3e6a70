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

    // Whether a level-1 account of this name is the member's (case-sensitive substrings).
    bool matches(const QString& accountName) const;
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
};

// The five families in button order: 01, 02, 03, 04, 06.
const QList<Family>& families();
// A family by its id ("01" …); nullptr for any other.
const Family* familyById(const QString& id);

// Fills a member's procedure (the paper issues register theirs); false when no family has the
// procedure's name.
bool registerProcedure(const QString& procedureName, PaperProcedure procedure);

} // namespace audit
