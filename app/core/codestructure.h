#pragma once
// The account-code structure of the attached workbook account set kept in AppState: the
// three lookup tables read by layout::readCodeStructure, and the level rules on them.

#include "accounting/codestructure.h"

#include <QString>

namespace sheet {
class Workbook;
}

namespace app {

// Puts a structure read into the state's tables (g_codeStructure only when it was read).
void keepCodeStructure(const accounting::CodeStructure& cs);

// Loads the structure of g_workbook into the state, as layout::readCodeStructure reads it and
// throwing as it does; the tables read up to a throw stay loaded.
void LoadCodeStructure();
void LoadCodeStructure(sheet::Workbook& wb);

// Level, parent and child rules on the loaded tables.
int codeLevel(const QString& code);                    // 0 when the length is no level's
QString parentCode(const QString& code);               // empty for a first-level or unknown code
int childCodeLength(const QString& code);              // 0 below the last level

} // namespace app
