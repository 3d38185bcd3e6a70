#pragma once
// The account-code structure of a workbook account set: one digit per level (账套基础信息表
// C65, empty = "422222") turned into the three lookup tables of AppState, keyed by the
// cumulative code length, and shown in the header A2 of 科目设置表.

#include <QString>

namespace sheet {
class Workbook;
}

namespace app {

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
