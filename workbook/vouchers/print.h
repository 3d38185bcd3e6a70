#pragma once
// The print-format vouchers of the account-set workbook: the rows selected in 凭证表 become
// whole vouchers on the sheet 凭证打印, laid out by the paper style's template sheet, left
// on screen for the preview or printed at once. No widgets and no dialogs: the commands'
// handlers (ui/printrun.h) ask and show the messages.

#include "sheetlayout/printsheet.h"

#include <QHash>
#include <QString>
#include <array>
#include <vector>

namespace sheet {
class CellValue;
class Workbook;
class Worksheet;
}

namespace vouchers {

using print::PaperStyle;
using print::paperStyle;
// 账套基础信息表 C22 as the print commands take it: a value that is no number 1-7 (empty,
// text, 0, 8) is style 1.
PaperStyle paperStyle(const sheet::CellValue& c22, bool oneClick = false);

// Texts of the commands.
QString noVouchersMessage();          // 凭证表 holds no voucher
QString noSelectionMessage();         // the selection starts on an empty row
QString emptySelectionMessage();      // the selection holds no voucher rows
QString adviceMessage();              // more than 200 rows in the preview
QString refusalMessage();             // more than 200 rows in the one-click print
QString runTitle();                   // "墨枢财务软件，运行提示！"
QString hintText();                   // H15 of a small account set's preview
QString missingTemplateMessage(const QString& templateName);
QString printFailedMessage(const QString& cause);

// The commands' parts, between which their handler (ui/printrun.h) minimises the panel,
// refreshes the spreadsheet link and asks.

// The signers (账套基础信息表) and, for the preview, the units of measure (科目设置表).
struct PrintTexts {
    std::array<QString, 5> signatories;
    QHash<QString, QString> units;
};
PrintTexts printTexts(sheet::Workbook& wb, bool withUnits);

// The preview's checks before the panel goes: 凭证表 holds vouchers and the selection starts
// on a dated row. Throws ui::CommandStop.
void checkPreviewStart(sheet::Workbook& wb, int selFirstRow);

// The rows of 凭证表 a print takes, as the spreadsheet link gives them.
struct SelectionRequest {
    int firstRow = 0, lastRow = 0;   // the selection
    int lastVoucherRow = 0;          // the selection ends there
    int voucherUsedRows = 0;         // the widening stops there
};
// What a print has read and checked before anything changes: the paper style, the selection
// widened to whole vouchers (for the caller's link, also when `stop` is set) and their
// vouchers. `stop`: the template sheet of the style is missing. A check that fails first
// throws ui::CommandStop.
struct PrintPlan {
    PaperStyle style;
    print::RowSpan span;
    std::vector<print::PrintVoucher> vouchers;
    QString stop;
    bool tooMany = false;   // more than 200 rows: the preview advises, the one-click print refuses
};
PrintPlan planPrint(sheet::Workbook& wb, const SelectionRequest& request, bool oneClick);

// A fresh 凭证打印 from the style's template sheet, before the active sheet.
sheet::Worksheet& makePrintSheet(sheet::Workbook& wb, const PaperStyle& style);
// The preview's blocks written into `sheet` (made by makePrintSheet), the hint of a small
// account set (fewer than 200 used rows) in H15, the sheet left selected at G1.
void fillPreview(sheet::Workbook& wb, sheet::Worksheet& sheet, const PrintPlan& plan, const PrintTexts& texts,
                 const QString& unitName, int voucherUsedRows);
// The one-click print: 凭证打印 made plain with spaced dates and printed. A printer that fails
// leaves the sheet; the message naming its cause is returned for the handler to show (empty
// when printed).
QString printNow(sheet::Workbook& wb, const PrintPlan& plan, const PrintTexts& texts, const QString& unitName);

} // namespace vouchers
