#pragma once
// The open workbook turned into a blank account set of one of the four accounting systems:
// settings cleared, 科目设置表 replaced by the system's preset chart, 凭证表 and the item and
// memo sheets by blank copies of their templates, the generated reports and ledgers deleted,
// the picker list rebuilt. The workbook changes in memory only; the file on disk stays the
// backup until the user saves. Also the blank data file fetched into the program folder.

#include <QDateTime>
#include <QString>
#include <functional>
#include <optional>

namespace sheet {
class Workbook;
}

namespace setup {

// The confirmation typed into Form9500: the button takes "itbvw" or "999999", typing takes
// "999999" alone, both exactly as typed.
bool confirmationAccepted(const QString& text, bool byButton);

// The preset chart sheet of a system code 0, 10, 20, 30 (科目设置表模板01 ...); empty for
// another code.
QString chartTemplateOf(int systemCode);

// The output sheets an initialisation deletes, in its order.
const QStringList& outputSheets();

// Initialises the workbook for the system. First checks that the system is one of the four,
// asks for the password of 凭证表's protection when it has one (confirmVoucherPassword), and
// checks that its chart template, 凭证表模板, 账套基础信息表 and kemushaixuan exist: otherwise
// ui::CommandStop naming what is missing or wrong, and nothing changed. A step that fails later stops
// the run with ui::CommandStop naming the step (the workbook then holds the steps done so
// far; the file on disk is untouched). Events, alerts and screen updating are on again
// afterwards in every case. `done.systemWritten` takes the new system once the settings are
// written, also when a later step stops the run.
struct InitialisationDone {
    std::optional<int> systemWritten;
};
void initialiseAccountSet(sheet::Workbook& wb, int systemCode, InitialisationDone& done);

extern const QString kInitialisedMessage;

// The blank data file of Command2: the program folder's "01墨枢财务基础数据表", the stamp
// "yyyymmddhhmmss", two blanks, "空白" and the extension.
QString blankFileName(const QDateTime& now, const QString& extension = QStringLiteral(".xlsm"));
// The name in folder no file holds yet: name itself, else name with " (2)", " (3)", … before
// its extension, so a second run within the same second neither fails nor meets the first
// run's file.
QString freeFileName(const QString& folder, const QString& name);
// Fetches the blank template into the program folder under that name (made free) and says how it went.
// The clock is the current time unless a test sets one. True when the file arrived.
bool downloadBlankFile(const std::function<QDateTime()>& clock = {});

} // namespace setup
