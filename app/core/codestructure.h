#pragma once
// The account-code structure of a workbook account set: one digit per level (账套基础信息表
// C65, empty = "422222") turned into the three lookup tables of AppState, keyed by the
// cumulative code length, and shown in the header A2 of 科目设置表.

#include <QMap>
#include <QString>

namespace sheet {
class Workbook;
}

namespace app {

// A structure as read from a workbook: its text and the three tables keyed by cumulative
// code length (digits of the level ending there, digits of the next level, level number).
struct CodeStructure {
    bool read = false;          // the text was read (a missing settings sheet leaves it unread)
    QString text;
    QMap<int, int> levelDigits, nextLevelDigits, levelNumber;
};

// Reads the structure of `wb` into `out` and writes the chart header, as LoadCodeStructure
// does, throwing as it does; `out` then holds what was read up to the throw. Touches no state.
void readCodeStructure(sheet::Workbook& wb, CodeStructure& out);

// Puts a structure read into the state's tables (g_codeStructure only when it was read).
void keepCodeStructure(const CodeStructure& cs);

// Loads the structure of g_workbook. A structure holding a 0 or a character that is not a
// digit keeps the tables of the levels before it and throws sheet::SheetError; A2 then
// stays as it was. A missing settings sheet or chart sheet throws as well.
void LoadCodeStructure();
void LoadCodeStructure(sheet::Workbook& wb);

// The display text of a structure: digits joined by "-", cut to four levels when the fifth
// and sixth levels both have two digits ("422222" gives "4-2-2-2").
QString codeStructureDisplay(const QString& structure);

// Level, parent and child rules on the loaded tables.
int codeLevel(const QString& code);                    // 0 when the length is no level's
QString parentCode(const QString& code);               // empty for a first-level or unknown code
int childCodeLength(const QString& code);              // 0 below the last level

} // namespace app
