#pragma once
// The open workbook turned into a blank account set of one of the four accounting systems:
// settings cleared, 科目设置表 replaced by the system's preset chart, 凭证表 and the item and
// memo sheets by blank copies of their templates, 固定资产表's assets and depreciation date
// cleared, the generated reports and ledgers deleted, the picker list rebuilt, the macro
// project the workbook carried left out (sheet::Workbook::dropMacroProject). The workbook
// changes in memory only; the file on disk stays the backup until the user saves. Also the
// blank data file fetched into the program folder.

#include "platform/net/net.h"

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

// The first part of an initialisation, up to its question: the system checked (ui::CommandStop
// when it is not one of the four), then the question that asks for the password of 凭证表's
// protection when it has one (the text of the box, its title in *title); empty when nothing
// is to be asked. Nothing changes.
QString initialisationQuestion(sheet::Workbook& wb, int systemCode, QString* title = nullptr);

struct InitialisationRequest {
    int systemCode = 0;
    QString voucherPassword;   // the answer to the question, when there was one
};

// Initialises the workbook for the system, after the question was answered. Checks the system
// again, the password typed when 凭证表 is protected with one (of the form, and opening the
// protection), and that its chart template, 凭证表模板, 账套基础信息表 and kemushaixuan exist:
// otherwise ui::CommandStop naming what is missing or wrong, and nothing changed. A step that
// fails later stops the run with ui::CommandStop naming the step (the workbook then holds the
// steps done so far; the file on disk is untouched). Events, alerts and screen updating are on
// again afterwards in every case. `done.systemWritten` takes the new system once the settings
// are written, also when a later step stops the run.
struct InitialisationDone {
    std::optional<int> systemWritten;
};
void initialiseAccountSet(sheet::Workbook& wb, const InitialisationRequest& request, InitialisationDone& done);

extern const QString kInitialisedMessage;
// What the confirmation window says of 固定资产表.
extern const QString kInitialisationClearsAssets;

// The blank data file of Command2: the program folder's "01墨枢财务基础数据表", the stamp
// "yyyymmddhhmmss", two blanks, "空白" and the extension.
QString blankFileName(const QDateTime& now, const QString& extension = QStringLiteral(".xlsm"));
// The name in folder no file holds yet: name itself, else name with " (2)", " (3)", … before
// its extension, so a second run within the same second neither fails nor meets the first
// run's file.
QString freeFileName(const QString& folder, const QString& name);
// The download of a server file into a local path (the program's own fetch, handed in by the
// caller): whether the file arrived, and why not.
using FetchFile = std::function<net::FetchResult(const QString& serverPath, const QString& localPath)>;

// What Command2 leaves the window: whether the file arrived and the message it shows.
struct BlankFileResult {
    bool fetched = false;
    QString path;      // the file fetched, empty when none arrived
    QString message;
};
// Fetches the blank template into `folder` under the stamped name (made free).
BlankFileResult downloadBlankFile(const QString& folder, const QDateTime& now, const FetchFile& fetch);

} // namespace setup
